#include <gtest/gtest.h>

#include <string>

#include "ProbeProcess.h"
#include "tests/common/TempFolder.h"

namespace {

// An exception thrown in a handler that a window or dialog procedure runs ends the program
// through the entry function's catch-all, whichever procedure it left: the dialogs are
// destroyed first, then message 40060 is shown (and stays until answered), exit code 255.
TEST(EscapedExceptionProcess, EveryProcedureHandsItToTheCatchAll) {
  const std::string report =
      "Quorvel - Unhandled error\n"
      "An unknown unhandled error occurred.  Quorvel will be closed automatically.\n\n"
      "Please contact Hobbrin about this error.\n"
      "type 16 unowned\n"
      "answered";
  TempFolder folder(L"QuorvelThrow");
  for (const wchar_t* mode : {L"modal", L"modeless", L"nested", L"initialize", L"subclass"}) {
    ProbeResult result = RunProbe(L"ThrowProbe.exe", folder, mode);
    EXPECT_EQ(result.exitCode, 255u) << mode;
    ASSERT_GE(result.output.size(), report.size()) << mode << ": " << result.output;
    EXPECT_EQ(result.output.substr(result.output.size() - report.size()), report) << mode;
    EXPECT_EQ(result.output.substr(0, 10), "destroyed\n") << mode;
  }
}

}  // namespace
