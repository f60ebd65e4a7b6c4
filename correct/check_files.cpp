// Check files for the correcting program; see check_files.h.
#include "correct/check_files.h"

#include <charconv>
#include <mutex>
#include <optional>
#include <set>

#include <json/value.h>

#include "correct/correct_result_json.h"
#include "correct/ref_media.h"
#include "platform/win/shell_folders.h"
#include "service/json_text.h"
#include "shell/helpers_digest.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"

namespace {

// Shared reference answers in the version folder; the content keeps pointing at this path.
constexpr char kSharedRefFile[] = "refAnswer.json";
// Prepared copy written beside the shared file, under the short-path form of the version folder.
constexpr char kPreparedRefFile[] = "TempRefAnswer.json";

// The prepared copies a writer has made in this run. Pages call from one
// thread, but the lock keeps a stray caller from tearing the set.
struct PreparedCopies {
  // Held across the check and the rewrite, so a path is prepared once even with two callers.
  std::mutex lock;
  // Paths prepared so far; entries are never removed, so they last as long as the static owner.
  std::set<std::string> paths;
};

// Fixed notation with two decimals, for example 7.5f gives "7.50"; "0.00" if to_chars reports an
// error.
std::string TwoDecimals(float value) {
  char text[64];
  std::to_chars_result printed =
      std::to_chars(std::begin(text), std::end(text), static_cast<double>(value), std::chars_format::fixed, 2);
  return printed.ec == std::errc() ? std::string(text, printed.ptr) : std::string("0.00");
}

// Counts a file as present exactly when ReadWholeFile yields bytes.
bool IsPresentAndNotEmpty(const std::string& path) { return ReadWholeFile(path).has_value(); }

// The record's reference file of the writer's module, pointed at the
// version's media; the record's own module does not choose it here.
void LocalizeMedia(std::int32_t teacherId, const DoWorkRecord& record, const std::string& refFile) {
  std::string mediaFolder = GetWorkVersionMediaFolder(teacherId, record);
  // Skipped when either path is empty; the rewrite's result is ignored.
  if (!refFile.empty() && !mediaFolder.empty()) (void)RewriteMediaUrlsToLocal(refFile, mediaFolder);
}

// Content must supply strUserAnswersJsonFile and strMediaDir; refFile and score come already
// chosen by the writer.
template <typename Content>
Json::Value Entry(const DoWorkRecord& record, const Content& content, const std::string& chosenDoWorkId,
                  const std::string& checkedResource, const std::string& refFile, const std::string& score) {
  Json::Value entry(Json::objectValue);
  entry["userid"] = record.nUserId;
  entry["username"] = record.strUserName;
  entry["refanswerjsonfile"] = refFile;
  entry["useranswerjsonfile"] = content.strUserAnswersJsonFile;
  entry["mediadir"] = content.strMediaDir;
  entry["doworkid"] = record.strDoWorkId;
  entry["checkedresource"] = checkedResource;
  entry["ResourceName"] = record.strResourceName;
  // 0 for work already checked or a run from a removable disk, otherwise 1.
  entry["ballowmarking"] = record.nWorkStatus == kWorkStatusChecked || IsRunFromRemovableDisk() ? 0 : 1;
  entry["score"] = score;
  // Exactly the records whose do-work id matches the chosen one get 1.
  entry["bcurrentcheckitem"] = record.strDoWorkId == chosenDoWorkId ? 1 : 0;
  return entry;
}

std::string WriteCheckFile(const Json::Value& entries, const char* fileName) {
  std::string folder = CProjectModuleController::GetInstance()->GetDocumentsProjectPath();
  // Empty result on a folder or write failure; the write replaces the old file atomically.
  if (!CreateDirectories(folder)) return {};
  std::string path = folder + "/" + fileName;
  return win::WriteFileAtomically(path, webapi::CompactJson(entries)) ? path : std::string();
}

// Makes the version's prepared copy of its reference answers when this run
// has none that is whole; returns its path, empty without a version folder.
template <typename Content>
std::string PrepareRefCopy(std::int32_t teacherId, DoWorkRecord& record, Content& content, PreparedCopies& prepared) {
  std::string versionFolder = GetWorkVersionFolder(teacherId, record);
  std::string shared = versionFolder.empty() ? std::string() : versionFolder + "/" + kSharedRefFile;
  // An empty version folder leaves both the shared and the prepared path empty, so the entry gets
  // an empty reference file.
  std::string shortFolder = versionFolder.empty() ? std::string() : GetShortPath(versionFolder);
  std::string temp;
  if (!shortFolder.empty()) {
    temp = shortFolder + "/" + kPreparedRefFile;
    std::lock_guard<std::mutex> hold(prepared.lock);
    // Rebuilt when this run has not prepared the path yet or the file can no longer be read, e.g.
    // deleted by another program.
    if (!prepared.paths.contains(temp) || !IsPresentAndNotEmpty(temp)) {
      // A missing source makes no copy; the path is handed over all the same.
      if (std::optional<std::string> bytes = ReadWholeFile(shared)) (void)win::WriteFileAtomically(temp, *bytes);
      // Media are localized in the copy only; the shared file keeps its original addresses.
      LocalizeMedia(teacherId, record, temp);
      prepared.paths.insert(temp);
    }
  }
  // Set even when no copy was made, so the content's reference path is the shared one while the
  // entry gets the copy.
  content.strRefAnswerJsonFile = shared;
  return temp;
}

}  // namespace

std::string WriteListenSpeakCheckFile(std::int32_t teacherId, const std::string& chosenDoWorkId,
                                      std::vector<DoWorkRecord>& records, const std::string& checkedResource) {
  Json::Value entries(Json::arrayValue);
  for (DoWorkRecord& record : records) {
    const ListenSpeakContent& content = record.AnswersContentOfTingShuoMoKao;
    // No cache here: the content's own reference file is rewritten on every call.
    LocalizeMedia(teacherId, record, content.strRefAnswerJsonFile);
    entries.append(Entry(record, content, chosenDoWorkId, checkedResource, content.strRefAnswerJsonFile,
                         TwoDecimals(content.scores.fActualScore)));
  }
  return WriteCheckFile(entries, "listeningspeaking.json");
}

std::string WriteVideoExplainCheckFile(std::int32_t teacherId, const std::string& chosenDoWorkId,
                                       std::vector<DoWorkRecord>& records, const std::string& checkedResource) {
  // One set per writer for the process, so video and online-answer copies are tracked apart.
  static PreparedCopies prepared;
  Json::Value entries(Json::arrayValue);
  for (DoWorkRecord& record : records) {
    VideoExplainContent& content = record.AnswersContentOfVideoExplan;
    std::string temp = PrepareRefCopy(teacherId, record, content, prepared);
    // Runs on the scores before the percentage is taken from them.
    GetMasteredRate(content.scores);
    entries.append(Entry(record, content, chosenDoWorkId, checkedResource, temp,
                         std::to_string(GetMasteredPercent(content.scores))));
  }
  return WriteCheckFile(entries, "VideoExplanation.json");
}

std::string WriteOnlineAnswerCheckFile(std::int32_t teacherId, const std::string& chosenDoWorkId,
                                       std::vector<DoWorkRecord>& records, const std::string& checkedResource) {
  // Separate from the video writer's set, though both write the same file name per version folder.
  static PreparedCopies prepared;
  Json::Value entries(Json::arrayValue);
  for (DoWorkRecord& record : records) {
    OnlineAnswerContent& content = record.AnswersContentOfOnlineAnswer;
    std::string temp = PrepareRefCopy(teacherId, record, content, prepared);
    entries.append(Entry(record, content, chosenDoWorkId, checkedResource, temp,
                         TwoDecimals(content.scores.fActualScore)));
  }
  return WriteCheckFile(entries, "OnlineAnswer.json");
}
