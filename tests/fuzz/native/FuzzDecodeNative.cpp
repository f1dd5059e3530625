// libFuzzer target for the decoders, built natively (scripts/fuzz-native): the first byte
// picks a row of the program's format table, the rest are the UTF-16 units decoded into a
// parameter and encoded back (as the fuzz program's decode-FORMAT targets do).
#include "engine/codecs/Formats.h"
#include "tests/fuzz/native/NativeEngine.h"

namespace {

size_t FormatCount() {
  static const size_t count = [] {
    size_t n = 0;
    while (NQuorvel::FormatKeyword(n)) ++n;
    return n;
  }();
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || FormatCount() == 0) return 0;
  const wchar_t* format = NQuorvel::FormatKeyword(data[0] % FormatCount());
  NQuorvelNative::Evaluate(FuzzDecodeTemplate(format),
                           {{L"input", NQuorvelNative::Units(data + 1, size - 1)}});
  return 0;
}
