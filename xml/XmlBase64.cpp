/*
 * Turns bytes into Base64 text and back, writing both results into one heap buffer that the object
 * owns and reuses. Encode works out the full size first, then emits four characters per group of
 * up to three bytes. Decode reads the text twice: GetDecodedSize checks the characters and gives a
 * size, then the second pass fills the buffer with that size as a hard limit. A result must be
 * used or copied before the same object encodes or decodes again.
 */
#include "xml/XmlBase64.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "xml/XmlDocument.h"

namespace {

const wchar_t Alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const int GroupsPerLine = 18;

int SymbolValue(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return -1;
}

bool IsBase64Blank(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || c == L' '; }

}  // namespace

XmlBase64::XmlBase64() : m_Buffer(nullptr), m_Capacity(0) {}

XmlBase64::~XmlBase64() { free(m_Buffer); }

// The buffer only grows. A failed realloc leaves the old block and capacity intact; a successful
// one may move the block, so pointers returned earlier no longer hold.
bool XmlBase64::Reserve(size_t bytes) {
  if (bytes <= m_Capacity) return true;
  unsigned char* grown = static_cast<unsigned char*>(realloc(m_Buffer, bytes));
  if (!grown) return false;
  m_Buffer = grown;
  m_Capacity = bytes;
  return true;
}

// data must not point into this object's own buffer, which Reserve may move and the output
// overwrites. A count of 0 gives an empty text, not nullptr.
const wchar_t* XmlBase64::Encode(const unsigned char* data, int count, bool lineBreaks) {
  if (count < 0 || (count > 0 && !data)) return nullptr;
  // Room for every group, every line break (one per full 18 groups, the last group
  // included) and the NUL.
  uint64_t groups = (uint64_t(count) + 2) / 3;
  uint64_t characters = groups * 4 + (lineBreaks ? groups / GroupsPerLine : 0) + 1;
  if (characters > SIZE_MAX / sizeof(wchar_t) || !Reserve(size_t(characters) * sizeof(wchar_t)))
    return nullptr;
  wchar_t* out = reinterpret_cast<wchar_t*>(m_Buffer);
  size_t o = 0;
  int groupsOnLine = 0;
  for (int i = 0; i < count; i += 3) {
    int left = count - i;
    // Missing bytes stay zero: the single byte 77 gives the values 19 and 16, then two padding
    // signs, so TQ==.
    uint32_t bits = uint32_t(data[i]) << 16;
    if (left > 1) bits |= uint32_t(data[i + 1]) << 8;
    if (left > 2) bits |= data[i + 2];
    out[o++] = Alphabet[(bits >> 18) & 63];
    out[o++] = Alphabet[(bits >> 12) & 63];
    out[o++] = left > 1 ? Alphabet[(bits >> 6) & 63] : L'=';
    out[o++] = left > 2 ? Alphabet[bits & 63] : L'=';
    if (lineBreaks && ++groupsOnLine == GroupsPerLine) {
      out[o++] = L'\n';
      groupsOnLine = 0;
    }
  }
  out[o] = 0;
  return out;
}

int XmlBase64::GetDecodedSize(const wchar_t* text, int* code) {
  int result = XmlErrorNone;
  uint64_t count = 0;
  uint64_t trailing = 0;  // "=" signs at the end of the counted characters
  for (const wchar_t* p = text ? text : L""; *p; ++p) {
    if (IsBase64Blank(*p)) continue;
    if (*p == L'=') {
      ++trailing;
    } else if (*p <= 255 && SymbolValue(*p) >= 0) {
      trailing = 0;
    } else {
      if (code) *code = XmlErrorBase64IllegalChar;
      return 0;
    }
    ++count;
  }
  if (count % 4 != 0) result = XmlWarningBase64Length;
  // TWE= has 4 characters, so 3 bytes less 1 sign make 2. Unpadded TWE also gives 2 (9 / 4 rounded
  // down), but with code 17.
  uint64_t size = count * 3 / 4;
  size = size > trailing ? size - trailing : 0;
  if (code) *code = result;
  return size > uint64_t(INT_MAX) ? 0 : int(size);
}

const unsigned char* XmlBase64::Decode(const wchar_t* text, int* length, int* code) {
  int sizeCode = XmlErrorNone;
  int size = GetDecodedSize(text, &sizeCode);
  if (length) *length = 0;
  // A nullptr or blank text ends here with code 0, an illegal character with 18, so text is not
  // nullptr below.
  if (size == 0) {
    if (code) *code = sizeCode;
    return nullptr;
  }
  if (!Reserve(size_t(size))) {
    if (code) *code = XmlErrorOutOfMemory;
    return nullptr;
  }
  int result = XmlErrorNone;
  int written = 0;
  bool tooMuch = false;
  auto emit = [&](uint32_t byte) {
    // TWFu= gets here: 5 characters give 3 bytes less 1 sign, a size of 2, but its full group
    // holds 3 bytes.
    if (written >= size) {
      tooMuch = true;
      return;
    }
    m_Buffer[written++] = static_cast<unsigned char>(byte);
  };
  uint32_t bits = 0;
  int symbols = 0;  // in the current group
  const wchar_t* p = text;
  for (; *p && !tooMuch; ++p) {
    if (IsBase64Blank(*p)) continue;
    if (*p == L'=') break;
    int value = *p <= 255 ? SymbolValue(*p) : -1;
    if (value < 0) {
      if (code) *code = XmlErrorBase64IllegalChar;
      return nullptr;
    }
    bits = (bits << 6) | uint32_t(value);
    if (++symbols == 4) {
      emit(bits >> 16);
      emit(bits >> 8);
      emit(bits);
      bits = 0;
      symbols = 0;
    }
  }
  if (!tooMuch && symbols > 0) {
    // A group cut short: its whole bytes, and a warning unless padding completes it.
    if (symbols >= 2) emit(bits >> (symbols == 2 ? 4 : 10));
    if (symbols == 3) emit(bits >> 2);
    int padding = 0;
    for (; *p; ++p) {
      if (IsBase64Blank(*p)) continue;
      if (*p != L'=') break;
      ++padding;
    }
    // TQ= still returns its one byte, but with code 19, because 2 symbols and 1 sign do not fill a
    // group.
    if (symbols < 2 || symbols + padding != 4 || *p) result = XmlWarningBase64Truncated;
  } else if (!tooMuch && *p) {
    result = XmlWarningBase64Truncated;  // a "=" where a group begins
  }
  if (tooMuch) {
    if (code) *code = XmlErrorBase64BufferTooSmall;
    return nullptr;
  }
  if (length) *length = written;
  if (code) *code = result;
  return m_Buffer;
}
