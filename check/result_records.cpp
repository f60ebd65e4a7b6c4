/*
 * Builds a results row from one submission record, and gives the follow-read helpers a recording
 * count and a mode title. FillFromSubmission copies the record's id, date, receive state and
 * comment flag, then picks the score by module. It uses MasteredRate for video-explain scores.
 */
#include "check/result_records.h"

#include <cstdio>

#include "records/do_work_record.h"
#include "service/work_info_record.h"

namespace {

// The follow-read part's own count, or one per recording of its items.
std::int32_t CountRecordings(const FollowReadContent& content) {
  // A stored count of 1 or more wins. Otherwise each item adds the size of its answer list, so two
  // items holding 3 and 2 answers give 5.
  if (content.lAudioCounts >= 1) return content.lAudioCounts;
  std::int32_t count = 0;
  for (const FollowReadItem& item : content.vtItem) count += static_cast<std::int32_t>(item.vtAnswersItem.size());
  return count;
}

const char* ModeFormat(const WorkInfo4& item) {
  const bool words = item.resourceType == kWordReadingResourceType;
  switch (item.speekingtype) {
    case 1:
      return words ? "[单词跟读/%ld次]" : "[逐句跟读/%ld次]";
    case 2:
      return words ? "[单词通读/%ld次]" : "[独立通读/%ld次]";
    case 3:
      // Word reading has no type-3 format, so it gets null here and its title stays empty.
      return words ? nullptr : "[选段背诵/%ld次]";
    default:
      return nullptr;
  }
}

}  // namespace

void FillFromSubmission(StudentResultRow& row, const DoWorkRecord& record) {
  row.doWorkId = record.strDoWorkId;
  row.submitted = true;
  row.submitDate = record.nSubmitDate;
  row.recvStatus = record.nResRecvStatu;
  row.commented = !record.strCommentContent.empty();
  switch (record.nModuleId) {
    case kModuleFollowRead:
      row.score = record.fActualScore;
      row.count = record.nSubmitCount;
      row.recordings = CountRecordings(record.AnswersContentOfTongBuGenDu);
      // Follow-read returns here, so its row's uploaded and correctable flags keep their earlier
      // values. An unknown module (the default) also leaves the score and both flags untouched.
      return;
    case kModuleListenSpeak:
      row.score = record.AnswersContentOfTingShuoMoKao.scores.fActualScore;
      break;
    case kModuleOnlineAnswer:
      row.score = record.AnswersContentOfOnlineAnswer.scores.fActualScore;
      break;
    case kModuleVideoExplain:
      row.score = MasteredRate(record.AnswersContentOfVideoExplan.scores);
      row.masteredPercent = GetMasteredPercent(record.AnswersContentOfVideoExplan.scores);
      break;
    default:
      return;
  }
  row.uploaded = record.nWorkStatus == kWorkStatusChecked;
  row.correctable = row.uploaded || record.bSubjectiveHadCorrected != 0;
}

float MasteredRate(const VideoExplainScores& scores) {
  VideoExplainScores copy = scores;
  return GetMasteredRate(copy);
}

std::string FollowReadModeTitle(const WorkInfo4& item) {
  const char* format = ModeFormat(item);
  if (!format) return {};
  char text[64];
  // readtimes is cast to long to match the %ld in every format. A longer result is cut to fit the
  // 64-byte buffer.
  std::snprintf(text, sizeof text, format, static_cast<long>(item.readtimes));
  return text;
}
