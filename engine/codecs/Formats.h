// The format keywords of encode and decode. A text format turns one text into another; a
// tree format converts between a text and the sub-parameters of a parameter.
#pragma once

#include <string>

#include "engine/ErrorText.h"

namespace NQuorvel {

class CParam;

// Changes the text in place.
typedef void (*TextCodec)(std::wstring& text);
// The same appended to another text, for a text that must stay as it is (a parameter's value).
typedef void (*TextEncoderTo)(const std::wstring& text, std::wstring& output);
// Replaces the output by the encoding of the parameter's sub-parameters (the parameter's own
// name and value are never read); an error text when the text cannot be made.
typedef CErrorText (*TreeEncoder)(const CParam& param, std::wstring& output);
// Fills the target's sub-parameters from the text; an error text when the text cannot be
// decoded (the formats that cannot fail return the empty one).
typedef CErrorText (*TreeDecoder)(CParam& target, const std::wstring& text);

struct CFormat {
  const wchar_t* keyword;
  bool isTree;
  TextCodec encodeText;        // text formats
  TextCodec decodeText;        // text formats; null: decoding leaves the text unchanged
  TreeEncoder encodeTree;      // tree formats
  TreeDecoder decodeTree;      // tree formats
  TextEncoderTo encodeTextTo;  // text formats; null: a copy encoded in place
};

// The row of a keyword (compared without regard to case), or null when none matches.
const CFormat* FindEncodeFormat(const std::wstring& keyword);
const CFormat* FindDecodeFormat(const std::wstring& keyword);

// The keyword at a position of the format table; null past its end.
const wchar_t* FormatKeyword(size_t index);

}  // namespace NQuorvel
