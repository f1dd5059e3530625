/*
 * Implements the CXmlNode handle: its reference counting, its bounds-checked reads and the calls
 * that add items to a record, along with the process-wide options and empty entries. Copying a
 * handle raises the record's count, moving one passes the reference on, and release goes through
 * XmlReleaseRecord. The copying Add methods duplicate their texts and pass them to the matching
 * Owned form, which takes ownership and calls the record functions. Failed reads and additions
 * give an empty node, an empty entry or nullptr, so calls can be chained without checks.
 */
#include "xml/XmlDocument.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "xml/XmlNodeRecord.h"

// Filled by position: trim, join, detect, encoding. Reordering the fields of XmlOptions would
// silently swap these values.
XmlOptions g_XmlOptions = {true, true, true, 1};
const XmlClearEntry g_EmptyXmlClear = {nullptr, nullptr, nullptr};
const XmlAttributeEntry g_EmptyXmlAttribute = {nullptr, nullptr};

wchar_t* XmlCopyText(const wchar_t* text, int length) {
  if (!text) return nullptr;
  return XmlCopySpan(text, length < 0 ? wcslen(text) : size_t(length));
}

int SetXmlOptions(int multiByteEncoding, bool autoDetectFileEncoding, bool trimWhiteSpace,
                  bool joinTextAroundComments) {
  // An encoding of 0 keeps the current one, but the three flags are overwritten on every call, so
  // a caller changing one must pass the present values of the others.
  if (multiByteEncoding != 0) g_XmlOptions.MultiByteEncoding = multiByteEncoding;
  g_XmlOptions.AutoDetectFileEncoding = autoDetectFileEncoding;
  g_XmlOptions.TrimWhiteSpace = trimWhiteSpace;
  g_XmlOptions.JoinTextAroundComments = joinTextAroundComments;
  return 0;
}

const wchar_t* GetXmlVersionText() { return L"v2.38"; }

CXmlNode GetEmptyXmlNode() { return CXmlNode(); }

// ---- Handle

CXmlNode::CXmlNode(const CXmlNode& other) : m_Record(other.m_Record) {
  if (m_Record) ++m_Record->referenceCount;
}

// The reference changes hands, so the count stays the same and other becomes the empty node.
CXmlNode::CXmlNode(CXmlNode&& other) noexcept : m_Record(other.m_Record) {
  other.m_Record = nullptr;
}

CXmlNode& CXmlNode::operator=(const CXmlNode& other) {
  // The new reference is taken before the old one goes, so assigning a node its own child
  // (or itself) never frees what it is about to hold.
  XmlNodeRecord* old = m_Record;
  m_Record = other.m_Record;
  if (m_Record) ++m_Record->referenceCount;
  XmlReleaseRecord(old);
  return *this;
}

CXmlNode& CXmlNode::operator=(CXmlNode&& other) noexcept {
  // Without this test, moving a handle onto itself would set its own pointer to nullptr and
  // release the record it should keep.
  if (this != &other) {
    XmlNodeRecord* old = m_Record;
    m_Record = other.m_Record;
    other.m_Record = nullptr;
    XmlReleaseRecord(old);
  }
  return *this;
}

CXmlNode::~CXmlNode() { Release(); }

void CXmlNode::Release() {
  XmlNodeRecord* old = m_Record;
  // Cleared before the release, so a second Release or the destructor finds nothing left to drop.
  m_Record = nullptr;
  XmlReleaseRecord(old);
}

// ---- Reading

const wchar_t* CXmlNode::GetName() const { return m_Record ? m_Record->name : nullptr; }
int CXmlNode::GetChildCount() const { return m_Record ? m_Record->childCount : 0; }
int CXmlNode::GetAttributeCount() const { return m_Record ? m_Record->attributeCount : 0; }
int CXmlNode::GetTextCount() const { return m_Record ? m_Record->textCount : 0; }
int CXmlNode::GetClearCount() const { return m_Record ? m_Record->clearCount : 0; }

int CXmlNode::GetElementCount() const {
  // Attributes are added separately because they have no place in the order of children, texts and
  // clears.
  return m_Record ? XmlItemCount(m_Record) + m_Record->attributeCount : 0;
}

CXmlNode CXmlNode::GetChild(int index) const {
  if (!m_Record || index < 0 || index >= m_Record->childCount) return CXmlNode();
  return XmlRecordAccess::Share(m_Record->children[index]);
}

const wchar_t* CXmlNode::GetText(int index) const {
  if (!m_Record || index < 0 || index >= m_Record->textCount) return nullptr;
  return m_Record->texts[index];
}

XmlAttributeEntry CXmlNode::GetAttribute(int index) const {
  if (!m_Record || index < 0 || index >= m_Record->attributeCount) return g_EmptyXmlAttribute;
  // The entry is a copy, but its name and value still point at the record's texts and must not be
  // freed.
  return m_Record->attributes[index];
}

const wchar_t* CXmlNode::GetAttributeName(int index) const { return GetAttribute(index).name; }
// nullptr can mean a bad index or an attribute without a value; GetAttributeName tells them apart
// for a named attribute.
const wchar_t* CXmlNode::GetAttributeValue(int index) const { return GetAttribute(index).value; }

XmlClearEntry CXmlNode::GetClear(int index) const {
  if (!m_Record || index < 0 || index >= m_Record->clearCount) return g_EmptyXmlClear;
  return m_Record->clears[index];
}

CXmlNode CXmlNode::GetParent() const {
  return m_Record ? XmlRecordAccess::Share(m_Record->parent) : CXmlNode();
}

bool CXmlNode::IsDeclaration() const { return m_Record && m_Record->isDeclaration; }

// ---- Building

CXmlNode CXmlNode::CreateTopNodeOwned(wchar_t* name, bool isDeclaration) {
  XmlNodeRecord* record = XmlNewRecord(name, isDeclaration);
  if (!record) return CXmlNode();
  // This one reference belongs to the handle returned below, hence Adopt here and Share for
  // records that are already in a tree.
  record->referenceCount = 1;
  return XmlRecordAccess::Adopt(record);
}

CXmlNode CXmlNode::CreateTopNode(const wchar_t* name, bool isDeclaration) {
  wchar_t* copy = XmlCopyText(name);
  // A nullptr name is allowed and makes a nameless node, so a nullptr copy is a failure only when
  // a name was given.
  if (name && !copy) return CXmlNode();
  return CreateTopNodeOwned(copy, isDeclaration);
}

// name belongs to this call whatever the outcome, so the caller must not free or use it
// afterwards. Unlike a top node, a child needs a name.
CXmlNode CXmlNode::AddChildOwned(wchar_t* name, bool isDeclaration, int position, int growthStep) {
  if (!m_Record || !name) {
    free(name);
    return CXmlNode();
  }
  return XmlRecordAccess::Share(
      XmlAddChildRecord(m_Record, name, isDeclaration, position, growthStep));
}

CXmlNode CXmlNode::AddChild(const wchar_t* name, bool isDeclaration, int position) {
  if (!m_Record || !name) return CXmlNode();
  // A failed copy needs no check: it arrives as nullptr, and the Owned form answers with the empty
  // node.
  return AddChildOwned(XmlCopyText(name), isDeclaration, position, 0);
}

const wchar_t* CXmlNode::AddTextOwned(wchar_t* text, int position, int growthStep) {
  if (!m_Record || !text) {
    free(text);
    return nullptr;
  }
  return XmlAddTextRecord(m_Record, text, position, growthStep);
}

const wchar_t* CXmlNode::AddText(const wchar_t* text, int position) {
  if (!m_Record || !text) return nullptr;
  return AddTextOwned(XmlCopyText(text), position, 0);
}

const XmlAttributeEntry* CXmlNode::AddAttributeOwned(wchar_t* name, wchar_t* value,
                                                     int growthStep) {
  XmlAttributeEntry* entry = nullptr;
  if (!m_Record || !name) {
    free(name);
    free(value);
  } else {
    entry = XmlAddAttributeRecord(m_Record, name, value, growthStep);
  }
  // Callers never get nullptr, so they can read the fields directly; failure shows as the address
  // of the shared empty entry.
  return entry ? entry : &g_EmptyXmlAttribute;
}

const XmlAttributeEntry* CXmlNode::AddAttribute(const wchar_t* name, const wchar_t* value) {
  if (!m_Record || !name) return &g_EmptyXmlAttribute;
  wchar_t* nameCopy = XmlCopyText(name);
  wchar_t* valueCopy = XmlCopyText(value);
  // A nullptr value is valid, but a failed copy of a real value must stop here, or the attribute
  // would be stored as one without a value.
  if (!nameCopy || (value && !valueCopy)) {
    free(nameCopy);
    free(valueCopy);
    return &g_EmptyXmlAttribute;
  }
  return AddAttributeOwned(nameCopy, valueCopy, 0);
}

const XmlClearEntry* CXmlNode::AddClearOwned(wchar_t* value, const wchar_t* openTag,
                                             const wchar_t* closeTag, int position,
                                             int growthStep) {
  XmlClearEntry* entry = nullptr;
  if (!m_Record || !value) free(value);
  else entry = XmlAddClearRecord(m_Record, value, openTag, closeTag, position, growthStep);
  return entry ? entry : &g_EmptyXmlClear;
}

const XmlClearEntry* CXmlNode::AddClear(const wchar_t* value, const wchar_t* openTag,
                                        const wchar_t* closeTag, int position) {
  if (!m_Record || !value) return &g_EmptyXmlClear;
  // Only value is duplicated. The tag pointers are passed on as given, so a tag built in a local
  // array would dangle.
  return AddClearOwned(XmlCopyText(value), openTag, closeTag, position, 0);
}
