// Merging hand-correction reports and writing them out; see
// manual_correct_result.h.
#include "userdata/manual_correct_result.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include "correct/correct_result_json.h"
#include "platform/win/shell_folders.h"
#include "shell/log_file.h"
#include "userdata/user_obj.h"

namespace {

// The correcting program writes plain numbers; blanks before one and a
// leading '+' are taken as a C reader would, the rest after the number is
// ignored.
std::string_view NumberStart(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

float ReadScore(std::string_view text) {
  text = NumberStart(text);
  double value = 0.0;
  const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
  // "nan", "inf" and a number past a float's range would poison the total.
  if (read.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    return 0.0f;
  return static_cast<float>(value);
}

std::int32_t ReadAssess(std::string_view text) {
  text = NumberStart(text);
  std::int32_t value = 0;
  const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
  return read.ec == std::errc() ? value : 0;
}

template <typename Content>
void MergeReport(const ManualCorrectReport& report, DoWorkRecord& record, Content DoWorkRecord::*part) {
  auto& scores = (record.*part).scores;
  const std::string& versionId = report[5];
  const float score = ReadScore(report[2]);
  const std::int32_t assess = ReadAssess(report[1]);
  auto found = scores.mapContentItem.find(versionId);
  if (found != scores.mapContentItem.end()) {
    found->second.nScore = score;
    found->second.nAssess = assess;
    SumContentScores(scores);
  } else {
    auto& item = scores.mapContentItem[versionId];
    item.strVersionID = versionId;
    item.nScore = score;
    item.nAssess = assess;
    scores.fActualScore += score;
  }
  record.bSubjectiveHadCorrected = 1;
  record.bCorrectResultHasModify = 1;
}

// The correcting program reads up to the four zero bytes; a reader must
// never see half a file, so the text is written beside it and renamed.
bool WriteAnswerFile(const std::string& path, const std::string& json) {
  const std::string bytes = json + std::string(4, '\0');
  if (!path.empty() && win::WriteFileAtomically(path, bytes)) return true;
  const int error = path.empty() ? ENOENT : errno;
  UserLog().WriteLog("------------写入批改结果文件失败:" + path + "  " +
                     std::generic_category().message(error));
  return false;
}

template <typename Content, typename Build>
bool WriteOut(DoWorkRecord* record, std::int32_t moduleId, Content DoWorkRecord::*part, Build build) {
  if (!record || record->nModuleId != moduleId || record->bCorrectResultHasModify == 0) return true;
  const Content& content = record->*part;
  const bool written = WriteAnswerFile(content.strUserAnswersJsonFile, build(content.scores));
  // A file not written keeps the mark, in the saved record too, so that the
  // next write-out tries again, even after a restart.
  record->bCorrectResultHasModify = written ? 0 : 1;
  ZUserObj& user = GetUserObj();
  user.UpdateWorkDetail(*record);
  user.SaveCorrectResult(*record, record->strWorkId);
  return written;
}

}  // namespace

void ApplyListenSpeakCorrectContents(const ManualCorrectReport& report, DoWorkRecord& record) {
  if (record.nModuleId == kModuleListenSpeak) MergeReport(report, record, &DoWorkRecord::AnswersContentOfTingShuoMoKao);
}

void ApplyWorkAnswers(const ManualCorrectReport& report, DoWorkRecord& record) {
  if (record.nModuleId == kModuleOnlineAnswer) MergeReport(report, record, &DoWorkRecord::AnswersContentOfOnlineAnswer);
}

bool ApplyManualCorrectResult(DoWorkRecord* record) {
  return WriteOut(record, kModuleListenSpeak, &DoWorkRecord::AnswersContentOfTingShuoMoKao,
           [](const ListenSpeakScores& scores) { return BuildCorrectResultJson(scores); });
}

bool ApplyManualCorrectResult2(DoWorkRecord* record) {
  return WriteOut(record, kModuleOnlineAnswer, &DoWorkRecord::AnswersContentOfOnlineAnswer,
           [](const OnlineAnswerScores& scores) { return BuildCorrectResultJson2(scores); });
}
