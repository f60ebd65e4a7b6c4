/*
 * Handles the round trip to the correcting program. A page's submissions go out as a
 * module-specific check file (BuildCheckFile, OpenCorrectProgram). Answers come back as
 * "&"-separated WM_COPYDATA text; ParseAmpRecord splits it into eight fields and ApplyAnswerRecord
 * changes the matching submission in memory. FlushCorrections later writes the changed submissions
 * to disk. HandleCorrectCopyData routes the page's two copy-data codes: a batch notice is stored
 * by id and posted, to be read later with TakeBatchNotice. ApplyPageAnswer falls back to the
 * collected details of the handed item once the page has moved on.
 */
#include "check/correct_program_handoff.h"

#include <cctype>
#include <charconv>
#include <optional>

#include "check/check_page_openers.h"
#include "check/result_records.h"
#include "correct/check_files.h"
#include "platform/win/copy_data_text.h"
#include "platform/win/message.h"
#include "service/work_info_record.h"
#include "shell/launchers.h"
#include "shell/msg_store.h"
#include "ui/message_box.h"
#include "userdata/user_obj.h"

namespace {

// Fields 0 to 6 take the pieces before the first seven "&"; field 7 is always the piece after the
// last "&".
constexpr std::size_t kFieldsBeforeLast = 7;
constexpr UINT kUnsavedFlags = MB_FLAG_WARNING;

// The correcting program's user id: the leading decimal digits, 0 without
// any. No sign or blank is taken, and digits beyond int32 name nobody:
// cutting them down would name another student.
std::optional<std::int32_t> LeadingUserId(const std::string& text) {
  // Gives 0, not nullopt, when there is no leading digit. from_chars stops at the first non-digit,
  // so "12ab" gives 12. Too many digits, such as "99999999999", give an out-of-range error and
  // nullopt.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return 0;
  std::int32_t value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return std::nullopt;
  return value;
}

// A record without a name still has to be told apart in the message.
std::string StudentName(const DoWorkRecord& record) {
  return record.strUserName.empty() ? std::to_string(record.nUserId) : record.strUserName;
}

// The collected details' key of an item.
bool SameCollectedItem(const WorkInfo4& a, const WorkInfo4& b) {
  return a.workId == b.workId && a.versionId == b.versionId;
}

DoWorkRecord* FindAnswered(std::vector<DoWorkRecord>& submissions, std::int32_t userId, const std::string& doWorkId) {
  for (DoWorkRecord& record : submissions)
    if (record.nUserId == userId && record.strDoWorkId == doWorkId) return &record;
  return nullptr;
}

}  // namespace

ManualCorrectReport ParseAmpRecord(const std::string& text) {
  ManualCorrectReport fields;
  std::size_t start = 0;
  std::size_t taken = 0;
  // Tracing "1&a&b&&&v&m&d": seven "&" give fields 0 to 6 = 1, a, b, "", "", v, m and field 7 = d.
  // Any "&" beyond the seventh still moves start, so those pieces are dropped.
  for (std::size_t amp = text.find('&'); amp != std::string::npos; amp = text.find('&', start)) {
    if (taken < kFieldsBeforeLast) fields[taken++] = text.substr(start, amp - start);
    start = amp + 1;
  }
  fields[7] = text.substr(start);
  return fields;
}

bool ApplyAnswerRecord(std::vector<DoWorkRecord>& submissions, const std::string& text) {
  const ManualCorrectReport report = ParseAmpRecord(text);
  // Field 0 holds the student id and field 7 the doWorkId used for matching; if either is empty
  // there is nothing to apply.
  if (report[0].empty() || report[7].empty()) return false;
  const std::optional<std::int32_t> userId = LeadingUserId(report[0]);
  if (!userId) return false;
  // Only the first submission with this student and doWorkId is changed; later duplicates are left
  // alone.
  DoWorkRecord* record = FindAnswered(submissions, *userId, report[7]);
  if (!record) return false;
  float reply = 0.0f;
  switch (record->nModuleId) {
    case kModuleListenSpeak:
      ApplyListenSpeakCorrectContents(report, *record);
      reply = record->AnswersContentOfTingShuoMoKao.scores.fActualScore;
      break;
    case kModuleOnlineAnswer:
      ApplyWorkAnswers(report, *record);
      reply = record->AnswersContentOfOnlineAnswer.scores.fActualScore;
      break;
    case kModuleVideoExplain:
      // From the items: the stored rate may predate them.
      reply = MasteredRate(record->AnswersContentOfVideoExplan.scores);
      break;
    default:
      return false;
  }
  // The reply goes out only after a module branch has changed the record. The unsigned cast is
  // exact because LeadingUserId never yields a negative id.
  SendScoreToGradewell(static_cast<std::uint32_t>(*userId), reply);
  return true;
}

std::vector<std::string> FlushCorrections(std::vector<DoWorkRecord>& submissions) {
  std::vector<std::string> unsaved;
  for (DoWorkRecord& record : submissions) {
    // Listen-speak and online-answer submissions are written. Every other module counts as written
    // and is never reported.
    const bool written = record.nModuleId == kModuleListenSpeak    ? ApplyManualCorrectResult(&record)
                         : record.nModuleId == kModuleOnlineAnswer ? ApplyManualCorrectResult2(&record)
                                                                   : true;
    // A record that failed to write stays changed in memory, so the next flush writes it again.
    if (!written) unsaved.push_back(StudentName(record));
  }
  return unsaved;
}

std::string UnsavedCorrectionsText(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::string text = "以下学生的批改结果未能保存，请检查磁盘后重试：";
  // Names are joined by "、" with no leading separator: {"A","B"} gives the prefix followed by
  // "A、B".
  for (std::size_t i = 0; i < names.size(); ++i) text += (i ? "、" : "") + names[i];
  return text;
}

void TellUnsavedCorrections(const std::vector<std::string>& names, HWND parent) {
  const std::string text = UnsavedCorrectionsText(names);
  // A timeout of 0 keeps the box open until the teacher closes it.
  if (!text.empty()) GetCheckPageOpeners().messageBox(parent, "提示", text, kUnsavedFlags, 0);
}

void CommitCorrections(std::vector<DoWorkRecord>& submissions, HWND parent) {
  TellUnsavedCorrections(FlushCorrections(submissions), parent);
}

bool ApplyPageAnswer(std::vector<DoWorkRecord>& submissions, const WorkInfo4& shown, const WorkInfo4& handed,
                     const std::string& text, HWND parent) {
  if (ApplyAnswerRecord(submissions, text)) return true;
  // With no handed item, or with the handed item being the one shown, the page's own submissions
  // were the only candidates.
  if (handed.workId.empty() || SameCollectedItem(handed, shown)) return false;
  std::vector<DoWorkRecord> collected;
  GetUserObj().GetWorkDetails(handed.workId, handed.versionId, collected);
  if (!ApplyAnswerRecord(collected, text)) return false;
  // Only the answered submission is changed, unless an earlier write of
  // the item failed: those are tried again with it.
  std::vector<std::string> unsaved = FlushCorrections(collected);
  // Posted, so the box opens after the correcting program's send has returned rather than inside
  // the copy-data handling.
  if (!unsaved.empty())
    win::PostTask(parent, [unsaved = std::move(unsaved), parent] { TellUnsavedCorrections(unsaved, parent); });
  return true;
}

std::string BuildCheckFile(std::vector<DoWorkRecord>& submissions, const std::string& doWorkId,
                           const WorkInfo4& item) {
  // The first submission's module chooses the writer for the whole set.
  if (submissions.empty()) return {};
  const std::int32_t teacher = GetUserObj().GetUserId();
  switch (submissions.front().nModuleId) {
    case kModuleListenSpeak:
      return WriteListenSpeakCheckFile(teacher, doWorkId, submissions, item.checkedResource);
    case kModuleVideoExplain:
      return WriteVideoExplainCheckFile(teacher, doWorkId, submissions, item.checkedResource);
    case kModuleOnlineAnswer:
      return WriteOnlineAnswerCheckFile(teacher, doWorkId, submissions, item.checkedResource);
    default:
      return {};
  }
}

void OpenCorrectProgram(std::vector<DoWorkRecord>& submissions, const std::string& doWorkId,
                        const WorkInfo4& item, long correctType) {
  // An empty path from BuildCheckFile is passed on unchanged.
  StartGradewell(BuildCheckFile(submissions, doWorkId, item), correctType);
}

void HandleCorrectCopyData(const CorrectAnswerCodes& codes, WPARAM code, LPARAM copyData, HWND mainWindow,
                           const std::function<void(const std::string&)>& applyRecord) {
  // Answers are applied at once inside WM_COPYDATA; only batch notices are deferred.
  if (code == codes.record) {
    applyRecord(win::CopyDataText(copyData));
  } else if (code == codes.batch) {
    // The notice is handled after the sender's call has returned.
    const std::int32_t id = SaveCopyDataString(win::CopyDataText(copyData));
    // lParam carries only the registry id; the text stays in the registry until TakeBatchNotice
    // takes it.
    win::PostMessage(mainWindow, codes.batchMessage, 0, static_cast<LPARAM>(id));
  }
}

// The text is taken out of the registry, so a second call with the same id gives an empty string,
// which ApplyCorrectBatch ignores.
std::string TakeBatchNotice(LPARAM id) { return TakeCopyDataString(static_cast<std::int32_t>(id), true); }
