/*
 * Encodes texts into one buffer that is kept between calls and grows only when a result needs more
 * room than any before it since the last Free.
 */
#include "xml/XmlEscapeBuffer.h"

#include <cstdlib>

#include "xml/XmlDocument.h"

XmlEscapeBuffer::XmlEscapeBuffer() : m_Buffer(nullptr), m_Capacity(0) {}

XmlEscapeBuffer::~XmlEscapeBuffer() { Free(); }

const wchar_t* XmlEscapeBuffer::Encode(const wchar_t* text) {
  size_t needed = GetXmlEncodedLength(text) + 1;
  if (needed > m_Capacity) {
    wchar_t* grown = static_cast<wchar_t*>(realloc(m_Buffer, needed * sizeof(wchar_t)));
    // The old buffer and its capacity survive a failed realloc.
    if (!grown) return nullptr;
    m_Buffer = grown;
    m_Capacity = needed;
  }
  EncodeXmlEntities(m_Buffer, text);
  return m_Buffer;
}

void XmlEscapeBuffer::Free() {
  free(m_Buffer);
  m_Buffer = nullptr;
  m_Capacity = 0;
}
