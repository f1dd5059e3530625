// XML files: written as UTF-16 little-endian with the mark FF FE and a declaration; read as
// wide text or as multibyte text (UTF-8 after its mark, else the ANSI code page).
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Reads the whole file into a block with four zero bytes after its size bytes (a NUL for
// both narrow and wide text). false when it cannot be opened or read.
bool ReadWholeFile(const wchar_t* path, char*& data, size_t& size) {
  data = NULL;
  size = 0;
  FILE* file = path ? _wfopen(path, L"rb") : NULL;
  if (!file) return false;
  size_t capacity = 0;
  bool ok = true;
  for (;;) {
    if (capacity - size < 4 + 4096) {
      size_t grown = capacity < 65536 ? 65536 : capacity * 2;
      char* block = static_cast<char*>(realloc(data, grown));
      if (!block) {
        ok = false;
        break;
      }
      data = block;
      capacity = grown;
    }
    size_t got = fread(data + size, 1, capacity - size - 4, file);
    size += got;
    if (got == 0) {
      ok = !ferror(file);
      break;
    }
  }
  fclose(file);
  if (!ok) {
    free(data);
    data = NULL;
    return false;
  }
  memset(data + size, 0, 4);
  return true;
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
  FILE* file = path ? _wfopen(path, L"wb") : NULL;
  if (!file) {
    FreeXmlText(text);
    return XmlErrorOpenForWriting;
  }
  static const unsigned char mark[2] = {0xFF, 0xFE};
  bool ok = fwrite(mark, 1, 2, file) == 2;
  if (ok && !declared) {
    size_t n = wcslen(XmlDeclarationLine);
    ok = fwrite(XmlDeclarationLine, sizeof(wchar_t), n, file) == n;
  }
  if (ok && length > 0) ok = fwrite(text, sizeof(wchar_t), size_t(length), file) == size_t(length);
  if (fclose(file) != 0) ok = false;
  FreeXmlText(text);
  return ok ? XmlErrorNone : XmlErrorCannotWrite;
}

CXmlNode CXmlNode::LoadFromFile(const wchar_t* path, const wchar_t* firstTag,
                                XmlParseResult* result) {
  char* data;
  size_t size;
  if (!ReadWholeFile(path, data, size)) {
    SetResult(result, XmlErrorFileNotFound);
    return CXmlNode();
  }
  if (size == 0) {
    free(data);
    SetResult(result, XmlErrorNoXmlData);
    return CXmlNode();
  }
  bool wide = true;
  if (g_XmlOptions.AutoDetectFileEncoding)
    wide = size <= size_t(INT_MAX) && IsTextUnicode(data, int(size), NULL);
  CXmlNode node;
  if (wide) {
    wchar_t* text = reinterpret_cast<wchar_t*>(data);
    text[size / 2] = 0;  // an odd last byte is dropped
    if (text[0] == 0xFEFF) ++text;  // the mark FF FE
    node = ParseText(text, firstTag, result);
  } else {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
    bool utf8 = size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    wchar_t* text = utf8 ? MultiByteToXmlText(data + 3, 1) : MultiByteToXmlText(data, 0);
    if (!text)
      SetResult(result, XmlErrorConversion);
    else
      node = ParseText(text, firstTag, result);
    FreeXmlText(text);
  }
  free(data);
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
  MessageBoxW(NULL, message.c_str(), L"XML Parsing error", MB_OK | MB_ICONSTOP | MB_TOPMOST);
  return CXmlNode();
}
