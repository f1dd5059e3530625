// Comma-separated values: one field ("csv"), one record ("csvline": the sub-parameters of a
// parameter are its fields) and a record set ("csvlines": the sub-parameters are records).
// Encoders read only the values of the sub-parameters; decoders replace the target's
// sub-parameters by new ones with generated names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace NQuorvel {

class CParam;

// Quotes the field when it holds a quotation mark (then doubled), ",", CR or LF, or begins
// or ends with a blank (space or TAB). The empty field stays empty.
void EncodeCsv(std::wstring& text);
// A text of two or more units that begins and ends with a quotation mark loses both and
// has its doubled quotation marks made single; any other text stays.
void DecodeCsv(std::wstring& text);

// The record's fields, each through EncodeCsv, with "," between every two. The output is
// replaced.
void EncodeCsvLine(const CParam& record, std::wstring& output);
// The records' lines with CR LF between every two, none after the last.
void EncodeCsvLines(const CParam& records, std::wstring& output);

// Scratch space of the record reader, which callers reading many records pass again so it
// is allocated once: the fields of one record, as runs of the text or of `text` here.
class CCsvScratch {
public:
  struct CField {
    size_t start;
    size_t length;
    bool inScratch;
  };
  virtual ~CCsvScratch() {}
  std::wstring text;
  std::vector<CField> fields;
};

// The record reader: reads one record from `start`, replaces the target's sub-parameters
// by its fields, and returns the position of the unit that ended it: a CR, an LF, a
// U+0000 (read as the end of the text) or the text's size. It never reads past the end, and
// a quoted field still open there ends with what it collected.
size_t ReadCsvRecord(CParam& target, const std::wstring& text, size_t start, CCsvScratch& scratch);

// Reads the first record of the text; with consume, removes every unit before the one that
// ended the record (a line break or U+0000 that ended it stays at the front).
void DecodeCsvLine(CParam& target, std::wstring& text, bool consume);
// One sub-parameter per record, holding its fields. One line break (CR LF, CR or LF) is
// skipped between records, and a U+0000 that ended a record is dropped; a final line break
// gives no further record and the empty text gives none at all.
void DecodeCsvLines(CParam& target, const std::wstring& text);

}  // namespace NQuorvel
