// CFuzzSeeds: the starting inputs of the fuzz program, in pools by kind ("template", "xml",
// "cmdline", "qualifier", "text", "decode-csv", ...). They are taken from the test fixtures
// (template fixtures with their parameters and files, end-to-end command lines), from the
// wide string literals of the test sources, from the texts that fixture templates hand to
// decode and encode, and from the files under tests/fuzz/seeds/<pool>/.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

struct CFuzzSeedFile {
  std::wstring name;
  std::string bytes;
};

struct CFuzzSeed {
  std::wstring text;
  std::vector<std::pair<std::wstring, std::wstring> > params;  // qualifier, value (templates)
  std::vector<CFuzzSeedFile> files;  // created in the run folder first (templates)
  std::wstring origin;               // where it came from, for reports
};

typedef std::vector<CFuzzSeed> CFuzzSeedPool;

class CFuzzSeeds {
public:
  CFuzzSeeds();
  virtual ~CFuzzSeeds();

  // Reads everything below the tests folder (a Windows path). Missing parts are skipped.
  void Load(const std::wstring& testsFolder);
  void Add(const std::wstring& pool, const CFuzzSeed& seed);
  void Add(const std::wstring& pool, const std::wstring& text, const std::wstring& origin);

  // The pool, or an empty one.
  const CFuzzSeedPool& Pool(const std::wstring& name) const;
  const std::map<std::wstring, CFuzzSeedPool>& Pools() const { return m_Pools; }

private:
  void LoadTemplateFixture(const std::wstring& path);
  void LoadEndToEndFixture(const std::wstring& path);
  void LoadSourceLiterals(const std::wstring& path);
  void LoadSeedFolder(const std::wstring& folder);
  void HarvestTemplate(const std::wstring& text, const std::wstring& origin);

  std::map<std::wstring, CFuzzSeedPool> m_Pools;
  std::map<std::wstring, std::map<std::wstring, bool> > m_Known;  // per pool: texts seen
};

// File helpers shared by the fuzz program.
bool FuzzReadFile(const std::wstring& path, std::string& bytes);
bool FuzzWriteFile(const std::wstring& path, const std::string& bytes);
std::wstring FuzzFromUtf8(const std::string& bytes);
std::string FuzzToUtf8(const std::wstring& text);
// Every file below the folder (recursively) whose name ends with the suffix ("" = all).
std::vector<std::wstring> FuzzFindFiles(const std::wstring& folder, const std::wstring& suffix);
// Removes everything inside the folder, keeping the folder.
void FuzzEmptyFolder(const std::wstring& folder);
