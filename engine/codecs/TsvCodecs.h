// Tab-separated values: one field ("tsv", encoding only), one record ("tsvline") and a
// record set ("tsvlines"), laid out in the parameter tree as the CSV formats are.
#pragma once

#include <string>

namespace NQuorvel {

class CParam;

// Every TAB becomes eight spaces; nothing else changes.
void EncodeTsv(std::wstring& text);
// The record's fields through EncodeTsv with TAB between every two; the output is replaced.
void EncodeTsvLine(const CParam& record, std::wstring& output);
// The records' lines with CR LF between every two, none after the last.
void EncodeTsvLines(const CParam& records, std::wstring& output);

// One field per TAB-separated piece, empty pieces included (line breaks are field text).
void DecodeTsvLine(CParam& target, const std::wstring& text);
// One record per line (lines end at CR LF, a lone CR or a lone LF), each split as by
// DecodeTsvLine; a final line break gives a last record with one empty field.
void DecodeTsvLines(CParam& target, const std::wstring& text);

}  // namespace NQuorvel
