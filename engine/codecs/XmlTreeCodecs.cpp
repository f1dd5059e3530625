#include "engine/codecs/XmlTreeCodecs.h"

#include <cstdint>
#include <vector>

#include "engine/Params.h"
#include "engine/TextUtils.h"
#include "foundation/Text.h"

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
CXmlNode BeginXmlElement(const CParam& param, CXmlNode& parent, bool top,
                         const CParam*& subTags) {
  const CXmlTreeKeys& keys = Keys();
  const std::wstring& name = ValueOf(param, keys.name);
  CXmlNode element = top ? CXmlNode::CreateTopNode(name.c_str(), false)
                         : parent.AddChild(name.c_str(), false, -1);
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

// Fills target's "Name", "Value" and "Attibutes" from node; creates "SubTags" when node has
// child elements and gives it (else null).
CParam* LayOutXmlElement(CParam& target, const CXmlNode& node) {
  const CXmlTreeKeys& keys = Keys();
  const wchar_t* name = node.GetName();
  target.FindChild(keys.name, true)->SetValue(std::wstring(name ? name : L""));
  const wchar_t* text = node.GetText(0);
  target.FindChild(keys.value, true)->SetValue(std::wstring(text ? text : L""));
  const int count = node.GetAttributeCount();
  if (count > 0) {
    CParam* attributes = target.FindChild(keys.attibutes, true);
    for (int i = 0; i < count; ++i) {
      XmlAttributeEntry attribute = node.GetAttribute(i);
      CParam* entry = attributes->AddChild();
      entry->FindChild(keys.name, true)->SetValue(std::wstring(attribute.name ? attribute.name : L""));
      entry->FindChild(keys.value, true)->SetValue(std::wstring(attribute.value ? attribute.value : L""));
    }
  }
  return node.GetChildCount() > 0 ? target.FindChild(keys.subTags, true) : nullptr;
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
  // NULL only when the writer could not get memory for the text (or it would pass INT_MAX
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
  if (CParam* subTags = LayOutXmlElement(target, node))
    stack.push_back(CDecodeFrame{subTags, node, 0});
  while (!stack.empty()) {
    CDecodeFrame& frame = stack.back();
    if (frame.next >= frame.node.GetChildCount()) {
      stack.pop_back();
      continue;
    }
    CXmlNode child = frame.node.GetChild(frame.next++);
    CParam* childSubTags = LayOutXmlElement(*frame.subTags->AddChild(), child);
    // frame is not used after this push, which may move the stack.
    if (childSubTags) stack.push_back(CDecodeFrame{childSubTags, std::move(child), 0});
  }
}

CErrorText DecodeXmlTree(CParam& target, const std::wstring& text) {
  target.Clear();
  XmlParseResult result;
  CXmlNode node = CXmlNode::ParseText(text.c_str(), NULL, &result);
  CErrorText error;
  if (result.errorCode != XmlErrorNone) {
    CText message(40129, L"");
    message.ReplaceMany(
        {{L"[LINE]", IntToText(result.line)}, {L"[COLUMN]", IntToText(result.column)}});
    AppendErrorLine(error, message.GetString());
  } else {
    XmlNodeToParam(target, node);
  }
  node.Release();
  return error;
}

}  // namespace NQuorvel
