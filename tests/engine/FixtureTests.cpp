// Runs every template fixture (*.qtest under fixtures/); the format is in fixtures/README.md.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/ParamPath.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "foundation/CurDirChanger.h"
#include "foundation/TextEncoding.h"

using namespace NQuorvel;

namespace {

struct Section {
  std::wstring name;
  std::wstring arg;  // e.g. the file name
  std::wstring option;  // e.g. the encoding, or "escaped"
  std::wstring body;
};

std::string ReadBytes(const std::wstring& path) {
  std::string bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, NULL) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, NULL) && written == bytes.size();
  CloseHandle(h);
  return ok;
}

std::wstring FromUtf8(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), NULL, 0);
  std::wstring text(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), &text[0], n);
  return text;
}

std::string ToCodePage(const std::wstring& text, UINT codePage) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), NULL, 0, NULL, NULL);
  std::string bytes(n, '\0');
  WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), &bytes[0], n, NULL, NULL);
  return bytes;
}

std::wstring Unescape(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    wchar_t c = text[++i];
    if (c == L'r') out += L'\r';
    else if (c == L'n') out += L'\n';
    else if (c == L't') out += L'\t';
    else if (c == L'\\') out += L'\\';
    else if (c == L'u' && i + 4 < text.size()) {
      out += wchar_t(std::stoul(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      out += L'\\';
      out += c;
    }
  }
  return out;
}

std::vector<std::wstring> Lines(const std::wstring& body) {
  std::vector<std::wstring> lines;
  size_t from = 0;
  for (;;) {
    size_t pos = body.find(L'\n', from);
    lines.push_back(body.substr(from, pos == std::wstring::npos ? std::wstring::npos : pos - from));
    if (pos == std::wstring::npos) return lines;
    from = pos + 1;
  }
}

std::vector<Section> ParseFixture(const std::wstring& text) {
  std::vector<Section> sections;
  std::vector<std::wstring> lines = Lines(text);
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the file's final line feed
  Section* current = NULL;
  bool first = true;
  for (const std::wstring& line : lines) {
    if (line.compare(0, 4, L"=== ") == 0) {
      Section s;
      std::vector<std::wstring> words;
      size_t from = 4;
      while (from < line.size()) {
        size_t end = line.find(L' ', from);
        if (end == std::wstring::npos) end = line.size();
        if (end > from) words.push_back(line.substr(from, end - from));
        from = end + 1;
      }
      if (!words.empty()) s.name = words[0];
      if (s.name == L"file" || s.name == L"expect-file") {
        if (words.size() > 1) s.arg = words[1];
        if (words.size() > 2) s.option = words[2];
      } else if (words.size() > 1) {
        s.option = words[1];
      }
      sections.push_back(s);
      current = &sections.back();
      first = true;
      continue;
    }
    if (!current) continue;
    if (!first) current->body += L'\n';
    current->body += line;
    first = false;
  }
  for (Section& s : sections)
    if (s.option == L"escaped") s.body = Unescape(s.body);
  return sections;
}

std::string HexBytes(const std::wstring& body) {
  std::string bytes, digits;
  for (wchar_t c : body)
    if (iswxdigit(c)) digits += char(c);
  for (size_t i = 0; i + 1 < digits.size(); i += 2) bytes += char(std::stoi(digits.substr(i, 2), nullptr, 16));
  return bytes;
}

// The bytes of a file section in its encoding.
std::string EncodeFileBody(const Section& s) {
  const std::wstring& e = s.option;
  if (e == L"hex") return HexBytes(s.body);
  if (e == L"ansi") return ToCodePage(s.body, 1252);
  if (e == L"utf16le" || e == L"utf16lebom" || e == L"utf16be" || e == L"utf16bebom") {
    bool be = e.compare(0, 7, L"utf16be") == 0;
    std::string bytes;
    if (e.size() > 7 && e.compare(e.size() - 3, 3, L"bom") == 0) bytes = be ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : s.body) {
      char lo = char(c & 0xFF), hi = char((c >> 8) & 0xFF);
      if (be) { bytes += hi; bytes += lo; } else { bytes += lo; bytes += hi; }
    }
    return bytes;
  }
  std::string bytes = ToCodePage(s.body, CP_UTF8);
  if (e == L"utf8bom") bytes.insert(0, "\xEF\xBB\xBF");
  return bytes;
}

std::wstring MakeTempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  static unsigned counter = 0;
  std::wstring folder = std::wstring(base) + L"quorvel-fixture-" + std::to_wstring(GetCurrentProcessId()) +
                        L"-" + std::to_wstring(++counter);
  CreateDirectoryW(folder.c_str(), NULL);
  return folder;
}

void RemoveFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFolder(path);
      else DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &data));
    FindClose(h);
  }
  RemoveDirectoryW(folder.c_str());
}

CParam* FindParam(CProcessingContext& context, const std::wstring& qualifier, bool create) {
  CParamPath path;
  if (ParseQualifier(qualifier, SourcePosition(), L"fixture", path).IsNotEmpty()) return NULL;
  CParam* param = NULL;
  context.GetParams().Find(path, param, create);
  return param;
}

std::vector<std::wstring> FindFixtures(const std::wstring& folder) {
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return found;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = folder + L"\\" + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      std::vector<std::wstring> inner = FindFixtures(path);
      found.insert(found.end(), inner.begin(), inner.end());
    } else if (name.size() > 6 && name.compare(name.size() - 6, 6, L".qtest") == 0) {
      found.push_back(path);
    }
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return found;
}

std::string Narrow(const std::wstring& text) { return ToCodePage(text, CP_UTF8); }

// Visible form of a text in failure messages: control characters escaped.
std::string Show(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\r') out += L"\\r";
    else if (c == L'\n') out += L"\\n\n";
    else if (c == L'\t') out += L"\\t";
    else out += c;
  }
  return Narrow(out);
}

void RunFixture(const std::wstring& file) {
  std::vector<Section> sections = ParseFixture(FromUtf8(ReadBytes(file)));
  const Section* tmpl = NULL;
  const Section* output = NULL;
  const Section* error = NULL;
  for (const Section& s : sections) {
    if (s.name == L"template") tmpl = &s;
    else if (s.name == L"output") output = &s;
    else if (s.name == L"error") error = &s;
  }
  ASSERT_TRUE(tmpl) << "no template section";
  ASSERT_TRUE((output != NULL) != (error != NULL)) << "exactly one of output and error";

  std::wstring folder = MakeTempFolder();
  {
    CCurDirChanger changer(folder);
    CProcessingContext context;
    for (const Section& s : sections) {
      if (s.name == L"file") {
        ASSERT_TRUE(WriteBytes(folder + L"\\" + s.arg, EncodeFileBody(s))) << Narrow(s.arg);
      } else if (s.name == L"params") {
        for (const std::wstring& line : Lines(s.body)) {
          if (line.empty()) continue;
          size_t eq = line.find(L'=');
          ASSERT_NE(eq, std::wstring::npos) << Narrow(line);
          CParam* p = FindParam(context, line.substr(0, eq), true);
          ASSERT_TRUE(p) << "bad qualifier " << Narrow(line);
          p->SetValue(Unescape(line.substr(eq + 1)));
        }
      }
    }

    std::wstring result;
    CStringContentSource source(tmpl->body);
    CStringContentDest dest(&result);
    CErrorText outcome = context.ProcessTemplate(source, dest, false);
    if (output) {
      EXPECT_FALSE(outcome.IsNotEmpty()) << "error:\n" << Show(outcome.GetErrorText());
      EXPECT_EQ(Show(result), Show(output->body));
    } else {
      std::wstring expected;
      std::vector<std::wstring> lines = Lines(error->body);
      for (size_t i = 0; i < lines.size(); ++i) expected += (i ? L"\r\n" : L"") + lines[i];
      EXPECT_EQ(Show(outcome.GetErrorText()), Show(expected));
    }

    for (const Section& s : sections) {
      if (s.name == L"expect-params") {
        for (const std::wstring& line : Lines(s.body)) {
          if (line.empty()) continue;
          if (line[0] == L'!') {
            EXPECT_EQ(FindParam(context, line.substr(1), false), nullptr) << "exists: " << Narrow(line);
            continue;
          }
          size_t eq = line.find(L'=');
          ASSERT_NE(eq, std::wstring::npos) << Narrow(line);
          CParam* p = FindParam(context, line.substr(0, eq), false);
          if (!p) {
            ADD_FAILURE() << "missing parameter " << Narrow(line.substr(0, eq));
            continue;
          }
          EXPECT_EQ(Show(p->GetValue()), Show(Unescape(line.substr(eq + 1)))) << Narrow(line.substr(0, eq));
        }
      } else if (s.name == L"expect-file") {
        std::string actual = ReadBytes(folder + L"\\" + s.arg);
        std::string expected = EncodeFileBody(s);
        EXPECT_EQ(actual, expected) << "file " << Narrow(s.arg);
      }
    }
  }
  RemoveFolder(folder);
}

TEST(Fixtures, TemplateFixture) {
  std::vector<std::wstring> files = FindFixtures(std::wstring(QUORVEL_TEST_DIR) + L"\\fixtures");
  ASSERT_FALSE(files.empty());
  for (const std::wstring& file : files) {
    SCOPED_TRACE(Narrow(file.substr(wcslen(QUORVEL_TEST_DIR) + 1)));
    RunFixture(file);
  }
}

}  // namespace
