// Correction of listening-speaking, follow-read, online-answer and video
// work; see work_correct.h.
#include "correct/work_correct.h"

#include <sys/stat.h>

#include <memory>
#include <optional>

#include <json/reader.h>
#include <json/value.h>

#include "correct/correct_codes.h"
#include "correct/correct_result_json.h"
#include "correct/ref_media.h"
#include "correct/work_folders.h"
#include "correct/work_package.h"
#include "platform/win/named_mutex.h"
#include "platform/win/shell_folders.h"
#include "service/web_api_obj.h"
#include "shell/helpers_digest.h"
#include "shell/helpers_path.h"
#include "shell/helpers_text.h"
#include "shell/json_document.h"
#include "shell/launchers.h"
#include "shell/log_file.h"

namespace {

// The version folder's copy of the paper's examination data; PrepareSharedRefAnswer fetches it
// again only when the copy no longer parses as JSON.
constexpr char kSharedRefFile[] = "refAnswer.json";

// The log texts of one work type, each followed by the value it names.
struct LogTexts {
  // RunCorrector follows missingPackage with the package address, parseFailure with the Res folder
  // path, and success with the DoWork id, "资源:" and the main.json path; the other three are
  // followed by the DoWork id.
  const char* noAddress;
  const char* wrongModule;
  const char* start;
  const char* missingPackage;
  const char* parseFailure;
  const char* success;
};

constexpr LogTexts kListenSpeakLog{
    "批阅听说模考DoWorkPackageUrl为空,结束批阅-DoWorkId:", "批阅听说模考 m_nModuleId 错误,结束批阅-DoWorkId:",
    "批阅听说模考-DoWorkId:", "听说模考资源下载失败:", "听说模考资源解析失败:", "批阅听说模考成功-DoWorkId:"};
constexpr LogTexts kFollowReadLog{
    "批阅同步跟 DoWorkPackageUrl为空,结束批阅-DoWorkId:", "批阅同步跟m_nModuleId为错误,结束批阅-DoWorkId:",
    "批阅同步跟读-DoWorkId:", "同步跟读资源下载失败:", "同步跟读资源解析失败:", "批阅同步跟读成功-DoWorkId:"};
constexpr LogTexts kOnlineAnswerLog{
    "批阅在线作答 DoWorkPackageUrl为空,结束批阅-DoWorkId:", "批阅在线作答m_nModuleId错误,结束批阅-DoWorkId:",
    "批阅在线作答-DoWorkId:", "线上作答资源下载失败:", "在线作答资源解析失败:", "批阅在线作答成功-DoWorkId:"};
constexpr LogTexts kVideoExplainLog{
    "批阅视频讲解 DoWorkPackageUrl为空,结束批阅-DoWorkId:", "批阅视频讲解m_nModuleId错误,结束批阅-DoWorkId:",
    "批阅视频讲解-DoWorkId:", "视频讲解资源下载失败:", "视频讲解资源解析失败:", "批阅视频讲解成功-DoWorkId:"};

void WorkLog(const std::string& text) { UserLog().WriteLog(text); }

// A missing or zero-byte Res.zip, or a folder of that name, counts as no package, so RunCorrector
// returns 2 and does not try to unpack it.
bool IsNonEmptyWorkFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Only ASCII A to Z is folded, so any other byte, UTF-8 text included, must match exactly: "V12a"
// equals "v12A", but "v1" never equals "v12".
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The steps every corrector shares, with the work type's own parts.
struct CorrectorSteps {
  std::int32_t module;
  const LogTexts& log;
  // Runs before the package is checked, so it happens even for a submission whose package is
  // missing.
  void (*beforePackage)(DoWorkRecord&, std::int32_t teacherId);
  void (*fillHead)(DoWorkRecord&);
  // load and mainJsonFile are called unconditionally and must be set; every other step may be null
  // and is then skipped.
  int (*load)(DoWorkRecord&, const std::string& resDir);
  const std::string& (*mainJsonFile)(const DoWorkRecord&);
  void (*shared)(DoWorkRecord&, std::int32_t teacherId);
  void (*merge)(DoWorkRecord&);
};

// The cheap checks come first: a null record, an empty package address or another module returns 1
// with nResRecvStatu untouched, and every case except the null record writes one log line.
int RunCorrector(DoWorkRecord* record, const CorrectContext& context, const CorrectorSteps& steps) {
  if (!record) return kCorrectRecordUnusable;
  if (record->strDoWorkPackageUrl.empty()) {
    WorkLog(steps.log.noAddress + record->strDoWorkId);
    return kCorrectRecordUnusable;
  }
  if (record->nModuleId != steps.module) {
    WorkLog(steps.log.wrongModule + record->strDoWorkId);
    return kCorrectRecordUnusable;
  }
  WorkLog(steps.log.start + record->strDoWorkId);
  if (steps.beforePackage) steps.beforePackage(*record, context.teacherId);
  // An id that cannot name a folder has no work folder, so no package.
  const std::string workFolder = GetStudentWorkFolder(context.teacherId, *record);
  if (workFolder.empty() || !IsNonEmptyWorkFile(workFolder + "/Res.zip")) {
    WorkLog(steps.log.missingPackage + record->strDoWorkPackageUrl);
    record->nResRecvStatu = kResNotReceived;
    return kCorrectPackageMissing;
  }
  // Runs before the load because the loaders copy the content before filling it, so the DoWork id
  // and user id written here stay in the loaded scores.
  if (steps.fillHead) steps.fillHead(*record);
  const std::string resDir = workFolder + "/Res";
  // An already unpacked Res is tried first; only when it does not load is Res.zip unpacked and the
  // load tried once more, and a failure of either gives 3.
  if (!steps.load(*record, resDir) && !(UnpackWorkPackage(workFolder) && steps.load(*record, resDir))) {
    WorkLog(steps.log.parseFailure + resDir);
    record->nResRecvStatu = kResUnreadable;
    return kCorrectPackageUnreadable;
  }
  if (steps.shared) {
    win::NamedMutex versionMutex;
    // When CreateSingleMutex fails, another task holds the version's mutex; this step is then
    // skipped without waiting, and the correction still succeeds.
    if (CreateSingleMutex(WorkVersionMutexName(*record), versionMutex)) {
      steps.shared(*record, context.teacherId);
      CloseMutexHandle(versionMutex);
    }
  }
  // Marks are merged only for work the service has checked (nWorkStatus 4), and never offline;
  // video and follow-read correctors have no merge step.
  if (steps.merge && !context.IsOffline() && record->nWorkStatus == kWorkStatusChecked) steps.merge(*record);
  // Set only here; each failure after the package lookup stores its own status instead.
  record->nResRecvStatu = kResReceived;
  WorkLog(steps.log.success + record->strDoWorkId + "资源:" + steps.mainJsonFile(*record));
  return kCorrectOk;
}

void PrepareShared(DoWorkRecord& record, std::int32_t teacherId) { PrepareSharedRefAnswer(teacherId, record); }

template <typename Content>
void FillScoreHead(Content& content, const DoWorkRecord& record) {
  content.scores.strDoWorkID = record.strDoWorkId;
  content.scores.nSubmitUserID = record.nUserId;
}

// The answer file becomes the correction-result JSON and four zero bytes,
// which the correcting program reads as the end of the text.
void WriteAnswerFile(const std::string& path, const std::string& json) {
  // An empty path writes nothing.
  if (path.empty()) return;
  (void)win::WriteFileAtomically(path, json + std::string(4, '\0'));
}

template <typename Scores, typename Content>
void MergeServiceScores(const Scores& service, Content& content) {
  // fActualScore restarts at zero and sums only the items the service names: own items v1 (3) and
  // v2 (5) with service item "V1" scored 4 leave v1 at 4, v2 at 5, and a total of 4.
  content.scores.fActualScore = 0.0f;
  for (const auto& [key, serviceItem] : service.mapContentItem) {
    // Each service entry updates at most the first own item whose strVersionID matches; the own
    // map's keys are not compared.
    for (auto& [ownKey, item] : content.scores.mapContentItem) {
      if (!EqualsIgnoringCase(item.strVersionID, key)) continue;
      item.nScore = serviceItem.nScore;
      item.nAssess = serviceItem.nAssess;
      content.scores.fActualScore += serviceItem.nScore;
      break;
    }
  }
}

}  // namespace

std::string WorkVersionMutexName(const DoWorkRecord& record) {
  // Ids that may name a folder hold no '\'; the "Local\" namespace keeps a
  // work id such as "Global" from being read as a namespace.
  return "Local\\" + record.strWorkId + "\\" + record.strVersionId;
}

int IsValidJsonFile(const std::string& path) {
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes) return 0;
  return ParseJsonDocument(StripUtf8Bom(*bytes)) ? 1 : 0;
}

void PrepareSharedRefAnswer(std::int32_t teacherId, const DoWorkRecord& record) {
  win::NamedMutex versionMutex;
  // The service request and the media downloads below happen only in the task that created the
  // mutex.
  if (!CreateSingleMutex(WorkVersionMutexName(record), versionMutex)) return;
  const std::string versionFolder = GetWorkVersionFolder(teacherId, record);
  // An id that is not a plain folder name gives an empty version folder, and then nothing is
  // fetched.
  if (versionFolder.empty() || !CreateDirectories(versionFolder + "/Res")) return;
  const std::string shared = versionFolder + "/" + kSharedRefFile;
  if (!IsValidJsonFile(shared)) {
    std::string paper;
    // A failed request or an empty paper leaves no file, so the next correction of the version
    // asks again.
    if (!ZWebApiObj::GetInstance()->GetExaminationData(record.strVersionId, paper) || paper.empty()) return;
    if (!win::WriteFileAtomically(shared, paper)) return;
  }
  // Runs whether the paper was just fetched or was already present.
  DownloadJsonMedia(shared, versionFolder + "/Res");
}

void FetchListenSpeakCorrectResult(DoWorkRecord& record) {
  ListenSpeakContent& content = record.AnswersContentOfTingShuoMoKao;
  // Skipped only when a merge was done and main.json is still there; when the flag is set but
  // main.json is gone, the merge runs again.
  if (record.bFinishLoadUploadResult && IsNonEmptyWorkFile(content.strMainJsonFile)) return;
  ListenSpeakScores service;
  // A failed request returns before the content, the answer file or the flag changes.
  if (!ZWebApiObj::GetInstance()->GetListenWorkCorrectContents(record.strDoWorkId, service)) return;
  MergeServiceScores(service, content);
  WriteAnswerFile(content.strUserAnswersJsonFile, BuildCorrectResultJson(content.scores));
  record.bFinishLoadUploadResult = 1;
}

void FetchOnlineAnswerCorrectResult(DoWorkRecord& record) {
  OnlineAnswerContent& content = record.AnswersContentOfOnlineAnswer;
  if (record.bFinishLoadUploadResult && IsNonEmptyWorkFile(content.strMainJsonFile)) return;
  OnlineAnswerScores service;
  if (!ZWebApiObj::GetInstance()->GetWorkAnswers(record.strDoWorkId, service)) return;
  MergeServiceScores(service, content);
  WriteAnswerFile(content.strUserAnswersJsonFile, BuildCorrectResultJson2(content.scores));
  record.bFinishLoadUploadResult = 1;
}

int CorrectListenSpeak(DoWorkRecord* record, const CorrectContext& context) {
  // Built once, on the first call; listening-speaking prepares nothing before the package and
  // instead downloads its reference media under the version mutex once the package has loaded.
  static const CorrectorSteps steps{
      kModuleListenSpeak,
      kListenSpeakLog,
      nullptr,
      [](DoWorkRecord& r) { FillScoreHead(r.AnswersContentOfTingShuoMoKao, r); },
      [](DoWorkRecord& r, const std::string& resDir) { return r.AnswersContentOfTingShuoMoKao.LoadFromPackage(resDir); },
      [](const DoWorkRecord& r) -> const std::string& { return r.AnswersContentOfTingShuoMoKao.strMainJsonFile; },
      [](DoWorkRecord& r, std::int32_t teacherId) { DownloadListenSpeakRefMedia(teacherId, r); },
      FetchListenSpeakCorrectResult};
  return RunCorrector(record, context, steps);
}

int CorrectOnlineAnswer(DoWorkRecord* record, const CorrectContext& context) {
  // Online answers prepare the shared reference answers before the package check and merge the
  // service's marks, with no step under RunCorrector's mutex.
  static const CorrectorSteps steps{
      kModuleOnlineAnswer,
      kOnlineAnswerLog,
      PrepareShared,
      [](DoWorkRecord& r) { FillScoreHead(r.AnswersContentOfOnlineAnswer, r); },
      [](DoWorkRecord& r, const std::string& resDir) { return r.AnswersContentOfOnlineAnswer.LoadFromPackage(resDir); },
      [](const DoWorkRecord& r) -> const std::string& { return r.AnswersContentOfOnlineAnswer.strMainJsonFile; },
      nullptr,
      FetchOnlineAnswerCorrectResult};
  return RunCorrector(record, context, steps);
}

int CorrectVideoExplain(DoWorkRecord* record, const CorrectContext& context) {
  // Video work has no merge step, so fActualScore stays at the zero its loader sets.
  static const CorrectorSteps steps{
      kModuleVideoExplain,
      kVideoExplainLog,
      PrepareShared,
      [](DoWorkRecord& r) { FillScoreHead(r.AnswersContentOfVideoExplan, r); },
      [](DoWorkRecord& r, const std::string& resDir) { return r.AnswersContentOfVideoExplan.LoadFromPackage(resDir); },
      [](const DoWorkRecord& r) -> const std::string& { return r.AnswersContentOfVideoExplan.strMainJsonFile; },
      nullptr,
      nullptr};
  return RunCorrector(record, context, steps);
}

int CorrectFollowRead(DoWorkRecord* record, const CorrectContext& context) {
  // Follow-read work fills no score head and never touches the version folder.
  static const CorrectorSteps steps{
      kModuleFollowRead,
      kFollowReadLog,
      nullptr,
      nullptr,
      [](DoWorkRecord& r, const std::string& resDir) {
        // Receives only resDir, which is already known, so it is dropped.
        std::string loadedFrom;
        return LoadFollowReadPackage(resDir, loadedFrom, r.AnswersContentOfTongBuGenDu);
      },
      [](const DoWorkRecord& r) -> const std::string& { return r.AnswersContentOfTongBuGenDu.strMainJsonFile; },
      nullptr,
      nullptr};
  return RunCorrector(record, context, steps);
}
