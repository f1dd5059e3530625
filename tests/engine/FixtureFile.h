// Reading template fixture files (*.qtest; the format is in fixtures/README.md), shared by the
// fixture runner and the fuzz program, which takes the fixtures as seeds.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/common/FileBytes.h"

namespace NQuorvelFixtures {

// A whole file's bytes; false when it cannot be opened.
inline bool FixtureReadFile(const std::wstring& path, std::string& bytes) {
  return ReadTestFileBytes(path, bytes);
}

// Creates or replaces the file with the bytes.
inline bool FixtureWriteFile(const std::wstring& path, const std::string& bytes) {
  return WriteTestFile(path, bytes);
}

inline std::wstring FixtureFromUtf8(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), nullptr, 0);
  std::wstring text(size_t(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), &text[0], n);
  return text;
}

struct CFixtureSection {
  std::wstring name;
  std::wstring arg;     // e.g. the file name
  std::wstring option;  // e.g. the encoding, or "escaped"
  std::wstring body;
  std::vector<std::wstring> words;  // everything after the name on the section line
};

// The text's lines, split at line feeds (a carriage return stays part of its line).
inline std::vector<std::wstring> FixtureLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t from = 0;
  for (;;) {
    size_t pos = text.find(L'\n', from);
    lines.push_back(text.substr(from, pos == std::wstring::npos ? std::wstring::npos : pos - from));
    if (pos == std::wstring::npos) return lines;
    from = pos + 1;
  }
}

inline int FixtureHexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// n hexadecimal digits at i; -1 when they are not there.
inline long FixtureHexAt(const std::wstring& text, size_t i, size_t n) {
  if (i + n > text.size()) return -1;
  long value = 0;
  for (size_t k = 0; k < n; ++k) {
    int d = FixtureHexValue(text[i + k]);
    if (d < 0) return -1;
    value = value * 16 + d;
  }
  return value;
}

// What a backslash introduces in one kind of test text. Every kind takes \n \r \t \\ and
// \uXXXX (four hexadecimal digits).
struct CEscapes {
  wchar_t letters[4];   // further escapes: \letters[k] stands for meanings[k]
  wchar_t meanings[4];  // (a NUL letter ends the list)
  int hexDigits;        // \x and this many digits (0: no \x; negative: 1 to -hexDigits, as C++)
  bool keepsOther;      // a backslash before anything else stays (else only what follows it)
  const wchar_t* dir;   // what {DIR} stands for (nullptr: itself)
};

// Template fixtures and help examples: the five escapes, any other backslash stays.
const CEscapes kFixtureEscapes = {{}, {}, 0, true, nullptr};
// End-to-end fixtures (as e2e.py reads them): also \s blank, \{ brace, \xHH and {DIR}, the
// run folder (C:\run for the fuzz program's seeds).
const CEscapes kEndToEndEscapes = {{L's', L'{'}, {L' ', L'{'}, 2, false, L"C:\\run"};
// The body of a C++ wide string literal: also \0 and \x with up to four digits.
const CEscapes kCppLiteralEscapes = {{L'0'}, {L'\0'}, -4, false, nullptr};

// The text with its escapes replaced, in one left-to-right scan: nothing inserted is read again.
inline std::wstring UnescapeTestText(const std::wstring& text, const CEscapes& escapes) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (escapes.dir && text.compare(i, 5, L"{DIR}") == 0) {
      out += escapes.dir;
      i += 4;
      continue;
    }
    if (text[i] != L'\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const wchar_t c = text[++i];
    const wchar_t* letter = std::find(escapes.letters, escapes.letters + 4, c);
    long u = -1;
    size_t digits = 0;
    if (c == L'x' && escapes.hexDigits > 0) {
      digits = size_t(escapes.hexDigits);
      u = FixtureHexAt(text, i + 1, digits);
    } else if (c == L'x' && escapes.hexDigits < 0) {
      for (u = 0; digits < size_t(-escapes.hexDigits) && i + 1 + digits < text.size() &&
                  FixtureHexValue(text[i + 1 + digits]) >= 0;
           ++digits)
        u = u * 16 + FixtureHexValue(text[i + 1 + digits]);
      if (digits == 0) u = -1;
    } else if (c == L'u') {
      digits = 4;
      u = FixtureHexAt(text, i + 1, digits);
    }
    if (c == L'n') out += L'\n';
    else if (c == L'r') out += L'\r';
    else if (c == L't') out += L'\t';
    else if (c == L'\\') out += L'\\';
    else if (c != 0 && letter != escapes.letters + 4)
      out += escapes.meanings[letter - escapes.letters];
    else if (u >= 0) {
      out += wchar_t(u);
      i += digits;
    } else {
      if (escapes.keepsOther) out += L'\\';
      out += c;
    }
  }
  return out;
}

inline std::wstring UnescapeFixture(const std::wstring& text) {
  return UnescapeTestText(text, kFixtureEscapes);
}

// The sections of a fixture text; bodies marked "escaped" are unescaped.
inline std::vector<CFixtureSection> ParseFixture(const std::wstring& text) {
  std::vector<CFixtureSection> sections;
  std::vector<std::wstring> lines = FixtureLines(text);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the file's final line feed
  bool first = true;
  for (const std::wstring& line : lines) {
    if (line.compare(0, 4, L"=== ") == 0) {
      CFixtureSection s;
      std::vector<std::wstring> words;
      size_t from = 4;
      while (from < line.size()) {
        size_t end = line.find(L' ', from);
        if (end == std::wstring::npos) end = line.size();
        if (end > from) words.push_back(line.substr(from, end - from));
        from = end + 1;
      }
      if (!words.empty()) s.name = words[0];
      if (words.size() > 1) s.words.assign(words.begin() + 1, words.end());
      if (s.name == L"file" || s.name == L"expect-file") {
        if (words.size() > 1) s.arg = words[1];
        if (words.size() > 2) s.option = words[2];
      } else if (words.size() > 1) {
        s.option = words[1];
      }
      sections.push_back(s);
      first = true;
      continue;
    }
    if (sections.empty()) continue;
    if (!first) sections.back().body += L'\n';
    sections.back().body += line;
    first = false;
  }
  for (CFixtureSection& s : sections)
    if (s.option == L"escaped") s.body = UnescapeFixture(s.body);
  return sections;
}

inline std::string FixtureToCodePage(const std::wstring& text, UINT codePage) {
  if (text.empty()) return std::string();
  int n =
      WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), &bytes[0], n, nullptr, nullptr);
  return bytes;
}

// Pairs of hexadecimal digits as bytes; other characters are skipped.
inline std::string FixtureHexBytes(const std::wstring& body) {
  std::string bytes;
  int high = -1;
  for (wchar_t c : body) {
    int d = FixtureHexValue(c);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      bytes += char(high * 16 + d);
      high = -1;
    }
  }
  return bytes;
}

// The encodings of file sections.
inline bool IsFixtureEncoding(const std::wstring& word) {
  static const wchar_t* const kEncodings[] = {L"utf8",       L"utf8bom",    L"ansi",
                                              L"utf16le",    L"utf16lebom", L"utf16be",
                                              L"utf16bebom", L"hex",        L"bytes"};
  for (const wchar_t* encoding : kEncodings)
    if (word == encoding) return true;
  return false;
}

// Why the sections do not make a fixture, or empty when they do: a section name, argument
// or encoding the format does not define, a template or expected result given twice, no
// template, or not exactly one of output and error.
inline std::wstring FixtureProblem(const std::vector<CFixtureSection>& sections) {
  size_t templates = 0, outputs = 0, errors = 0;
  for (const CFixtureSection& s : sections) {
    const bool file = s.name == L"file" || s.name == L"expect-file";
    if (!file && s.name != L"template" && s.name != L"params" && s.name != L"output" &&
        s.name != L"error" && s.name != L"expect-params" && s.name != L"codepage")
      return L"unknown section \"" + s.name + L"\"";
    if (s.name == L"codepage") {
      if (s.words.empty()) return L"no code page for \"codepage\"";
      for (const std::wstring& word : s.words)
        if (word.find_first_not_of(L"0123456789") != std::wstring::npos)
          return L"unknown argument \"" + word + L"\" of \"codepage\"";
    } else if (file) {
      if (s.words.empty()) return L"no file name for \"" + s.name + L"\"";
      if (s.words.size() > 2)
        return L"unknown argument \"" + s.words[2] + L"\" of \"" + s.name + L"\"";
      if (s.words.size() == 2 && s.option != L"escaped" && !IsFixtureEncoding(s.option))
        return L"unknown encoding \"" + s.option + L"\"";
    } else if (!s.words.empty() && (s.words.size() > 1 || s.option != L"escaped")) {
      return L"unknown argument \"" + s.words.back() + L"\" of \"" + s.name + L"\"";
    }
    if (s.name == L"template" && ++templates > 1) return L"a second template section";
    if (s.name == L"output" && ++outputs > 1) return L"a second output section";
    if (s.name == L"error" && ++errors > 1) return L"a second error section";
  }
  if (templates == 0) return L"no template section";
  if (outputs + errors != 1) return L"exactly one of output and error";
  return std::wstring();
}

// The bytes of a file body in a fixture encoding: utf8 (default), utf8bom, ansi (the thread's
// ANSI code page), utf16le, utf16lebom, utf16be, utf16bebom, hex, or bytes (each unit's low
// byte).
// Any other word (only "escaped" passes FixtureProblem) is utf8.
inline std::string FixtureFileBytes(const std::wstring& body, const std::wstring& encoding) {
  if (encoding == L"hex") return FixtureHexBytes(body);
  if (encoding == L"ansi") return FixtureToCodePage(body, CP_THREAD_ACP);
  if (encoding == L"bytes") {
    std::string bytes;
    for (wchar_t c : body) bytes += char(c & 0xFF);
    return bytes;
  }
  if (encoding.compare(0, 5, L"utf16") == 0) {
    bool be = encoding.compare(0, 7, L"utf16be") == 0;
    std::string bytes;
    if (encoding.size() > 3 && encoding.compare(encoding.size() - 3, 3, L"bom") == 0)
      bytes = be ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : body) {
      char lo = char(c & 0xFF), hi = char((c >> 8) & 0xFF);
      bytes += be ? hi : lo;
      bytes += be ? lo : hi;
    }
    return bytes;
  }
  std::string bytes = FixtureToCodePage(body, CP_UTF8);
  if (encoding == L"utf8bom") bytes.insert(0, "\xEF\xBB\xBF");
  return bytes;
}

}  // namespace NQuorvelFixtures
