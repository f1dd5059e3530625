/*
 * Builds the benchmark's inputs together with what is needed to check the results: the exact HTML
 * for tables and lists, and the number of elements, records, fields or parts for the large texts.
 * The Fill functions and their Expected counterparts draw on the same text helpers, so input and
 * expectation change together. The Make functions append whole units until the wanted length is
 * reached and count as they go or compute the count at the end. A change to a generated text
 * therefore has to be matched in its count.
 */
#include "bench/BenchInputs.h"

#include <windows.h>

#include "engine/Params.h"

namespace NQuorvelBench {

namespace {

std::wstring Num(size_t n) { return std::to_wstring(n); }

// What html encoding makes of the generated texts: they hold no quotation marks.
std::wstring HtmlEncoded(const std::wstring& text) {
  std::wstring out;
  // Half as much again leaves room for the escapes, each of which turns one character into four or
  // five.
  out.reserve(text.size() + text.size() / 2);
  for (wchar_t c : text) {
    if (c == L'&') out += L"&amp;";
    else if (c == L'<') out += L"&lt;";
    else if (c == L'>') out += L"&gt;";
    else out += c;
  }
  return out;
}

// For 0 this gives "Item 0 <i>&</i> > x", which encodes to "Item 0 &lt;i&gt;&amp;&lt;/i&gt; &gt;
// x".
std::wstring ItemText(int n) { return L"Item " + Num(size_t(n)) + L" <i>&</i> > x"; }

}  // namespace

std::wstring TableCell(int row, int column) {
  return L"Cell " + Num(size_t(row)) + L"." + Num(size_t(column)) + L" <b>& co</b> > x";
}

void FillTable(NQuorvel::CParam& rows, int rowCount, int cellCount) {
  for (int r = 0; r < rowCount; ++r) {
    NQuorvel::CParam* row = rows.AddChild();
    for (int c = 0; c < cellCount; ++c) row->AddChild()->SetValue(TableCell(r, c));
  }
}

std::wstring ExpectedTableHtml(int rowCount, int cellCount) {
  // Tags and line breaks must follow the table template in BenchRunner.cpp character for
  // character, since the whole output is compared.
  std::wstring html = L"<table>\n";
  for (int r = 0; r < rowCount; ++r) {
    html += L"<tr>";
    for (int c = 0; c < cellCount; ++c) html += L"<td>" + HtmlEncoded(TableCell(r, c)) + L"</td>";
    html += L"</tr>\n";
  }
  html += L"</table>\n";
  return html;
}

void FillItems(NQuorvel::CParam& items, int count) {
  for (int i = 0; i < count; ++i) items.AddChild()->SetValue(ItemText(i));
}

std::wstring ExpectedItemsHtml(int count) {
  std::wstring html = L"<ul>\n";
  for (int i = 0; i < count; ++i) html += L"<li>" + HtmlEncoded(ItemText(i)) + L"</li>\n";
  html += L"</ul>\n";
  return html;
}

std::wstring MakeXmlText(size_t minChars, size_t& elements) {
  std::wstring xml;
  // The text overshoots minChars by the unit in progress and the closing tags; the extra 4096
  // keeps that from forcing a reallocation.
  xml.reserve(minChars + 4096);
  xml += L"<catalog version=\"2\" generator=\"bench\">\n";
  // The catalog element itself.
  elements = 1;
  size_t item = 0;
  for (size_t section = 1; xml.size() < minChars; ++section) {
    xml += L"\t<section id=\"s" + Num(section) + L"\" title=\"Section &amp; " + Num(section) +
           L"\">\n";
    ++elements;
    // The length is tested again before each item, so the last section may hold fewer than 100; it
    // is still closed, which keeps the document well-formed.
    for (int k = 0; k < 100 && xml.size() < minChars; ++k) {
      ++item;
      const std::wstring n = Num(item);
      xml +=
          L"\t\t<item id=\"i" + n + L"\" price=\"" + Num(item % 1000) + L".25\" currency='EUR'>\n";
      xml += L"\t\t\t<name>Item " + n + L" &lt;special&gt;</name>\n";
      xml +=
          L"\t\t\t<description>Text with &amp; and &quot;quotes&quot; and &apos;apostrophes&apos; "
          L"&#65;&#x42; number " +
          n + L"</description>\n";
      xml +=
          L"\t\t\t<tags><tag>red</tag><tag>blue</tag><tag kind=\"x\">green &gt; "
          L"blue</tag></tags>\n";
      xml += L"\t\t</item>\n";
      // One item, its name, description and tags elements, and the three tag elements: 1 + 1 + 1 +
      // 1 + 3 = 7.
      elements += 7;
    }
    xml += L"\t</section>\n";
  }
  xml += L"</catalog>\n";
  return xml;
}

std::wstring MakeCsvText(size_t minChars, size_t& records, size_t& fields) {
  std::wstring csv;
  csv.reserve(minChars + 4096);
  records = 0;
  for (size_t n = 1; csv.size() < minChars; ++n) {
    const std::wstring k = Num(n);
    csv += k + L",\"Name, " + k + L"\",\"He said \"\"hi\"\" to " + k + L"\"," + Num(n % 977) +
           L"." + Num(n % 100) + L",plain text " + k + L",";
    // Each tenth record has a line break inside its sixth field, so a reader that splits on line
    // ends alone gets too many records. RunCsv checks record 10 for this.
    csv += (n % 10 == 0) ? L"\"multi\r\nline " + k + L"\"" : L"\"quoted " + k + L"\"";
    csv += L",tail" + k + L"," + Num(n * 7) + L"\r\n";
    ++records;
  }
  // The comma in "Name, 1" is inside quotation marks and starts no new field, which keeps the
  // count at eight.
  fields = records * 8;
  return csv;
}

std::wstring MakeTemplateText(size_t minChars, size_t& parts) {
  std::wstring text;
  text.reserve(minChars + 4096);
  size_t blocks = 0;
  while (text.size() < minChars) {
    ++blocks;
    const std::wstring n = Num(blocks);
    text += L"Line " + n + L" of literal text, with a few words to copy.\r\n";
    // The line break after the closing mark runs into the next block's literal line, so it forms a
    // part of its own only after the last block. Two blocks thus give 2 * 12 + 1 = 25 parts.
    text += L"<#set param:\"doc.title\" value:\"Title " + n +
            L"\"; {a comment {nested} with {{braces}} inside}\r\n  use param:\"doc.title\";"
            L" if what:doc.title is:\"x\" then:(#>yes<#) else:\"no\"#>\r\n";
  }
  // Per block: set with two arguments, use with one, if with four of which one is a content
  // holding one literal; the literal before each script; one literal after the last.
  parts = blocks * 12 + 1;
  return text;
}

std::string ToUtf8(const std::wstring& text) {
  // WideCharToMultiByte fails for a length of 0, so empty text is answered here.
  if (text.empty()) return std::string();
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  // The first call only measures. As the length is passed explicitly, no terminator is counted or
  // written, and n is the exact size; 0 means failure and gives an empty string.
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

}  // namespace NQuorvelBench
