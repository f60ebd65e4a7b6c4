/*
 * Merges records into a detail's list through DetailRecordList, which keeps three hash maps from a
 * key to the ascending positions of matching records in the caller's vector. The maps are built
 * once by the constructor and kept in step by Append and Replace, so each lookup returns the first
 * matching position. MergeDetailRecord picks a rule by module. Each rule first looks for the same
 * submission by do-work id, then for the student's other submission, and appends, replaces or
 * keeps. Unit-test exclusions are logged and queued as reports in the context. The FindRecord*
 * functions scan a plain vector linearly.
 */
#include "userdata/merge_rules.h"

#include <algorithm>

#include "correct/unit_test_correct.h"
#include "shell/helpers_path.h"
#include "shell/log_file.h"

namespace {

// An empty path counts as absent without touching the disk.
bool Exists(const std::string& path) { return !path.empty() && HasArchiveAttribute(path); }

// Whether the copy in the list lacks a file the incoming one has. The same
// path cannot be both, which spares a collection that meets its own
// submissions again two file looks per record.
bool FileMissingHere(const std::string& mine, const std::string& theirs) {
  // Example: mine "" and theirs an existing file gives true, so the incoming record replaces the
  // kept one.
  return mine != theirs && !Exists(mine) && Exists(theirs);
}

void ExcludeCard(const DoWorkRecord& record, const std::string& logLine, const char* reason,
                 DetailMergeContext& context) {
  // Always logged; a report is queued only when online, with no user id or name for kInvalidWork.
  UserLog().WriteLog(logLine);
  if (!context.offline)
    context.reports.push_back({MergeServiceReport::kInvalidWork, record.strDoWorkId, reason, 0, {}});
}

// Modules 123 and 124: a newer submission of the same student and resource
// wins; the same submission takes the first file it brings that was missing.
template <typename Content>
void MergeContentRecord(const DoWorkRecord& record, DetailRecordList& list, Content DoWorkRecord::*part) {
  DoWorkRecord* same = list.FindByDoWorkId(record.strDoWorkId);
  // No same submission: another submission of this student and resource is replaced only by a
  // strictly newer submit date, so an equal date keeps the record already listed.
  if (!same) {
    DoWorkRecord* other = list.FindByUserAndVersion(record.nUserId, record.strVersionId);
    if (!other)
      list.Append(record);
    else if (record.nSubmitDate > other->nSubmitDate)
      list.Replace(*other, record);
    return;
  }
  // Copied before the file check, so the comment is kept whether or not the whole record is
  // replaced.
  same->strCommentContent = record.strCommentContent;
  const Content& mine = same->*part;
  const Content& theirs = record.*part;
  // Short-circuits on the first missing file; any one of the three replaces the whole record.
  if (FileMissingHere(mine.strMainJsonFile, theirs.strMainJsonFile) ||
      FileMissingHere(mine.strRefAnswerJsonFile, theirs.strRefAnswerJsonFile) ||
      FileMissingHere(mine.strUserAnswersJsonFile, theirs.strUserAnswersJsonFile))
    list.Replace(*same, record);
}

template <typename Key, typename Map>
const std::vector<std::size_t>* FindPositions(const Map& map, const Key& key) {
  // Null only for an absent key; RemovePosition erases emptied entries, so a present key always
  // has at least one position, which First's front() needs.
  auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

template <typename Key, typename Map>
void AddPosition(Map& map, Key&& key, std::size_t position) {
  // Inserting at lower_bound keeps positions ascending. Example: {2, 7} plus 4 gives {2, 4, 7}, so
  // the first listed match stays the answer.
  std::vector<std::size_t>& positions = map[std::forward<Key>(key)];
  // Appends come last; a replaced record goes back to its place.
  positions.insert(std::lower_bound(positions.begin(), positions.end(), position), position);
}

template <typename Key, typename Map>
void RemovePosition(Map& map, const Key& key, std::size_t position) {
  auto found = map.find(key);
  if (found == map.end()) return;
  std::vector<std::size_t>& positions = found->second;
  positions.erase(std::remove(positions.begin(), positions.end(), position), positions.end());
  // Dropping the empty vector keeps the rule that a found key has positions.
  if (positions.empty()) map.erase(found);
}

std::size_t Combine(std::size_t seed, std::size_t value) {
  // Mixes value into seed with shifts of seed, so the order of combined fields changes the hash.
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

DoWorkRecord* FindRecordByDoWorkId(std::vector<DoWorkRecord>& list, const std::string& doWorkId) {
  auto found = std::find_if(list.begin(), list.end(), [&](const DoWorkRecord& r) { return r.strDoWorkId == doWorkId; });
  // The pointer is into the vector and is invalidated by anything that reallocates it.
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
  // Only the first record with that id is overwritten; later duplicates stay as they are.
  if (DoWorkRecord* same = FindRecordByDoWorkId(list, record.strDoWorkId)) *same = record;
}

// ---- DetailRecordList ------------------------------------------------------

std::size_t DetailRecordList::KeyHash::operator()(const UserVersion& key) const {
  // The cast to uint32 takes a negative id's bit pattern rather than sign-extending it.
  return Combine(std::hash<std::string>()(key.versionId), static_cast<std::uint32_t>(key.userId));
}

std::size_t DetailRecordList::KeyHash::operator()(const UserClassCode& key) const {
  std::size_t seed = static_cast<std::uint32_t>(key.userId);
  seed = Combine(seed, static_cast<std::uint32_t>(key.classId));
  return Combine(seed, static_cast<std::uint32_t>(key.codeId));
}

DetailRecordList::DetailRecordList(std::vector<DoWorkRecord>& records) : records_(&records) {
  // Positions are indexed in ascending order, so each key's vector starts sorted.
  for (std::size_t position = 0; position < records.size(); ++position) Index(position);
}

void DetailRecordList::Index(std::size_t position) {
  const DoWorkRecord& r = (*records_)[position];
  AddPosition(byDoWorkId_, r.strDoWorkId, position);
  AddPosition(byUserVersion_, UserVersion{r.nUserId, r.strVersionId}, position);
  AddPosition(byUserClassCode_, UserClassCode{r.nUserId, r.nClassID, r.nCodeId}, position);
}

void DetailRecordList::Unindex(std::size_t position) {
  const DoWorkRecord& r = (*records_)[position];
  RemovePosition(byDoWorkId_, r.strDoWorkId, position);
  RemovePosition(byUserVersion_, UserVersion{r.nUserId, r.strVersionId}, position);
  RemovePosition(byUserClassCode_, UserClassCode{r.nUserId, r.nClassID, r.nCodeId}, position);
}

DoWorkRecord* DetailRecordList::First(const Positions* positions) {
  // Relies on the non-empty rule; the answer is the lowest position.
  return positions ? &(*records_)[positions->front()] : nullptr;
}

DoWorkRecord* DetailRecordList::FindByDoWorkId(const std::string& doWorkId) {
  return First(FindPositions(byDoWorkId_, doWorkId));
}

DoWorkRecord* DetailRecordList::FindByUserAndVersion(std::int32_t userId, const std::string& versionId) {
  return First(FindPositions(byUserVersion_, UserVersion{userId, versionId}));
}

DoWorkRecord* DetailRecordList::FindByUserClassCode(std::int32_t userId, std::int32_t classId,
                                                    std::int32_t codeId) {
  return First(FindPositions(byUserClassCode_, UserClassCode{userId, classId, codeId}));
}

void DetailRecordList::Append(const DoWorkRecord& record) {
  // push_back may reallocate and invalidate handed-out pointers, but the indexes hold positions
  // and stay right.
  records_->push_back(record);
  Index(records_->size() - 1);
}

void DetailRecordList::Append(DoWorkRecord&& record) {
  records_->push_back(std::move(record));
  Index(records_->size() - 1);
}

template <typename Record>
void DetailRecordList::ReplaceWith(DoWorkRecord& target, Record&& record) {
  // Target must be an element of this vector, or the position derived here is meaningless.
  const std::size_t position = static_cast<std::size_t>(&target - records_->data());
  const bool sameKeys = target.strDoWorkId == record.strDoWorkId && target.nUserId == record.nUserId &&
                        target.strVersionId == record.strVersionId && target.nClassID == record.nClassID &&
                        target.nCodeId == record.nCodeId;
  // With all five keys unchanged, the indexes need no update.
  if (sameKeys) {
    target = std::forward<Record>(record);
    return;
  }
  // Unindex must read the old keys before the assignment, and Index the new ones after it.
  Unindex(position);
  target = std::forward<Record>(record);
  Index(position);
}

void DetailRecordList::Replace(DoWorkRecord& target, const DoWorkRecord& record) { ReplaceWith(target, record); }

void DetailRecordList::Replace(DoWorkRecord& target, DoWorkRecord&& record) {
  ReplaceWith(target, std::move(record));
}

// ---- The rules -------------------------------------------------------------

void MergeFollowReadRecord(const DoWorkRecord& record, DetailRecordList& list) {
  DoWorkRecord* same = list.FindByDoWorkId(record.strDoWorkId);
  if (!same) {
    // Different submission of the same student and resource: the higher score wins, but the submit
    // count is kept as the larger of both.
    DoWorkRecord* other = list.FindByUserAndVersion(record.nUserId, record.strVersionId);
    if (!other) {
      list.Append(record);
      return;
    }
    // Taken before Replace, which overwrites other's count. Example: other 3, record 1 with a
    // better score gives the record, with count 3.
    const std::int32_t submits = std::max(other->nSubmitCount, record.nSubmitCount);
    if (record.fActualScore > other->fActualScore) list.Replace(*other, record);
    // other still points at the same element, since Replace overwrites in place.
    other->nSubmitCount = submits;
    return;
  }
  // A missing main file replaces outright, without comparing scores or keeping the count.
  if (FileMissingHere(same->AnswersContentOfTongBuGenDu.strMainJsonFile,
                      record.AnswersContentOfTongBuGenDu.strMainJsonFile)) {
    list.Replace(*same, record);
    return;
  }
  const std::int32_t submits = std::max(same->nSubmitCount, record.nSubmitCount);
  if (record.fActualScore > same->fActualScore) list.Replace(*same, record);
  same->nSubmitCount = submits;
  // Set last so the incoming comment survives a Replace above.
  same->strCommentContent = record.strCommentContent;
}

void MergeListeningRecord(const DoWorkRecord& record, DetailRecordList& list) {
  DoWorkRecord* same = list.FindByDoWorkId(record.strDoWorkId);
  if (!same) {
    // Listening records are matched by do-work id only; a student's other submissions are appended
    // alongside.
    list.Append(record);
    return;
  }
  same->strCommentContent = record.strCommentContent;
  if (FileMissingHere(same->AnswersContentOfTingShuoMoKao.strMainJsonFile,
                      record.AnswersContentOfTingShuoMoKao.strMainJsonFile))
    list.Replace(*same, record);
}

void MergeVideoRecord(const DoWorkRecord& record, DetailRecordList& list) {
  MergeContentRecord(record, list, &DoWorkRecord::AnswersContentOfVideoExplan);
}

void MergeOnlineAnswerRecord(const DoWorkRecord& record, DetailRecordList& list) {
  MergeContentRecord(record, list, &DoWorkRecord::AnswersContentOfOnlineAnswer);
}

void MergeUnitTestRecord(DoWorkRecord record, DetailRecordList& list, DetailMergeContext& context) {
  // picA refers into record, so it is read only on paths where record has not been moved out.
  const std::string& picA = record.scorrectresult.strPicALocalPath;
  if (DoWorkRecord* same = list.FindByDoWorkId(record.strDoWorkId)) {
    same->strCommentContent = record.strCommentContent;
    // A listed card is replaced only when its files are invalid and the incoming card's are valid;
    // otherwise only the comment changes.
    if (!IsCardFileValid(same->scorrectresult) && IsCardFileValid(record.scorrectresult))
      list.Replace(*same, std::move(record));
    return;
  }
  // A user id of 0 means the student number was not read.
  if (record.nUserId == 0) {
    ExcludeCard(record, "单元测试--排除无法识别的作业--DoWorkID=" + record.strDoWorkId + "  资源:" + picA,
                "答题卡学生ID未填涂或图片无法识别", context);
    return;
  }
  ZStudentObj student;
  // A missing lookup function counts the same as a non-member.
  if (!context.findClassStudent || !context.findClassStudent(record.nClassID, record.nUserId, student)) {
    ExcludeCard(record,
                "单元测试--排除非班级成员的的作业--DoWorkID=" + record.strDoWorkId +
                    "  ClassID:" + std::to_string(record.nClassID) + "  UserID:" + std::to_string(record.nUserId) +
                    "  资源:" + picA,
                "非班级学生", context);
    return;
  }
  // Equal side B and side C paths are taken as side B not being recognised.
  if (record.scorrectresult.strPicBLocalPath == record.scorrectresult.strPicCLocalPath) {
    ExcludeCard(record,
                "单元测试--答题卡B面识别不出--DoWorkID=" + record.strDoWorkId + "  资源:" +
                    record.scorrectresult.strPicBLocalPath,
                "答题卡B面图片无法识别", context);
    return;
  }
  // The member's name replaces the card's before the card is kept or logged.
  record.strUserName = std::move(student.userName);
  // One card is kept per student, class and paper code.
  DoWorkRecord* earlier = list.FindByUserClassCode(record.nUserId, record.nClassID, record.nCodeId);
  if (!earlier) {
    // Only a first card for the student queues a kWorkUser report, and only when online.
    if (!context.offline)
      context.reports.push_back(
          {MergeServiceReport::kWorkUser, record.strDoWorkId, {}, record.nUserId, record.strUserName});
    list.Append(std::move(record));
    return;
  }
  // A strictly newer card overwrites the earlier one in place. An equal or older card is dropped
  // with a log line and no report.
  if (record.nSubmitDate > earlier->nSubmitDate) {
    UserLog().WriteLog("单元测试--将作业:" + record.strDoWorkId + " 资源:" + picA + " 覆盖 作业:" +
                       earlier->strDoWorkId + " 资源:" + earlier->scorrectresult.strPicALocalPath);
    list.Replace(*earlier, std::move(record));
    return;
  }
  UserLog().WriteLog("单元测试--排除重复的作业:" + record.strDoWorkId + "  UserID:" + std::to_string(record.nUserId) +
                     " Name:" + record.strUserName + "  资源:" + picA);
}

void MergeDetailRecord(const DoWorkRecord& record, DetailRecordList& list, DetailMergeContext& context) {
  switch (record.nModuleId) {
    case kModuleUnitTest: MergeUnitTestRecord(record, list, context); return;
    case kModuleFollowRead: MergeFollowReadRecord(record, list); return;
    case kModuleListenSpeak: MergeListeningRecord(record, list); return;
    case kModuleVideoExplain: MergeVideoRecord(record, list); return;
    case kModuleOnlineAnswer: MergeOnlineAnswerRecord(record, list); return;
    // Records of other modules are dropped without a log.
    default: return;
  }
}

void MergeDetailRecord(DoWorkRecord&& record, DetailRecordList& list, DetailMergeContext& context) {
  // Only the unit-test rule takes ownership; the other rules copy from a const reference.
  if (record.nModuleId == kModuleUnitTest)
    MergeUnitTestRecord(std::move(record), list, context);
  else
    MergeDetailRecord(static_cast<const DoWorkRecord&>(record), list, context);
}

void MergeDetailRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list,
                       DetailMergeContext& context) {
  // Indexing costs a pass over the whole list on every call.
  DetailRecordList indexed(list);
  MergeDetailRecord(record, indexed, context);
}
