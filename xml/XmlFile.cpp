// XML files: written as UTF-16 little-endian with the mark FF FE and a declaration; read as
// wide text or as multibyte text (UTF-8 after its mark, else the ANSI code page).
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/WholeFile.h"
#include "xml/XmlConvert.h"
#include "xml/XmlDocument.h"
#include "xml/XmlNodeRecord.h"

namespace {

const wchar_t XmlDeclarationLine[] = L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";

void SetResult(XmlParseResult* result, int code) {
  if (!result) return;
  result->errorCode = code;
  result->line = 0;
  result->column = 0;
}

}  // namespace

int CXmlNode::SaveToFile(const CXmlNode& node, const wchar_t* path, bool format) {
  const XmlNodeRecord* record = XmlRecordAccess::Get(node);
  if (!record) return XmlErrorNone;
  bool nameless = !record->name || !record->name[0];
  bool declared = record->isDeclaration ||
                  (nameless && record->childCount > 0 && record->children[0]->isDeclaration);
  int length = 0;
  wchar_t* text = CreateXmlText(node, format, &length);
  if (!text) return XmlErrorCannotWrite;
  if (!path) {
    FreeXmlText(text);
    return XmlErrorOpenForWriting;
  }
  // The mark, the declaration unless the tree has its own, and the text; the old file stays
  // until all of it is written.
  static const unsigned char mark[2] = {0xFF, 0xFE};
  const CFilePiece pieces[] = {
      {mark, sizeof mark},
      {XmlDeclarationLine, declared ? 0 : wcslen(XmlDeclarationLine) * sizeof(wchar_t)},
      {text, size_t(length > 0 ? length : 0) * sizeof(wchar_t)},
  };
  const EFileReplace written = ReplaceWholeFile(path, pieces, sizeof pieces / sizeof pieces[0]);
  FreeXmlText(text);
  if (written == kFileNotCreated) return XmlErrorOpenForWriting;
  return written == kFileReplaced ? XmlErrorNone : XmlErrorCannotWrite;
}

CXmlNode CXmlNode::LoadFromFile(const wchar_t* path, const wchar_t* firstTag,
                                XmlParseResult* result) {
  // Four zero bytes after the file's: a NUL for both narrow and wide text.
  std::string block;
  if (!path || !ReadWholeFile(path, block, 4)) {
    SetResult(result, XmlErrorFileNotFound);
    return CXmlNode();
  }
  char* data = &block[0];
  const size_t size = block.size() - 4;
  if (size == 0) {
    SetResult(result, XmlErrorNoXmlData);
    return CXmlNode();
  }
  bool wide = true;
  if (g_XmlOptions.AutoDetectFileEncoding)
    wide = size <= size_t(INT_MAX) && IsTextUnicode(data, int(size), nullptr);
  CXmlNode node;
  if (wide) {
    wchar_t* text = reinterpret_cast<wchar_t*>(data);
    text[size / 2] = 0;             // an odd last byte is dropped
    if (text[0] == 0xFEFF) ++text;  // the mark FF FE
    node = ParseText(text, firstTag, result);
  } else {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    bool utf8 = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    wchar_t* text = utf8 ? MultiByteToXmlText(data + 3, 1) : MultiByteToXmlText(data, 0);
    if (!text) SetResult(result, XmlErrorConversion);
    else node = ParseText(text, firstTag, result);
    FreeXmlText(text);
  }
  return node;
}

CXmlNode CXmlNode::LoadFromFileOrExit(const wchar_t* path, const wchar_t* firstTag) {
  XmlParseResult result;
  CXmlNode node = LoadFromFile(path, firstTag, &result);
  if (result.errorCode == XmlErrorNone) return node;
  // The library never ends the process: the box is shown and the caller gets the empty node.
  std::wstring message = L"XML Parsing error inside file '";
  message += path ? path : L"";
  message += L"'.\n";
  message += GetXmlErrorText(result.errorCode);
  message += L"\nAt line " + std::to_wstring(result.line) + L", column " +
             std::to_wstring(result.column) + L".\n";
  if (result.errorCode == XmlErrorFirstTagNotFound) {
    message += L"First Tag should be '";
    message += firstTag ? firstTag : L"";
    message += L"'.\n";
  }
  MessageBoxW(nullptr, message.c_str(), L"XML Parsing error", MB_OK | MB_ICONSTOP | MB_TOPMOST);
  return CXmlNode();
}
