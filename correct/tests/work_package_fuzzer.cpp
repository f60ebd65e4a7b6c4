// Feeds arbitrary bytes to the package loaders, once as the answer file of
// every work type and once as "main.json". Besides not crashing, a loader
// keeps its promises: a failed load changes nothing, and every path a load
// hands out lies inside the Res folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "correct/work_package.h"
#include "platform/win/shell_folders.h"
#include "testing/scratch_folder.h"

namespace {

std::string answerRes;  // fixed "main.json", the input as the answer file
std::string headRes;    // the input as "main.json", a fixed answer file

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Inside(const std::string& res, const std::string& path) {
  if (path.empty()) return true;
  if (!path.starts_with(res + "/")) return false;
  std::string_view rest = std::string_view(path).substr(res.size());
  return rest.find("/../") == std::string_view::npos && !rest.ends_with("/..");
}

// A plain write: the loaders never see the file while it is written.
void Write(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out.flush()));
}

template <typename Content>
void LoadContent(const std::string& res) {
  Content content;
  content.scores.strDoWorkID = "kept";
  const Content before = content;
  if (!content.LoadFromPackage(res)) {
    Check(content == before);
    return;
  }
  Check(content.strMediaDir == res && Inside(res, content.strMainJsonFile) &&
        Inside(res, content.strUserAnswersJsonFile) && Inside(res, content.strRefAnswerJsonFile));
}

void LoadEvery(const std::string& res) {
  LoadContent<ListenSpeakContent>(res);
  LoadContent<OnlineAnswerContent>(res);
  LoadContent<VideoExplainContent>(res);

  FollowReadContent followRead;
  std::string out = "kept";
  if (LoadFollowReadPackage(res, out, followRead)) {
    Check(out == res);
    for (const FollowReadItem& item : followRead.vtItem)
      for (const FollowReadWord& word : item.vtAnswersItem) Check(Inside(res, word.strAudioUrl));
  } else {
    Check(followRead == FollowReadContent() && out == "kept");
  }

  UnitTestPackage package;
  if (LoadUnitTestPackage(res, package)) {
    for (const CardImageItem& image : package.vtCardImage) Check(Inside(res, image.strImagePath));
  } else {
    Check(package.vtCardImage.empty() && package.strMainJsonFile.empty());
  }
  std::filesystem::remove(res + "/BackupOfRefAnswer.json");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const testenv::ScratchFolder scratch("work-package-fuzzer");
  const std::string& folder = scratch.path();
  Check(!folder.empty());
  answerRes = folder + "/answers/Res";
  headRes = folder + "/head/Res";
  for (const std::string& res : {answerRes, headRes}) Check(win::MakeFolders(res + "/media"));
  Write(answerRes + "/main.json", R"({"moduleId":15,"cId":"7","userAnswer":"answer.json","refAnswer":"ref.json"})");
  Write(answerRes + "/ref.json", "[]");
  Write(headRes + "/answer.json", R"([{"versionId":"a","score":1,"answers":[{"audioUrl":"media/1.mp3"}]}])");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Write(answerRes + "/answer.json", input);
  LoadEvery(answerRes);
  Write(headRes + "/main.json", input);
  LoadEvery(headRes);
  return 0;
}
