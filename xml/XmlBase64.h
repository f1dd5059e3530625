// Standard Base64 ("A-Za-z0-9+/" with "=" padding) over one reusable byte buffer.
#pragma once

#include <cstddef>

class XmlBase64 {
public:
  XmlBase64();
  virtual ~XmlBase64();
  XmlBase64(const XmlBase64&) = delete;
  XmlBase64& operator=(const XmlBase64&) = delete;

  // The Base64 text of count bytes, NUL-terminated, in the buffer (valid until the next
  // call); with lineBreaks an LF follows every 18th group of four characters. nullptr for a
  // negative count or when out of memory.
  const wchar_t* Encode(const unsigned char* data, int count, bool lineBreaks);
  // The number of bytes text decodes to (blanks TAB, LF, CR and space skipped); code 0, 17
  // when the characters are not a multiple of 4, or 18 for an illegal character (size 0).
  static int GetDecodedSize(const wchar_t* text, int* code);
  // The decoded bytes in the buffer and their count. code: 0; 19 (truncated: the bytes so
  // far); 17 or 18 from the size, or 18 or 20 (more data than the size), with nullptr.
  const unsigned char* Decode(const wchar_t* text, int* length, int* code);

private:
  bool Reserve(size_t bytes);
  unsigned char* m_Buffer;
  size_t m_Capacity;
};
