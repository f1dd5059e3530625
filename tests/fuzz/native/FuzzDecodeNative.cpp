// libFuzzer target for the decoders, built natively (scripts/fuzz-native): the first byte
// picks the format, the rest are the UTF-16 units decoded into a parameter and encoded back
// (as the fuzz program's decode-FORMAT targets do).
#include "tests/fuzz/native/NativeEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const wchar_t* const kFormats[] = {L"xml", L"xmltree", L"html", L"url", L"urlparams",
                                            L"csv", L"csvline", L"csvlines", L"tsv", L"tsvline",
                                            L"tsvlines", L"rtf", L"quorvelscript", L"quorvelliteral"};
  if (size == 0) return 0;
  const wchar_t* format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  NQuorvelNative::Evaluate(FuzzDecodeTemplate(format), {{L"input", NQuorvelNative::Units(data + 1, size - 1)}});
  return 0;
}
