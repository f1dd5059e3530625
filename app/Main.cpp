// Entry function of the program: the run inside the one catch-all of the system.
#include <windows.h>

#include "app/StartUp.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  try {
    return RunProgram(instance);
  } catch (...) {
    return ReportEscapedException();
  }
}
