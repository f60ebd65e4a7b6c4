// Command texts, score-record JSON and task-server answers come from other
// programs and the network: none may crash the web process. The library's
// own exceptions are what the page sees as script exceptions.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "browser/components/heirloom/heirloom_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  heirloom::CommandFields fields = heirloom::ParseCommandText(text);
  (void)heirloom::ModeOf(fields.typeCharacter);
  try {
    (void)heirloom::BuildScoreRecord(fields.resourceAddress, text, fields.projectName);
  } catch (const std::exception&) {
  }
  try {
    (void)heirloom::ShowContentValues(text, fields.selectedSections);
  } catch (const std::exception&) {
  }
  try {
    (void)heirloom::RefAnswerFileOf(text);
  } catch (const std::exception&) {
  }
  return 0;
}
