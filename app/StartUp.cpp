#include "app/StartUp.h"

#include <commctrl.h>

#include "app/App.h"
#include "app/CmdLine.h"
#include "app/CmdLineProcessor.h"
#include "app/DupAppPreventer.h"
#include "app/LanguageModules.h"
#include "app/MainDlg.h"
#include "app/SEHandler.h"
#include "app/Settings.h"
#include "app/ShellCalls.h"
#include "app/UserSettings.h"
#include "QuorvelVersion.h"
#include "foundation/Text.h"
#include "foundation/WindowsVersion.h"
#include "resources/ResourceIds.h"

CResourceModule g_ResourceModule;
CLanguageModules g_LanguageModules;  // destroyed first: it frees the modules texts come from

int RunWindowMode() {
  INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), 0xFF};
  InitCommonControlsEx(&controls);
  CMainDlg mainWindow;
  CDialogWindowParams params;
  params.dialogId = IDD_MAIN;
  params.modal = false;
  params.showMode = 1;
  params.module = g_ResourceModule.GetModule();
  params.fallbackModule = g_ResourceModule.GetFallbackModule();
  params.className = L"QuorvelMain";
  // Without a main window the loop would wait for one that never comes.
  if (mainWindow.Create(params) != 0) return 0;
  mainWindow.RunMessageLoop();
  return mainWindow.GetExitCode();
}

int RunCommandLineMode(const std::wstring& arguments) {
  // One synchronous pass over the argument text, without a message loop.
  CCmdLineProcessor processor;
  return processor.Run(arguments.c_str()) ? 0 : 1;
}

int RunProgram(HINSTANCE instance) {
  if (int refused = CheckWindowsVersion(g_WindowsVersion)) return refused;

  g_ResourceModule.SetModule(instance);
  g_ResourceModule.SetFallbackModule(instance);
  SetCurrentResourceModule(&g_ResourceModule);

  CSEHandler::Install(ShowUnhandledExceptionReport);

  CApp app(instance);
  g_App = &app;

  // The installation's object registers first, so it loads first. Without the settings
  // file the run goes on with the defaults, and nothing is written at its end.
  CSettings settings;
  g_Settings = &settings;
  CInstallSettings installSettings;
  g_InstallSettings = &installSettings;
  settings.AddObject(&installSettings);
  CUserSettings userSettings;
  g_UserSettings = &userSettings;
  settings.AddObject(&userSettings);
  if (!settings.OpenInSpecialFolder(L"Quorvel " QUORVEL_VERSION_W, true, L"Settings.ini"))
    ReportSettingsFileError(settings, GetLastError());

  LoadLanguageModules();

  // Nothing consults the result: a second instance runs like the first.
  CDupAppPreventer runCheck(L"Quorvel_Run_Check", L"QuorvelMain", true, true);

  ShowMessageBox(nullptr, CText(40003, L"").GetText(), CText(40004, L"").GetText(),
                 MB_ICONEXCLAMATION | MB_OK);

  std::wstring arguments = CCmdLine::GetArgumentsText();
  return arguments.empty() ? RunWindowMode() : RunCommandLineMode(arguments);
}

int CheckWindowsVersion(const WindowsVersion& version) {
  if (version.code > 6) return 0;
  ShowMessageBox(nullptr, CText(40053, L"").GetText(), CText(40054, L"").GetText(),
                 MB_ICONSTOP | MB_OK);
  return 254;
}

int ReportEscapedException() {
  // An exception that left a window procedure ended the message loops with WM_QUIT, and a
  // window destroyed on its way out may have posted another: the box must not take it for
  // its own end.
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  try {
    CText message(40060, L"");
    CText caption(40061, L"");
    ShowMessageBox(nullptr, message.GetText(), caption.GetText(), MB_ICONSTOP | MB_OK);
  } catch (...) {
  }
  return 255;
}
