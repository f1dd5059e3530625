// The help and shell openers: CHTMLHelp wraps the help file and the two viewer calls the
// program needs; ShowHelpTopic, OpenWithShell and OpenUpdatePage open help topics, files and
// web addresses and report failures in message boxes. None of them fails its caller.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

#include "foundation/Text.h"

// Viewer commands and the record of HH_GET_LAST_ERROR.
const UINT kHHDisplayToc = 0x0001;
const UINT kHHGetLastError = 0x0014;
struct HHLastError {
  int cbStruct;
  HRESULT hr;
  BSTR description;  // allocated by the viewer, freed by the caller
};

class CHTMLHelp {
public:
  CHTMLHelp();
  virtual ~CHTMLHelp();

  // Takes the path when the file exists. True when it is missing.
  bool SetFile(const wchar_t* path);
  // 0 shown, 1 no help file, 2 the viewer failed (or is missing).
  int ShowTopic(const wchar_t* topic);
  // The viewer's description of its last failure, or the empty text.
  std::wstring GetLastErrorText();

  const std::wstring& GetFile() const { return m_HelpFile; }
  bool IsAvailable() const { return m_Available; }

private:
  std::wstring m_HelpFile;
  bool m_Available;
};

// Opens the topic (a string-table id) of the program's help file; failures are shown in
// boxes that the owner (may be nullptr) owns.
void ShowHelpTopic(HWND owner, UINT topicId);

// Opens the file or address with the shell verb. On failure every "[FILEPATH]" of the
// message becomes the target and every "[ERROR]" the shell's error text, and the message is
// shown with the caption. True when the shell started the target.
bool OpenWithShell(HWND owner, const wchar_t* verb, const wchar_t* target, CText& message,
                   const CText& caption);

// Opens the update page in the default browser; source tells the page who asked.
void OpenUpdatePage(HWND owner, const wchar_t* source);

// The web host of the update page and the product's address; a setting that the settings
// objects may change. The default is a placeholder host.
const std::wstring& GetUpdateHost();
void SetUpdateHost(const std::wstring& host);
