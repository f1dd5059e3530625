// The generated inputs of the benchmark. Every generator is deterministic, so the engine and
// the peers work on the same texts; the peers get them through files the benchmark writes.
#pragma once

#include <cstddef>
#include <string>

namespace NQuorvel {
class CParam;
}

namespace NQuorvelBench {

// The text of one table cell: holds "&", "<" and ">" (html-encoding has work to do) but no
// quotation marks or apostrophes, whose escapes differ between the engine and the peers.
std::wstring TableCell(int row, int column);
// rows gets rowCount sub-parameters with cellCount sub-parameters each (generated names).
void FillTable(NQuorvel::CParam& rows, int rowCount, int cellCount);
// The HTML table that the table template must give for those rows, built directly.
std::wstring ExpectedTableHtml(int rowCount, int cellCount);

// items gets count sub-parameters with generated names and cell-like values.
void FillItems(NQuorvel::CParam& items, int count);
// The output the scaling template must give for those items.
std::wstring ExpectedItemsHtml(int count);

// An XML document of at least minChars characters: nested sections of items with
// attributes, texts and the five named entities and numeric references. elements receives
// the number of elements in it.
std::wstring MakeXmlText(size_t minChars, size_t& elements);

// CSV records of eight fields, CR LF between records, with quoted fields holding commas,
// doubled quotation marks and line breaks; at least minChars characters.
std::wstring MakeCsvText(size_t minChars, size_t& records, size_t& fields);

// A template of at least minChars characters: literal lines and scripts with many calls,
// comments (nested, with doubled braces), quoted, qualifier and content values. parts
// receives the number of parse parts below the root that it parses into.
std::wstring MakeTemplateText(size_t minChars, size_t& parts);

// UTF-8 of a wide text.
std::string ToUtf8(const std::wstring& text);

}  // namespace NQuorvelBench
