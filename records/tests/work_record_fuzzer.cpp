// Feeds arbitrary text to the readers of the correction records: the work
// record's text reader, and each result's reader on the parsed value. Besides
// not crashing, a reader must keep its promises: a refused input changes
// nothing, and what it accepts it writes out again in a form it accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <json/reader.h>

#include "records/do_work_record.h"
#include "platform/win/codepage.h"
#include "testing/scratch_folder.h"

namespace {

const std::string kRoot = "/fuzz/root";

template <typename Result>
void ReadResult(const Json::Value& value) {
  Result result;
  const Result fresh;
  if (!result.FromJson(value, kRoot)) {
    if (!(result == fresh)) std::abort();
    return;
  }
  Json::Value out;
  result.ToJson(out, kRoot);
  Result again;
  if (!again.FromJson(out, kRoot)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The unit test's answer page goes under the data folder: a private one.
  static const testenv::ScratchFolder home("work-record-fuzzer");
  if (home.path().empty()) std::abort();
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  DoWorkRecord record;
  const DoWorkRecord fresh;
  if (!record.FromJson(text, 0, kRoot)) {
    if (!(record == fresh)) std::abort();
  } else {
    const std::string written = record.ToJson(kRoot);
    if (!win::IsValidUtf8(written)) std::abort();
    DoWorkRecord again;
    if (!again.FromJson(written, 0, kRoot)) std::abort();
    if (again.nModuleId != record.nModuleId || again.strDoWorkId != record.strDoWorkId) std::abort();
  }

  Json::Value value;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  std::string errors;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return 0;
  } catch (const Json::Exception&) {
    return 0;  // nesting beyond the reader's limit
  }
  ReadResult<UnitTestCorrectResult>(value);
  ReadResult<ListenSpeakContent>(value);
  ReadResult<OnlineAnswerContent>(value);
  ReadResult<VideoExplainContent>(value);
  ReadResult<FollowReadContent>(value);
  return 0;
}
