#include "engine/codecs/XmlTreeCodecs.h"

#include <cstdint>
#include <cwchar>
#include <vector>

#include "engine/Params.h"
#include "engine/TextUtils.h"
#include "foundation/Text.h"
#include "xml/XmlParseSink.h"

namespace NQuorvel {

namespace {

// Keys of the element layout, made once; lookups through them fold only A-Z.
struct CXmlTreeKeys {
  CXmlTreeKeys()
      : name(CParamId::ForName(L"Name")),
        value(CParamId::ForName(L"Value")),
        attributes(CParamId::ForName(L"attributes")),
        attibutes(CParamId::ForName(L"Attibutes")),
        subTags(CParamId::ForName(L"SubTags")) {}
  virtual ~CXmlTreeKeys() {}

  const CParamId name;
  const CParamId value;
  const CParamId attributes;  // read by the encoder
  const CParamId attibutes;   // written by the decoder
  const CParamId subTags;
};

const CXmlTreeKeys& Keys() {
  static const CXmlTreeKeys keys;
  return keys;
}

const std::wstring& ValueOf(const CParam& param, const CParamId& key) {
  static const std::wstring empty;
  const CParam* child = param.FindChild(key);
  return child ? child->GetValue() : empty;
}

// ---- Encoding

// Creates the element of param (a new top node, or the last child of parent) with its text
// and attributes; its "subtags" parameter, or null, goes to subTags.
CXmlNode BeginXmlElement(const CParam& param, CXmlNode& parent, bool top, const CParam*& subTags) {
  const CXmlTreeKeys& keys = Keys();
  const std::wstring& name = ValueOf(param, keys.name);
  CXmlNode element =
      top ? CXmlNode::CreateTopNode(name.c_str(), false) : parent.AddChild(name.c_str(), false, -1);
  const std::wstring& value = ValueOf(param, keys.value);
  if (!value.empty()) element.AddText(value.c_str(), -1);  // the text goes before the children
  if (const CParam* attributes = param.FindChild(keys.attributes)) {
    const int32_t count = attributes->GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
      const CParam& attribute = *attributes->GetChildAt(i);
      element.AddAttribute(ValueOf(attribute, keys.name).c_str(),
                           ValueOf(attribute, keys.value).c_str());
    }
  }
  subTags = param.FindChild(keys.subTags);
  return element;
}

// An element whose "subtags" entries are still to be built.
struct CEncodeFrame {
  const CParam* subTags;
  CXmlNode element;
  int32_t next;
};

// ---- Decoding

// Sets the value of param to the text of length characters, through the reused scratch
// text: one copy, into the parameter.
void SetValueOf(CParam& param, std::wstring& scratch, const wchar_t* text, size_t length) {
  scratch.assign(text, length);
  param.SetValue(scratch);
}

void SetValueOf(CParam& param, std::wstring& scratch, const wchar_t* text) {
  SetValueOf(param, scratch, text ? text : L"", text ? wcslen(text) : 0);
}

// Fills target's "Name", "Value" and "Attibutes" from node; creates "SubTags" when node has
// child elements and gives it (else null).
CParam* LayOutXmlElement(CParam& target, const CXmlNode& node, std::wstring& scratch) {
  const CXmlTreeKeys& keys = Keys();
  SetValueOf(*target.FindChild(keys.name, true), scratch, node.GetName());
  SetValueOf(*target.FindChild(keys.value, true), scratch, node.GetText(0));
  const int count = node.GetAttributeCount();
  if (count > 0) {
    CParam* attributes = target.FindChild(keys.attibutes, true);
    for (int i = 0; i < count; ++i) {
      XmlAttributeEntry attribute = node.GetAttribute(i);
      CParam* entry = attributes->AddChild();
      SetValueOf(*entry->FindChild(keys.name, true), scratch, attribute.name);
      SetValueOf(*entry->FindChild(keys.value, true), scratch, attribute.value);
    }
  }
  return node.GetChildCount() > 0 ? target.FindChild(keys.subTags, true) : nullptr;
}

// The parser's items laid out straight into the target: the parameters XmlNodeToParam makes
// of the parsed tree, in the same order (so generated names number the same way), without
// the tree. A text whose root holds one element and nothing else is that element: the
// first element goes straight into the target, and should anything follow it at the root,
// it moves down as the first entry of the nameless root's "SubTags" (a copy; rare).
class CXmlTreeParamSink : public IXmlParseSink {
public:
  explicit CXmlTreeParamSink(CParam& target) : m_Target(target), m_Frames(1) {}
  virtual ~CXmlTreeParamSink() {}

  bool OpenElement(const wchar_t* name, size_t nameLength, bool isDeclaration) override;
  bool AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value,
                    size_t valueLength) override;
  bool AddText(const wchar_t* text, size_t length, bool join) override;
  bool AddClear(const wchar_t* value, size_t length, const wchar_t* openTag,
                const wchar_t* closeTag) override;
  bool CloseElement() override;
  // After a parse of code 0: the value of a nameless root.
  void Finish();

private:
  // An element being laid out. Its first text is collected here (texts joined across
  // comments grow it) and stored once, when the element closes.
  struct CFrame {
    CParam* element = nullptr;
    CParam* value = nullptr;
    CParam* attributes = nullptr;
    CParam* subTags = nullptr;
    int texts = 0;
    std::wstring firstText;
  };
  enum ERootMode { RootEmpty, RootElement, RootNameless };

  void BeginElement(CFrame& frame, CParam& element, const wchar_t* name, size_t length);
  void EndElement(CFrame& frame);
  // The root holds more than its first element: lays out the nameless root.
  void MakeRootNameless();

  CParam& m_Target;
  std::vector<CFrame> m_Frames;  // [0] the root, [depth] the current element; reused
  size_t m_Depth = 0;
  ERootMode m_RootMode = RootEmpty;
  std::wstring m_Scratch;
};

void CXmlTreeParamSink::BeginElement(CFrame& frame, CParam& element, const wchar_t* name,
                                     size_t length) {
  const CXmlTreeKeys& keys = Keys();
  frame.element = &element;
  frame.attributes = nullptr;
  frame.subTags = nullptr;
  frame.texts = 0;
  frame.firstText.clear();
  SetValueOf(*element.FindChild(keys.name, true), m_Scratch, name, length);
  frame.value = element.FindChild(keys.value, true);
}

void CXmlTreeParamSink::MakeRootNameless() {
  if (m_RootMode == RootNameless) return;
  CFrame& root = m_Frames[0];
  if (m_RootMode == RootElement) {
    CParam first(m_Target);
    m_Target.ClearChildren();
    BeginElement(root, m_Target, L"", 0);
    root.subTags = m_Target.FindChild(Keys().subTags, true);
    root.subTags->AddChild()->CopyFrom(first);
  } else {
    BeginElement(root, m_Target, L"", 0);
  }
  m_RootMode = RootNameless;
}

bool CXmlTreeParamSink::OpenElement(const wchar_t* name, size_t nameLength, bool) {
  CParam* element = &m_Target;
  if (m_Depth > 0 || m_RootMode != RootEmpty) {
    if (m_Depth == 0) MakeRootNameless();
    CFrame& parent = m_Frames[m_Depth];
    if (!parent.subTags) parent.subTags = parent.element->FindChild(Keys().subTags, true);
    element = parent.subTags->AddChild();
  } else {
    m_RootMode = RootElement;
  }
  if (++m_Depth >= m_Frames.size()) m_Frames.emplace_back();
  BeginElement(m_Frames[m_Depth], *element, name, nameLength);
  return true;
}

bool CXmlTreeParamSink::AddAttribute(const wchar_t* name, size_t nameLength, const wchar_t* value,
                                     size_t valueLength) {
  const CXmlTreeKeys& keys = Keys();
  CFrame& frame = m_Frames[m_Depth];
  if (!frame.attributes) frame.attributes = frame.element->FindChild(keys.attibutes, true);
  CParam* entry = frame.attributes->AddChild();
  SetValueOf(*entry->FindChild(keys.name, true), m_Scratch, name, nameLength);
  SetValueOf(*entry->FindChild(keys.value, true), m_Scratch, value ? value : L"",
             value ? valueLength : 0);
  return true;
}

bool CXmlTreeParamSink::AddText(const wchar_t* text, size_t length, bool join) {
  if (m_Depth == 0) MakeRootNameless();
  CFrame& frame = m_Frames[m_Depth];
  if (join) {
    if (frame.texts == 1) frame.firstText.append(text, length);
  } else if (++frame.texts == 1) {
    frame.firstText.assign(text, length);
  }
  return true;
}

bool CXmlTreeParamSink::AddClear(const wchar_t*, size_t, const wchar_t*, const wchar_t*) {
  if (m_Depth == 0) MakeRootNameless();  // raw items are not laid out
  return true;
}

// The element is complete: its lists get exactly the room of their entries.
void CXmlTreeParamSink::EndElement(CFrame& frame) {
  if (frame.texts > 0) frame.value->SetValue(frame.firstText);
  frame.element->FitChildren();
  if (frame.attributes) frame.attributes->FitChildren();
  if (frame.subTags) frame.subTags->FitChildren();
}

bool CXmlTreeParamSink::CloseElement() {
  EndElement(m_Frames[m_Depth]);
  --m_Depth;
  return true;
}

void CXmlTreeParamSink::Finish() {
  if (m_RootMode == RootNameless) EndElement(m_Frames[0]);
}

// An element whose child elements are still to be laid out.
struct CDecodeFrame {
  CParam* subTags;
  CXmlNode node;
  int next;
};

}  // namespace

void ParamToXmlNode(const CParam& param, CXmlNode& node, bool top) {
  // Depth-first in document order, as a recursion over "subtags" would build it.
  std::vector<CEncodeFrame> stack;
  const CParam* subTags = nullptr;
  CXmlNode element = BeginXmlElement(param, node, top, subTags);
  if (subTags) stack.push_back(CEncodeFrame{subTags, element, 0});
  if (top) node = element;
  while (!stack.empty()) {
    CEncodeFrame& frame = stack.back();
    if (frame.next >= frame.subTags->GetChildCount()) {
      stack.pop_back();
      continue;
    }
    const CParam& entry = *frame.subTags->GetChildAt(frame.next++);
    const CParam* entrySubTags = nullptr;
    CXmlNode child = BeginXmlElement(entry, frame.element, false, entrySubTags);
    // frame is not used after this push, which may move the stack.
    if (entrySubTags) stack.push_back(CEncodeFrame{entrySubTags, std::move(child), 0});
  }
}

CErrorText EncodeXmlTree(const CParam& param, std::wstring& output) {
  CErrorText error;
  CXmlNode top;
  ParamToXmlNode(param, top, true);
  int length = 0;
  wchar_t* text = CXmlNode::CreateXmlText(top, true, &length);
  // nullptr only when the writer could not get memory for the text (or it would pass INT_MAX
  // characters: indented text grows with the square of the depth); that is an error, never
  // an empty success.
  if (text) {
    output.assign(text, size_t(length));
  } else {
    output.clear();
    AppendErrorLine(error, CText(40151, L"").GetString());
  }
  FreeXmlText(text);
  top.Release();
  return error;
}

void XmlNodeToParam(CParam& target, const CXmlNode& node) {
  // Depth-first: each child's entry is made and laid out before its next sibling's, as a
  // recursion would make them (generated names number in that order).
  std::vector<CDecodeFrame> stack;
  std::wstring scratch;
  if (CParam* subTags = LayOutXmlElement(target, node, scratch))
    stack.push_back(CDecodeFrame{subTags, node, 0});
  while (!stack.empty()) {
    CDecodeFrame& frame = stack.back();
    if (frame.next >= frame.node.GetChildCount()) {
      stack.pop_back();
      continue;
    }
    CXmlNode child = frame.node.GetChild(frame.next++);
    CParam* childSubTags = LayOutXmlElement(*frame.subTags->AddChild(), child, scratch);
    // frame is not used after this push, which may move the stack.
    if (childSubTags) stack.push_back(CDecodeFrame{childSubTags, std::move(child), 0});
  }
}

CErrorText DecodeXmlTree(CParam& target, const std::wstring& text) {
  target.Clear();
  XmlParseResult result;
  {
    CXmlTreeParamSink sink(target);
    if (ParseXmlToSink(text.c_str(), sink, &result) == XmlErrorNone) sink.Finish();
  }
  CErrorText error;
  if (result.errorCode != XmlErrorNone) {
    target.Clear();
    // Too deep is no mistake in the text: it has its own message, naming the limit.
    CText message(result.errorCode == XmlErrorNestingTooDeep ? 40154 : 40129, L"");
    message.ReplaceMany({{L"[NUMBER]", IntToText(XmlMaxNestingDepth)},
                         {L"[LINE]", IntToText(result.line)},
                         {L"[COLUMN]", IntToText(result.column)}});
    AppendErrorLine(error, message.GetString());
  }
  return error;
}

}  // namespace NQuorvel
