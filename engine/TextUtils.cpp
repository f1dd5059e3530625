/*
 * Answers small questions about text: whether it is a name or an integer, what number it holds,
 * where its parts lie. Replacing and splitting each have one core that searches a haystack and
 * copies from the text itself, so the case-blind forms only swap in lower-cased copies for the
 * search while the result keeps its original letters. This relies on folding that leaves every
 * unit at its position, because offsets found in one string are used in the other.
 */
#include "engine/TextUtils.h"

#include <climits>

namespace NQuorvel {

namespace {

bool IsBlankForNumber(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Builds the replaced text in one pass; `haystack` is where occurrences are found (the text
// itself, or its folded copy), `text` is where the kept stretches come from.
void ReplaceFound(std::wstring& text, const std::wstring& haystack, const std::wstring& needle,
                  const std::wstring& by) {
  // An empty needle is found at every position without moving forward, so the loop below would
  // never end.
  if (needle.empty()) return;
  size_t pos = haystack.find(needle);
  if (pos == std::wstring::npos) return;
  std::wstring result;
  result.reserve(text.size());
  size_t from = 0;
  while (pos != std::wstring::npos) {
    result.append(text, from, pos - from);
    result.append(by);
    from = pos + needle.size();
    pos = haystack.find(needle, from);
  }
  result.append(text, from, std::wstring::npos);
  // The text changes only here, after the last search, because the haystack may be the same
  // string.
  text.swap(result);
}

std::deque<std::wstring> SplitFound(const std::wstring& text, const std::wstring& haystack,
                                    const std::wstring& separator) {
  std::deque<std::wstring> pieces;
  if (separator.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  size_t from = 0;
  for (;;) {
    size_t pos = haystack.find(separator, from);
    if (pos == std::wstring::npos) {
      // The rest counts as a piece even when empty: "a,,b," split at "," gives "a", "", "b" and
      // "", and an empty text gives one empty piece.
      pieces.push_back(text.substr(from));
      return pieces;
    }
    pieces.push_back(text.substr(from, pos - from));
    from = pos + separator.size();
  }
}

}  // namespace

bool IsValidName(const std::wstring& text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (!IsNameChar(c)) return false;
  return true;
}

bool IsIntegerText(const std::wstring& text) {
  size_t i = (!text.empty() && text[0] == L'-') ? 1 : 0;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i)
    if (text[i] < L'0' || text[i] > L'9') return false;
  return true;
}

int32_t NormalizeIndex(int32_t count, int32_t index, bool isStart) {
  int64_t position;
  if (index == 0) position = isStart ? 1 : count;
  else if (index < 0) position = int64_t(count) + index + 1;
  else position = index;
  if (position < 1) position = 1;
  // The upper bound comes last, so a count of 0 gives 0. With a count of 5, index -2 gives 4, and
  // -9 gives -3, raised to 1.
  if (position > count) position = count;
  return int32_t(position);
}

std::wstring IntToText(int32_t value) { return std::to_wstring(value); }

int32_t TextToInt(const wchar_t* text) {
  if (!text) return 0;
  const wchar_t* p = text;
  while (IsBlankForNumber(*p)) ++p;
  bool negative = false;
  if (*p == L'-' || *p == L'+') negative = (*p++ == L'-');
  int64_t magnitude = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    magnitude = magnitude * 10 + (*p - L'0');
    // Held at 2147483648, so that a long run of digits cannot overflow. Negated, that is exactly
    // the smallest 32-bit value; the positive case is lowered by one below.
    if (magnitude > int64_t(INT32_MAX) + 1) magnitude = int64_t(INT32_MAX) + 1;
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) value = INT32_MAX;
  return int32_t(value);
}

int32_t TextToInt(const std::wstring& text) { return TextToInt(text.c_str()); }

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  return EqualsFoldedAZ(a.data(), a.size(), b.data(), b.size());
}

bool EqualsNoCase(const std::wstring& a, const wchar_t* b) {
  // A null pointer compares as the empty text.
  return EqualsNoCase(a, std::wstring(b ? b : L""));
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& by) {
  ReplaceFound(text, text, what, by);
}

void ReplaceAllNoCase(std::wstring& text, const std::wstring& what, const std::wstring& by) {
  if (what.empty()) return;
  const std::wstring folded = ToLowerCopy(text);
  ReplaceFound(text, folded, ToLowerCopy(what), by);
}

std::deque<std::wstring> SplitText(std::wstring text, const std::wstring& separator) {
  return SplitFound(text, text, separator);
}

std::deque<std::wstring> SplitTextNoCase(const std::wstring& text, const std::wstring& separator) {
  return SplitFound(text, ToLowerCopy(text), ToLowerCopy(separator));
}

}  // namespace NQuorvel
