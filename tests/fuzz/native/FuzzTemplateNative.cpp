// libFuzzer target for the evaluator, built natively (scripts/fuzz-native): the input's
// bytes are the UTF-16 units of a template, evaluated without its loops.
#include "tests/fuzz/native/NativeEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text = NQuorvelNative::Units(data, size);
  NeutraliseForEvaluation(text);
  NQuorvelNative::Evaluate(text, {});
  return 0;
}
