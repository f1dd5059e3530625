/*
 * Checks how an exception record turns into a description, a report text and an exit code. Most
 * tests fill an EXCEPTION_RECORD by hand and pass it to CSEHandler or the report function in this
 * process, so nothing is really raised; the fixture's fakes record the message box, and its helper
 * returns the box's text for comparison. Only the last test needs a real fault, which ends the
 * program it happens in, so it runs CrashProbe.exe and reads the exit code and record file.
 * Expected texts are computed from this program's file name and load address, as neither is fixed.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>

#include "ShellFakes.h"
#include "ProbeProcess.h"
#include "tests/common/TempFolder.h"
#include "app/SEHandler.h"
#include "foundation/Text.h"

namespace {

// Zeroing leaves the flags at 0, which means a continuable exception. For an access violation p0
// is the kind of access (0 read, 1 write, 8 execution) and p1 the address that was touched.
EXCEPTION_RECORD Record(DWORD code, const void* address, ULONG_PTR p0 = 0, ULONG_PTR p1 = 0) {
  EXCEPTION_RECORD record;
  ZeroMemory(&record, sizeof(record));
  record.ExceptionCode = code;
  record.ExceptionAddress = const_cast<void*>(address);
  record.NumberParameters = 2;
  record.ExceptionInformation[0] = p0;
  record.ExceptionInformation[1] = p1;
  return record;
}

// An address inside the test program's code.
__attribute__((noinline)) int SomeCode(int x) { return x * 3 + 1; }
// Two bytes past the function's start is still inside the program's image. The address is only
// reported and measured, never called.
const void* CodeAddress() {
  return reinterpret_cast<const void*>(reinterpret_cast<ULONG_PTR>(&SomeCode) + 2);
}

// A module handle is the module's load address, so with it as base the result is the offset
// expected in the report.
ULONG_PTR Distance(const void* address, const void* base) {
  return reinterpret_cast<ULONG_PTR>(address) - reinterpret_cast<ULONG_PTR>(base);
}

// Without a backslash rfind gives npos, npos + 1 wraps to 0, and the whole string is returned.
std::wstring ProgramFileName() {
  wchar_t path[MAX_PATH + 1] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path);
  return name.substr(name.rfind(L'\\') + 1);
}

// The report's text around its detail.
std::wstring Report(const std::wstring& detail) {
  return L"An unhandled error occurred.  Quorvel will be closed automatically.\n\nThe error was: " +
         detail + L".\n\nPlease contact Hobbrin about this error.";
}

// Tests that show a report need this fixture, so that boxes go to the fakes and the real calls are
// back afterwards. Tests that only query a handler use plain TEST.
class SEHandlerTest : public ::testing::Test {
protected:
  void SetUp() override { ShellFakes::Install(); }
  void TearDown() override { RestoreShellCalls(); }

  // The one box the report showed, checked for caption, icon and owner.
  std::wstring Shown(const EXCEPTION_RECORD& record) {
    // Cleared first so that a test may call this several times and each call still expects exactly
    // one box.
    ShellFakes::Boxes().clear();
    EXPECT_EQ(ShowUnhandledExceptionReport(CSEHandler(record)), 2);
    EXPECT_EQ(ShellFakes::Boxes().size(), 1u);
    // EXPECT_EQ does not stop the function, so an empty list has to be caught before its first
    // element is read.
    if (ShellFakes::Boxes().empty()) return L"";
    const ShownBox& box = ShellFakes::Boxes()[0];
    EXPECT_EQ(box.caption, L"Quorvel - Unhandled error");
    // 0x10 is MB_ICONERROR with the plain OK button; the crash probe writes the same value as
    // "type 16".
    EXPECT_EQ(box.type, 0x10u);
    EXPECT_EQ(box.owner, static_cast<HWND>(nullptr));
    return box.text;
  }
};

TEST(SEHandler, NamesOfTheExceptionCodes) {
  struct Case {
    DWORD code;
    const wchar_t* name;
  } cases[] = {
      {0x80000001, L"Guard page"},
      {0x80000003, L"Breakpoint"},
      {0xC0000005, L"Access violation"},
      {0xC000001D, L"Illegal instruction"},
      {0xC000008E, L"Floating point divide by zero"},
      {0xC0000094, L"Integer division by zero"},
      {0xC0000096, L"Privileged instruction"},
      {0xC00000FD, L"Stack overflow"},
      {0xE06D7363, L"Unknown exception (E06D7363)"},
      {0x00000042, L"Unknown exception (00000042)"},
  };
  // Only the code matters here, hence the null address. Codes without a name are shown as eight
  // hexadecimal digits with leading zeros: 0x42 gives "00000042".
  for (const Case& c : cases)
    EXPECT_EQ(CSEHandler(Record(c.code, nullptr)).GetDescription(), c.name);
}

TEST(SEHandler, AccessorsOfTheRecord) {
  EXCEPTION_RECORD record = Record(0xC0000005, CodeAddress(), 1, 0x1234);
  CSEHandler handler(record);
  EXPECT_EQ(handler.GetCode(), 0xC0000005u);
  EXPECT_EQ(handler.GetAddress(), CodeAddress());
  EXPECT_TRUE(handler.IsContinuable());
  EXPECT_TRUE(handler.IsWriteAccess());
  EXPECT_EQ(handler.GetAccessAddress(), ULONG_PTR(0x1234));
  EXPECT_EQ(handler.GetModuleName(), ProgramFileName());
  EXPECT_EQ(handler.GetOffsetInModule(), Distance(CodeAddress(), GetModuleHandleW(nullptr)));
  // The changed record goes into new handlers below; the one made above is not asked again.
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
  record.ExceptionInformation[0] = 0;
  EXPECT_FALSE(CSEHandler(record).IsContinuable());
  EXPECT_FALSE(CSEHandler(record).IsWriteAccess());
}

TEST(SEHandler, AddressesInTheirShortestForm) {
  EXPECT_EQ(FormatAddress(0), L"0x00000000");
  EXPECT_EQ(FormatAddress(0xABCDEF), L"0x00ABCDEF");
  EXPECT_EQ(FormatAddress(0xFFFFFFFFu), L"0xFFFFFFFF");
#ifdef _WIN64
  // Eight digits are the minimum, and a value above 32 bits takes sixteen. ULONG_PTR can hold such
  // a value only in a 64-bit build.
  EXPECT_EQ(FormatAddress(0x140001A2Bull), L"0x0000000140001A2B");
#endif
}

// A read from address 0: the detail ends with the full stop of its extra part, right before
// the one after "[ERROR]".
TEST_F(SEHandlerTest, ReadAccessViolationInTheProgram) {
  std::wstring text = Shown(Record(0xC0000005, CodeAddress(), 0, 0));
  EXPECT_EQ(text, Report(L"Access violation at address " +
                         FormatAddress(reinterpret_cast<ULONG_PTR>(CodeAddress())) +
                         L" in module \"" + ProgramFileName() + L"\" at offset " +
                         FormatAddress(Distance(CodeAddress(), GetModuleHandleW(nullptr))) +
                         L";\ninvalid read of address 0x00000000."));
  EXPECT_NE(text.find(L"0x00000000..\n\n"), std::wstring::npos);
}

TEST_F(SEHandlerTest, WriteAndExecutionFaultsReadAsWrite) {
  // 8 is the kind Windows gives when execution was refused. The report knows only the words read
  // and write, and both non-zero kinds must give write.
  for (ULONG_PTR kind : {ULONG_PTR(1), ULONG_PTR(8)}) {
    std::wstring text = Shown(Record(0xC0000005, CodeAddress(), kind, 0x12345678));
    EXPECT_NE(text.find(L";\ninvalid write of address 0x12345678..\n\n"), std::wstring::npos)
        << kind;
  }
}

TEST_F(SEHandlerTest, OtherFaultsHaveNoExtraPart) {
  // The record still says it has two parameters, so the missing extra part must follow from the
  // code, not from the parameter count.
  std::wstring text = Shown(Record(0xC0000094, CodeAddress()));
  EXPECT_EQ(text, Report(L"Integer division by zero at address " +
                         FormatAddress(reinterpret_cast<ULONG_PTR>(CodeAddress())) +
                         L" in module \"" + ProgramFileName() + L"\" at offset " +
                         FormatAddress(Distance(CodeAddress(), GetModuleHandleW(nullptr)))));
  text = Shown(Record(0x0000BEEF, nullptr));
  EXPECT_NE(text.find(L"Unknown exception (0000BEEF) at address 0x00000000"), std::wstring::npos);
}

// Allocated memory lies in no module; a null address has no allocation base, which names the
// program itself, and is its own offset.
TEST_F(SEHandlerTest, AddressesOutsideModules) {
  char* block =
      static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(block, static_cast<char*>(nullptr));
  CSEHandler inBlock(Record(0xC0000005, block + 0x10, 0, 0));
  EXPECT_EQ(inBlock.GetModuleName(), L"unknown module");
  // With no module to measure from, the offset counts from the start of the allocation: block +
  // 0x10 gives 0x10.
  EXPECT_EQ(inBlock.GetOffsetInModule(), ULONG_PTR(0x10));
  std::wstring text = Shown(Record(0xC0000005, block + 0x10, 0, 0));
  EXPECT_NE(text.find(L" in module \"unknown module\" at offset 0x00000010;"), std::wstring::npos);
  // MEM_RELEASE requires a size of 0 and frees the whole reservation.
  VirtualFree(block, 0, MEM_RELEASE);

  CSEHandler atNull(Record(0xC0000005, nullptr, 8, 0));
  EXPECT_EQ(atNull.GetModuleName(), ProgramFileName());
  EXPECT_EQ(atNull.GetOffsetInModule(), ULONG_PTR(0));
  text = Shown(Record(0xC0000005, nullptr, 8, 0));
  EXPECT_NE(text.find(L"Access violation at address 0x00000000 in module \"" + ProgramFileName() +
                      L"\" at offset 0x00000000;\ninvalid write"),
            std::wstring::npos);
}

// A module whose file name holds bracketed words keeps them in the report.
TEST_F(SEHandlerTest, BracketsInTheModuleNameStayAsTheyAre) {
  TempFolder folder(L"QuorvelSEModule");
  wchar_t exe[MAX_PATH + 1] = L"";
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring source(exe);
  source = source.substr(0, source.rfind(L'\\')) + L"\\langtest\\LangWithCode.dll";
  // The name contains words in the style of the report's placeholders. If the name were inserted
  // first and these words filled in afterwards, they would be replaced inside the name too.
  const std::wstring copy = folder.Path(L"x[OFFSET][EXTRAINFO].dll");
  ASSERT_TRUE(CopyFileW(source.c_str(), copy.c_str(), FALSE));
  HMODULE module = LoadLibraryW(copy.c_str());
  ASSERT_NE(module, static_cast<HMODULE>(nullptr));
  // The handle is the load address, so this must be reported at offset 0x00001000 wherever the DLL
  // was loaded.
  const char* address = reinterpret_cast<const char*>(module) + 0x1000;
  std::wstring text = Shown(Record(0xC0000094, address));
  EXPECT_EQ(text, Report(L"Integer division by zero at address " +
                         FormatAddress(reinterpret_cast<ULONG_PTR>(address)) +
                         L" in module \"x[OFFSET][EXTRAINFO].dll\" at offset 0x00001000"));
  // Windows does not delete the file of a loaded DLL, so it is unloaded while the folder object
  // still exists.
  FreeLibrary(module);
}

// Gives 7 only when the handler carries code 7, so that result proves the record reached the
// installed report.
int SevenCode(const CSEHandler& handler) { return handler.GetCode() == 7 ? 7 : 0; }
int ThrowingReport(const CSEHandler&) { throw std::runtime_error("report failed"); }

TEST_F(SEHandlerTest, TheFilterTakesTheReportsExitCode) {
  // Windows has no call that only reads the current filter, so it is replaced for a moment and put
  // straight back.
  LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(original);

  EXCEPTION_RECORD record = Record(0xC0000005, CodeAddress(), 0, 0);
  EXCEPTION_POINTERS pointers = {&record, nullptr};
  CSEHandler::Install(nullptr);
  EXPECT_EQ(CSEHandler::Report(&pointers), 1);  // no report installed
  CSEHandler::Install(ShowUnhandledExceptionReport);
  EXPECT_EQ(CSEHandler::Report(&pointers), 2);
  EXPECT_EQ(ShellFakes::Boxes().size(), 1u);
  // Null pointers give 1 even though a report is installed.
  EXPECT_EQ(CSEHandler::Report(nullptr), 1);
  record.ExceptionCode = 7;
  CSEHandler::Install(SevenCode);
  EXPECT_EQ(CSEHandler::Report(&pointers), 7);
  CSEHandler::Install(ThrowingReport);
  EXPECT_EQ(CSEHandler::Report(&pointers), 2);  // nothing escapes from the filter

  // Installed three times, and still the first replaced filter comes back.
  EXPECT_EQ(CSEHandler::Uninstall(), &CSEHandler::ExceptionFilter);
  // Setting the filter returns the one it replaces, so this both checks that Uninstall restored
  // the original and leaves it in place.
  EXPECT_EQ(SetUnhandledExceptionFilter(original), original);
}

// A real fault in a program of its own: the report's box (recorded to a file), the at-exit
// list, and the exit code 2.
ProbeResult RunCrashProbe(const TempFolder& folder, const wchar_t* mode) {
  return RunProbe(L"CrashProbe.exe", folder, mode);
}

TEST(SEHandlerProcess, AFaultEndsTheProgramWithTheReportAndExitCodeTwo) {
  TempFolder folder(L"QuorvelCrash");
  ProbeResult read = RunCrashProbe(folder, L"read");
  EXPECT_EQ(read.exitCode, 2u);
  // 26 is the length of the caption with its line break, which must open the record.
  EXPECT_EQ(read.output.substr(0, 26), "Quorvel - Unhandled error\n");
  EXPECT_NE(read.output.find("The error was: Access violation at address 0x"), std::string::npos);
  EXPECT_NE(read.output.find(" in module \"CrashProbe.exe\" at offset 0x"), std::string::npos);
  EXPECT_NE(read.output.find(";\ninvalid read of address 0x00000000..\n\nPlease contact"),
            std::string::npos);
  // "at exit" after the box's lines shows that the at-exit list still ran once the report was
  // closed.
  EXPECT_NE(read.output.find("\ntype 16 unowned\nat exit"), std::string::npos) << read.output;

  ProbeResult divide = RunCrashProbe(folder, L"divide");
  EXPECT_EQ(divide.exitCode, 2u);
  EXPECT_NE(divide.output.find("The error was: Integer division by zero at address 0x"),
            std::string::npos)
      << divide.output;
  EXPECT_EQ(divide.output.find("invalid"), std::string::npos);

  // The filter is entered on a thread whose stack has just run out, and the box and the at-exit
  // list must be recorded all the same.
  ProbeResult overflow = RunCrashProbe(folder, L"overflow");
  EXPECT_EQ(overflow.exitCode, 2u);
  EXPECT_NE(overflow.output.find("The error was: Stack overflow at address 0x"), std::string::npos)
      << overflow.output;
  EXPECT_NE(overflow.output.find("\ntype 16 unowned\nat exit"), std::string::npos);
}

}  // namespace
