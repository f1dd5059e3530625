// The command-line splitter: CCmdLine cuts an argument text into items by the program's own
// rules and hands them, one switch at a time, to an ICmdLineProcessor.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One item of a command line, exactly as split; never empty.
class CCmdLineItem {
public:
  CCmdLineItem();
  explicit CCmdLineItem(const std::wstring& text);  // a switch when it begins with "/"
  CCmdLineItem(const CCmdLineItem&) = default;
  CCmdLineItem(CCmdLineItem&&) = default;
  CCmdLineItem& operator=(const CCmdLineItem&) = default;
  CCmdLineItem& operator=(CCmdLineItem&&) = default;
  virtual ~CCmdLineItem();

  bool IsSwitch() const { return m_IsSwitch; }
  const std::wstring& GetText() const { return m_Text; }
  // A switch whose text equals the name with only A-Z/a-z folded.
  bool IsSwitchNamed(const wchar_t* name) const;

private:
  bool m_IsSwitch;
  std::wstring m_Text;
};

typedef std::vector<CCmdLineItem> CCmdLineItems;
typedef CCmdLineItems::const_iterator CCmdLineItemPos;

// What a processor answers for one item: success, how many of the following items it
// consumed, and an error text for the caller.
class CCmdLineResult {
public:
  CCmdLineResult() : ok(true), extraConsumed(0) {}
  CCmdLineResult(const CCmdLineResult&) = default;
  CCmdLineResult(CCmdLineResult&&) = default;
  CCmdLineResult& operator=(const CCmdLineResult&) = default;
  CCmdLineResult& operator=(CCmdLineResult&&) = default;
  virtual ~CCmdLineResult() {}

  bool ok;
  INT32 extraConsumed;
  std::wstring error;
};

// Handles the item at current (a switch, or a lone option it must reject), reading the
// items after it up to end; it never moves either position. Nothing deletes a processor
// through this interface.
class ICmdLineProcessor {
public:
  virtual CCmdLineResult ProcessSwitch(const CCmdLineItemPos& current,
                                       const CCmdLineItemPos& end) = 0;
};

class CCmdLine {
public:
  CCmdLine();
  virtual ~CCmdLine();

  // Stores the text and appends its items to those already present.
  void SetCommandLine(const wchar_t* text);
  void SetCommandLine(const std::wstring& text);
  void Parse();
  void AddArgument(const std::wstring& text);

  // Hands the items to the processor from the first on, skipping what each consumed, and
  // stops at the first failing item. True when every item succeeded.
  bool Process(ICmdLineProcessor* processor);

  const std::wstring& GetText() const { return m_Text; }
  bool HasFailed() const { return m_Failed; }
  const std::wstring& GetError() const { return m_Error; }
  const CCmdLineItems& GetItems() const { return m_Items; }

  // The argument text of the process: its command line without the program name and the
  // blanks after it. The one-argument form works on the given command line.
  static std::wstring GetArgumentsText();
  static std::wstring GetArgumentsText(const wchar_t* commandLine);

private:
  std::wstring m_Text;
  bool m_Failed;
  std::wstring m_Error;
  CCmdLineItems m_Items;
};

// GetCommandLineW, or the entry a test set (nullptr restores it).
typedef LPWSTR(WINAPI* CommandLineFunction)();
void SetCommandLineFunction(CommandLineFunction function);
