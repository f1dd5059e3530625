#include "tests/fuzz/FuzzEvaluation.h"

#include "engine/Content.h"
#include "engine/ParamPath.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "engine/TextUtils.h"

using namespace NQuorvel;

// Calls of loops reach an empty user function instead (a second line of defence behind
// NeutraliseForEvaluation, for loop calls a template builds at run time).
bool HideFuzzLoops(CProcessingContext& context) {
  static const wchar_t* const kPrelude =
      L"<#makefunction name:\"while\" content:()#><#makefunction name:\"until\" content:()#>"
      L"<#makefunction name:\"for\" content:()#>";
  std::wstring ignored;
  CStringContentSource source(kPrelude);
  CStringContentDest dest(&ignored);
  return !context.ProcessTemplate(source, dest, false).IsNotEmpty();
}

void SetFuzzParams(CProcessingContext& context,
                   const std::vector<std::pair<std::wstring, std::wstring> >& params) {
  for (const auto& param : params) {
    CParamPath path;
    if (ParseQualifier(param.first, SourcePosition(), L"fuzz", path).IsNotEmpty()) continue;
    CParam* found = nullptr;
    if (context.GetParams().Find(path, found, true) && found) found->SetValue(param.second);
  }
}

void NeutraliseForEvaluation(std::wstring& text) {
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    if (!IsNameChar(text[i])) {
      // Paths to the source tree's drive and device paths lose their meaning.
      if (text[i] == L':' && i > 0 && (text[i - 1] == L'z' || text[i - 1] == L'Z') &&
          i + 1 < size && (text[i + 1] == L'\\' || text[i + 1] == L'/'))
        text[i - 1] = L'q';
      if (text[i] == L'\\' && i + 3 < size && text[i + 1] == L'\\' &&
          (text[i + 2] == L'?' || text[i + 2] == L'.') &&
          (text[i + 3] == L'\\' || text[i + 3] == L'/'))
        text[i + 2] = L'_';
      ++i;
      continue;
    }
    size_t end = i;
    while (end < size && IsNameChar(text[end])) ++end;
    std::wstring word = ToLowerCopy(text.substr(i, end - i));
    if (word == L"while" || word == L"until") {
      text[i] = L'x';
    } else if (word == L"for") {
      // "for:" names an argument (encode's format); a call is never followed by ":".
      size_t next = end;
      while (next < size && (text[next] == L' ' || text[next] == L'\t' || text[next] == L'\r' ||
                             text[next] == L'\n'))
        ++next;
      if (next >= size || text[next] != L':') text[i] = L'x';
    }
    i = end;
  }
}

std::wstring FuzzDecodeTemplate(const wchar_t* format) {
  return std::wstring(L"<#decode what:input from:\"") + format + L"\" to:\"out\"#>" +
         L"<#encode what:out for:\"" + format + L"\"#>";
}
