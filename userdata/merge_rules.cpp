#include "userdata/merge_rules.h"

#include <algorithm>

#include "correct/unit_test_correct.h"
#include "shell/helpers_path.h"
#include "shell/log_file.h"

namespace {

bool Exists(const std::string& path) { return !path.empty() && HasArchiveAttribute(path); }

// The files of modules 15, 123 and 124, which share one content layout.
bool FileMissingHere(const std::string& mine, const std::string& theirs) { return !Exists(mine) && Exists(theirs); }

void ExcludeCard(const DoWorkRecord& record, const std::string& logLine, const char* reason,
                 DetailMergeContext& context) {
  UserLog().WriteLog(logLine);
  if (!context.offline) context.reports.push_back({MergeServiceReport::kInvalidWork, record.strDoWorkId, reason, 0, {}});
}

// Modules 123 and 124: a newer submission of the same student and resource
// wins; the same submission takes the first file it brings that was missing.
template <typename Content>
void MergeContentRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list, Content DoWorkRecord::*part) {
  DoWorkRecord* same = FindRecordByDoWorkId(list, record.strDoWorkId);
  if (!same) {
    DoWorkRecord* other = FindRecordByUserAndVersion(list, record.nUserId, record.GetVersionId());
    if (!other)
      list.push_back(record);
    else if (record.nSubmitDate > other->nSubmitDate)
      *other = record;
    return;
  }
  same->strCommentContent = record.strCommentContent;
  const Content& mine = same->*part;
  const Content& theirs = record.*part;
  if (FileMissingHere(mine.strMainJsonFile, theirs.strMainJsonFile) ||
      FileMissingHere(mine.strRefAnswerJsonFile, theirs.strRefAnswerJsonFile) ||
      FileMissingHere(mine.strUserAnswersJsonFile, theirs.strUserAnswersJsonFile))
    *same = record;
}

}  // namespace

DoWorkRecord* FindRecordByDoWorkId(std::vector<DoWorkRecord>& list, const std::string& doWorkId) {
  auto found = std::find_if(list.begin(), list.end(), [&](const DoWorkRecord& r) { return r.strDoWorkId == doWorkId; });
  return found == list.end() ? nullptr : &*found;
}

DoWorkRecord* FindRecordByUserAndVersion(std::vector<DoWorkRecord>& list, std::int32_t userId,
                                         const std::string& versionId) {
  auto found = std::find_if(list.begin(), list.end(), [&](const DoWorkRecord& r) {
    return r.nUserId == userId && r.GetVersionId() == versionId;
  });
  return found == list.end() ? nullptr : &*found;
}

DoWorkRecord* FindRecordByUserClassCode(std::vector<DoWorkRecord>& list, std::int32_t userId, std::int32_t classId,
                                        std::int32_t codeId) {
  auto found = std::find_if(list.begin(), list.end(), [&](const DoWorkRecord& r) {
    return r.nUserId == userId && r.nClassID == classId && r.nCodeId == codeId;
  });
  return found == list.end() ? nullptr : &*found;
}

void ReplaceRecordByDoWorkId(const DoWorkRecord& record, std::vector<DoWorkRecord>& list) {
  if (DoWorkRecord* same = FindRecordByDoWorkId(list, record.strDoWorkId)) *same = record;
}

void MergeFollowReadRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list) {
  DoWorkRecord* same = FindRecordByDoWorkId(list, record.strDoWorkId);
  if (!same) {
    DoWorkRecord* other = FindRecordByUserAndVersion(list, record.nUserId, record.GetVersionId());
    if (!other) {
      list.push_back(record);
      return;
    }
    const std::int32_t submits = std::max(other->nSubmitCount, record.nSubmitCount);
    if (record.fActualScore > other->fActualScore) *other = record;
    other->nSubmitCount = submits;
    return;
  }
  if (!Exists(same->AnswersContentOfTongBuGenDu.strMainJsonFile) &&
      Exists(record.AnswersContentOfTongBuGenDu.strMainJsonFile)) {
    *same = record;
    return;
  }
  const std::int32_t submits = std::max(same->nSubmitCount, record.nSubmitCount);
  if (record.fActualScore > same->fActualScore) *same = record;
  same->nSubmitCount = submits;
  same->strCommentContent = record.strCommentContent;
}

void MergeListeningRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list) {
  DoWorkRecord* same = FindRecordByDoWorkId(list, record.strDoWorkId);
  if (!same) {
    list.push_back(record);
    return;
  }
  same->strCommentContent = record.strCommentContent;
  if (!Exists(same->AnswersContentOfTingShuoMoKao.strMainJsonFile) &&
      Exists(record.AnswersContentOfTingShuoMoKao.strMainJsonFile))
    *same = record;
}

void MergeVideoRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list) {
  MergeContentRecord(record, list, &DoWorkRecord::AnswersContentOfVideoExplan);
}

void MergeOnlineAnswerRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list) {
  MergeContentRecord(record, list, &DoWorkRecord::AnswersContentOfOnlineAnswer);
}

void MergeUnitTestRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list, DetailMergeContext& context) {
  const std::string& picA = record.scorrectresult.strPicALocalPath;
  if (DoWorkRecord* same = FindRecordByDoWorkId(list, record.strDoWorkId)) {
    same->strCommentContent = record.strCommentContent;
    if (!IsCardFileValid(same->scorrectresult) && IsCardFileValid(record.scorrectresult)) *same = record;
    return;
  }
  if (record.nUserId == 0) {
    ExcludeCard(record, "单元测试--排除无法识别的作业--DoWorkID=" + record.strDoWorkId + "  资源:" + picA,
                "答题卡学生ID未填涂或图片无法识别", context);
    return;
  }
  ZStudentObj student;
  if (!context.findClassStudent || !context.findClassStudent(record.nClassID, record.nUserId, student)) {
    ExcludeCard(record,
                "单元测试--排除非班级成员的的作业--DoWorkID=" + record.strDoWorkId +
                    "  ClassID:" + std::to_string(record.nClassID) + "  UserID:" + std::to_string(record.nUserId) +
                    "  资源:" + picA,
                "非班级学生", context);
    return;
  }
  if (record.scorrectresult.strPicBLocalPath == record.scorrectresult.strPicCLocalPath) {
    ExcludeCard(record,
                "单元测试--答题卡B面识别不出--DoWorkID=" + record.strDoWorkId + "  资源:" +
                    record.scorrectresult.strPicBLocalPath,
                "答题卡B面图片无法识别", context);
    return;
  }
  DoWorkRecord named = record;
  named.strUserName = student.userName;
  DoWorkRecord* earlier = FindRecordByUserClassCode(list, named.nUserId, named.nClassID, named.nCodeId);
  if (!earlier) {
    if (!context.offline)
      context.reports.push_back(
          {MergeServiceReport::kWorkUser, named.strDoWorkId, {}, named.nUserId, named.strUserName});
    list.push_back(named);
    return;
  }
  if (named.nSubmitDate > earlier->nSubmitDate) {
    UserLog().WriteLog("单元测试--将作业:" + named.strDoWorkId + " 资源:" + picA + " 覆盖 作业:" +
                       earlier->strDoWorkId + " 资源:" + earlier->scorrectresult.strPicALocalPath);
    *earlier = named;
    return;
  }
  UserLog().WriteLog("单元测试--排除重复的作业:" + named.strDoWorkId + "  UserID:" + std::to_string(named.nUserId) +
                     " Name:" + named.strUserName + "  资源:" + picA);
}

void MergeDetailRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list, DetailMergeContext& context) {
  switch (record.nModuleId) {
    case 5: MergeUnitTestRecord(record, list, context); return;
    case 10: MergeFollowReadRecord(record, list); return;
    case 15: MergeListeningRecord(record, list); return;
    case 123: MergeVideoRecord(record, list); return;
    case 124: MergeOnlineAnswerRecord(record, list); return;
    default: return;
  }
}
