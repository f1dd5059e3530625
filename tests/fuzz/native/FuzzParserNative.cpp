// libFuzzer target for the template parser and parameter qualifiers, built natively
// (scripts/fuzz-native): the input's bytes are UTF-16 units. Checks that parts stand where
// their positions say, and that a parsed qualifier creates, finds, copies and removes its
// path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ParamPath.h"
#include "engine/Params.h"
#include "engine/Parser.h"
#include "engine/TextUtils.h"
#include "tests/fuzz/native/DirectPools.h"

using namespace NQuorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i + 1 < size; i += 2) text += wchar_t(data[i] | (data[i + 1] << 8));
  {
    CParser parser;
    CErrorText error = parser.Parse(text, L"fuzz");
    if (!error.IsNotEmpty()) {
      std::vector<const CParsePart*> pending(1, parser.GetRoot().Get());
      while (!pending.empty()) {
        const CParsePart* part = pending.back();
        pending.pop_back();
        for (const CParsePartHandle& child : part->children) pending.push_back(child.Get());
        if (part->type == PartRoot) continue;
        size_t offset = part->position.offset;
        if (offset > text.size()) abort();
        if (part->type == PartLiteral ? text.compare(offset, part->value.size(), part->value) != 0
                                      : text.compare(offset, part->name.size(), part->name) != 0)
          abort();
        if (part->position.line < 1 || part->position.column < 1) abort();
      }
    } else if (error.GetErrorText().find(L"\r\n") != std::wstring::npos) {
      abort();  // one line only
    }
  }
  CParamPath path;
  if (!ParseQualifier(text, SourcePosition(), L"fuzz", path).IsNotEmpty()) {
    bool positions = false;
    for (const CParamId& id : path) positions |= id.isIndex;
    CParams params;
    CParam* made = nullptr;
    if (!params.Find(path, made, true) || !made) abort();
    made->AddChild()->SetValue(L"x");
    CParam* found = nullptr;
    if (!positions && (!params.Find(path, found, false) || found != made)) abort();
    CParam copy(params.GetRoot());
    copy.SortChildren(SortOrderValue, true);
    made->CopyFrom(params.GetRoot());  // the source holds the target
    params.Unset(path);
  }
  return 0;
}
