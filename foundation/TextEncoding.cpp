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

// The output is sized once to the worst case (4 bytes a unit plus 5) and cut afterwards.
// Sizes the system call cannot take as an int, and allocation failures, fail cleanly.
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
      if (type == kEncodingUtf16) memcpy(&result.bytes[markLength], text, 2 * units);
      else SwapBytePairs(text, &result.bytes[markLength], 2 * units);
      return result;
    }
    if (units > size_t(INT_MAX - 5) / 4) {
      result.success = false;
      return result;
    }
    const int capacity = int(4 * units + 5);
    result.bytes.resize(capacity);
    memcpy(&result.bytes[0], mark->bytes, markLength);
    // The ANSI code page converts without best-fit look-alikes, so every character it lacks
    // becomes the default character and is reported; UTF-8 takes no used-default argument.
    BOOL usedDefault = FALSE;
    const bool ansi = type == kEncodingAscii;
    int count =
        WideCharToMultiByte(ansi ? CP_THREAD_ACP : CP_UTF8, ansi ? WC_NO_BEST_FIT_CHARS : 0, text,
                            int(units), &result.bytes[markLength], capacity - int(markLength),
                            nullptr, ansi ? &usedDefault : nullptr);
    if (count <= 0) {
      result.success = false;
      result.bytes.clear();
      return result;
    }
    result.bytes.resize(markLength + count);
    result.lossy = usedDefault != FALSE;
  } catch (const std::bad_alloc&) {
    result = CEncodeResult{false, std::string(), false};
  } catch (const std::length_error&) {
    result = CEncodeResult{false, std::string(), false};
  }
  return result;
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

// The output is sized once to the worst case (3 units a byte plus 1) and cut afterwards.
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
      if (type == kEncodingUtf16) memcpy(&result.text[0], start, 2 * units);
      else SwapBytePairs(start, &result.text[0], 2 * units);
      return result;
    }
    if (size > size_t(INT_MAX - 1) / 3) {
      result.success = false;
      return result;
    }
    const int capacity = int(3 * size + 1);
    result.text.resize(capacity);
    // Bytes invalid in the ANSI code page fail; invalid UTF-8 is replaced as the system does.
    const bool ansi = type == kEncodingAscii;
    int count = MultiByteToWideChar(ansi ? CP_THREAD_ACP : CP_UTF8, ansi ? MB_ERR_INVALID_CHARS : 0,
                                    reinterpret_cast<const char*>(start), int(size),
                                    &result.text[0], capacity);
    if (count <= 0) {
      result.success = false;
      result.text.clear();
      return result;
    }
    result.text.resize(count);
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
  for (ptrdiff_t i = 0; i < length; ++i)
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
