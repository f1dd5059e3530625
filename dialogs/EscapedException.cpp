/*
 * Parks the first escaped exception in one global slot until ThrowEscapedException takes it out.
 */
#include "dialogs/EscapedException.h"

#include <windows.h>

#include <exception>

namespace {

std::exception_ptr g_Escaped;

}  // namespace

void KeepEscapedException() {
  if (!g_Escaped) g_Escaped = std::current_exception();
  PostQuitMessage(255);
}

bool HasEscapedException() { return static_cast<bool>(g_Escaped); }

void ThrowEscapedException() {
  if (!g_Escaped) return;
  std::exception_ptr escaped = g_Escaped;
  // Cleared first, because the rethrow leaves the function.
  g_Escaped = nullptr;
  std::rethrow_exception(escaped);
}
