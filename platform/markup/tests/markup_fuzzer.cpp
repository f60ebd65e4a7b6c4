// Fuzz target for CMarkup's parser: any bytes either give an error or a
// document that can be walked completely and whose written form parses again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/markup/markup.h"

namespace {

// Visits every element depth-first through the public navigation calls.
void WalkAll(CMarkup& xml) {
  xml.ResetPos();
  int depth = 0;
  for (;;) {
    if (xml.FindElem()) {
      (void)xml.GetData();
      (void)xml.GetAttrib("id");
      xml.IntoElem();
      ++depth;
    } else if (depth > 0) {
      xml.OutOfElem();
      --depth;
    } else {
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMarkup xml;
  if (!xml.SetDoc(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  WalkAll(xml);
  CMarkup again;
  if (!again.SetDoc(xml.GetDoc())) std::abort();  // we wrote a file we cannot read
  return 0;
}
