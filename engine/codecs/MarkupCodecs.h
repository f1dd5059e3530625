// The "xml" and "html" text formats: the five (four for html) named entities, nothing else.
#pragma once

#include <string>

namespace NQuorvel {

// "&" first, then "<", ">", the quotation mark and (xml only) the apostrophe, each by its
// entity; one pass.
void EncodeXml(std::wstring& text);
void EncodeHtml(std::wstring& text);
// The same appended to output, text unchanged.
void EncodeXmlTo(const std::wstring& text, std::wstring& output);
void EncodeHtmlTo(const std::wstring& text, std::wstring& output);

// "&lt;", "&gt;", "&quot;", "&apos;" (xml only) and, last, "&amp;" back to their characters;
// one pass, so "&amp;lt;" gives "&lt;". Other entities and a lone "&" stay as they are.
void DecodeXml(std::wstring& text);
void DecodeHtml(std::wstring& text);

}  // namespace NQuorvel
