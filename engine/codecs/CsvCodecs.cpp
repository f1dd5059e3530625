#include "engine/codecs/CsvCodecs.h"

#include "engine/Params.h"

namespace NQuorvel {

namespace {

inline bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
inline bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

// The reader's end of the text: its size, or a U+0000 unit.
inline bool AtEnd(const std::wstring& text, size_t i) {
  return i >= text.size() || text[i] == L'\0';
}
// What a field may end at: ",", a line break or the end.
inline bool EndsField(const std::wstring& text, size_t i) {
  return AtEnd(text, i) || text[i] == L',' || IsLineBreak(text[i]);
}
inline size_t SkipBlanks(const std::wstring& text, size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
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

namespace {

// Collects the record's fields as pieces of the text. A field made of one run of the text
// is kept as that run; one made of several (a doubled quotation mark leaves one out) is
// put together in the scratch text.
class CFieldCollector {
public:
  CFieldCollector(const std::wstring& text, CCsvScratch& scratch)
      : m_Text(text), m_Scratch(scratch), m_Start(0), m_Length(0), m_InScratch(false) {
    m_Scratch.text.clear();
    m_Scratch.fields.clear();
  }
  virtual ~CFieldCollector() {}

  void Append(size_t from, size_t count) {
    if (count == 0) return;
    if (!m_InScratch) {
      if (m_Length == 0) {
        m_Start = from;
        m_Length = count;
        return;
      }
      if (m_Start + m_Length == from) {
        m_Length += count;
        return;
      }
      m_InScratch = true;
      const size_t start = m_Scratch.text.size();
      m_Scratch.text.append(m_Text, m_Start, m_Length);
      m_Start = start;
    }
    m_Scratch.text.append(m_Text, from, count);
    m_Length += count;
  }

  void Emit() {
    m_Scratch.fields.push_back({m_Start, m_Length, m_InScratch});
    m_Start = m_Length = 0;
    m_InScratch = false;
  }

  // Replaces the target's sub-parameters by the fields, each value allocated at its size.
  void Store(CParam& target) const {
    target.ClearChildren();
    target.ReserveChildren(int32_t(m_Scratch.fields.size()));
    for (const CCsvScratch::CField& field : m_Scratch.fields) {
      const std::wstring& from = field.inScratch ? m_Scratch.text : m_Text;
      target.AddChild()->SetValue(std::wstring(from.data() + field.start, field.length));
    }
  }

private:
  const std::wstring& m_Text;
  CCsvScratch& m_Scratch;
  size_t m_Start;
  size_t m_Length;
  bool m_InScratch;
};

// Where a run of ordinary field text ends: at a unit the reader looks at.
inline size_t SkipPlain(const std::wstring& text, size_t i) {
  const size_t n = text.size();
  while (i < n) {
    const wchar_t c = text[i];
    if (c == L',' || c == L'"' || c == L'\0' || IsBlank(c) || IsLineBreak(c)) break;
    ++i;
  }
  return i;
}
inline size_t SkipQuoted(const std::wstring& text, size_t i) {
  const size_t n = text.size();
  while (i < n && text[i] != L'"' && text[i] != L'\0') ++i;
  return i;
}

}  // namespace

size_t ReadCsvRecord(CParam& target, const std::wstring& text, size_t start, CCsvScratch& scratch) {
  enum { FieldStart, Unquoted, Quoted } state = FieldStart;
  CFieldCollector fields(text, scratch);
  size_t i = start;
  for (;;) {
    if (AtEnd(text, i) || (state != Quoted && IsLineBreak(text[i]))) {
      fields.Emit();
      fields.Store(target);
      return i;
    }
    const wchar_t c = text[i];
    switch (state) {
      case FieldStart:
        if (c == L',') {
          fields.Emit();
          ++i;
        } else if (IsBlank(c)) {
          i = SkipBlanks(text, i);  // leading blanks are dropped
        } else if (c == L'"') {
          state = Quoted;
          ++i;
        } else {
          state = Unquoted;
        }
        break;
      case Unquoted:
        if (c == L',') {
          fields.Emit();
          state = FieldStart;
          ++i;
        } else if (IsBlank(c)) {
          // Blanks before a separator, a line break or the end are dropped; inner ones stay.
          size_t after = SkipBlanks(text, i);
          if (!EndsField(text, after)) fields.Append(i, after - i);
          i = after;
        } else {
          // A quotation mark inside an unquoted field is text.
          const size_t end = c == L'"' ? i + 1 : SkipPlain(text, i);
          fields.Append(i, end - i);
          i = end;
        }
        break;
      case Quoted:
        if (c != L'"') {
          const size_t end = SkipQuoted(text, i);
          fields.Append(i, end - i);
          i = end;
        } else if (!AtEnd(text, i + 1) && text[i + 1] == L'"') {
          fields.Append(i, 1);  // a doubled quotation mark
          i += 2;
        } else if (EndsField(text, i + 1)) {
          state = Unquoted;  // the quoted part is closed
          ++i;
        } else if (IsBlank(text[i + 1])) {
          size_t after = SkipBlanks(text, i + 1);
          if (EndsField(text, after)) {
            state = Unquoted;  // closed, the blanks after it dropped
          } else {
            fields.Append(i, after - i);  // the quotation mark and the blanks are text
          }
          i = after;
        } else {
          fields.Append(i, 1);  // a lone quotation mark inside the field
          ++i;
        }
        break;
    }
  }
}

void DecodeCsvLine(CParam& target, std::wstring& text, bool consume) {
  CCsvScratch scratch;
  size_t end = ReadCsvRecord(target, text, 0, scratch);
  if (consume) text.erase(0, end);
}

void DecodeCsvLines(CParam& target, const std::wstring& text) {
  target.ClearChildren();
  CCsvScratch scratch;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    i = ReadCsvRecord(*target.AddChild(), text, i, scratch);
    if (i >= n) break;
    // Every record ends at a unit that is removed here, so the loop always advances.
    if (text[i] == L'\r' && i + 1 < n && text[i + 1] == L'\n') i += 2;
    else ++i;  // CR, LF, or a U+0000 that is dropped
  }
}

}  // namespace NQuorvel
