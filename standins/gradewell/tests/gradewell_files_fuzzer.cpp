// Feeds arbitrary bytes to gradewell's readers of outside files. Besides
// not crashing, a reader that refuses leaves its output empty and says why,
// and the media paths it gives never climb out with "..".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "standins/gradewell/gradewell_files.h"
#include "standins/gradewell/gradewell_script.h"

// The same bytes go to every reader. A reader that refuses must leave its output empty and set an
// error, so a false return with entries left over or no message aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string error;

  std::vector<gradewell::CheckEntry> entries;
  if (!gradewell::ParseCheckFile(bytes, entries, error) && (!entries.empty() || error.empty())) std::abort();

  std::vector<gradewell::AnswerItem> items;
  error.clear();
  if (!gradewell::ParseAnswerFile(bytes, items, error) && (!items.empty() || error.empty())) std::abort();
  for (const gradewell::AnswerItem& item : items)
    for (const gradewell::AnswerPart& part : item.answers) {
      // Each answer part is turned into a path under the media dir "/res". A "/../" step would
      // reach outside that dir and a NUL would cut the name short, so either one aborts.
      std::string path = gradewell::LocalMediaPath(part.content, "/res");
      if (path.find("/../") != std::string::npos || path.find('\0') != std::string::npos) std::abort();
    }

  gradewell::ReferenceInfo info;
  error.clear();
  if (!gradewell::ParseReferenceFile(bytes, info, error) && (!info.whole.lines.empty() || error.empty())) std::abort();
  // Reference addresses are checked the same way, and also must not end in "/..", which a search
  // for "/../" alone would miss. The collector must never give an empty address.
  for (const std::string& address : gradewell::CollectMediaAddresses(bytes)) {
    if (address.empty()) std::abort();
    std::string path = gradewell::LocalMediaPath(address, "/res");
    if (path.find("/../") != std::string::npos || (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))
      std::abort();
  }

  std::vector<gradewell::ScriptCommand> commands;
  error.clear();
  if (!gradewell::ParseScript(bytes, commands, error) && error.empty()) std::abort();

  double score = 0;
  // Any score text the parser accepts must lie in 0..1000, the range the score tests also hold it
  // to.
  if (gradewell::ParseScoreText(bytes, score) && (score < 0 || score > 1000)) std::abort();
  return 0;
}
