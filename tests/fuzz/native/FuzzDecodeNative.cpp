// libFuzzer target for the decoders, built natively (scripts/fuzz-native): the first byte
// picks a row of the program's format table, the rest are the UTF-16 units decoded into a
// parameter and encoded back (as the fuzz program's decode-FORMAT targets do).
#include "tests/common/ProgramTables.h"
#include "tests/fuzz/native/NativeEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto formats = AllFormats();
  if (size == 0 || formats.empty()) return 0;
  const wchar_t* format = formats[data[0] % formats.size()].get().keyword;
  NQuorvelNative::Evaluate(FuzzDecodeTemplate(format),
                           {{L"input", NQuorvelNative::Units(data + 1, size - 1)}});
  return 0;
}
