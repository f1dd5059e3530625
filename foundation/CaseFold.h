// Case folding for names compared without regard to case: only the letters A-Z and a-z
// change, whatever the locale. Every case-insensitive comparison in the system uses this.
#pragma once

#include <string>
#include <string_view>

inline wchar_t FoldLowerAZ(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }
inline wchar_t FoldUpperAZ(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }

std::wstring ToLowerCopy(const std::wstring& text);
std::wstring ToLowerCopy(const wchar_t* text);
std::wstring ToUpperCopy(const std::wstring& text);
std::wstring ToUpperCopy(const wchar_t* text);

// True when a and b are equal with A-Z folded.
bool EqualsFoldedAZ(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength);

// ToLowerCopy of a text, on the stack unless it is long, for lookups that make no text.
class CFoldedName {
public:
  explicit CFoldedName(std::wstring_view name) : m_Size(name.size()) {
    wchar_t* to = m_Stack;
    if (name.size() > kStackUnits) {
      m_Heap.resize(name.size());
      to = &m_Heap[0];
    }
    for (size_t i = 0; i < name.size(); ++i) to[i] = FoldLowerAZ(name[i]);
  }
  virtual ~CFoldedName() {}
  std::wstring_view View() const {
    return std::wstring_view(m_Size > kStackUnits ? m_Heap.data() : m_Stack, m_Size);
  }

private:
  static const size_t kStackUnits = 64;
  wchar_t m_Stack[kStackUnits];
  std::wstring m_Heap;
  size_t m_Size;
};
