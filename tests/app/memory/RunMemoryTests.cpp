// A run that needs more memory than there is: this program's operator new refuses every block
// above a limit while a test asks, as the address space would, and the run must end with its
// own message in the feedback, the old output kept and the next run of the pass not started.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>

#include "app/CmdLineProcessor.h"
#include "tests/common/TempFolder.h"
#include "tests/fuzz/ReplacedNew.h"

namespace {

size_t g_Limit = 0;  // the largest block served; 0: no limit

}  // namespace

void* ReplacedAllocate(size_t size, const void*) {
  if (g_Limit != 0 && size > g_Limit) throw std::bad_alloc();
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}

void ReplacedRelease(void* block) noexcept { std::free(block); }

namespace {

// Doubles a text forty times: far beyond any limit below, and beyond a 32-bit address space.
const char kGreedyTemplate[] =
    "<#set param:\"a\" to:\"x\";for from:\"1\" to:\"40\" value:\"i\" "
    "do:(set param:\"a\" to:(use param:\"a\";use param:\"a\"))#>done";

std::string Utf8Bom(const std::wstring& text) {
  std::string bytes = "\xEF\xBB\xBF";
  for (wchar_t c : text) bytes += char(c);  // ASCII texts only
  return bytes;
}

TEST(RunMemory, RunningOutOfMemoryEndsTheRunWithItsOwnMessage) {
  TempFolder folder(L"quorvel-run-memory");
  folder.Write(L"t.txt", kGreedyTemplate);
  folder.Write(L"small.txt", "small");
  folder.Write(L"o.txt", "old output");
  const std::wstring arguments = L"/feedbackdest file \"" + folder.Path(L"fb.txt") + L"\" /in \"" +
                                 folder.Path(L"t.txt") + L"\" /out \"" + folder.Path(L"o.txt") +
                                 L"\" /go /in \"" + folder.Path(L"small.txt") + L"\" /out \"" +
                                 folder.Path(L"o2.txt") + L"\" /go";
  bool ok;
  {
    CCmdLineProcessor processor;
    g_Limit = 16 << 20;
    ok = processor.Run(arguments.c_str());
    g_Limit = 0;
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(folder.Read(L"fb.txt"),
            Utf8Bom(L"Error(s) occured;\r\n\r\n- Not enough memory to process "
                    L"file \"" +
                    folder.Path(L"t.txt") + L"\""));
  EXPECT_EQ(folder.Read(L"o.txt"), "old output");
  EXPECT_EQ(folder.Read(L"o2.txt"), "(missing)");  // the pass stops at the failing run
}

// The same template within its means: the memory test fails for the right reason only.
TEST(RunMemory, TheTemplateRunsWhereMemorySuffices) {
  TempFolder folder(L"quorvel-run-memory");
  std::string small = kGreedyTemplate;
  small.replace(small.find("to:\"40\""), 7, "to:\"3\"");
  folder.Write(L"t.txt", small);
  CCmdLineProcessor processor;
  const std::wstring arguments = L"/feedbackdest file \"" + folder.Path(L"fb.txt") + L"\" /in \"" +
                                 folder.Path(L"t.txt") + L"\" /out \"" + folder.Path(L"o.txt") +
                                 L"\" /go";
  EXPECT_TRUE(processor.Run(arguments.c_str()));
  EXPECT_EQ(folder.Read(L"o.txt"), "done");
}

}  // namespace
