// Start-up and shut-down of the program: the process-wide resource module and the run that
// the entry function guards with its catch-all.
#pragma once

#include <windows.h>

#include <string>

#include "foundation/ResourceModule.h"

// Every text and dialog template comes through it once the run has begun. Built by this
// file's static initialiser for the program alone and released after the entry function
// returns; the language modules, released before it, belong right after it in this file.
extern CResourceModule g_ResourceModule;

// The whole run from the resource set-up to shut-down; gives the exit code. Exceptions
// escape to the caller's catch-all, the local objects already built being destroyed.
int RunProgram(HINSTANCE instance);

// Command-line mode for a non-empty argument text; gives the exit code.
int RunCommandLineMode(const std::wstring& arguments);

// What the catch-all does: message 40060 with caption 40061 and the stop icon, no owner.
// Gives the exit code 255, even when the report itself fails.
int ReportEscapedException();
