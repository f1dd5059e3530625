// A reusable buffer for texts with the five XML entities encoded.
#pragma once

#include <cstddef>

class XmlEscapeBuffer {
public:
  XmlEscapeBuffer();
  virtual ~XmlEscapeBuffer();
  XmlEscapeBuffer(const XmlEscapeBuffer&) = delete;
  XmlEscapeBuffer& operator=(const XmlEscapeBuffer&) = delete;

  // The text with & < > " ' as entities, in the buffer (valid until the next call or Free);
  // nullptr gives the empty text; nullptr when out of memory.
  const wchar_t* Encode(const wchar_t* text);
  void Free();

private:
  wchar_t* m_Buffer;
  size_t m_Capacity;  // characters, the NUL included
};
