// Text encodings of files: the encoding record every text-file reader and writer carries,
// the byte-order marks and their detection, and the conversions between wide text and bytes.
// Byte strings are std::string holding raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Encoding types. Any other value has no mark and fails every conversion.
enum : uint32_t {
  kEncodingAscii = 0,    // the thread's ANSI code page
  kEncodingUtf8 = 1,     // code page 65001
  kEncodingUtf16 = 2,    // UTF-16 little-endian
  kEncodingUtf16BE = 3,  // UTF-16 big-endian
  kEncodingTypeCount = 4
};

// One row of the byte-order-mark table: the mark's bytes and its length (0 = no mark).
struct ByteOrderMark {
  unsigned char bytes[3];
  uint32_t length;
};

// The marks of the types 0 to 3, in type order; detection walks it in this order.
extern const ByteOrderMark g_ByteOrderMarks[kEncodingTypeCount];

// The type's row of the table, or nullptr for an unknown type.
const ByteOrderMark* GetByteOrderMark(uint32_t type);

// The name messages show for a type: "ASCII", "UTF-8", "UTF-16", "UTF-16 BE"; "" when unknown.
const wchar_t* GetEncodingDisplayName(uint32_t type);

// The encoding of some data or of output to write. A plain record, copied by value.
struct CTextEncoding {
  CTextEncoding();  // type 0, no mark, not detected
  // The type's mark length goes to bomLength when withBom is set.
  CTextEncoding(uint32_t encodingType, bool withBom);

  // The given type, with hasBom telling whether that type's mark starts the data.
  static CTextEncoding CheckBom(const void* data, size_t length, uint32_t type);
  static CTextEncoding CheckBom(const std::string& data, uint32_t type);
  // The first type (in table order) whose mark starts the data, marked detected; when none
  // does, the default type without mark.
  static CTextEncoding DetectBom(const void* data, size_t length, uint32_t defaultType);
  static CTextEncoding DetectBom(const std::string& data, uint32_t defaultType);

  uint32_t type;
  bool hasBom;         // data: starts with the mark; output: write the mark
  uint32_t bomLength;  // the mark's length when hasBom, else 0; what decoding skips
  bool detected;       // set only by DetectBom when it found a mark
};

struct CEncodeResult {
  bool success;
  std::string bytes;  // empty on failure
  bool lossy;         // type 0 only: a character had no exact form in the ANSI code page
};

struct CDecodeResult {
  bool success;
  std::wstring text;  // empty on failure
};

// Encodes the text (length in units; -1 = up to its NUL), led by the type's mark when withBom
// is set. The empty text gives the mark alone.
CEncodeResult WideToMultiByte(const wchar_t* text, ptrdiff_t length, uint32_t type, bool withBom);
CEncodeResult WideToMultiByte(const wchar_t* text, ptrdiff_t length, const CTextEncoding& encoding);
CEncodeResult WideToMultiByte(const std::wstring& text, uint32_t type, bool withBom);
CEncodeResult WideToMultiByte(const std::wstring& text, const CTextEncoding& encoding);

// Writes a piece of text (up to a million units) in type 1, 2 or 3 without a mark into out,
// which holds at least 3 bytes a unit; returns the byte count, 0 when the conversion failed.
// The bytes are those WideToMultiByte gives, for pieces that split no surrogate pair.
size_t EncodeUnicodeInto(const wchar_t* text, size_t units, uint32_t type, char* out);

// True unless the thread's ANSI code page lacks a character of the text (what type 0 of
// WideToMultiByte reports as lossy). Looks at the text in pieces and stops at the first loss.
bool AnsiCodePageHolds(const wchar_t* text, size_t units);

// Decodes the bytes after the first skip bytes; the record's overloads skip its bomLength.
// A length of -1 takes the data from the skipped start up to a NUL: a NUL unit for the types
// 2 and 3, a NUL byte otherwise. A last odd byte of UTF-16 data is ignored.
CDecodeResult MultiByteToWide(const void* data, ptrdiff_t length, uint32_t type, size_t skip = 0);
CDecodeResult MultiByteToWide(const void* data, ptrdiff_t length, const CTextEncoding& encoding);
CDecodeResult MultiByteToWide(const std::string& data, uint32_t type, size_t skip = 0);
CDecodeResult MultiByteToWide(const std::string& data, const CTextEncoding& encoding);

// Copies byteCount bytes with the two bytes of every 16-bit unit exchanged; source and
// destination may be the same. A last odd byte is copied as it is.
void SwapBytePairs(const void* source, void* dest, size_t byteCount);

// True when every unit (or byte) is below 128. A length of -1 goes up to the NUL.
bool IsAsciiText(const wchar_t* text, ptrdiff_t length = -1);
bool IsAsciiText(const char* bytes, ptrdiff_t length);
