// Conversions of XML texts to numbers, defaults for missing texts, and multibyte texts to
// wide ones.
#pragma once

// The default for a nullptr or empty text, else the runtime's reading of it (_wtol, _wtoi).
long XmlTextToLong(const wchar_t* text, long defaultValue);
int XmlTextToInt(const wchar_t* text, int defaultValue);
char XmlTextToChar(const wchar_t* text, char defaultValue);
// The decimal number the text begins with (after blanks: sign, digits, a point, digits, an
// exponent); the default for a nullptr or empty text or one that does not begin with a number.
double XmlTextToDouble(const wchar_t* text, double defaultValue);
const wchar_t* XmlTextOrDefault(const wchar_t* text, const wchar_t* defaultValue);
// A new wide text (free with FreeXmlText) of NUL-terminated bytes: type 1 = UTF-8, else the
// ANSI code page with precomposed characters. nullptr when the conversion fails.
wchar_t* MultiByteToXmlText(const char* bytes, int type);
