/*
 * Finds, by keyword, the functions that encode and decode a format. Each row of one constant table
 * names a format and points at its codecs, and isTree tells whether the text or the tree pointers
 * are the ones to use. Both searches scan the table in order and return a pointer to the row
 * itself, so the result stays valid while the program runs and must not be freed.
 */
#include "engine/codecs/Formats.h"

#include "engine/TextUtils.h"
#include "engine/codecs/CsvCodecs.h"
#include "engine/codecs/MarkupCodecs.h"
#include "engine/codecs/RtfCodecs.h"
#include "engine/codecs/ScriptCodecs.h"
#include "engine/codecs/TsvCodecs.h"
#include "engine/codecs/UrlCodecs.h"
#include "engine/codecs/XmlTreeCodecs.h"

namespace NQuorvel {

namespace {

// The tree codecs that cannot fail, in the table's shape.
template <void (*Encode)(const CParam&, std::wstring&)>
CErrorText Infallible(const CParam& param, std::wstring& output) {
  Encode(param, output);
  return CErrorText();
}
// Shares its name with the template above; the compiler picks by the signature of the codec given
// as argument, since a decoder takes a mutable parameter and a constant text.
template <void (*Decode)(CParam&, const std::wstring&)>
CErrorText Infallible(CParam& target, const std::wstring& text) {
  Decode(target, text);
  return CErrorText();
}
// The first record of the text; the rest is ignored.
void DecodeFirstCsvRecord(CParam& target, const std::wstring& text) {
  CCsvScratch scratch;
  ReadCsvRecord(target, text, 0, scratch);
}

// Filled by position, in the field order of CFormat. The two text codecs share one type, so a row
// with them swapped would still compile and decode where it should encode.
const CFormat kFormats[] = {
    {L"xml", false, &EncodeXml, &DecodeXml, nullptr, nullptr, &EncodeXmlTo},
    {L"xmltree", true, nullptr, nullptr, &EncodeXmlTree, &DecodeXmlTree, nullptr},
    {L"html", false, &EncodeHtml, &DecodeHtml, nullptr, nullptr, &EncodeHtmlTo},
    {L"url", false, &EncodeUrl, &DecodeUrl, nullptr, nullptr, nullptr},
    {L"urlparams", true, nullptr, nullptr, &Infallible<EncodeUrlParams>,
     &Infallible<DecodeUrlParams>, nullptr},
    {L"csv", false, &EncodeCsv, &DecodeCsv, nullptr, nullptr, nullptr},
    {L"csvline", true, nullptr, nullptr, &Infallible<EncodeCsvLine>,
     &Infallible<DecodeFirstCsvRecord>, nullptr},
    {L"csvlines", true, nullptr, nullptr, &Infallible<EncodeCsvLines>, &Infallible<DecodeCsvLines>,
     nullptr},
    {L"tsv", false, &EncodeTsv, nullptr, nullptr, nullptr, nullptr},
    {L"tsvline", true, nullptr, nullptr, &Infallible<EncodeTsvLine>, &Infallible<DecodeTsvLine>,
     nullptr},
    {L"tsvlines", true, nullptr, nullptr, &Infallible<EncodeTsvLines>, &Infallible<DecodeTsvLines>,
     nullptr},
    {L"rtf", false, &EncodeRtf, &DecodeRtf, nullptr, nullptr, nullptr},
    {L"quorvelscript", false, &EncodeScript, &DecodeScript, nullptr, nullptr, nullptr},
    {L"quorvelliteral", false, &EncodeLiteral, &DecodeLiteral, nullptr, nullptr, nullptr},
};

// Every row serves both directions (a tree row has both tree codecs), so one search serves
// encode and decode.
const CFormat* FindFormat(const std::wstring& keyword) {
  for (const CFormat& format : kFormats)
    if (EqualsNoCase(keyword, format.keyword)) return &format;
  return nullptr;
}

}  // namespace

// Counting the index up from 0 until null comes back lists the keywords in table order, without a
// separate count.
const wchar_t* FormatKeyword(size_t index) {
  return index < sizeof kFormats / sizeof kFormats[0] ? kFormats[index].keyword : nullptr;
}

const CFormat* FindEncodeFormat(const std::wstring& keyword) { return FindFormat(keyword); }
const CFormat* FindDecodeFormat(const std::wstring& keyword) { return FindFormat(keyword); }

}  // namespace NQuorvel
