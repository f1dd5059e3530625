// libFuzzer target for the XML module, built natively (scripts/fuzz-native): the input's
// bytes are UTF-16 units (wchar_t is wider here; only the unit values matter). Parses with
// and without a first tag and with the options both ways, writes both forms, copies, walks,
// parses the written text again; ASan and UBSan watch every step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "xml/XmlDocument.h"

static std::wstring Written(const CXmlNode& node, bool format) {
  int length = -1;
  wchar_t* text = CXmlNode::CreateXmlText(node, format, &length);
  if (!text) {
    if (length != 0) abort();
    return std::wstring();
  }
  if (length < 0 || wcslen(text) != size_t(length)) abort();
  std::wstring result(text, size_t(length));
  FreeXmlText(text);
  return result;
}

static void Walk(const CXmlNode& top) {
  std::vector<CXmlNode> pending(1, top);
  while (!pending.empty()) {
    CXmlNode node = pending.back();
    pending.pop_back();
    int total = node.GetElementCount();
    for (int i = 0; i < total; ++i) {
      XmlContentEntry item = node.EnumContents(i);
      if (item.kind == XmlItemNone) abort();
      if (item.kind == XmlItemChild) pending.push_back(item.child);
    }
    if (node.EnumContents(total).kind != XmlItemNone) abort();
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  std::wstring text;
  for (size_t i = 1; i + 1 < size; i += 2) text += wchar_t(data[i] | (data[i + 1] << 8));
  SetXmlOptions(0, true, !(flags & 1), !(flags & 2));
  const wchar_t* firstTag = (flags & 4) ? L"a" : nullptr;
  XmlParseResult result;
  CXmlNode node = CXmlNode::ParseText(text.c_str(), firstTag, &result);
  if ((result.errorCode <= 2) == node.IsEmpty() && result.errorCode != 11) abort();
  if (!node.IsEmpty()) {
    std::wstring indented = Written(node, true);
    std::wstring compact = Written(node, false);
    CXmlNode copy = node.DeepCopy();
    if (Written(copy, true) != indented) abort();
    Walk(node);
    if (flags & 8) {
      // Edits: the first text and clear item go, an attribute is updated, a child moves.
      CXmlNode child = node.GetChild(0);
      node.DeleteText(0);
      node.DeleteClear(0);
      node.UpdateAttribute(L"v", L"n", 0);
      if (!child.IsEmpty()) node.AddChildNode(child, -1);
      Written(node, true);
      Walk(node);
    }
    XmlParseResult again;
    CXmlNode reparsed = CXmlNode::ParseText(compact.c_str(), nullptr, &again);
    Written(reparsed, true);
  }
  SetXmlOptions(1, true, true, true);
  return 0;
}
