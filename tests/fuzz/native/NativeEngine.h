// What the native engine fuzz targets share (scripts/fuzz-native): the input's bytes as
// UTF-16 units, a cap on C++ allocations (an evaluation may build huge texts by design; at
// the cap it ends with std::bad_alloc, as the fuzz program's does), and a template run in a
// fresh context from a string to a string with fresh in-memory files, after the prelude that
// hides the loops. An error must be error lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "engine/Content.h"
#include "engine/ProcessingContext.h"
#include "tests/fuzz/native/DirectPools.h"
#include "tests/fuzz/FuzzEvaluation.h"
#include "tests/fuzz/ReplacedNew.h"

namespace NQuorvelNative {

inline std::wstring Units(const uint8_t* data, size_t size) {
  std::wstring text;
  text.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) text += wchar_t(data[i] | (data[i + 1] << 8));
  return text;
}

inline void Evaluate(const std::wstring& text,
                     const std::vector<std::pair<std::wstring, std::wstring> >& params) {
  using namespace NQuorvel;
  NativeResetFiles();
  try {
    CProcessingContext context;
    SetFuzzParams(context, params);
    HideFuzzLoops(context);
    std::wstring result;
    CStringContentSource source(text);
    CStringContentDest dest(&result);
    CErrorText error = context.ProcessTemplate(source, dest, false);
    const std::wstring& lines = error.GetErrorText();
    if (error.IsNotEmpty() && lines.compare(0, 2, L"- ") != 0 &&
        lines.compare(0, 4, L"\r\n- ") != 0)
      abort();
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace NQuorvelNative

// The cap: a header before each block holds its size.
namespace {
const size_t kNativeMemoryCap = size_t(768) << 20;
size_t g_NativeLive = 0;
}  // namespace

void* ReplacedAllocate(size_t size, const void*) {
  if (size > kNativeMemoryCap - g_NativeLive) throw std::bad_alloc();
  size_t* block = static_cast<size_t*>(std::malloc(size + 16));
  if (!block) throw std::bad_alloc();
  block[0] = size;
  g_NativeLive += size;
  return block + 2;
}

void ReplacedRelease(void* p) noexcept {
  if (!p) return;
  size_t* block = static_cast<size_t*>(p) - 2;
  g_NativeLive -= block[0];
  std::free(block);
}
