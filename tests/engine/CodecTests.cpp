// The encoders and decoders of encode and decode, called directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Params.h"
#include "engine/TextUtils.h"
#include "engine/codecs/CsvCodecs.h"
#include "engine/codecs/Formats.h"
#include "engine/codecs/MarkupCodecs.h"
#include "engine/codecs/RtfCodecs.h"
#include "engine/codecs/ScriptCodecs.h"
#include "engine/codecs/TsvCodecs.h"
#include "engine/codecs/UrlCodecs.h"
#include "foundation/Text.h"

using namespace NQuorvel;

namespace {

// A codec rewrites its text in place. Being plain function pointers, codecs can sit in tables and
// be compared with ==, as LargeTexts does to adjust the CSV lengths.
typedef void (*Codec)(std::wstring&);

// Takes the text by value, so the caller's input stays unchanged and can still be compared with
// the result.
std::wstring Apply(Codec codec, std::wstring text) {
  codec(text);
  return text;
}

// The values of the sub-parameters, in order.
std::vector<std::wstring> Fields(const CParam& param) {
  // One level only: a parameter without children gives an empty list, which differs from a list
  // holding one empty text. Expectations for empty records depend on this difference.
  std::vector<std::wstring> fields;
  for (int32_t i = 0; i < param.GetChildCount(); ++i)
    fields.push_back(param.GetChildAt(i)->GetValue());
  return fields;
}

// Reads exactly two levels, records and their fields. A record's own value and anything below its
// fields are left out of the comparison.
std::vector<std::vector<std::wstring>> Records(const CParam& param) {
  std::vector<std::vector<std::wstring>> records;
  for (int32_t i = 0; i < param.GetChildCount(); ++i)
    records.push_back(Fields(*param.GetChildAt(i)));
  return records;
}

// A record parameter with these field values.
void MakeRecord(CParam& record, const std::vector<std::wstring>& fields) {
  // Cleared first, so one record can be filled again and again within a test.
  record.ClearChildren();
  for (const std::wstring& f : fields) record.AddChild()->SetValue(f);
}

// A small pseudo-random generator, so failures repeat.
struct Random {
  // The fixed start value gives each test that creates a Random the same sequence on every run.
  uint32_t state = 12345;
  uint32_t Next(uint32_t below) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The shift drops the 16
    // low bits, so the value before the remainder is below 65536; below must not be 0.
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  }
  // The length runs from 0 to maxLength inclusive, so empty texts occur too. The alphabet is
  // measured with wcslen and therefore cannot contain U+0000; it must not be empty.
  std::wstring Text(const wchar_t* alphabet, size_t maxLength) {
    std::wstring text;
    size_t alphabetSize = wcslen(alphabet);
    for (size_t n = Next(uint32_t(maxLength + 1)); n > 0; --n)
      text += alphabet[Next(uint32_t(alphabetSize))];
    return text;
  }
};

// Pairs of search text and replacement, applied in order, each over the whole result of the step
// before.
typedef std::vector<std::pair<const wchar_t*, const wchar_t*>> ReplaceChain;

std::wstring ApplyChain(std::wstring text, const ReplaceChain& chain) {
  for (const auto& step : chain) ReplaceAll(text, step.first, step.second);
  return text;
}

TEST(TextFormatCodecs, MessageTextsLoad) {
  EXPECT_EQ(CText(40104, L"").GetString(), L"Both \"File\" and \"Content\" specified");
  EXPECT_EQ(CText(40105, L"").GetString(), L"Missing argument \"File\" or \"Content\"");
  EXPECT_EQ(CText(40130, L"").GetString(), L"Quorvel - intermediate output");
}

TEST(TextFormatCodecs, Cases) {
  // Decoding happens once: "&amp;lt;" becomes "&lt;", not "<". The RTF escapes hold each UTF-16
  // unit as a signed 16-bit number: U+FFFD is 65533 - 65536 = -3, and U+1F600 is written as its
  // two surrogates, 0xD83D = -10179 and 0xDE00 = -8704. URL encoding escapes units up to U+00FF by
  // their value and leaves higher ones as they are; decoding leaves an incomplete or invalid
  // escape and the plus sign alone.
  struct {
    Codec codec;
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {EncodeXml, L"a<b & \"c\"", L"a&lt;b &amp; &quot;c&quot;"},
      {EncodeXml, L"it's>", L"it&apos;s&gt;"},
      {EncodeHtml, L"a<b & \"c\"", L"a&lt;b &amp; &quot;c&quot;"},
      {EncodeHtml, L"it's", L"it's"},
      {DecodeXml, L"&amp;lt;", L"&lt;"},
      {DecodeXml, L"&lt;&gt;&quot;&apos;&amp;", L"<>\"'&"},
      {DecodeXml, L"&#65; &nbsp; & &amp", L"&#65; &nbsp; & &amp"},
      {DecodeHtml, L"&apos;&quot;", L"&apos;\""},
      {DecodeHtml, L"&#65;", L"&#65;"},
      {EncodeUrl, L"a b&c/\u00fc\u20ac", L"a%20b%26c%2f%fc\u20ac"},
      {EncodeUrl, L"A-Z_a.z~", L"A-Z_a.z%7e"},
      {EncodeUrl, L"!'()*-._\u007f", L"!'()*-._\u007f"},
      {EncodeUrl, L"\u0080\u00ff\u0100\U0001F600", L"%80%ff\u0100\U0001F600"},
      {DecodeUrl, L"%41%4a%2x%%41+", L"AJ%2x%A+"},
      {DecodeUrl, L"100%", L"100%"},
      {DecodeUrl, L"%4", L"%4"},
      {DecodeUrl, L"%2541", L"%41"},
      {DecodeUrl, L"%e9%E9", L"\u00e9\u00e9"},
      {DecodeUrl, L"%d8%3d", L"\u00d8="},
      {EncodeRtf, L"a\\{\u00e9}", L"a\\\\\\{{\\uc1\\u233?}\\}"},
      {EncodeRtf, L"\u20ac\u00e9", L"{\\uc1\\u8364?}{\\uc1\\u233?}"},
      {EncodeRtf, L"\ufffd\u8000\u007f", L"{\\uc1\\u-3?}{\\uc1\\u-32768?}\u007f"},
      {EncodeRtf, L"\U0001F600", L"{\\uc1\\u-10179?}{\\uc1\\u-8704?}"},
      {DecodeRtf, L"a\\\\\\{", L"a\\{"},
      {DecodeRtf, L"\\{\\}\\\\x\\", L"{}\\x\\"},
      {DecodeRtf, L"{\\uc1\\u233?}", L"{\\uc1\\u233?}"},
      {EncodeScript, L"<#x#>", L"<#<#x#>#>"},
      {EncodeScript, L"<#>", L"<#<#>#>"},
      {DecodeScript, L"<#<#x#>#>", L"<#x#>"},
      {DecodeScript, L"<#<#>#>", L"<#>"},
      {EncodeLiteral, L"say \"hi\"", L"say \"\"hi\"\""},
      {DecodeLiteral, L"say \"\"hi\"\" \"\"\"", L"say \"hi\" \"\""},
      {EncodeTsv, L"a\tb\"\r\n", L"a        b\"\r\n"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Apply(c.codec, c.in), c.out) << testing::PrintToString(std::wstring(c.in));
  }
  // Every escaped unit below 0x80, the blank and U+0000 included.
  std::wstring escaped(L"\0\x1f \"#$%&+,/:;<=>?@[\\]^`{|}~", 27);
  // The explicit length 27 in the input is needed because the literal begins with U+0000; without
  // it the text would be empty.
  EXPECT_EQ(Apply(EncodeUrl, escaped),
            L"%00%1f%20%22%23%24%25%26%2b%2c%2f%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d%7e");
  // The expected text also needs its length, or it would end after the 'a'.
  EXPECT_EQ(Apply(DecodeUrl, L"a%00b"), std::wstring(L"a\0b", 3));
}

TEST(TextFormatCodecs, HexDigits) {
  // Only the low four bits count: 0x1f gives the digit for 15.
  EXPECT_EQ(HexDigitChar(10), L'a');
  EXPECT_EQ(HexDigitChar(0x1f), L'f');
  EXPECT_EQ(HexDigitValue(L'F'), 15);
  EXPECT_EQ(HexDigitValue(L'a'), 10);
  EXPECT_EQ(HexDigitValue(L'9'), 9);
  // The neighbours of the three digit ranges: '/' and ':' around 0-9, '@' before 'A', '`' before
  // 'a', and 'g' and 'G' after the last hex letters. The fullwidth A checks that only ASCII
  // letters count as digits.
  for (wchar_t c : {L'g', L'G', L'/', L':', L'@', L'`', L'\uff21'})
    EXPECT_EQ(HexDigitValue(c), -1) << int(c);
}

// Every text survives encoding then decoding, in every format that has both directions,
// also with units above U+007F and surrogate pairs.
TEST(TextFormatCodecs, RoundTrips) {
  // TSV is absent because its encoder turns a TAB into eight blanks, which cannot be undone. RTF
  // has its own loop below.
  const Codec pairs[][2] = {{EncodeXml, DecodeXml},         {EncodeHtml, DecodeHtml},
                            {EncodeUrl, DecodeUrl},         {EncodeScript, DecodeScript},
                            {EncodeLiteral, DecodeLiteral}, {EncodeCsv, DecodeCsv}};
  Random random;
  for (int round = 0; round < 3000; ++round) {
    // Text picks single units, so the two surrogates appear in pairs and also alone. The '%', '2',
    // 'a' and 'F' can form something like "%2a" in the input, which must come back as text and not
    // as '*'.
    std::wstring text = random.Text(L"<#>&;amp\"'% 2aF,\r\n\t\\{}\u00e9\u20ac\xd83d\xde00", 14);
    for (auto& pair : pairs)
      EXPECT_EQ(Apply(pair[1], Apply(pair[0], text)), text) << testing::PrintToString(text);
  }
  // The RTF decoder leaves the Unicode escapes, so the text comes back when it has none.
  for (int round = 0; round < 2000; ++round) {
    // With 'u', '1' and '?' beside the backslash, texts that look like Unicode escapes occur as
    // well; their backslashes are doubled on encoding and halved on decoding.
    std::wstring text = random.Text(L"\\{}ab?u1", 12);
    EXPECT_EQ(Apply(DecodeRtf, Apply(EncodeRtf, text)), text) << testing::PrintToString(text);
  }
}

// The one-pass codecs give exactly what the chains of replacements give, for any text.
TEST(TextFormatCodecs, OnePassEqualsTheReplacementChains) {
  // The order within a chain matters. When encoding, '&' comes first, or the '&' of a fresh "&lt;"
  // would be encoded again to "&amp;lt;". When decoding, "&amp;" comes last, or "&amp;lt;" would
  // be decoded twice and end as '<'. The small alphabets make entities, overlaps and runs of the
  // same unit frequent.
  struct {
    Codec codec;
    const wchar_t* alphabet;
    ReplaceChain chain;
  } cases[] = {
      {EncodeXml,
       L"&<>\"'a",
       {{L"&", L"&amp;"}, {L"<", L"&lt;"}, {L">", L"&gt;"}, {L"\"", L"&quot;"}, {L"'", L"&apos;"}}},
      // Units whose either byte equals one of the entity characters must stay as they are.
      {EncodeXml,
       L"&<>\"'a\u2626\u3c00\u223e\u2700",
       {{L"&", L"&amp;"}, {L"<", L"&lt;"}, {L">", L"&gt;"}, {L"\"", L"&quot;"}, {L"'", L"&apos;"}}},
      {EncodeHtml,
       L"&<>\"'a\u2622\u3e3c\u0027",
       {{L"&", L"&amp;"}, {L"<", L"&lt;"}, {L">", L"&gt;"}, {L"\"", L"&quot;"}}},
      {DecodeXml,
       L"&;ltgqoupsam",
       {{L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&quot;", L"\""}, {L"&apos;", L"'"}, {L"&amp;", L"&"}}},
      {DecodeHtml,
       L"&;ltgqoupsam",
       {{L"&lt;", L"<"}, {L"&gt;", L">"}, {L"&quot;", L"\""}, {L"&amp;", L"&"}}},
      {EncodeRtf, L"\\{}a", {{L"\\", L"\\\\"}, {L"{", L"\\{"}, {L"}", L"\\}"}}},
      {DecodeRtf, L"\\{}a", {{L"\\{", L"{"}, {L"\\}", L"}"}, {L"\\\\", L"\\"}}},
      {EncodeScript, L"<#>a", {{L"<#", L"<#<#"}, {L"#>", L"#>#>"}}},
      {DecodeScript, L"<#>a", {{L"<#<#", L"<#"}, {L"#>#>", L"#>"}}},
      {EncodeLiteral, L"\"a", {{L"\"", L"\"\""}}},
      {DecodeLiteral, L"\"a", {{L"\"\"", L"\""}}},
  };
  Random random;
  for (auto& c : cases) {
    for (int round = 0; round < 4000; ++round) {
      std::wstring text = random.Text(c.alphabet, 16);
      // ASSERT ends the test at the first difference, so one wrong codec does not print thousands
      // of failures.
      ASSERT_EQ(Apply(c.codec, text), ApplyChain(text, c.chain)) << testing::PrintToString(text);
    }
  }
}

// Texts of four million units made of what each codec works hardest on; a codec that
// rescans or reallocates per replacement would not finish.
TEST(TextFormatCodecs, LargeTexts) {
  // The result length is checked instead of the content. For example "&'" gives "&amp;" and
  // "&apos;", 5 + 6 = 11 units, and the RTF unit gives 12 units for the escape of U+00E9 and 2 for
  // the escaped brace, 14 together.
  const size_t n = 4000000;
  struct {
    Codec codec;
    const wchar_t* unit;
    size_t expectedPerUnit;  // result length per repetition of unit
  } cases[] = {
      {EncodeXml, L"&'", 11},      {DecodeXml, L"&amp;", 1},  {EncodeHtml, L"<", 4},
      {DecodeHtml, L"&quot;", 1},  {EncodeUrl, L"\u00ff", 3}, {DecodeUrl, L"%41", 1},
      {EncodeRtf, L"\u00e9{", 14}, {DecodeRtf, L"\\{", 1},    {EncodeScript, L"<#>", 7},
      {DecodeScript, L"<#<#", 2},  {EncodeLiteral, L"\"", 2}, {DecodeLiteral, L"\"\"", 1},
      {EncodeCsv, L"\"", 2},       {DecodeCsv, L"\"\"", 1},   {EncodeTsv, L"\t", 8},
  };
  for (auto& c : cases) {
    std::wstring text;
    // The division rounds down, so the text has at most n units: the three units of "<#>" fit
    // 1333333 times, which makes 3999999.
    size_t unitLength = wcslen(c.unit), repeats = n / unitLength;
    text.reserve(repeats * unitLength);
    for (size_t i = 0; i < repeats; ++i) text += c.unit;
    c.codec(text);
    size_t expected = repeats * c.expectedPerUnit;
    if (c.codec == EncodeCsv) expected += 2;  // the quotation marks around the field
    // Two million pairs are 4000000 quotation marks. Without the outer two, 3999998 remain, which
    // halve to 1999999, one less than the repetitions.
    if (c.codec == DecodeCsv) expected -= 1;  // the outer quotation marks, then pairs
    EXPECT_EQ(text.size(), expected) << testing::PrintToString(std::wstring(c.unit));
  }
}

TEST(UrlParams, EncodeAndDecode) {
  // The names are written in different cases on purpose, as the encoder must find them regardless
  // of case. The second pair has no value and still gets its '=', hence "x=". The old output is
  // replaced, not extended.
  CParam param;
  CParam* first = param.AddChild();
  first->FindChildByName(L"Name", true)->SetValue(L"q");
  first->FindChildByName(L"VALUE", true)->SetValue(L"a b");
  param.AddChild()->FindChildByName(L"name", true)->SetValue(L"x");
  std::wstring output = L"old";
  EncodeUrlParams(param, output);
  EXPECT_EQ(output, L"q=a%20b&x=");
  EncodeUrlParams(CParam(), output);
  EXPECT_EQ(output, L"");

  // Only the first '=' of a pair separates, so "x=1=2" has the value "1=2". The empty piece
  // between the two '&' becomes a pair with empty name and value. Percent escapes stay as they
  // are: "a%20b" is not decoded here.
  CParam target;
  target.AddChild()->SetValue(L"old");
  DecodeUrlParams(target, L"q=a%20b&&x=1=2");
  ASSERT_EQ(target.GetChildCount(), 3);
  const wchar_t* expected[3][2] = {{L"q", L"a%20b"}, {L"", L""}, {L"x", L"1=2"}};
  for (int i = 0; i < 3; ++i) {
    const CParam* pair = target.GetChildAt(i);
    ASSERT_EQ(pair->GetChildCount(), 2);
    EXPECT_EQ(pair->GetChildAt(0)->GetKey().name, L"Name");
    EXPECT_EQ(pair->GetChildAt(1)->GetKey().name, L"Value");
    EXPECT_EQ(pair->GetChildValue(L"name"), expected[i][0]);
    EXPECT_EQ(pair->GetChildValue(L"value"), expected[i][1]);
  }
  // An empty text still gives one pair, with both parts empty.
  DecodeUrlParams(target, L"");
  ASSERT_EQ(target.GetChildCount(), 1);
  EXPECT_EQ(target.GetChildAt(0)->GetChildCount(), 2);
  EXPECT_EQ(target.GetChildAt(0)->GetChildValue(L"Name"), L"");
}

TEST(Csv, FieldEncoding) {
  // A field is quoted if it contains a comma, a quotation mark, CR or LF, or if it begins or ends
  // with a blank or TAB, which the reader would otherwise trim. A TAB inside needs no quotes. A
  // lone quotation mark is doubled and enclosed, which makes four.
  struct {
    const wchar_t* in;
    const wchar_t* encoded;
  } cases[] = {{L"a,b", L"\"a,b\""},
               {L"say \"hi\"", L"\"say \"\"hi\"\"\""},
               {L" a", L"\" a\""},
               {L"a ", L"\"a \""},
               {L"\ta", L"\"\ta\""},
               {L"a\tb", L"a\tb"},
               {L"a\nb", L"\"a\nb\""},
               {L"a\rb", L"\"a\rb\""},
               {L"", L""},
               {L"plain", L"plain"},
               {L"\"", L"\"\"\"\""}};
  for (auto& c : cases)
    EXPECT_EQ(Apply(EncodeCsv, c.in), c.encoded) << testing::PrintToString(std::wstring(c.in));
}

TEST(Csv, FieldDecoding) {
  // The outer quotation marks go only when both are there; a single one is kept. Inside, pairs
  // become one mark and a lone one stays, so "a"b" gives a"b.
  struct {
    const wchar_t* in;
    const wchar_t* decoded;
  } cases[] = {
      {L"\"a\"\"b\"", L"a\"b"}, {L"\"\"", L""},         {L"\"abc", L"\"abc"},   {L"\"", L"\""},
      {L" \"a\" ", L" \"a\" "}, {L"\"a\"\"\"", L"a\""}, {L"\"a\"b\"", L"a\"b"}, {L"x", L"x"}};
  for (auto& c : cases)
    EXPECT_EQ(Apply(DecodeCsv, c.in), c.decoded) << testing::PrintToString(std::wstring(c.in));
}

TEST(Csv, RecordReader) {
  typedef std::vector<std::wstring> F;
  // A quotation mark opens a quoted field only at its start, after blanks. It closes the field
  // only if a comma, a line break or the end follows, blanks aside: in "ab"c",d the mark before c
  // is therefore content. Unquoted fields lose outer blanks, and a comma at the end adds an empty
  // field. The end is the index of the terminator itself, as 3 for the CR in "a,b\r\nc,d".
  struct {
    std::wstring in;
    F fields;
    size_t end;  // the unit that ended the record
  } cases[] = {
      {L"a, b ,\"c,d\" , \"e\"\"f\",", F{L"a", L"b", L"c,d", L"e\"f", L""}, 21},
      {L"a  b", F{L"a  b"}, 4},
      {L"  ", F{L""}, 2},
      {L"", F{L""}, 0},
      {L"ab\"c", F{L"ab\"c"}, 4},
      {L"\"ab\"c\",d", F{L"ab\"c", L"d"}, 8},
      {L"\"ab\"  c\",d", F{L"ab\"  c", L"d"}, 10},
      {L"a,b\r\nc,d", F{L"a", L"b"}, 3},
      {L"\r\nx", F{L""}, 0},
      {L",\n", F{L"", L""}, 1},
      {L"\"x\r\ny\",z\r\nw", F{L"x\r\ny", L"z"}, 8},
      {L"\"a\"  ,b", F{L"a", L"b"}, 7},
      {L"\"a\"\t\r", F{L"a"}, 4},
      {L"\"a\"x", F{L"a\"x"}, 4},
      // A quoted field still open at the end ends there with what it collected.
      {L"\"abc", F{L"abc"}, 4},
      {L"x,\"a,b\r\nc", F{L"x", L"a,b\r\nc"}, 9},
      {L"\"", F{L""}, 1},
      {L"\"a\"\"", F{L"a\""}, 4},
      {L"\"a\"  ", F{L"a"}, 5},
      // U+0000 is read as the end of the text, in every state.
      {std::wstring(L"a\0b", 3), F{L"a"}, 1},
      {std::wstring(L"a,\0b", 4), F{L"a", L""}, 2},
      {std::wstring(L"\"a\0b\"", 5), F{L"a"}, 2},
      {std::wstring(L"a \0", 3), F{L"a"}, 2},
  };
  // One scratch buffer serves all the reads, so anything left from an earlier field would show up
  // in a later record.
  CCsvScratch buffer;
  for (auto& c : cases) {
    CParam record;
    // The old child checks that reading replaces the record's fields instead of adding to them.
    record.AddChild()->SetValue(L"old");
    size_t end = ReadCsvRecord(record, c.in, 0, buffer);
    EXPECT_EQ(Fields(record), c.fields) << testing::PrintToString(c.in);
    EXPECT_EQ(end, c.end) << testing::PrintToString(c.in);
  }
  // Reading from the middle of a text.
  CParam record;
  // The returned end counts from the start of the text, not from the start position: b is at 3,
  // and the text ends at 6.
  EXPECT_EQ(ReadCsvRecord(record, L"a\r\nb,c", 3, buffer), 6u);
  EXPECT_EQ(Fields(record), (F{L"b", L"c"}));
}

TEST(Csv, DecodeLineConsumes) {
  CParam record;
  std::wstring text = L"a,b\r\nc";
  // The last argument decides whether the read part is removed from the text. The terminator stays
  // in front of the rest in that case, so a caller that reads line after line has to skip it
  // before the next call.
  DecodeCsvLine(record, text, false);
  EXPECT_EQ(text, L"a,b\r\nc");
  DecodeCsvLine(record, text, true);
  EXPECT_EQ(text, L"\r\nc");
  EXPECT_EQ(Fields(record), (std::vector<std::wstring>{L"a", L"b"}));
  text = L"x";
  DecodeCsvLine(record, text, true);
  EXPECT_EQ(text, L"");
  text = std::wstring(L"x\0y", 3);
  DecodeCsvLine(record, text, true);
  EXPECT_EQ(text, std::wstring(L"\0y", 2));
}

TEST(Csv, DecodeLines) {
  typedef std::vector<std::vector<std::wstring>> R;
  // CR LF counts as one break, but CR CR, LF LF and LF CR LF count as two and give an empty record
  // between. A break at the very end starts no further record, so an empty text gives no records
  // and "\r\n" gives one.
  struct {
    std::wstring in;
    R records;
  } cases[] = {
      {L"a,b\r\nc\r\n", R{{L"a", L"b"}, {L"c"}}},
      {L"a\r\rb", R{{L"a"}, {L""}, {L"b"}}},
      {L"a\n\nb", R{{L"a"}, {L""}, {L"b"}}},
      {L"a\n\r\nb", R{{L"a"}, {L""}, {L"b"}}},
      {L"\"x\r\ny\",z\r\nw", R{{L"x\r\ny", L"z"}, {L"w"}}},
      {L"", R{}},
      {L"\r\n", R{{L""}}},
      {L"\"open\r\nrest", R{{L"open\r\nrest"}}},
      // U+0000 ends its record and is dropped; the reading goes on after it.
      {std::wstring(L"a\0b,c", 5), R{{L"a"}, {L"b", L"c"}}},
      {std::wstring(L"\0\0", 2), R{{L""}, {L""}}},
      {std::wstring(L"a\r\0", 3), R{{L"a"}, {L""}}},
  };
  for (auto& c : cases) {
    CParam target;
    target.AddChild()->SetValue(L"old");
    DecodeCsvLines(target, c.in);
    EXPECT_EQ(Records(target), c.records) << testing::PrintToString(c.in);
  }
}

TEST(Csv, EncodeLines) {
  CParam record;
  MakeRecord(record, {L"a", L"", L"b,c"});
  std::wstring output = L"old";
  EncodeCsvLine(record, output);
  EXPECT_EQ(output, L"a,,\"b,c\"");
  MakeRecord(record, {L"", L"x"});
  EncodeCsvLine(record, output);
  EXPECT_EQ(output, L",x");
  // Two empty fields need their comma; a record without fields encodes to an empty text.
  MakeRecord(record, {L"", L""});
  EncodeCsvLine(record, output);
  EXPECT_EQ(output, L",");
  EncodeCsvLine(CParam(), output);
  EXPECT_EQ(output, L"");

  CParam records;
  MakeRecord(*records.AddChild(), {L"a", L"b"});
  MakeRecord(*records.AddChild(), {L"c"});
  EncodeCsvLines(records, output);
  EXPECT_EQ(output, L"a,b\r\nc");
  // A record without children still takes its line, so the separator stays before the next record.
  // No line break follows the last one.
  records.ClearChildren();
  records.AddChild();
  MakeRecord(*records.AddChild(), {L"c"});
  EncodeCsvLines(records, output);
  EXPECT_EQ(output, L"\r\nc");
  // Only the values of the record's direct sub-parameters are read.
  records.ClearChildren();
  CParam* nested = records.AddChild();
  nested->SetValue(L"ignored");
  MakeRecord(*nested, {L"v"});
  nested->GetChildAt(0, false)->AddChild()->SetValue(L"deeper");
  EncodeCsvLines(records, output);
  EXPECT_EQ(output, L"v");
}

// A decoded record set encodes back to the same records (fields compared after decoding).
TEST(Csv, LinesRoundTrip) {
  Random random;
  for (int round = 0; round < 1500; ++round) {
    CParam records;
    for (size_t r = random.Next(4) + 1; r > 0; --r) {
      CParam* record = records.AddChild();
      for (size_t f = random.Next(4) + 1; f > 0; --f)
        record->AddChild()->SetValue(random.Text(L"a ,\"\r\n\tb", 6));
    }
    std::wstring text;
    EncodeCsvLines(records, text);
    CParam decoded;
    DecodeCsvLines(decoded, text);
    // A field of blanks only, unquoted, loses its blanks; EncodeCsv quotes any field that
    // begins or ends with one, so nothing is lost here. An empty single-field last record
    // is the one shape that does not come back: it encodes to nothing.
    std::vector<std::vector<std::wstring>> expected = Records(records);
    // For example, records {a} and {""} encode to "a\r\n", and the break at the end starts no
    // record, so only {a} comes back. One removal is enough: a second empty record before it has
    // its own line break.
    if (expected.back() == std::vector<std::wstring>{L""}) {
      expected.pop_back();
      if (expected.empty()) continue;
    }
    EXPECT_EQ(Records(decoded), expected) << testing::PrintToString(text);
  }
}

TEST(Csv, TenMegabytesIntoHundredThousandRecords) {
  // About a hundred units per record in ten fields.
  std::wstring line = L"alpha,\"be,ta\",  gamma  ,\"quo\"\"ted\"";
  for (int i = 0; i < 6; ++i) line += L",0123456789";
  line += L"\r\n";
  std::wstring text;
  // A line has 102 units, 100 for the ten fields and separators and 2 for CR LF, so the text comes
  // to 10200000 units.
  text.reserve(line.size() * 100000);
  for (int i = 0; i < 100000; ++i) text += line;
  ASSERT_GE(text.size(), 10000000u);
  CParam target;
  DecodeCsvLines(target, text);
  ASSERT_EQ(target.GetChildCount(), 100000);
  const CParam* last = target.GetChildAt(99999);
  EXPECT_EQ(last->GetChildValue(int32_t(1)), L"be,ta");
  EXPECT_EQ(last->GetChildValue(int32_t(2)), L"gamma");
  EXPECT_EQ(last->GetChildValue(int32_t(3)), L"quo\"ted");
  EXPECT_EQ(last->GetKey().index, 99999);

  std::wstring encoded;
  EncodeCsvLines(target, encoded);
  // Each record loses the two blanks on either side of gamma, 400000 units in all. The 2 stands
  // for the last CR LF, which the encoder does not write. The other fields get back the quotes
  // they had.
  EXPECT_EQ(encoded.size() + 2, text.size() - 100000 * 4);  // the blanks around gamma went
}

TEST(Tsv, Records) {
  typedef std::vector<std::wstring> F;
  typedef std::vector<F> R;
  CParam target;
  target.AddChild()->SetValue(L"old");
  // Unlike CSV, TSV fields are neither trimmed nor unquoted, and the single-line decoder splits at
  // TABs only: a line break stays in its field. Eight blanks are not turned back into a TAB.
  DecodeTsvLine(target, L"a\t\tb");
  EXPECT_EQ(Fields(target), (F{L"a", L"", L"b"}));
  DecodeTsvLine(target, L"a\r\nb");
  EXPECT_EQ(Fields(target), (F{L"a\r\nb"}));
  DecodeTsvLine(target, L"");
  EXPECT_EQ(Fields(target), (F{L""}));
  DecodeTsvLine(target, L"a        b");
  EXPECT_EQ(Fields(target), (F{L"a        b"}));

  // Here a break at the end does start another record with one empty field, and an empty text
  // gives one such record, both different from DecodeCsvLines.
  DecodeTsvLines(target, L"a\tb\r\nc\r\n");
  EXPECT_EQ(Records(target), (R{{L"a", L"b"}, {L"c"}, {L""}}));
  DecodeTsvLines(target, L"a\rb");
  EXPECT_EQ(Records(target), (R{{L"a"}, {L"b"}}));
  DecodeTsvLines(target, L"a\n\rb\r\r\n");
  EXPECT_EQ(Records(target), (R{{L"a"}, {L""}, {L"b"}, {L""}, {L""}}));
  DecodeTsvLines(target, L"");
  EXPECT_EQ(Records(target), (R{{L""}}));

  CParam record;
  MakeRecord(record, {L"a\tb", L"", L"c"});
  std::wstring output = L"old";
  EncodeTsvLine(record, output);
  EXPECT_EQ(output, L"a        b\t\tc");
  CParam records;
  MakeRecord(*records.AddChild(), {L"a", L"b"});
  records.AddChild();
  MakeRecord(*records.AddChild(), {L"c"});
  records.GetChildAt(2, false)->GetChildAt(0, false)->AddChild()->SetValue(L"deeper");
  EncodeTsvLines(records, output);
  EXPECT_EQ(output, L"a\tb\r\n\r\nc");
  // A table without TABs in its fields comes back as it was.
  DecodeTsvLines(target, output);
  // The record without children became an empty line, which reads back as one empty field.
  EXPECT_EQ(Records(target), (R{{L"a", L"b"}, {L""}, {L"c"}}));
}

TEST(Formats, KeywordTable) {
  const wchar_t* text[] = {L"xml", L"html", L"url",           L"csv",
                           L"tsv", L"rtf",  L"quorvelscript", L"quorvelliteral"};
  const wchar_t* tree[] = {L"xmltree",  L"urlparams", L"csvline",
                           L"csvlines", L"tsvline",   L"tsvlines"};
  // The keywords are looked up in upper case for one direction and in lower case for the other, so
  // both lookups must ignore case.
  for (const wchar_t* k : text) {
    const CFormat* e = FindEncodeFormat(ToUpperCopy(std::wstring(k)));
    const CFormat* d = FindDecodeFormat(k);
    ASSERT_TRUE(e && d) << k;
    EXPECT_FALSE(e->isTree);
    EXPECT_TRUE(e->encodeText) << k;
    // TSV has no text decoder, so its decodeText is null and must be checked before a call.
    EXPECT_EQ(d->decodeText == nullptr, std::wstring(k) == L"tsv") << k;
  }
  for (const wchar_t* k : tree) {
    const CFormat* e = FindEncodeFormat(k);
    const CFormat* d = FindDecodeFormat(ToUpperCopy(std::wstring(k)));
    ASSERT_TRUE(e && d) << k;
    EXPECT_TRUE(e->isTree && e->encodeTree && d->decodeTree) << k;
  }
  // Beginnings and extensions of real keywords must not match: "xm" is not "xml", and "csvs" is
  // neither "csv" nor "csvlines".
  for (const wchar_t* k : {L"json", L"", L"xm", L"csvs", L"quorvel"}) {
    EXPECT_FALSE(FindEncodeFormat(k)) << k;
    EXPECT_FALSE(FindDecodeFormat(k)) << k;
  }
}

}  // namespace
