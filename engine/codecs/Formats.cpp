#include "engine/codecs/Formats.h"

#include "engine/TextUtils.h"
#include "engine/codecs/CsvCodecs.h"
#include "engine/codecs/MarkupCodecs.h"
#include "engine/codecs/RtfCodecs.h"
#include "engine/codecs/ScriptCodecs.h"
#include "engine/codecs/TsvCodecs.h"
#include "engine/codecs/UrlCodecs.h"

namespace NQuorvel {

namespace {

// The tree decoders that cannot fail, in the table's shape.
CErrorText DecodeUrlParamsFormat(CParam& target, const std::wstring& text) {
  DecodeUrlParams(target, text);
  return CErrorText();
}
CErrorText DecodeCsvLineFormat(CParam& target, const std::wstring& text) {
  std::wstring buffer;
  ReadCsvRecord(target, text, 0, buffer);  // the first record; the rest is ignored
  return CErrorText();
}
CErrorText DecodeCsvLinesFormat(CParam& target, const std::wstring& text) {
  DecodeCsvLines(target, text);
  return CErrorText();
}
CErrorText DecodeTsvLineFormat(CParam& target, const std::wstring& text) {
  DecodeTsvLine(target, text);
  return CErrorText();
}
CErrorText DecodeTsvLinesFormat(CParam& target, const std::wstring& text) {
  DecodeTsvLines(target, text);
  return CErrorText();
}

const CFormat kFormats[] = {
    {L"xml", false, &EncodeXml, &DecodeXml, nullptr, nullptr},
    // The XML tree format: EncodeXmlTree and DecodeXmlTree of the XML module go into the
    // last two fields; until they do, the keyword is unknown in both directions.
    {L"xmltree", true, nullptr, nullptr, nullptr, nullptr},
    {L"html", false, &EncodeHtml, &DecodeHtml, nullptr, nullptr},
    {L"url", false, &EncodeUrl, &DecodeUrl, nullptr, nullptr},
    {L"urlparams", true, nullptr, nullptr, &EncodeUrlParams, &DecodeUrlParamsFormat},
    {L"csv", false, &EncodeCsv, &DecodeCsv, nullptr, nullptr},
    {L"csvline", true, nullptr, nullptr, &EncodeCsvLine, &DecodeCsvLineFormat},
    {L"csvlines", true, nullptr, nullptr, &EncodeCsvLines, &DecodeCsvLinesFormat},
    {L"tsv", false, &EncodeTsv, nullptr, nullptr, nullptr},
    {L"tsvline", true, nullptr, nullptr, &EncodeTsvLine, &DecodeTsvLineFormat},
    {L"tsvlines", true, nullptr, nullptr, &EncodeTsvLines, &DecodeTsvLinesFormat},
    {L"rtf", false, &EncodeRtf, &DecodeRtf, nullptr, nullptr},
    {L"quorvelscript", false, &EncodeScript, &DecodeScript, nullptr, nullptr},
    {L"quorvelliteral", false, &EncodeLiteral, &DecodeLiteral, nullptr, nullptr},
};

const CFormat* FindFormat(const std::wstring& keyword, bool encoding) {
  for (const CFormat& format : kFormats) {
    if (!EqualsNoCase(keyword, format.keyword)) continue;
    if (format.isTree && !(encoding ? format.encodeTree != nullptr : format.decodeTree != nullptr))
      return nullptr;
    return &format;
  }
  return nullptr;
}

}  // namespace

const CFormat* FindEncodeFormat(const std::wstring& keyword) { return FindFormat(keyword, true); }
const CFormat* FindDecodeFormat(const std::wstring& keyword) { return FindFormat(keyword, false); }

}  // namespace NQuorvel
