#include "foundation/TextEncoding.h"

#include <windows.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <new>
#include <stdexcept>

const ByteOrderMark g_ByteOrderMarks[kEncodingTypeCount] = {
    {{0x00, 0x00, 0x00}, 0},  // ASCII: none
    {{0xEF, 0xBB, 0xBF}, 3},  // UTF-8
    {{0xFF, 0xFE, 0x00}, 2},  // UTF-16 little-endian
    {{0xFE, 0xFF, 0x00}, 2},  // UTF-16 big-endian
};

const ByteOrderMark* GetByteOrderMark(uint32_t type) {
  return type < kEncodingTypeCount ? &g_ByteOrderMarks[type] : nullptr;
}

const wchar_t* GetEncodingDisplayName(uint32_t type) {
  static const wchar_t* const kNames[kEncodingTypeCount] = {L"ASCII", L"UTF-8", L"UTF-16",
                                                            L"UTF-16 BE"};
  return type < kEncodingTypeCount ? kNames[type] : L"";
}

namespace {

// True when the type has a mark and the data starts with it.
bool StartsWithMark(const void* data, size_t length, uint32_t type) {
  const ByteOrderMark* mark = GetByteOrderMark(type);
  return mark && mark->length != 0 && data && length >= mark->length &&
         memcmp(data, mark->bytes, mark->length) == 0;
}

}  // namespace

CTextEncoding::CTextEncoding()
    : type(kEncodingAscii), hasBom(false), bomLength(0), detected(false) {}

CTextEncoding::CTextEncoding(uint32_t encodingType, bool withBom)
    : type(encodingType), hasBom(withBom), bomLength(0), detected(false) {
  const ByteOrderMark* mark = GetByteOrderMark(encodingType);
  if (withBom && mark) bomLength = mark->length;
}

CTextEncoding CTextEncoding::CheckBom(const void* data, size_t length, uint32_t type) {
  return CTextEncoding(type, StartsWithMark(data, length, type));
}

CTextEncoding CTextEncoding::CheckBom(const std::string& data, uint32_t type) {
  return CheckBom(data.data(), data.size(), type);
}

CTextEncoding CTextEncoding::DetectBom(const void* data, size_t length, uint32_t defaultType) {
  for (uint32_t type = 0; type < kEncodingTypeCount; ++type) {
    if (StartsWithMark(data, length, type)) {
      CTextEncoding found(type, true);
      found.detected = true;
      return found;
    }
  }
  return CTextEncoding(defaultType, false);
}

CTextEncoding CTextEncoding::DetectBom(const std::string& data, uint32_t defaultType) {
  return DetectBom(data.data(), data.size(), defaultType);
}

namespace {

// Strict UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF) is what every
// conforming converter decodes alike, so the program converts it itself, in two quick passes
// into a text of the exact size. Anything else is left to the system and its replacement
// rules.

// Eight bytes at once: true when all are below 128.
inline bool EightAscii(const unsigned char* bytes) {
  uint64_t word;
  memcpy(&word, bytes, 8);
  return (word & 0x8080808080808080ull) == 0;
}

// The length of a strict sequence by its lead byte; 0 for a byte no strict sequence starts
// with (a continuation byte, C0, C1, F5 to FF). Counting, checking and decoding all take it.
inline size_t Utf8LeadLength(unsigned char lead) {
  return lead < 0x80   ? 1
         : lead < 0xC2 ? 0
         : lead < 0xE0 ? 2
         : lead < 0xF0 ? 3
         : lead < 0xF5 ? 4
                       : 0;
}

// The UTF-16 units of a sequence of the given length: a pair for 4 bytes, else one. Both
// directions take it.
inline size_t Utf16UnitsOf(size_t utf8Length) { return utf8Length == 4 ? 2 : 1; }

// The length of the strict sequence at bytes[0] (of left > 0 bytes), 0 when invalid.
size_t Utf8SequenceLength(const unsigned char* bytes, size_t left) {
  const unsigned char lead = bytes[0];
  const size_t length = Utf8LeadLength(lead);
  if (length <= 1) return length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead == 0xE0) low = 0xA0;           // overlong
  else if (lead == 0xED) high = 0x9F;     // surrogates
  else if (lead == 0xF0) low = 0x90;      // overlong
  else if (lead == 0xF4) high = 0x8F;     // above U+10FFFF
  if (left < length || bytes[1] < low || bytes[1] > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((bytes[i] & 0xC0) != 0x80) return 0;
  return length;
}

// The UTF-16 units of strict UTF-8 data; false when any sequence is invalid.
bool CountUtf8Units(const unsigned char* bytes, size_t size, size_t& units) {
  size_t count = 0;
  for (size_t i = 0; i < size;) {
    if (size - i >= 8 && EightAscii(bytes + i)) {
      i += 8;
      count += 8;
      continue;
    }
    const size_t length = Utf8SequenceLength(bytes + i, size - i);
    if (length == 0) return false;
    i += length;
    count += Utf16UnitsOf(length);
  }
  units = count;
  return true;
}

// Decodes data that CountUtf8Units accepted.
void DecodeStrictUtf8(const unsigned char* bytes, size_t size, wchar_t* out) {
  for (size_t i = 0; i < size;) {
    if (size - i >= 8 && EightAscii(bytes + i)) {
      for (int k = 0; k < 8; ++k) out[k] = wchar_t(bytes[i + k]);
      i += 8;
      out += 8;
      continue;
    }
    const unsigned char* b = bytes + i;
    const size_t length = Utf8LeadLength(b[0]);
    switch (length) {
      case 1: *out = wchar_t(b[0]); break;
      case 2: *out = wchar_t(((b[0] & 0x1F) << 6) | (b[1] & 0x3F)); break;
      case 3: *out = wchar_t(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F)); break;
      default: {
        const uint32_t c = ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) |
                           (b[3] & 0x3Fu);
        out[0] = wchar_t(0xD800 + ((c - 0x10000) >> 10));
        out[1] = wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
      }
    }
    out += Utf16UnitsOf(length);
    i += length;
  }
}

// Texts hold UTF-16 units in wchar_t, two bytes on Windows. Where it is wider (the native
// fuzz builds) the units are read and written one at a time.
const bool kWideIsUtf16 = sizeof(wchar_t) == 2;

// Four units at once: true when all are below 128.
inline bool FourAscii(const wchar_t* text) {
  if (!kWideIsUtf16) return ((text[0] | text[1] | text[2] | text[3]) & ~wchar_t(0x7F)) == 0;
  uint64_t word;
  memcpy(&word, text, 8);
  return (word & 0xFF80FF80FF80FF80ull) == 0;
}

// The units as byte pairs, little-endian or big-endian, and back.
void UnitsToBytes(const wchar_t* text, size_t units, bool bigEndian, void* out) {
  if (kWideIsUtf16) {
    if (bigEndian) SwapBytePairs(text, out, 2 * units);
    else memcpy(out, text, 2 * units);
    return;
  }
  unsigned char* to = static_cast<unsigned char*>(out);
  for (size_t i = 0; i < units; ++i) {
    const uint32_t unit = uint32_t(text[i]);
    to[2 * i + (bigEndian ? 1 : 0)] = static_cast<unsigned char>(unit & 0xFF);
    to[2 * i + (bigEndian ? 0 : 1)] = static_cast<unsigned char>((unit >> 8) & 0xFF);
  }
}

void BytesToUnits(const unsigned char* bytes, size_t units, bool bigEndian, wchar_t* out) {
  if (kWideIsUtf16) {
    if (bigEndian) SwapBytePairs(bytes, out, 2 * units);
    else memcpy(out, bytes, 2 * units);
    return;
  }
  for (size_t i = 0; i < units; ++i)
    out[i] = wchar_t(bigEndian ? (bytes[2 * i] << 8) | bytes[2 * i + 1]
                               : bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

inline bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-8 length of the units at text[0] (of left > 0 units): 1 to 3 for one unit, 4 for a
// surrogate pair, 0 for a surrogate without its partner. Counting and encoding both take it.
inline size_t Utf8LengthOfUnits(const wchar_t* text, size_t left) {
  const uint32_t unit = uint32_t(text[0]);
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  if (IsHighSurrogate(unit)) return left > 1 && IsLowSurrogate(uint32_t(text[1])) ? 4 : 0;
  return IsLowSurrogate(unit) ? 0 : 3;
}

// The UTF-8 bytes of well-formed UTF-16; false at a surrogate without its partner.
bool CountUtf8Bytes(const wchar_t* text, size_t units, size_t& bytes) {
  size_t count = 0;
  for (size_t i = 0; i < units;) {
    if (units - i >= 4 && FourAscii(text + i)) {
      count += 4;
      i += 4;
      continue;
    }
    const size_t length = Utf8LengthOfUnits(text + i, units - i);
    if (length == 0) return false;
    count += length;
    i += Utf16UnitsOf(length);
  }
  bytes = count;
  return true;
}

// Encodes well-formed UTF-16 into out (3 bytes a unit suffice) and sets made to the byte
// count; false at a surrogate without its partner, whose replacement is left to the system.
bool EncodeUtf8(const wchar_t* text, size_t units, char* out, size_t& made) {
  unsigned char* to = reinterpret_cast<unsigned char*>(out);
  for (size_t i = 0; i < units;) {
    if (units - i >= 4 && FourAscii(text + i)) {
      for (int k = 0; k < 4; ++k) to[k] = static_cast<unsigned char>(text[i + k]);
      to += 4;
      i += 4;
      continue;
    }
    const size_t length = Utf8LengthOfUnits(text + i, units - i);
    uint32_t c = uint32_t(text[i]);
    switch (length) {
      case 0: return false;
      case 1: to[0] = static_cast<unsigned char>(c); break;
      case 2:
        to[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        to[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        break;
      case 3:
        to[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        to[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        to[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        break;
      default:
        c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
        to[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        to[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        to[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        to[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    to += length;
    i += Utf16UnitsOf(length);
  }
  made = size_t(to - reinterpret_cast<unsigned char*>(out));
  return true;
}

// The ANSI code page converts without best-fit look-alikes, so every character it lacks
// becomes the default character and is reported; UTF-8 takes no used-default argument.
int SystemEncode(bool ansi, const wchar_t* text, int units, char* out, int capacity,
                 BOOL* usedDefault) {
  return WideCharToMultiByte(ansi ? CP_THREAD_ACP : CP_UTF8, ansi ? WC_NO_BEST_FIT_CHARS : 0, text,
                             units, out, capacity, nullptr, ansi ? usedDefault : nullptr);
}

// Bytes invalid in the ANSI code page fail; invalid UTF-8 is replaced as the system does.
int SystemDecode(bool ansi, const char* bytes, int size, wchar_t* out, int capacity) {
  return MultiByteToWideChar(ansi ? CP_THREAD_ACP : CP_UTF8, ansi ? MB_ERR_INVALID_CHARS : 0, bytes,
                             size, out, capacity);
}

// True when the thread's ANSI code page gives every unit below 128 as the byte of its value,
// as all the system's ANSI code pages do: ASCII text is then narrowed without a system call.
bool AnsiKeepsAscii() {
  wchar_t units[128];
  char bytes[256];
  for (int i = 0; i < 128; ++i) units[i] = wchar_t(i);
  BOOL usedDefault = FALSE;
  if (SystemEncode(true, units, 128, bytes, int(sizeof bytes), &usedDefault) != 128 || usedDefault)
    return false;
  for (int i = 0; i < 128; ++i)
    if (bytes[i] != char(i)) return false;
  return true;
}

// True when the thread's ANSI code page has one byte for every character.
bool AnsiIsSingleByte() {
  CPINFO info;
  return GetCPInfo(CP_THREAD_ACP, &info) && info.MaxCharSize == 1;
}

}  // namespace

// The output gets its exact size: counted first, then converted into it. Sizes whose worst
// case (4 bytes a unit plus 5) the system call cannot take as an int, and allocation
// failures, fail cleanly.
CEncodeResult WideToMultiByte(const wchar_t* text, ptrdiff_t length, uint32_t type, bool withBom) {
  CEncodeResult result = {true, std::string(), false};
  const ByteOrderMark* mark = GetByteOrderMark(type);
  if (!mark) {
    result.success = false;
    return result;
  }
  size_t units = 0;
  if (text) units = length < 0 ? wcslen(text) : size_t(length);
  const size_t markLength = withBom ? mark->length : 0;
  try {
    if (units == 0) {
      result.bytes.assign(reinterpret_cast<const char*>(mark->bytes), markLength);
      return result;
    }
    if (type == kEncodingUtf16 || type == kEncodingUtf16BE) {
      if (units > (result.bytes.max_size() - markLength) / 2) {
        result.success = false;
        return result;
      }
      result.bytes.resize(markLength + 2 * units);
      memcpy(&result.bytes[0], mark->bytes, markLength);
      UnitsToBytes(text, units, type == kEncodingUtf16BE, &result.bytes[markLength]);
      return result;
    }
    if (units > size_t(INT_MAX - 5) / 4) {
      result.success = false;
      return result;
    }
    const bool ansi = type == kEncodingAscii;
    size_t size = 0;
    if (!ansi && CountUtf8Bytes(text, units, size)) {
      result.bytes.resize(markLength + size);
      memcpy(&result.bytes[0], mark->bytes, markLength);
      size_t made = 0;
      EncodeUtf8(text, units, &result.bytes[markLength], made);  // counted: well-formed
      return result;
    }
    if (ansi && IsAsciiText(text, ptrdiff_t(units)) && AnsiKeepsAscii()) {
      result.bytes.resize(markLength + units);
      memcpy(&result.bytes[0], mark->bytes, markLength);
      for (size_t i = 0; i < units; ++i) result.bytes[markLength + i] = char(text[i]);
      return result;
    }
    // A single-byte code page needs at most a byte a unit: one pass into that, then cut.
    BOOL usedDefault = FALSE;
    const bool oneByte = ansi && AnsiIsSingleByte();
    const int count =
        oneByte ? int(units) : SystemEncode(ansi, text, int(units), nullptr, 0, &usedDefault);
    if (count > 0) {
      result.bytes.resize(markLength + size_t(count));
      memcpy(&result.bytes[0], mark->bytes, markLength);
    }
    const int made = count > 0 ? SystemEncode(ansi, text, int(units), &result.bytes[markLength],
                                              count, &usedDefault)
                               : 0;
    if (made <= 0 || (!oneByte && made != count)) {
      result.success = false;
      result.bytes.clear();
      return result;
    }
    result.bytes.resize(markLength + size_t(made));
    result.lossy = usedDefault != FALSE;
  } catch (const std::bad_alloc&) {
    result = CEncodeResult{false, std::string(), false};
  } catch (const std::length_error&) {
    result = CEncodeResult{false, std::string(), false};
  }
  return result;
}

size_t EncodeUnicodeInto(const wchar_t* text, size_t units, uint32_t type, char* out) {
  size_t made = 2 * units;
  if (type == kEncodingUtf16 || type == kEncodingUtf16BE) {
    UnitsToBytes(text, units, type == kEncodingUtf16BE, out);
  } else if (!EncodeUtf8(text, units, out, made)) {
    const int count = SystemEncode(false, text, int(units), out, int(3 * units), nullptr);
    made = count > 0 ? size_t(count) : 0;
  }
  return made;
}

// Pieces of 32K units, a surrogate pair never split: each unit converts on its own.
bool AnsiCodePageHolds(const wchar_t* text, size_t units) {
  const size_t kPiece = 32768;
  const bool keepsAscii = AnsiKeepsAscii();
  for (size_t done = 0; done < units;) {
    size_t piece = units - done < kPiece ? units - done : kPiece;
    if (done + piece < units && IsHighSurrogate(text[done + piece - 1])) ++piece;
    BOOL usedDefault = FALSE;
    if (!keepsAscii || !IsAsciiText(text + done, ptrdiff_t(piece)))
      SystemEncode(true, text + done, int(piece), nullptr, 0, &usedDefault);
    if (usedDefault) return false;
    done += piece;
  }
  return true;
}

CEncodeResult WideToMultiByte(const wchar_t* text, ptrdiff_t length,
                              const CTextEncoding& encoding) {
  return WideToMultiByte(text, length, encoding.type, encoding.hasBom);
}

CEncodeResult WideToMultiByte(const std::wstring& text, uint32_t type, bool withBom) {
  return WideToMultiByte(text.data(), ptrdiff_t(text.size()), type, withBom);
}

CEncodeResult WideToMultiByte(const std::wstring& text, const CTextEncoding& encoding) {
  return WideToMultiByte(text.data(), ptrdiff_t(text.size()), encoding.type, encoding.hasBom);
}

// The text gets its exact size, as the bytes are encoded. The limit on the size stays what
// the system call's worst case (3 units a byte plus 1) allows.
CDecodeResult MultiByteToWide(const void* data, ptrdiff_t length, uint32_t type, size_t skip) {
  CDecodeResult result = {true, std::wstring()};
  if (type >= kEncodingTypeCount) {
    result.success = false;
    return result;
  }
  if (!data) return result;
  const unsigned char* start = static_cast<const unsigned char*>(data) + skip;
  const bool wide = type == kEncodingUtf16 || type == kEncodingUtf16BE;
  size_t size = 0;
  if (length < 0) {
    if (wide) {
      while (start[size] != 0 || start[size + 1] != 0) size += 2;
    } else {
      size = strlen(reinterpret_cast<const char*>(start));
    }
  } else if (size_t(length) > skip) {
    size = size_t(length) - skip;
  }
  if (size == 0) return result;
  try {
    if (wide) {
      const size_t units = size / 2;
      result.text.resize(units);
      BytesToUnits(start, units, type == kEncodingUtf16BE, &result.text[0]);
      return result;
    }
    if (size > size_t(INT_MAX - 1) / 3) {
      result.success = false;
      return result;
    }
    const bool ansi = type == kEncodingAscii;
    size_t units = 0;
    if (!ansi && CountUtf8Units(start, size, units)) {
      result.text.resize(units);
      DecodeStrictUtf8(start, size, &result.text[0]);
      return result;
    }
    const char* bytes = reinterpret_cast<const char*>(start);
    const int count = SystemDecode(ansi, bytes, int(size), nullptr, 0);
    if (count > 0) result.text.resize(size_t(count));
    if (count <= 0 || SystemDecode(ansi, bytes, int(size), &result.text[0], count) != count) {
      result.success = false;
      result.text.clear();
      return result;
    }
  } catch (const std::bad_alloc&) {
    result = CDecodeResult{false, std::wstring()};
  } catch (const std::length_error&) {
    result = CDecodeResult{false, std::wstring()};
  }
  return result;
}

CDecodeResult MultiByteToWide(const void* data, ptrdiff_t length, const CTextEncoding& encoding) {
  return MultiByteToWide(data, length, encoding.type, encoding.bomLength);
}

CDecodeResult MultiByteToWide(const std::string& data, uint32_t type, size_t skip) {
  return MultiByteToWide(data.data(), ptrdiff_t(data.size()), type, skip);
}

CDecodeResult MultiByteToWide(const std::string& data, const CTextEncoding& encoding) {
  return MultiByteToWide(data.data(), ptrdiff_t(data.size()), encoding.type, encoding.bomLength);
}

void SwapBytePairs(const void* source, void* dest, size_t byteCount) {
  const unsigned char* from = static_cast<const unsigned char*>(source);
  unsigned char* to = static_cast<unsigned char*>(dest);
  size_t i = 0;
  for (; i + 1 < byteCount; i += 2) {
    const unsigned char low = from[i];
    const unsigned char high = from[i + 1];
    to[i] = high;
    to[i + 1] = low;
  }
  if (i < byteCount) to[i] = from[i];
}

bool IsAsciiText(const wchar_t* text, ptrdiff_t length) {
  if (!text) return true;
  if (length < 0) {
    for (; *text; ++text)
      if (*text >= 128) return false;
    return true;
  }
  ptrdiff_t i = 0;
  for (; length - i >= 4; i += 4)
    if (!FourAscii(text + i)) break;
  for (; i < length; ++i)
    if (text[i] >= 128) return false;
  return true;
}

bool IsAsciiText(const char* bytes, ptrdiff_t length) {
  if (!bytes) return true;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
  if (length < 0) {
    for (; *b; ++b)
      if (*b >= 128) return false;
    return true;
  }
  for (ptrdiff_t i = 0; i < length; ++i)
    if (b[i] >= 128) return false;
  return true;
}
