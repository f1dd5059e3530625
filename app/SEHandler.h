// The unhandled-error report: a processor fault that nothing handles (an access violation, a
// division by zero, a stack overflow) ends the program with a box that says what happened,
// where and in which module, and with exit code 2. CSEHandler wraps the exception record and
// owns the process-wide unhandled-exception filter.
#pragma once

#include <windows.h>

#include <string>

class CSEHandler;

// Shows the report of one fault and gives the process exit code.
typedef int (*SEReportFunction)(const CSEHandler& handler);

class CSEHandler {
public:
  explicit CSEHandler(const EXCEPTION_RECORD& record);  // copies the record
  virtual ~CSEHandler();

  // Makes ExceptionFilter the process's unhandled-exception filter, keeping the one it
  // replaces, and sets the report. Installing again keeps the first replaced filter.
  static void Install(SEReportFunction report);
  // Puts the replaced filter back; gives the filter that was in place.
  static LPTOP_LEVEL_EXCEPTION_FILTER Uninstall();
  // The installed filter: reports the fault and ends the process with the report's exit
  // code (1 without a report), running the runtime's at-exit list. Never returns.
  static LONG WINAPI ExceptionFilter(EXCEPTION_POINTERS* pointers);
  // What the filter does before it ends the process: the report's exit code for the record,
  // or 1 without a report (or without a record).
  static int Report(const EXCEPTION_POINTERS* pointers);

  DWORD GetCode() const { return m_Record.ExceptionCode; }
  bool IsContinuable() const { return m_Record.ExceptionFlags == 0; }
  const void* GetAddress() const { return m_Record.ExceptionAddress; }
  // Access violations: parameter 0 is not 0 for anything but a read (write, execution).
  bool IsWriteAccess() const { return m_Record.ExceptionInformation[0] != 0; }
  // Access violations: the address that could not be accessed (parameter 1).
  ULONG_PTR GetAccessAddress() const { return m_Record.ExceptionInformation[1]; }
  // The fault's distance from the start of its memory allocation (the module's load
  // address); the address itself when the memory cannot be queried.
  ULONG_PTR GetOffsetInModule() const;
  // The file name of the module holding the fault's address, or "unknown module".
  std::wstring GetModuleName() const;
  // The name of the exception code, or "Unknown exception (XXXXXXXX)".
  std::wstring GetDescription() const;

private:
  const void* GetAllocationBase() const;

  EXCEPTION_RECORD m_Record;
  static LPTOP_LEVEL_EXCEPTION_FILTER s_PreviousFilter;
  static SEReportFunction s_Report;
};

// An address as "0x" and eight upper-case hexadecimal digits, or sixteen when it does not
// fit in 32 bits.
std::wstring FormatAddress(ULONG_PTR address);

// Message 40057 (caption 40061, stop icon, no owner) with the fault's name, address, module,
// offset and, for an access violation, the kind and address of the access. Gives 2.
int ShowUnhandledExceptionReport(const CSEHandler& handler);
