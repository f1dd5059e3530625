// Every way the program writes a file goes through the one replacing writer: the text files
// (the output of a run, the "output" function, the feedback file), the settings file and XML
// files. One table of targets for each of them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/TextFile.h"
#include "foundation/INIFile.h"
#include "foundation/TextEncoding.h"
#include "tests/common/TempFolder.h"
#include "xml/XmlDocument.h"

using namespace NQuorvel;

namespace {

// Runs each writer of the table against each kind of target and checks the reported result, the
// bytes left behind and the folder's contents. A writer is a name for the trace plus a function
// that takes a path, so the test body needs to know nothing of text, settings or XML formats. For
// each writer the test first writes a plain new file, whose bytes are what every successful case
// must reproduce.
struct WritePath {
  const char* name;
  std::function<bool(const std::wstring&)> write;  // true when written
};

// Each entry turns its writer's own kind of result into one bool: the text writer succeeds when
// the text it returns is empty, the XML writer when it returns XmlErrorNone.
const std::vector<WritePath>& WritePaths() {
  static const std::vector<WritePath> paths = {
      {"text file",
       [](const std::wstring& path) {
         return !WriteTextFile(path, L"new text", CTextEncoding(kEncodingUtf8, true), true)
                     .IsNotEmpty();
       }},
      {"settings file",
       [](const std::wstring& path) {
         CINIFile file;
         file.GetSection(L"Settings", true)->GetSetting(L"Language", true)->SetValue(L"NL");
         return file.Save(CTextEncoding(kEncodingAscii, false), path.c_str());
       }},
      {"XML file",
       [](const std::wstring& path) {
         CXmlNode top = CXmlNode::CreateTopNode(L"new");
         return CXmlNode::SaveToFile(top, path.c_str(), false) == XmlErrorNone;
       }},
  };
  return paths;
}

enum Target { NewFile, OldFile, LongName, NullDevice, HardLink, SymbolicLink, ReadOnly, Locked };

// The two links differ in what the second name shows afterwards. Replacing a hard-linked file
// gives its name a new file, so o.txt keeps "old"; a symbolic link is written through, so both
// names read the new bytes.
TEST(WritePaths, EveryTargetOfEveryWritePath) {
  const struct Case {
    const char* name;
    Target target;
    bool written;
    bool otherChanges;  // the second name (link, link target) gets the new bytes too
  } cases[] = {
      {"new file", NewFile, true, false},
      {"existing file", OldFile, true, false},
      {"255-character name", LongName, true, false},
      {"null device", NullDevice, true, false},
      {"hard link", HardLink, true, false},
      {"symbolic link", SymbolicLink, true, true},
      {"read-only file", ReadOnly, false, false},
      {"locked file", Locked, false, false},
  };
  for (const WritePath& path : WritePaths()) {
    TempFolder reference(L"quorvel-write-paths-ref");
    ASSERT_TRUE(path.write(reference.Path(L"r.txt")));
    const std::string bytes = reference.Read(L"r.txt");
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << path.name << ", " << c.name);
      TempFolder folder(L"quorvel-write-paths");
      // 251 letters and ".txt" make 255 characters, the longest name NTFS takes, so a temporary
      // name formed by lengthening this one could not be created.
      std::wstring name = c.target == LongName ? std::wstring(251, L'n') + L".txt" : L"t.txt";
      std::wstring target = folder.Path(name);
      const std::wstring other = folder.Path(L"o.txt");
      // The symbolic link's own name must stay free here, since creating the link fails where a
      // file already exists.
      if (c.target != NewFile && c.target != NullDevice && c.target != SymbolicLink)
        folder.Write(name, "old");
      if (c.target == HardLink) {
        ASSERT_TRUE(CreateHardLinkW(other.c_str(), target.c_str(), nullptr));
      }
      if (c.target == SymbolicLink) {
        folder.Write(L"o.txt", "old");
        // The attributes are asked too, so that a call reporting success without leaving a link
        // also counts as none. Only this case is skipped.
        if (!CreateSymbolicLinkW(target.c_str(), other.c_str(), 0) ||
            GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
          std::printf(
              "%s through a symbolic link skipped: this system makes none "
              "(the end-to-end fixtures make them)\n",
              path.name);
          continue;
        }
      }
      if (c.target == ReadOnly) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY);
      // Only the path changes; name still means t.txt in the folder, which must not appear.
      if (c.target == NullDevice) target = L"\\\\.\\nul";
      // Share mode 0 refuses every other open of the file while this handle lives, so it must be
      // closed before the content is read back.
      HANDLE lock = c.target == Locked ? CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr,
                                                     OPEN_EXISTING, 0, nullptr)
                                       : INVALID_HANDLE_VALUE;
      EXPECT_EQ(path.write(target), c.written);
      if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
      if (c.target == NullDevice) {
        EXPECT_TRUE(FolderEntries(folder.Path()).empty());
        continue;
      }
      // A refused write must leave the old content whole, not cut short or emptied.
      EXPECT_EQ(folder.Read(name), c.written ? bytes : std::string("old"));
      if (c.target == HardLink || c.target == SymbolicLink)
        EXPECT_EQ(folder.Read(L"o.txt"), c.otherChanges ? bytes : std::string("old"));
      // Nothing beside: no temporary file in any case.
      std::vector<std::wstring> entries = FolderEntries(folder.Path());
      std::sort(entries.begin(), entries.end());
      std::vector<std::wstring> expected = {name};
      if (c.target == HardLink || c.target == SymbolicLink) expected.push_back(L"o.txt");
      // For a hard link the list starts as t.txt, o.txt, so it needs sorting as well to match the
      // sorted entries.
      std::sort(expected.begin(), expected.end());
      EXPECT_TRUE(entries == expected);
    }
  }
}

}  // namespace
