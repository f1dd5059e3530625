#include "engine/codecs/CsvCodecs.h"

#include "engine/Params.h"

namespace NQuorvel {

namespace {

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
inline bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// The reader's end of the text: its size, or a U+0000 unit.
inline bool AtEnd(const std::wstring& text, size_t i) { return i >= text.size() || text[i] == L'\0'; }
// What a field may end at: ",", a line break or the end.
inline bool EndsField(const std::wstring& text, size_t i) {
  return AtEnd(text, i) || text[i] == L',' || IsLineBreak(text[i]);
}
inline size_t SkipBlanks(const std::wstring& text, size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

void EmitField(CParam& target, std::wstring& buffer) {
  target.AddChild()->SetValue(buffer);
  buffer.clear();
}

}  // namespace

void EncodeCsv(std::wstring& text) {
  if (text.empty()) return;
  bool quote = IsBlank(text.front()) || IsBlank(text.back());
  size_t quotes = 0;
  for (wchar_t c : text) {
    if (c == L'"') ++quotes;
    else if (c == L',' || IsLineBreak(c)) quote = true;
  }
  if (!quote && quotes == 0) return;
  std::wstring result;
  result.reserve(text.size() + quotes + 2);
  result += L'"';
  for (wchar_t c : text) {
    result += c;
    if (c == L'"') result += c;
  }
  result += L'"';
  text.swap(result);
}

void DecodeCsv(std::wstring& text) {
  const size_t n = text.size();
  if (n < 2 || text.front() != L'"' || text.back() != L'"') return;
  std::wstring result;
  result.reserve(n - 2);
  for (size_t i = 1; i + 1 < n; ++i) {
    result += text[i];
    if (text[i] == L'"' && i + 2 < n && text[i + 1] == L'"') ++i;
  }
  text.swap(result);
}

void EncodeCsvLine(const CParam& record, std::wstring& output) {
  output.clear();
  const int32_t count = record.GetChildCount();
  std::wstring field;
  for (int32_t i = 0; i < count; ++i) {
    if (i) output += L',';
    field = record.GetChildAt(i)->GetValue();
    EncodeCsv(field);
    output += field;
  }
}

void EncodeCsvLines(const CParam& records, std::wstring& output) {
  output.clear();
  const int32_t count = records.GetChildCount();
  std::wstring line;
  for (int32_t i = 0; i < count; ++i) {
    if (i) output += L"\r\n";
    EncodeCsvLine(*records.GetChildAt(i), line);
    output += line;
  }
}

size_t ReadCsvRecord(CParam& target, const std::wstring& text, size_t start, std::wstring& buffer) {
  enum { FieldStart, Unquoted, Quoted } state = FieldStart;
  target.ClearChildren();
  buffer.clear();
  size_t i = start;
  for (;;) {
    if (AtEnd(text, i) || (state != Quoted && IsLineBreak(text[i]))) {
      EmitField(target, buffer);
      return i;
    }
    const wchar_t c = text[i];
    switch (state) {
      case FieldStart:
        if (c == L',') {
          EmitField(target, buffer);
          ++i;
        } else if (IsBlank(c)) {
          i = SkipBlanks(text, i);  // leading blanks are dropped
        } else if (c == L'"') {
          state = Quoted;
          ++i;
        } else {
          buffer += c;
          state = Unquoted;
          ++i;
        }
        break;
      case Unquoted:
        if (c == L',') {
          EmitField(target, buffer);
          state = FieldStart;
          ++i;
        } else if (IsBlank(c)) {
          // Blanks before a separator, a line break or the end are dropped; inner ones stay.
          size_t after = SkipBlanks(text, i);
          if (!EndsField(text, after)) buffer.append(text, i, after - i);
          i = after;
        } else {
          buffer += c;
          ++i;
        }
        break;
      case Quoted:
        if (c != L'"') {
          buffer += c;
          ++i;
        } else if (!AtEnd(text, i + 1) && text[i + 1] == L'"') {
          buffer += L'"';  // a doubled quotation mark
          i += 2;
        } else if (EndsField(text, i + 1)) {
          state = Unquoted;  // the quoted part is closed
          ++i;
        } else if (IsBlank(text[i + 1])) {
          size_t after = SkipBlanks(text, i + 1);
          if (EndsField(text, after)) {
            state = Unquoted;  // closed, the blanks after it dropped
          } else {
            buffer.append(text, i, after - i);  // the quotation mark and the blanks are text
          }
          i = after;
        } else {
          buffer += L'"';  // a lone quotation mark inside the field
          ++i;
        }
        break;
    }
  }
}

void DecodeCsvLine(CParam& target, std::wstring& text, bool consume) {
  std::wstring buffer;
  size_t end = ReadCsvRecord(target, text, 0, buffer);
  if (consume) text.erase(0, end);
}

void DecodeCsvLines(CParam& target, const std::wstring& text) {
  target.ClearChildren();
  std::wstring buffer;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    i = ReadCsvRecord(*target.AddChild(), text, i, buffer);
    if (i >= n) break;
    // Every record ends at a unit that is removed here, so the loop always advances.
    if (text[i] == L'\r' && i + 1 < n && text[i + 1] == L'\n') i += 2;
    else ++i;  // CR, LF, or a U+0000 that is dropped
  }
}

}  // namespace NQuorvel
