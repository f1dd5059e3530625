// Start-up and shut-down of the program: the process-wide resource module and the run that
// the entry function guards with its catch-all.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/ResourceModule.h"
#include "foundation/WindowsVersion.h"

// Every text and dialog template comes through it once the run has begun. Built by this
// file's static initialiser for the program alone and released after the entry function
// returns; the language modules, released before it, belong right after it in this file.
extern CResourceModule g_ResourceModule;

// The whole run from the resource set-up to shut-down; gives the exit code. Exceptions
// escape to the caller's catch-all, the local objects already built being destroyed.
int RunProgram(HINSTANCE instance);

// Window mode for an empty argument text: the main window, a modeless dialog of the class
// "QuorvelMain", and the message loop until it is destroyed; gives the exit code (0, also
// when the main window cannot be created).
int RunWindowMode();

// Command-line mode for a non-empty argument text; gives the exit code.
int RunCommandLineMode(const std::wstring& arguments);

// The version gate: Windows NT 4.0 and older (codes 0 to 6) get message 40053 with caption
// 40054 and the stop icon, no owner, and the exit code 254; newer ones give 0.
int CheckWindowsVersion(const WindowsVersion& version);

// What the catch-all does: message 40060 with caption 40061 and the stop icon, no owner.
// Gives the exit code 255, even when the report itself fails.
int ReportEscapedException();
