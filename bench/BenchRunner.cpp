#include "bench/BenchRunner.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "bench/BenchInputs.h"
#include "bench/BenchTimer.h"
#include "bench/RapidXmlPeer.h"
#include "foundation/SmallBlockHeap.h"
#include "engine/Content.h"
#include "engine/ParsePart.h"
#include "engine/Parser.h"
#include "engine/Params.h"
#include "engine/ProcessingContext.h"
#include "engine/codecs/Formats.h"
#include "xml/XmlDocument.h"

using NQuorvel::CErrorText;
using NQuorvel::CParam;
using NQuorvel::CProcessingContext;

namespace NQuorvelBench {

namespace {

// The templates of the loop workloads; the peers' templates produce the same text.
const wchar_t kTableTemplate[] =
    L"<table>\n"
    L"<#foreach in:\"rows\" value:\"row\" do:(#><tr><#foreach in:\"row\" value:\"cell\" "
    L"do:(#><td><#encode for:\"html\" what:cell#></td><#)#></tr>\n<#)#></table>\n";
// Line breaks and tags here must agree with ExpectedItemsHtml, and "items" with the parameter name
// that RunScaling fills.
const wchar_t kItemsTemplate[] =
    L"<ul>\n<#foreach in:\"items\" value:\"item\" do:(#><li><#encode for:\"html\" "
    L"what:item#></li>\n<#)#></ul>\n";
// The result goes into the parameter "doc", not into the output text, so RunXml checks the
// parameter tree. The names xmltext and doc must match those used there.
const wchar_t kXmlTemplate[] = L"<#decode from:\"xmltree\" what:xmltext to:\"doc\"#>";
const wchar_t kCsvTemplate[] = L"<#decode from:\"csvlines\" what:csvtext to:\"table\"#>";

// Copied from the options by Run, because PrintResult is a free function and cannot see them.
bool g_Heap = false;

void PrintResult(const std::string& fields) {
  std::printf("RESULT %s%s\n", fields.c_str(), g_Heap ? " heap=1" : "");
  // Flushed line by line, so that a script reading through a pipe gets each result at once and
  // keeps the earlier ones if a later workload crashes.
  std::fflush(stdout);
}

std::string Fmt(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

// Only prints. The caller has to clear its own ok flag as well, or the workload still counts as
// passed.
void Fail(const std::string& what) {
  std::printf("CHECK FAILED %s\n", what.c_str());
  std::fflush(stdout);
}

std::string Narrow(const std::wstring& text) { return ToUtf8(text); }

// Allocations made inside the timed part of the last timed run.
unsigned long long g_RunAllocations = 0;

// One run of a template on the context, from a string to a string, timed.
CErrorText RunTemplate(CProcessingContext& context, const std::wstring& text, std::wstring& output,
                       double& seconds) {
  NQuorvel::CStringContentSource source(text);
  NQuorvel::CStringContentDest dest(&output);
  CBenchTimer timer;
  const unsigned long long before = SmallBlockAllocationCount();
  timer.Start();
  CErrorText error = context.ProcessTemplate(source, dest, false);
  seconds = timer.Stop();
  g_RunAllocations = SmallBlockAllocationCount() - before;
  return error;
}

std::string AllocsPerItem(size_t items) {
  // A failed run can leave no items, hence the test before dividing. With 60 items and 150
  // allocations the text is " allocs_per_item=2.50".
  return " allocs_per_item=" + Fmt("%.2f", items ? double(g_RunAllocations) / double(items) : 0.0);
}

void DeleteTopParam(CProcessingContext& context, const wchar_t* name) {
  // Before the first run the parameter need not exist yet; deleting a null pointer does nothing.
  delete context.GetParams().GetRoot().FindChildByName(name, false);
}

bool WriteFileUtf8(const std::wstring& dir, const wchar_t* name, const std::string& bytes) {
  // Without a work directory there is nothing to write, and that counts as success so that the
  // checks do not fail.
  if (dir.empty()) return true;
  const std::wstring path = dir + L"\\" + name;
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed first, whatever fwrite reported. A failing fclose counts as an error too,
  // as buffered bytes may reach the disk only then.
  return std::fclose(file) == 0 && ok;
}

std::string JsonString(const std::wstring& text) {
  std::string out = "\"";
  for (char c : ToUtf8(text)) {
    // Quotation marks and backslashes are the only characters escaped. That is enough for the
    // table cells, which contain no control characters.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Elements of a tree decoded with xmltree: each entry and the entries of its "SubTags".
size_t CountDecodedElements(const CParam& top) {
  size_t count = 0;
  // A list of pending entries replaces recursion, so deep trees do not use up the stack. It starts
  // with the top entry, which counts as the catalog element.
  std::vector<const CParam*> pending(1, &top);
  while (!pending.empty()) {
    const CParam* element = pending.back();
    pending.pop_back();
    ++count;
    // Only "SubTags" is followed; whatever else an entry holds is not an element and must not
    // enter the count.
    if (const CParam* subTags = element->FindChildByName(std::wstring(L"SubTags")))
      for (int i = 0; i < subTags->GetChildCount(); ++i) pending.push_back(subTags->GetChildAt(i));
  }
  return count;
}

size_t CountXmlElements(const CXmlNode& top) {
  size_t count = 0;
  std::vector<CXmlNode> pending(1, top);
  while (!pending.empty()) {
    CXmlNode node = pending.back();
    pending.pop_back();
    // Nodes without a name are walked but not counted, since the expected number covers elements
    // only.
    if (node.GetName()) ++count;
    for (int i = 0; i < node.GetChildCount(); ++i) pending.push_back(node.GetChild(i));
  }
  return count;
}

size_t CountParts(const NQuorvel::CParsePart& root) {
  size_t count = 0;
  // Plain pointers are enough here because the tree under root stays alive during the walk.
  std::vector<const NQuorvel::CParsePart*> pending(1, &root);
  while (!pending.empty()) {
    const NQuorvel::CParsePart* part = pending.back();
    pending.pop_back();
    for (const NQuorvel::CParsePartHandle& child : part->children) {
      // Counted when reached as a child, so the root is left out, as in the number
      // MakeTemplateText gives.
      ++count;
      pending.push_back(child.Get());
    }
  }
  return count;
}

std::string ErrorLine(const CErrorText& error) { return Narrow(error.GetErrorText()); }

}  // namespace

std::vector<std::string> CBenchRunner::WorkloadNames() {
  // The default list of the command line. A new workload needs its name here and a branch in Run;
  // with the branch alone it runs only when asked for by name.
  return {"table", "scaling", "xml-module", "xml", "csv", "parse"};
}

int CBenchRunner::RunsFor(bool large) const {
  // One run in peak mode keeps repeated runs from adding to the memory peak; one run in smoke mode
  // keeps the test short.
  if (m_PeakMode || m_Options.smoke) return 1;
  return large ? m_Options.largeRuns : m_Options.runs;
}

bool CBenchRunner::Run(const std::string& name) {
  g_Heap = m_Options.heap;
  if (name == "table") return RunTable();
  if (name == "scaling") return RunScaling();
  if (name == "xml-module") return RunXmlModule();
  if (name == "xml") return RunXml();
  if (name == "csv") return RunCsv();
  if (name == "parse") return RunParse();
  // A mistyped name is a failure, so it cannot pass for a run without errors.
  Fail("unknown workload " + name);
  return false;
}

bool CBenchRunner::RunForPeak(const std::string& name) {
  // Must be set before Run, since the workload methods test it. It stays set on this object
  // afterwards.
  m_PeakMode = true;
  PROCESS_MEMORY_COUNTERS before = {};
  before.cb = sizeof(before);
  // Taken before the workload starts, so that the reader can tell the memory the process already
  // used from what the workload added.
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
  // No PEAK line is printed when a check fails, so a figure from a broken run is not mistaken for
  // a result.
  if (!Run(name)) return false;
  PROCESS_MEMORY_COUNTERS after = {};
  after.cb = sizeof(after);
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after));
  // The peaks are those of the whole process since its start, not of this workload alone. That is
  // why one process should measure one workload.
  std::printf("PEAK workload=%s peak_ws=%llu peak_pagefile=%llu start_ws=%llu\n", name.c_str(),
              (unsigned long long)after.PeakWorkingSetSize,
              (unsigned long long)after.PeakPagefileUsage,
              (unsigned long long)before.WorkingSetSize);
  std::fflush(stdout);
  return true;
}

bool CBenchRunner::RunTable() {
  const int rows = m_Options.tableRows, cells = m_Options.tableCells;
  CProcessingContext context;
  // The name must be the one the table template loops over; the parameter is created here and
  // filled once for all runs.
  FillTable(*context.GetParams().GetRoot().FindChildByName(L"rows", true), rows, cells);
  const std::wstring expected = ExpectedTableHtml(rows, cells);
  bool ok = true;
  std::wstring output;
  // Warm-ups and runs are three times the configured numbers: 5 runs become 15 here. Peak and
  // smoke mode still do a single run without warm-up.
  const double seconds =
      MedianSeconds(m_PeakMode || m_Options.smoke ? 0 : m_Options.warmups * 3,
                    m_PeakMode || m_Options.smoke ? 1 : m_Options.runs * 3, [&]() {
                      double t = 0;
                      // Each run starts from an empty output, so what is compared after the loop
                      // is the text of the last run alone.
                      output.clear();
                      CErrorText error = RunTemplate(context, kTableTemplate, output, t);
                      if (error.IsNotEmpty()) {
                        Fail("table: " + ErrorLine(error));
                        ok = false;
                      }
                      return t;
                    });
  // Compared only when no run reported an error; otherwise the failure is already printed and a
  // second message would add nothing.
  if (ok && output != expected) {
    Fail("table: the output differs from the expected HTML");
    ok = false;
  }
  if (!m_PeakMode && !m_Options.workDir.empty()) {
    std::string json = "[";
    for (int r = 0; r < rows; ++r) {
      // Two rows of two cells come out as [, then ["a","b"], then ["c","d"], then ], each on a
      // line of its own.
      json += r ? ",\n[" : "\n[";
      for (int c = 0; c < cells; ++c) json += (c ? "," : "") + JsonString(TableCell(r, c));
      json += "]";
    }
    json += "\n]\n";
    // The writes stand before ok in the condition, so the files are produced even after a failed
    // check, when the engine's output is worth looking at. If the first write fails, the second is
    // not tried.
    ok = WriteFileUtf8(m_Options.workDir, L"table-rows.json", json) &&
         WriteFileUtf8(m_Options.workDir, L"table-engine.html", ToUtf8(output)) && ok;
  }
  PrintResult("workload=table seconds=" + Fmt("%.9g", seconds) +
              " items=" + std::to_string(rows * cells) + AllocsPerItem(size_t(rows * cells)) +
              " ok=" + (ok ? "1" : "0"));
  return ok;
}

bool CBenchRunner::RunScaling() {
  bool ok = true;
  std::vector<int> sizes = m_Options.scalingSizes;
  // Peak mode measures just the last size listed: from {10, 100} it keeps 100.
  if (m_PeakMode) sizes.assign(1, sizes.back());
  for (int count : sizes) {
    // A new context for each size, so that no items of the previous size remain in the parameter.
    CProcessingContext context;
    FillItems(*context.GetParams().GetRoot().FindChildByName(L"items", true), count);
    std::wstring output;
    // Enough runs of the small sizes for a steady median, at least the large-run count.
    int runs = int(2000000 / count);
    // The upper bound is tested first. Ten items give 200000 runs, held to 51; a million items
    // give 2, raised to largeRuns when that is higher.
    runs = runs > 51 ? 51 : runs < m_Options.largeRuns ? m_Options.largeRuns : runs;
    if (m_PeakMode || m_Options.smoke) runs = 1;
    // Kept per size, so that one failing size marks its own line with ok=0 and leaves the others
    // as they are; the method's result combines them.
    bool sizeOk = true;
    const double seconds =
        MedianSeconds(m_PeakMode || m_Options.smoke ? 0 : m_Options.warmups, runs, [&]() {
          double t = 0;
          output.clear();
          CErrorText error = RunTemplate(context, kItemsTemplate, output, t);
          if (error.IsNotEmpty()) {
            Fail("scaling: " + ErrorLine(error));
            sizeOk = false;
          }
          return t;
        });
    // The expected text is built here, after the timing, and only when the runs gave no error.
    if (sizeOk && output != ExpectedItemsHtml(count)) {
      Fail("scaling: the output differs for " + std::to_string(count) + " items");
      sizeOk = false;
    }
    ok = ok && sizeOk;
    PrintResult("workload=scaling size=" + std::to_string(count) +
                " seconds=" + Fmt("%.9g", seconds) + " items=" + std::to_string(count) +
                AllocsPerItem(size_t(count)) + " ok=" + (sizeOk ? "1" : "0"));
  }
  return ok;
}

bool CBenchRunner::RunXmlModule() {
  size_t expected = 0;
  const std::wstring text = MakeXmlText(m_Options.largeChars, expected);
  bool ok = true;
  size_t found = 0;
  const double seconds =
      MedianSeconds(m_PeakMode || m_Options.smoke ? 0 : m_Options.warmups, RunsFor(true), [&]() {
        XmlParseResult result;
        CBenchTimer timer;
        const unsigned long long before = SmallBlockAllocationCount();
        timer.Start();
        CXmlNode top = CXmlNode::ParseText(text.c_str(), nullptr, &result);
        const double t = timer.Stop();
        g_RunAllocations = SmallBlockAllocationCount() - before;
        if (result.errorCode != 0) {
          Fail("xml-module: parse code " + std::to_string(result.errorCode) + " at line " +
               std::to_string(result.line));
          ok = false;
        }
        found = CountXmlElements(top);
        return t;  // the tree is released here, outside the timed part
      });
  if (ok && found != expected) {
    Fail("xml-module: " + std::to_string(found) + " elements, expected " +
         std::to_string(expected));
    ok = false;
  }
  PrintResult("workload=xml-module seconds=" + Fmt("%.9g", seconds) +
              " chars=" + std::to_string(text.size()) + " items=" + std::to_string(found) +
              AllocsPerItem(found) + " ok=" + (ok ? "1" : "0"));
  if (!m_PeakMode) {
    size_t peerElements = 0;
    double peerSeconds = 0;
    const double peer =
        MedianSeconds(m_Options.smoke ? 0 : m_Options.warmups, RunsFor(true), [&]() {
          RapidXmlParse(text, peerSeconds, peerElements);
          return peerSeconds;
        });
    const bool peerOk = peerElements == expected;
    if (!peerOk)
      Fail("rapidxml: " + std::to_string(peerElements) + " elements, expected " +
           std::to_string(expected));
    PrintResult("workload=xml-rapidxml seconds=" + Fmt("%.9g", peer) +
                " chars=" + std::to_string(text.size()) + " items=" + std::to_string(peerElements) +
                " ok=" + (peerOk ? "1" : "0"));
    ok = ok && peerOk;
  }
  return ok;
}

bool CBenchRunner::RunXml() {
  // Without the xmltree format the workload is reported as missing and passes, so the other
  // workloads can still be measured and the benchmark can succeed.
  if (!NQuorvel::FindDecodeFormat(L"xmltree")) {
    PrintResult("workload=xml missing=xmltree ok=1");
    return true;
  }
  size_t expected = 0;
  CProcessingContext context;
  size_t chars = 0;
  {
    std::wstring text = MakeXmlText(m_Options.largeChars, expected);
    // Read before the text is moved into its parameter, after which its length can no longer be
    // relied on.
    chars = text.size();
    // Held once, in its parameter, as the program holds a text it has read.
    context.GetParams().GetRoot().FindChildByName(L"xmltext", true)->SetValue(std::move(text));
  }
  bool ok = true;
  size_t found = 0;
  std::wstring output;
  const double seconds =
      MedianSeconds(m_PeakMode || m_Options.smoke ? 0 : m_Options.warmups, RunsFor(true), [&]() {
        DeleteTopParam(context, L"doc");  // the previous run's tree goes outside the timed part
        double t = 0;
        CErrorText error = RunTemplate(context, kXmlTemplate, output, t);
        if (error.IsNotEmpty()) {
          Fail("xml: " + ErrorLine(error));
          ok = false;
        }
        const CParam* doc = context.GetParams().GetRoot().FindChildByName(std::wstring(L"doc"));
        // A missing "doc" counts as 0 elements, which the comparison below reports even when the
        // engine gave no error.
        found = doc ? CountDecodedElements(*doc) : 0;
        return t;
      });
  if (ok && found != expected) {
    Fail("xml: " + std::to_string(found) + " elements, expected " + std::to_string(expected));
    ok = false;
  }
  PrintResult("workload=xml seconds=" + Fmt("%.9g", seconds) + " chars=" + std::to_string(chars) +
              " items=" + std::to_string(found) + AllocsPerItem(found) + " ok=" + (ok ? "1" : "0"));
  return ok;
}

bool CBenchRunner::RunCsv() {
  size_t records = 0, fields = 0;
  CProcessingContext context;
  size_t chars = 0;
  {
    std::wstring text = MakeCsvText(m_Options.largeChars, records, fields);
    chars = text.size();
    // Written while the text is still here, before the move below. Peak mode skips it, as the
    // UTF-8 copy would count towards the peak. If writing fails, the workload ends without a
    // RESULT line.
    if (!m_PeakMode && !WriteFileUtf8(m_Options.workDir, L"input.csv", ToUtf8(text))) {
      Fail("csv: cannot write the input for the peer");
      return false;
    }
    context.GetParams().GetRoot().FindChildByName(L"csvtext", true)->SetValue(std::move(text));
  }
  bool ok = true;
  size_t foundRecords = 0, foundFields = 0;
  std::wstring output;
  const double seconds =
      MedianSeconds(m_PeakMode || m_Options.smoke ? 0 : m_Options.warmups, RunsFor(true), [&]() {
        // The previous run's table is removed before RunTemplate starts its timer, so releasing it
        // costs the measured time nothing.
        DeleteTopParam(context, L"table");
        double t = 0;
        CErrorText error = RunTemplate(context, kCsvTemplate, output, t);
        if (error.IsNotEmpty()) {
          Fail("csv: " + ErrorLine(error));
          ok = false;
        }
        // Reset for each run, because foundFields is summed up below and would otherwise grow from
        // run to run.
        foundRecords = foundFields = 0;
        if (const CParam* table =
                context.GetParams().GetRoot().FindChildByName(std::wstring(L"table"))) {
          foundRecords = size_t(table->GetChildCount());
          for (int i = 0; i < table->GetChildCount(); ++i)
            foundFields += size_t(table->GetChildAt(i)->GetChildCount());
          // Index 9 is record 10, the first with a line break in a quoted field. Its fields 5 and
          // 2 show that the break was kept and that doubled quotation marks became single ones,
          // which the totals alone would not reveal. Shorter inputs have no such record.
          if (foundRecords >= 10) {
            const CParam* tenth = table->GetChildAt(9);
            if (tenth->GetChildValue(5) != L"multi\r\nline 10" ||
                tenth->GetChildValue(2) != L"He said \"hi\" to 10") {
              Fail("csv: record 10 decoded wrongly");
              ok = false;
            }
          }
        }
        return t;
      });
  // Both totals are compared, since a field split wrongly can leave the number of records
  // unchanged.
  if (ok && (foundRecords != records || foundFields != fields)) {
    Fail("csv: " + std::to_string(foundRecords) + " records and " + std::to_string(foundFields) +
         " fields, expected " + std::to_string(records) + " and " + std::to_string(fields));
    ok = false;
  }
  // The items are records, but the allocations are divided by the fields: 100 records with 800
  // fields and 1600 allocations show 2.00.
  PrintResult("workload=csv seconds=" + Fmt("%.9g", seconds) + " chars=" + std::to_string(chars) +
              " items=" + std::to_string(foundRecords) + " fields=" + std::to_string(foundFields) +
              AllocsPerItem(foundFields) + " ok=" + (ok ? "1" : "0"));
  return ok;
}

bool CBenchRunner::RunParse() {
  size_t expected = 0;
  std::wstring text = MakeTemplateText(m_Options.largeChars, expected);
  const size_t chars = text.size();
  bool ok = true;
  size_t found = 0;
  const double seconds =
      MedianSeconds(m_PeakMode || m_Options.smoke ? 0 : m_Options.warmups, RunsFor(true), [&]() {
        // The parser takes its text over, as the program hands it the text of a file; timed runs
        // keep the original for the next run, the one run for the peak gives it away.
        std::wstring copy;
        if (m_PeakMode) copy.swap(text);
        else copy = text;
        NQuorvel::CParser parser;
        CBenchTimer timer;
        const unsigned long long before = SmallBlockAllocationCount();
        timer.Start();
        CErrorText error = parser.Parse(std::move(copy), L"re-processed content");
        const double t = timer.Stop();
        g_RunAllocations = SmallBlockAllocationCount() - before;
        if (error.IsNotEmpty()) {
          Fail("parse: " + ErrorLine(error));
          ok = false;
        }
        found = CountParts(*parser.GetRoot().Get());
        return t;  // the parts are released here, outside the timed part
      });
  if (ok && found != expected) {
    Fail("parse: " + std::to_string(found) + " parts, expected " + std::to_string(expected));
    ok = false;
  }
  PrintResult("workload=parse seconds=" + Fmt("%.9g", seconds) + " chars=" + std::to_string(chars) +
              " items=" + std::to_string(found) + AllocsPerItem(found) + " ok=" + (ok ? "1" : "0"));
  return ok;
}

}  // namespace NQuorvelBench
