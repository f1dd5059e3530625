#include "engine/functions/FunctionSum.h"

#include <cstdint>

#include "engine/Evaluator.h"
#include "engine/TextUtils.h"

namespace NQuorvel {

namespace {

// The signed 32-bit value whose two's-complement bits are u, without relying on an
// implementation-defined conversion.
int32_t WrapToInt32(uint32_t u) { return u <= uint32_t(INT32_MAX) ? int32_t(u) : -int32_t(~u) - 1; }

}  // namespace

int CFunctionSum::SetArgument(const std::wstring& lcName, const CParsePartHandle& part) {
  if (lcName == L"value") return AppendArgument(m_Values, part);
  return kArgUnknown;
}

CErrorText CFunctionSum::Execute(CProcessingContext& context, std::wstring& output) {
  output.clear();
  CErrorText error;
  // Added in unsigned arithmetic, which wraps modulo 2^32 by definition; signed overflow
  // would be undefined.
  uint32_t sum = 0;
  std::wstring text;
  for (const CParsePartHandle& part : m_Values) {
    error = EvaluateArgument(*this, part.Get(), L"Value", context, text, false);
    if (error.IsNotEmpty()) return error;
    sum += uint32_t(TextToInt(text));
  }
  output = IntToText(WrapToInt32(sum));
  return error;
}

}  // namespace NQuorvel
