// Helpers of the XML module tests: a one-line picture of a tree, and the writer's text as a
// std::wstring.
#pragma once

#include <string>

#include "xml/XmlDocument.h"

// name (or # when nameless, ? before a declaration), [attributes], {items in document
// order: 'text', open|value|close for a clear item, a child's picture}.
inline std::wstring Dump(const CXmlNode& node) {
  if (node.IsEmpty()) return L"(empty)";
  std::wstring s;
  if (node.IsDeclaration()) s += L"?";
  s += node.GetName() ? node.GetName() : L"#";
  int attributes = node.GetAttributeCount();
  if (attributes > 0) {
    s += L"[";
    for (int i = 0; i < attributes; ++i) {
      if (i) s += L" ";
      s += node.GetAttributeName(i);
      if (node.GetAttributeValue(i)) s += std::wstring(L"=") + node.GetAttributeValue(i);
    }
    s += L"]";
  }
  int total = node.GetElementCount();
  if (total > attributes) {
    s += L"{";
    for (int i = attributes; i < total; ++i) {
      if (i > attributes) s += L",";
      XmlContentEntry item = node.EnumContents(i);
      if (item.kind == XmlItemText) {
        s += std::wstring(L"'") + item.text + L"'";
      } else if (item.kind == XmlItemClear) {
        s +=
            std::wstring(item.clear.openTag) + L"|" + item.clear.value + L"|" + item.clear.closeTag;
      } else if (item.kind == XmlItemChild) {
        s += Dump(item.child);
      } else {
        s += L"?kind";
      }
    }
    s += L"}";
  }
  return s;
}

inline std::wstring WriteText(const CXmlNode& node, bool format, int* lengthOut = nullptr) {
  int length = -1;
  wchar_t* text = CXmlNode::CreateXmlText(node, format, &length);
  if (lengthOut) *lengthOut = length;
  if (!text) return L"(null)";
  std::wstring s(text, size_t(length));
  FreeXmlText(text);
  return s;
}
