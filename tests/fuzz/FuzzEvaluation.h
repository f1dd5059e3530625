// What the fuzz program and the native fuzz builds evaluate (no Windows header here).
#pragma once

#include <string>

// Takes the loop calls out of a template that is to be evaluated (while, until and for
// would run as long as a mutated condition says), and the paths that lead out of the run
// folder to the source tree (drive Z:, device paths), without moving any other text.
void NeutraliseForEvaluation(std::wstring& text);

// A template that defines while, until and for as empty user functions: evaluated first, it
// makes loop calls a template builds at run time reach them instead.
extern const wchar_t* const kFuzzLoopPrelude;

// decode the parameter "input" from the format into "out", then encode it back.
std::wstring FuzzDecodeTemplate(const wchar_t* format);
