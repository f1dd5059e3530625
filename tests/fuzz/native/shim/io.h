// Native stand-in for <io.h>: _waccess is declared with the other calls in windows.h.
#pragma once
#include <windows.h>
