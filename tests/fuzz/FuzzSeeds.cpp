/*
 * Fills named pools with starting texts for fuzzing and supplies the file helpers this needs. Load
 * visits the template fixtures, the end-to-end fixtures, the test sources and the seed folder in
 * that order, and each loader passes what it finds to Add, which drops repeated plain texts.
 * Template texts also go through HarvestTemplate, which parses them and feeds the values inside
 * them to further pools. The sorted file lists and the fixed loading order decide a seed's place
 * in its pool, so changing either changes which seed an index picks.
 */
#include "tests/fuzz/FuzzSeeds.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "engine/ParsePart.h"
#include "engine/Parser.h"
#include "foundation/CaseFold.h"
#include "tests/common/ProgramTables.h"
#include "tests/engine/FixtureFile.h"

using namespace NQuorvel;
using namespace NQuorvelFixtures;

namespace {

// Pool returns a reference to this for an unknown name, so it has to outlive the call and stay
// empty.
const CFuzzSeedPool kNoSeeds;

// Splits at LF and drops one CR before it. The text after the last LF is a line too, so "a\r\nb\n"
// gives "a", "b" and an empty line, and an empty text gives one empty line. Callers must cope with
// empty lines.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t from = 0;
  for (;;) {
    size_t at = text.find(L'\n', from);
    std::wstring line =
        text.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
    if (at == std::wstring::npos) return lines;
    from = at + 1;
  }
}

std::string ToCodePage(const std::wstring& text, UINT codePage) {
  return NQuorvelFixtures::FixtureToCodePage(text, codePage);
}

// Windows argument quoting: what the splitter reads back as the same item.
std::wstring QuoteArgument(const std::wstring& item) {
  // An empty item needs its quotes, as it would otherwise vanish between the blanks that join the
  // items.
  if (!item.empty() && item.find_first_of(L" \t\"") == std::wstring::npos) return item;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : item) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only in front of a quote, which is why they are held back until
    // the next character is known. One backslash and a quote in the item become three backslashes
    // and the quote: two for the backslash, one to escape the quote. Before another character they
    // are written as they were.
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes stand before the closing quote, so they are doubled. Otherwise an item
  // that ends in one would escape that quote and run into the next item.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

bool Contains(const std::wstring& text, const wchar_t* part) {
  return text.find(part) != std::wstring::npos;
}

}  // namespace

bool FuzzReadFile(const std::wstring& path, std::string& bytes) {
  return FixtureReadFile(path, bytes);
}

bool FuzzWriteFile(const std::wstring& path, const std::string& bytes) {
  return FixtureWriteFile(path, bytes);
}

std::wstring FuzzFromUtf8(const std::string& bytes) { return FixtureFromUtf8(bytes); }

std::string FuzzToUtf8(const std::wstring& text) { return ToCodePage(text, CP_UTF8); }

// Walks the tree with a list of pending folders instead of recursion. The suffix is compared
// case-sensitively, and an empty one matches every file name. Folders are followed whatever their
// name.
std::vector<std::wstring> FuzzFindFiles(const std::wstring& folder, const std::wstring& suffix) {
  std::vector<std::wstring> found;
  std::vector<std::wstring> pending(1, folder);
  while (!pending.empty()) {
    std::wstring current = pending.back();
    pending.pop_back();
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((current + L"\\*").c_str(), &data);
    // A missing or unreadable folder only contributes nothing, so a tests folder without some of
    // its parts still loads.
    if (h == INVALID_HANDLE_VALUE) continue;
    std::vector<std::wstring> files;
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = current + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) pending.push_back(path);
      else if (name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        files.push_back(path);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    found.insert(found.end(), files.begin(), files.end());
  }
  // The order of the file system may differ between machines; seeds must not.
  std::sort(found.begin(), found.end());
  return found;
}

void FuzzEmptyFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = folder + L"\\" + name;
    // Windows refuses to delete a read-only file or folder, so the attribute is cleared first.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesW(path.c_str(), data.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The folder must be empty before RemoveDirectoryW can succeed. The inner call also closes
      // its own search handle before it returns, as an open one would keep the folder from going
      // away.
      FuzzEmptyFolder(path);
      RemoveDirectoryW(path.c_str());
    } else {
      DeleteFileW(path.c_str());
    }
  } while (FindNextFileW(h, &data));
  FindClose(h);
}

CFuzzSeeds::CFuzzSeeds() {}

CFuzzSeeds::~CFuzzSeeds() {}

void CFuzzSeeds::Add(const std::wstring& pool, const CFuzzSeed& seed) {
  // The lookup creates the entry as false on first sight, and the reference lets the same entry be
  // set below. A seed with parameters or files is kept even when its text is known, since the same
  // text can run differently with them. A plain repeat is dropped, so the origin of the first one
  // stays.
  bool& known = m_Known[pool][seed.text];
  if (known && seed.params.empty() && seed.files.empty()) return;
  known = true;
  m_Pools[pool].push_back(seed);
}

void CFuzzSeeds::Add(const std::wstring& pool, const std::wstring& text,
                     const std::wstring& origin) {
  CFuzzSeed seed;
  seed.text = text;
  seed.origin = origin;
  Add(pool, seed);
}

const CFuzzSeedPool& CFuzzSeeds::Pool(const std::wstring& name) const {
  // Uses find because operator[] would insert an empty pool, which a const method cannot do and
  // which would show up in Pools().
  std::map<std::wstring, CFuzzSeedPool>::const_iterator it = m_Pools.find(name);
  return it == m_Pools.end() ? kNoSeeds : it->second;
}

void CFuzzSeeds::Load(const std::wstring& testsFolder) {
  for (const std::wstring& path : FuzzFindFiles(testsFolder + L"\\engine\\fixtures", L".qtest"))
    LoadTemplateFixture(path);
  for (const std::wstring& path : FuzzFindFiles(testsFolder + L"\\app\\e2e", L".e2e"))
    LoadEndToEndFixture(path);
  for (const std::wstring& path : FuzzFindFiles(testsFolder, L".cpp")) {
    // The comparison starts right after the tests folder's own path, so only its direct subfolder
    // "fuzz" is left out, not a deeper folder of that name.
    if (path.compare(testsFolder.size(), 6, L"\\fuzz\\") == 0) continue;  // the fuzz program's own
    LoadSourceLiterals(path);
  }
  LoadSeedFolder(testsFolder + L"\\fuzz\\seeds");
}

// A template fixture: its template with the parameters and files it is run with.
void CFuzzSeeds::LoadTemplateFixture(const std::wstring& path) {
  std::string bytes;
  if (!FuzzReadFile(path, bytes)) return;
  std::vector<CFixtureSection> sections = ParseFixture(FuzzFromUtf8(bytes));
  CFuzzSeed seed;
  seed.origin = path;
  bool hasTemplate = false;
  for (const CFixtureSection& s : sections) {
    if (s.name == L"template") {
      seed.text = s.body;
      hasTemplate = true;
    } else if (s.name == L"params") {
      for (const std::wstring& line : SplitLines(s.body)) {
        // Only the first "=" separates, so a value may hold more of them: "a=b=c" gives the
        // qualifier "a" and the value "b=c". Lines without one, including the empty last line, are
        // skipped.
        size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        seed.params.push_back(
            std::make_pair(line.substr(0, eq), UnescapeFixture(line.substr(eq + 1))));
        Add(L"qualifier", line.substr(0, eq), path);
      }
    } else if (s.name == L"file") {
      CFuzzSeedFile file;
      file.name = s.arg;
      file.bytes = FixtureFileBytes(s.body, s.option);
      seed.files.push_back(file);
      Add(L"text", s.body, path);
    }
  }
  // By now the qualifiers and file bodies are already in their pools, so a fixture without a
  // template still contributes those.
  if (!hasTemplate) return;
  Add(L"template", seed);
  HarvestTemplate(seed.text, path);
}

// An end-to-end fixture: its items as one argument text with the files it creates (for the
// command-line processor), and the texts of its files.
void CFuzzSeeds::LoadEndToEndFixture(const std::wstring& path) {
  std::string bytes;
  if (!FuzzReadFile(path, bytes)) return;
  // Points at the text that a following "+ " line extends, either in items or in files. A
  // push_back may move the elements, so the pointer is cleared for every new key line before
  // anything is pushed.
  std::wstring* last = nullptr;
  std::vector<std::wstring> items;
  struct File {
    std::wstring name, encoding, data;
    bool created;
  };
  std::vector<File> files;
  for (const std::wstring& line : SplitLines(FuzzFromUtf8(bytes))) {
    if (line.compare(0, 2, L"+ ") == 0) {
      if (last) *last += UnescapeTestText(line.substr(2), kEndToEndEscapes);
      continue;
    }
    size_t colon = line.find(L':');
    // Blank lines and comments leave before the pointer is cleared, so a continuation may still
    // follow them.
    if (line.empty() || line[0] == L'#' || colon == std::wstring::npos) continue;
    std::wstring key = line.substr(0, colon);
    // Skips the colon and the one character after it: in "arg: x" the colon is at 3 and the value
    // starts at 5. A bare "arg:" has length 4, fails the test and gives an empty value.
    std::wstring value =
        colon + 2 <= line.size() ? UnescapeTestText(line.substr(colon + 2), kEndToEndEscapes) : L"";
    last = nullptr;
    if (key == L"arg") {
      items.push_back(value);
      last = &items.back();
    } else if (key == L"data" && !files.empty()) {
      files.back().data += value;
      last = &files.back().data;
    } else if (key == L"file" || key == L"out") {
      File file;
      size_t blank = value.find(L' ');
      // Without a blank, the position is npos and substr takes the whole value as the name, with
      // utf8 as the encoding.
      file.name = value.substr(0, blank);
      file.encoding = blank == std::wstring::npos ? L"utf8" : value.substr(blank + 1);
      // A file named by "out" is not created for the run, but its data still serves as seed text
      // below.
      file.created = key == L"file";
      files.push_back(file);
    }
  }
  CFuzzSeed seed;
  seed.origin = path;
  for (const std::wstring& item : items) {
    if (!seed.text.empty()) seed.text += L' ';
    seed.text += QuoteArgument(item);
  }
  for (const File& file : files) {
    if (file.created)
      seed.files.push_back(CFuzzSeedFile{file.name, FixtureFileBytes(file.data, file.encoding)});
    if (file.data.empty()) continue;
    Add(L"template", file.data, path);
    Add(L"cmdline", file.data, path);
    HarvestTemplate(file.data, path);
  }
  // Added last, with the created files attached, so Add keeps it even if its text is already
  // known.
  Add(L"cmdline", seed);
}

// Every wide string literal of a test source, in the pools its file name suggests.
void CFuzzSeeds::LoadSourceLiterals(const std::wstring& path) {
  std::string bytes;
  if (!FuzzReadFile(path, bytes)) return;
  const std::wstring source = FuzzFromUtf8(bytes);
  const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
  std::vector<std::wstring> pools;
  if (Contains(name, L"Xml")) pools.push_back(L"xml");
  if (Contains(name, L"CmdLine")) pools.push_back(L"cmdline");
  if (Contains(name, L"Parser") || Contains(name, L"Processing") || Contains(name, L"Evaluat") ||
      Contains(name, L"Function") || Contains(name, L"Hostile"))
    pools.push_back(L"template");
  if (Contains(name, L"Param")) pools.push_back(L"qualifier");
  // The codec tests feed the decoder of every format in the program's table.
  if (Contains(name, L"Codec"))
    for (const CFormat& format : AllFormats())
      pools.push_back(L"decode-" + std::wstring(format.keyword));

  for (size_t i = 0; i + 1 < source.size(); ++i) {
    if (source[i] != L'L' || source[i + 1] != L'"') continue;
    // An L that ends a longer identifier, such as a macro name followed by a string, does not
    // start a wide literal.
    if (i > 0 && (iswalnum(source[i - 1]) || source[i - 1] == L'_')) continue;
    size_t j = i + 2;
    bool closed = false;
    for (; j < source.size(); ++j) {
      if (source[j] == L'"') {
        closed = true;
        break;
      }
      // A literal cannot run over a line end, so the scan gives up there. Without this, a stray L
      // and quote would swallow source up to some later quote.
      if (source[j] == L'\n') break;
      if (source[j] == L'\\') ++j;  // the escaped character cannot end the literal
    }
    if (!closed) continue;
    const std::wstring text = UnescapeTestText(source.substr(i + 2, j - i - 2), kCppLiteralEscapes);
    // Continues after the closing quote, so that quote is not taken for the start of something
    // else.
    i = j;
    if (text.empty()) continue;
    Add(L"text", text, path);
    for (const std::wstring& pool : pools) {
      // Literals in a test of XML are often plain names or messages; only those with markup are
      // worth a place in this pool.
      if (pool == L"xml" && !Contains(text, L"<")) continue;
      Add(pool, text, path);
    }
  }
}

// tests/fuzz/seeds/<pool>/<file>: one seed a file, UTF-8 text (".u16": UTF-16 little-endian
// units as they are; ".qtest": a template fixture).
void CFuzzSeeds::LoadSeedFolder(const std::wstring& folder) {
  for (const std::wstring& path : FuzzFindFiles(folder, L"")) {
    std::wstring relative = path.substr(folder.size() + 1);
    size_t slash = relative.find(L'\\');
    // The first folder below the seed folder names the pool, so a file lying directly in it has
    // none and is skipped. In "xml\\deep\\a.txt" the pool is "xml".
    if (slash == std::wstring::npos) continue;
    std::wstring pool = relative.substr(0, slash);
    // Goes by the suffix alone: the loader picks the pools itself, whatever folder the fixture
    // lies in.
    if (path.size() > 6 && path.compare(path.size() - 6, 6, L".qtest") == 0) {
      LoadTemplateFixture(path);
      continue;
    }
    std::string bytes;
    if (!FuzzReadFile(path, bytes)) continue;
    std::wstring text;
    // Copies the units without any conversion, so unpaired surrogates survive, which UTF-8 could
    // not carry. The division drops an odd last byte.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, L".u16") == 0)
      text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
    else text = FuzzFromUtf8(bytes);
    Add(pool, text, path);
    if (pool == L"template") HarvestTemplate(text, path);
  }
}

// The values a template hands to functions: qualifiers, quoted texts, and the texts it
// decodes (by format).
void CFuzzSeeds::HarvestTemplate(const std::wstring& text, const std::wstring& origin) {
  CParser parser;
  parser.Parse(text, L"seed");
  // Holds raw pointers taken from the parser's handles, so the parser must stay in scope for the
  // whole walk.
  std::vector<const CParsePart*> pending;
  if (parser.GetRoot().HasValue()) pending.push_back(parser.GetRoot().Get());
  while (!pending.empty()) {
    const CParsePart* part = pending.back();
    pending.pop_back();
    // Children are queued before the type checks below, so calls nested in any kind of part are
    // reached as well.
    for (const CParsePartHandle& child : part->children)
      if (child.HasValue()) pending.push_back(child.Get());
    if (part->type == PartQualifier) Add(L"qualifier", part->value, origin);
    if (part->type == PartQuoted && !part->value.empty()) {
      Add(L"text", part->value, origin);
      std::wstring name = ToLowerCopy(part->name);
      // Quoted values of these arguments can name parameters, so they serve as qualifiers as well
      // as texts.
      if (name == L"name" || name == L"param" || name == L"to" || name == L"in")
        Add(L"qualifier", part->value, origin);
    }
    if (part->type != PartCall) continue;
    std::wstring call = ToLowerCopy(part->name);
    if (call != L"decode" && call != L"encode") continue;
    std::wstring format, what;
    for (const CParsePartHandle& child : part->children) {
      const CParsePart* argument = child.Get();
      if (!argument || argument->type != PartQuoted) continue;
      std::wstring name = ToLowerCopy(argument->name);
      // decode names its format with "from" and encode with "for", and both lead to the decoder's
      // pool. The format is lowered to match the pool names: decode with what:"a,b" and from:"CSV"
      // adds "a,b" to "decode-csv". Only directly quoted arguments count, so a text computed by a
      // nested call is passed over.
      if (name == L"from" || name == L"for") format = ToLowerCopy(argument->value);
      if (name == L"what") what = argument->value;
    }
    if (!format.empty() && !what.empty()) Add(L"decode-" + format, what, origin);
  }
}
