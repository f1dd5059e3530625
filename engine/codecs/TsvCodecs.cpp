/*
 * Converts between parameter trees and tab-separated text. Encoding turns a tab inside a field
 * into spaces, so a tab in an encoded line is always a separator, and decoding gives back the
 * spaces, not the tab. The single-record and record-set functions share the same field helpers.
 */
#include "engine/codecs/TsvCodecs.h"

#include "engine/Params.h"

namespace NQuorvel {

namespace {

const wchar_t kTabSpaces[] = L"        ";

void AppendTsvField(std::wstring& output, const std::wstring& field) {
  for (wchar_t c : field) {
    if (c == L'\t') output.append(kTabSpaces, 8);
    else output += c;
  }
}

// Appends the fields of text[from, end) to the record.
void AddTsvFields(CParam& record, const std::wstring& text, size_t from, size_t end) {
  // Tabs separate fields, so there is one field more than tabs: "a", TAB, TAB, "b" counts 3, and
  // the loop below adds "a", an empty field and "b".
  int32_t fields = 1;
  for (size_t i = from; i < end; ++i) fields += text[i] == L'\t' ? 1 : 0;
  record.ReserveChildren(record.GetChildCount() + fields);
  for (;;) {
    size_t tab = from;
    while (tab < end && text[tab] != L'\t') ++tab;
    record.AddChild()->SetValue(text.substr(from, tab - from));
    if (tab >= end) return;
    from = tab + 1;
  }
}

}  // namespace

void EncodeTsv(std::wstring& text) {
  if (text.find(L'\t') == std::wstring::npos) return;
  std::wstring result;
  // Each tab adds seven units, so this leaves room for eight tabs before the result has to grow.
  result.reserve(text.size() + 7 * 8);
  AppendTsvField(result, text);
  text.swap(result);
}

void EncodeTsvLine(const CParam& record, std::wstring& output) {
  output.clear();
  const int32_t count = record.GetChildCount();
  for (int32_t i = 0; i < count; ++i) {
    if (i) output += L'\t';
    AppendTsvField(output, record.GetChildAt(i)->GetValue());
  }
}

void EncodeTsvLines(const CParam& records, std::wstring& output) {
  output.clear();
  const int32_t count = records.GetChildCount();
  std::wstring line;
  for (int32_t i = 0; i < count; ++i) {
    if (i) output += L"\r\n";
    EncodeTsvLine(*records.GetChildAt(i), line);
    output += line;
  }
}

void DecodeTsvLine(CParam& target, const std::wstring& text) {
  target.ClearChildren();
  AddTsvFields(target, text, 0, text.size());
}

void DecodeTsvLines(CParam& target, const std::wstring& text) {
  target.ClearChildren();
  const size_t n = text.size();
  size_t from = 0;
  for (;;) {
    size_t end = from;
    while (end < n && text[end] != L'\r' && text[end] != L'\n') ++end;
    AddTsvFields(*target.AddChild(), text, from, end);
    if (end >= n) return;
    // CR LF is one break, so "a" CR LF "b" resumes at 3; LF CR is two, with a record of one empty
    // field between them.
    from = end + (text[end] == L'\r' && end + 1 < n && text[end + 1] == L'\n' ? 2 : 1);
  }
}

}  // namespace NQuorvel
