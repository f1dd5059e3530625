// What the fuzz program and the native fuzz builds evaluate (no Windows header here).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace NQuorvel {
class CProcessingContext;
}

// Takes the loop calls out of a template that is to be evaluated (while, until and for
// would run as long as a mutated condition says), and the paths that lead out of the run
// folder to the source tree (drive Z:, device paths), without moving any other text.
void NeutraliseForEvaluation(std::wstring& text);

// Defines while, until and for as empty user functions in the context, so that loop calls a
// template builds at run time reach them instead; false when that fails.
bool HideFuzzLoops(NQuorvel::CProcessingContext& context);

// Gives each parameter (a qualifier and a value) its value in the context's tree, created as
// needed; a name that is no qualifier is skipped.
void SetFuzzParams(NQuorvel::CProcessingContext& context,
                   const std::vector<std::pair<std::wstring, std::wstring> >& params);

// decode the parameter "input" from the format into "out", then encode it back.
std::wstring FuzzDecodeTemplate(const wchar_t* format);
