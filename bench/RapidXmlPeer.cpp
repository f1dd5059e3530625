#include "bench/RapidXmlPeer.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml.hpp>

#include "bench/BenchTimer.h"

// RapidXML without exceptions calls this on malformed input and must not return; the
// benchmark's own texts are well formed, so this only guards a broken generator.
namespace rapidxml {
void parse_error_handler(const char* what, void*) {
  std::fprintf(stderr, "RapidXML parse error: %s\n", what);
  std::fflush(stderr);
  ExitProcess(3);
}
}  // namespace rapidxml

namespace NQuorvelBench {

void RapidXmlParse(const std::wstring& text, double& seconds, size_t& elements) {
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(L'\0');
  rapidxml::xml_document<wchar_t> document;
  CBenchTimer timer;
  timer.Start();
  document.parse<rapidxml::parse_default>(buffer.data());
  seconds = timer.Stop();

  elements = 0;
  std::vector<rapidxml::xml_node<wchar_t>*> pending(1, &document);
  while (!pending.empty()) {
    rapidxml::xml_node<wchar_t>* node = pending.back();
    pending.pop_back();
    for (rapidxml::xml_node<wchar_t>* child = node->first_node(); child;
         child = child->next_sibling()) {
      if (child->type() == rapidxml::node_element) ++elements;
      pending.push_back(child);
    }
  }
}

}  // namespace NQuorvelBench
