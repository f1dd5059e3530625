// Search by name and positions of items in document order.
#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"

namespace {

// A null pointer or a value of zero or below starts the search at the first entry. A value past
// the last entry is passed on and simply finds nothing.
int StartIndex(const int* index) { return index && *index > 0 ? *index : 0; }

// The entry at start is itself tested, so a caller goes on after a match by passing its index plus
// 1.
int FindAttribute(const XmlNodeRecord* record, const wchar_t* name, int start) {
  for (int i = start; i < record->attributeCount; ++i)
    if (XmlNamesEqual(record->attributes[i].name, name)) return i;
  return -1;
}

int FindChild(const XmlNodeRecord* record, const wchar_t* name, int start) {
  for (int i = start; i < record->childCount; ++i)
    if (XmlNamesEqual(record->children[i]->name, name)) return i;
  return -1;
}

// The index of the (occurrence+1)-th child of that name; a negative occurrence: the last.
int FindChildOccurrence(const XmlNodeRecord* record, const wchar_t* name, int occurrence) {
  if (occurrence < 0) {
    // Scanning backwards makes the first hit the last child of that name.
    for (int i = record->childCount - 1; i >= 0; --i)
      if (XmlNamesEqual(record->children[i]->name, name)) return i;
    return -1;
  }
  // Starting at -1 lets the first pass search from 0. For children a, b, a and occurrence 1, the
  // passes give 0 and then 2.
  int i = -1;
  for (int n = 0; n <= occurrence; ++n) {
    i = FindChild(record, name, i + 1);
    if (i < 0) return -1;
  }
  return i;
}

int CountOfKind(const XmlNodeRecord* record, int kind) {
  switch (kind) {
    case XmlItemChild: return record->childCount;
    case XmlItemText: return record->textCount;
    case XmlItemClear: return record->clearCount;
  }
  // Other kinds, attributes among them, count as zero, which PositionOfKind turns into -1.
  return 0;
}

// The order position of item index of the kind; beyond the last means the last.
int PositionOfKind(const XmlNodeRecord* record, int kind, int index) {
  // Refusing a negative index lets callers pass a failed lookup's -1 straight in.
  if (!record || index < 0) return -1;
  int count = CountOfKind(record, kind);
  // This must come before the clamp, which would turn an empty kind into index -1.
  if (count == 0) return -1;
  // With 3 texts, index 7 becomes 2.
  if (index >= count) index = count - 1;
  // An entry holds both index and kind, so one comparison tells text 2 from child 2.
  int target = XmlOrderEntry(index, kind);
  int total = XmlItemCount(record);
  for (int p = 0; p < total; ++p)
    if (record->order[p] == target) return p;
  return -1;
}

}  // namespace

// An attribute without a value counts as set, though GetAttributeByName gives nullptr for it.
bool CXmlNode::IsAttributeSet(const wchar_t* name) const {
  return m_Record && FindAttribute(m_Record, name, 0) >= 0;
}

// index is where the search starts and, after a match, one past it; a failed search leaves it
// alone. With attributes x, y, x, repeated calls for x from 0 leave 1, then 3, then still 3. A
// nullptr result with a moved index means the attribute was found without a value.
const wchar_t* CXmlNode::GetAttributeByName(const wchar_t* name, int* index) const {
  if (!m_Record) return nullptr;
  int i = FindAttribute(m_Record, name, StartIndex(index));
  if (i < 0) return nullptr;
  if (index) *index = i + 1;
  return m_Record->attributes[i].value;
}

// Occurrences count from 0. A negative one finds nothing here, while for children it selects the
// last.
const wchar_t* CXmlNode::GetAttributeByName(const wchar_t* name, int occurrence) const {
  if (!m_Record || occurrence < 0) return nullptr;
  int i = -1;
  for (int n = 0; n <= occurrence; ++n) {
    i = FindAttribute(m_Record, name, i + 1);
    if (i < 0) return nullptr;
  }
  return m_Record->attributes[i].value;
}

CXmlNode CXmlNode::GetChildByName(const wchar_t* name, int* index) const {
  if (!m_Record) return CXmlNode();
  int i = FindChild(m_Record, name, StartIndex(index));
  if (i < 0) return CXmlNode();
  if (index) *index = i + 1;
  return XmlRecordAccess::Share(m_Record->children[i]);
}

CXmlNode CXmlNode::GetChildByName(const wchar_t* name, int occurrence) const {
  if (!m_Record) return CXmlNode();
  int i = FindChildOccurrence(m_Record, name, occurrence);
  return i < 0 ? CXmlNode() : XmlRecordAccess::Share(m_Record->children[i]);
}

int CXmlNode::CountChildrenByName(const wchar_t* name) const {
  if (!m_Record) return 0;
  int count = 0;
  for (int i = 0; i < m_Record->childCount; ++i)
    if (XmlNamesEqual(m_Record->children[i]->name, name)) ++count;
  return count;
}

// Resumes through index as GetChildByName does. Values are compared with the same function as
// names, so both follow one matching rule.
CXmlNode CXmlNode::GetChildWithAttribute(const wchar_t* childName, const wchar_t* attributeName,
                                         const wchar_t* attributeValue, int* index) const {
  if (!m_Record) return CXmlNode();
  for (int i = FindChild(m_Record, childName, StartIndex(index)); i >= 0;
       i = FindChild(m_Record, childName, i + 1)) {
    const XmlNodeRecord* child = m_Record->children[i];
    // Goes on through attributes of the same name, so a later duplicate can still match.
    for (int a = FindAttribute(child, attributeName, 0); a >= 0;
         a = FindAttribute(child, attributeName, a + 1)) {
      const wchar_t* value = child->attributes[a].value;
      // A null attributeValue accepts the attribute whatever its value, even none.
      bool matches = !attributeValue || XmlNamesEqual(value, attributeValue);
      if (matches) {
        if (index) *index = i + 1;
        return XmlRecordAccess::Share(m_Record->children[i]);
      }
      if (!value) break;  // an attribute without value ends the test of this child
    }
  }
  return CXmlNode();
}

// Numbers the attributes first, then the items in document order. With 2 attributes and 3 items, 0
// and 1 are attributes, 2 to 4 are order[0] to order[2], and 5 gives XmlItemNone.
XmlContentEntry CXmlNode::EnumContents(int i) const {
  XmlContentEntry entry;
  entry.kind = XmlItemNone;
  entry.attribute = g_EmptyXmlAttribute;
  entry.text = nullptr;
  entry.clear = g_EmptyXmlClear;
  if (!m_Record || i < 0) return entry;
  if (i < m_Record->attributeCount) {
    entry.kind = XmlItemAttribute;
    entry.attribute = m_Record->attributes[i];
    return entry;
  }
  // From here on i is a position in order.
  i -= m_Record->attributeCount;
  if (i >= XmlItemCount(m_Record)) return entry;
  int order = m_Record->order[i];
  int index = XmlOrderIndex(order);
  entry.kind = XmlOrderKind(order);
  switch (entry.kind) {
    case XmlItemChild: entry.child = XmlRecordAccess::Share(m_Record->children[index]); break;
    case XmlItemText: entry.text = m_Record->texts[index]; break;
    case XmlItemClear: entry.clear = m_Record->clears[index]; break;
  }
  return entry;
}

// Compares pointers, not characters: text must be the pointer held by this node, and an equal
// string stored elsewhere gives -1. Null stands for the first text.
int CXmlNode::IndexOfText(const wchar_t* text) const {
  if (!m_Record || m_Record->textCount == 0) return -1;
  if (!text) return 0;
  for (int i = 0; i < m_Record->textCount; ++i)
    if (m_Record->texts[i] == text) return i;
  return -1;
}

int CXmlNode::IndexOfClear(const wchar_t* value) const {
  if (!m_Record || m_Record->clearCount == 0) return -1;
  if (!value) return 0;
  for (int i = 0; i < m_Record->clearCount; ++i)
    if (m_Record->clears[i].value == value) return i;
  return -1;
}

// Positions returned by this family count only the ordered items, so the matching EnumContents
// argument is larger by the number of attributes.
int CXmlNode::PositionOfText(int index) const {
  return PositionOfKind(m_Record, XmlItemText, index);
}

int CXmlNode::PositionOfText(const wchar_t* text) const {
  return PositionOfKind(m_Record, XmlItemText, IndexOfText(text));
}

int CXmlNode::PositionOfClear(int index) const {
  return PositionOfKind(m_Record, XmlItemClear, index);
}

int CXmlNode::PositionOfClear(const wchar_t* value) const {
  return PositionOfKind(m_Record, XmlItemClear, IndexOfClear(value));
}

// The entry may be the node's own or a copy of it, such as EnumContents hands out, which is
// recognised by its value pointer. Null stands for the first clear item.
int CXmlNode::PositionOfClear(const XmlClearEntry* entry) const {
  if (!entry) return PositionOfKind(m_Record, XmlItemClear, 0);
  if (!m_Record) return -1;
  for (int i = 0; i < m_Record->clearCount; ++i)
    if (&m_Record->clears[i] == entry || m_Record->clears[i].value == entry->value)
      return PositionOfKind(m_Record, XmlItemClear, i);
  return -1;
}

int CXmlNode::PositionOfChild(int index) const {
  return PositionOfKind(m_Record, XmlItemChild, index);
}

// Looks for the same record, not for an equal name or content.
int CXmlNode::PositionOfChild(const CXmlNode& child) const {
  if (!m_Record || !child.m_Record) return -1;
  for (int i = m_Record->childCount - 1; i >= 0; --i)
    if (m_Record->children[i] == child.m_Record) return PositionOfKind(m_Record, XmlItemChild, i);
  return -1;
}

// Without a name, occurrence is a plain child index: too large means the last child, negative
// gives -1. With a name it is the reverse: too large gives -1, negative means the last match.
int CXmlNode::PositionOfChild(const wchar_t* name, int occurrence) const {
  if (!name) return PositionOfChild(occurrence);
  if (!m_Record) return -1;
  return PositionOfKind(m_Record, XmlItemChild, FindChildOccurrence(m_Record, name, occurrence));
}
