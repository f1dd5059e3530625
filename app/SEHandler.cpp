#include "app/SEHandler.h"

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "app/ShellCalls.h"
#include "foundation/Text.h"

LPTOP_LEVEL_EXCEPTION_FILTER CSEHandler::s_PreviousFilter = nullptr;
SEReportFunction CSEHandler::s_Report = nullptr;

CSEHandler::CSEHandler(const EXCEPTION_RECORD& record) : m_Record(record) {}

CSEHandler::~CSEHandler() {}

void CSEHandler::Install(SEReportFunction report) {
  LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(ExceptionFilter);
  if (previous != ExceptionFilter) s_PreviousFilter = previous;
  s_Report = report;
}

LPTOP_LEVEL_EXCEPTION_FILTER CSEHandler::Uninstall() {
  LPTOP_LEVEL_EXCEPTION_FILTER replaced = SetUnhandledExceptionFilter(s_PreviousFilter);
  s_PreviousFilter = nullptr;
  return replaced;
}

int CSEHandler::Report(const EXCEPTION_POINTERS* pointers) {
  if (!s_Report || !pointers || !pointers->ExceptionRecord) return 1;
  // The report runs while the fault is being handled: nothing may escape from it.
  try {
    CSEHandler handler(*pointers->ExceptionRecord);
    return s_Report(handler);
  } catch (...) {
    return 2;
  }
}

namespace {

DWORD WINAPI ReportAndExit(LPVOID pointers) {
  exit(CSEHandler::Report(static_cast<const EXCEPTION_POINTERS*>(pointers)));
}

}  // namespace

// After a stack overflow the faulting thread has too little stack left for the report's
// box, so a thread of its own reports and ends the process while this one waits.
LONG WINAPI CSEHandler::ExceptionFilter(EXCEPTION_POINTERS* pointers) {
  if (pointers && pointers->ExceptionRecord &&
      pointers->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
    HANDLE thread = CreateThread(nullptr, 0, ReportAndExit, pointers, 0, nullptr);
    if (thread) WaitForSingleObject(thread, INFINITE);
  }
  exit(Report(pointers));
}

const void* CSEHandler::GetAllocationBase() const {
  MEMORY_BASIC_INFORMATION info;
  ZeroMemory(&info, sizeof(info));
  VirtualQuery(m_Record.ExceptionAddress, &info, sizeof(info));
  return info.AllocationBase;  // nullptr when the query failed
}

ULONG_PTR CSEHandler::GetOffsetInModule() const {
  return reinterpret_cast<ULONG_PTR>(m_Record.ExceptionAddress) -
         reinterpret_cast<ULONG_PTR>(GetAllocationBase());
}

// A null base names the program itself, as GetModuleFileNameW does for a null handle.
std::wstring CSEHandler::GetModuleName() const {
  HMODULE module = static_cast<HMODULE>(const_cast<void*>(GetAllocationBase()));
  std::vector<wchar_t> buffer(261, L'\0');
  DWORD length = GetModuleFileNameW(module, buffer.data(), 260);
  if (length >= 260) {  // may have been cut: ask again with room for the longest path
    buffer.assign(32769, L'\0');
    length = GetModuleFileNameW(module, buffer.data(), 32768);
    if (length >= 32768) length = 0;
  }
  if (length == 0) return L"unknown module";
  std::wstring name(buffer.data(), length);
  size_t slash = name.rfind(L'\\');
  return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

std::wstring CSEHandler::GetDescription() const {
  static const struct {
    DWORD code;
    const wchar_t* name;
  } kNames[] = {
      {0x80000001, L"Guard page"},
      {0x80000002, L"Datatype misalignment"},
      {0x80000003, L"Breakpoint"},
      {0x80000004, L"Single step"},
      {0xC0000005, L"Access violation"},
      {0xC0000006, L"In page error"},
      {0xC0000008, L"Invalid handle"},
      {0xC000001D, L"Illegal instruction"},
      {0xC0000025, L"Non-continuable exception"},
      {0xC0000026, L"Invalid disposition"},
      {0xC000008C, L"Array bounds exceeded"},
      {0xC000008D, L"Float denormal operand"},
      {0xC000008E, L"Floating point divide by zero"},
      {0xC000008F, L"Floating point inexact result"},
      {0xC0000090, L"Floating point invalid operation"},
      {0xC0000091, L"Floating point overflow"},
      {0xC0000092, L"Floating point stack check"},
      {0xC0000093, L"Floating point underflow"},
      {0xC0000094, L"Integer division by zero"},
      {0xC0000095, L"Integer overflow"},
      {0xC0000096, L"Privileged instruction"},
      {0xC00000FD, L"Stack overflow"},
  };
  for (const auto& entry : kNames)
    if (entry.code == m_Record.ExceptionCode) return entry.name;
  wchar_t text[40];
  swprintf(text, 40, L"Unknown exception (%08X)", static_cast<unsigned>(m_Record.ExceptionCode));
  return text;
}

std::wstring FormatAddress(ULONG_PTR address) {
  const unsigned long long value = address;
  if (value <= 0xFFFFFFFFull) return FormatHex32(DWORD(value));
  wchar_t text[24];
  swprintf(text, 24, L"0x%016llX", value);
  return text;
}

// The detail of message 40058 goes in for "[ERROR]"; its placeholders are then filled in
// one scan, so a module name holding a bracketed word stays as it is.
int ShowUnhandledExceptionReport(const CSEHandler& handler) {
  const DWORD code = handler.GetCode();
  CText text(40057, L"");
  text.Replace(L"[ERROR]", CText(40058, L""), true);
  std::wstring extra;
  if (code == 0xC0000005) {
    CText access(40059, L"");
    access.ReplaceMany(
        {{L"[TYPE]", CText(handler.IsWriteAccess() ? 40034 : 40027, L"").GetString()},
         {L"[ACCESSADDRESS]", FormatAddress(handler.GetAccessAddress())}});
    extra = access.GetString();
  }
  text.ReplaceMany(
      {{L"[WHAT]", handler.GetDescription()},
       {L"[ADDRESS]", FormatAddress(reinterpret_cast<ULONG_PTR>(handler.GetAddress()))},
       {L"[MODULENAME]", handler.GetModuleName()},
       {L"[OFFSET]", FormatAddress(handler.GetOffsetInModule())},
       {L"[EXTRAINFO]", extra}});
  ShowMessageBox(nullptr, text.GetText(), CText(40061, L"").GetText(), MB_ICONSTOP | MB_OK);
  return 2;
}
