// One class of the teacher with its students; see class_obj.h.
#include "userdata/class_obj.h"

#include <algorithm>
#include <utility>

#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "userdata/server_state_query_agent.h"

namespace {

// FetchMembers gives up after this many failed answers.
constexpr int kMemberFetchTries = 3;
constexpr std::int32_t kStudentRoleBit = 1;

// The flag records whether a name came before, so "/" goes only between names. For example, "VIP"
// then "Math" gives "VIP/Math", and the flag ends at 1. The caller reads the flag as "at least one
// name added".
void AppendName(std::string& names, std::int32_t& flag, const std::string& name) {
  if (flag) names += "/";
  names += name;
  flag = 1;
}

}  // namespace

ZStudentObj::ZStudentObj(const ClassMemberRecord& member)
    : userId(member.userId),
      userRole(member.userRole),
      userName(member.userName),
      avatar(member.avatar),
      duties(member.duties),
      phone(member.phone),
      email(member.email) {}

// The id is kept apart from the record as a const, so GetClassId reads it without the lock.
ZClassObj::ZClassObj(const ClassRecord& record) : classId_(record.classId), record_(record) {}

ClassRecord ZClassObj::GetRecord() const {
  std::lock_guard lock(lock_);
  return record_;
}

std::int32_t ZClassObj::GetPendingStateQuery() const {
  std::lock_guard lock(lock_);
  return pendingStateQuery_;
}

std::size_t ZClassObj::GetStudentCount() const {
  std::lock_guard lock(lock_);
  return students_.size();
}

int ZClassObj::FetchMembers() {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return 0;
  std::vector<ClassMemberRecord> members;
  bool answered = false;
  // The loop stops at the first answer of 1. Members are cleared before each try so a failed try
  // leaves nothing behind.
  for (int attempt = 0; attempt < kMemberFetchTries && !answered; ++attempt) {
    members.clear();
    answered = client->GetClassMembers(classId_, members) == 1;
  }
  // Unknown members are not an empty class: the caller may ask again.
  if (!answered) return 0;
  // The query lists every member, not only students. For example, members 11, 12 and 13 give
  // "11,12,13".
  std::string userIds;
  for (const ClassMemberRecord& member : members) {
    if (!userIds.empty()) userIds += ",";
    userIds += std::to_string(member.userId);
  }
  // The students and the pending id change under the lock the answer's
  // receiver takes too, so an announcement that comes back at once finds
  // both in place.
  std::lock_guard lock(lock_);
  for (const ClassMemberRecord& member : members) {
    // Only the student bit counts: role 3 is kept, and role 2 is skipped.
    if ((member.userRole & kStudentRoleBit) == 0) continue;
    const bool present = std::any_of(students_.begin(), students_.end(),
                                      [&](const ZStudentObj& s) { return s.userId == member.userId; });
    // A present student is neither updated nor removed, even when the service no longer lists him.
    if (!present) students_.emplace_back(member);
  }
  // The new request id replaces any older one, so OnMsg ignores answers to earlier queries.
  pendingStateQuery_ = GetServerStateQueryAgent().QueryServiceState(userIds);
  return 1;
}

int ZClassObj::GetStudents(std::vector<ZStudentObj>& out) {
  // The count is read and the lock released before fetching, so two callers may both fetch.
  // FetchMembers skips ids already present, so no duplicates result.
  if (GetStudentCount() == 0) FetchMembers();
  std::lock_guard lock(lock_);
  // Students are appended; out is not cleared first.
  out.insert(out.end(), students_.begin(), students_.end());
  return 1;
}

std::vector<ZStudentObj> ZClassObj::CopyStudents() const {
  std::lock_guard lock(lock_);
  return students_;
}

std::string ZClassObj::ApplyMember(std::int32_t userId) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return "协议错误";
  std::string result = client->ApplyClass(classId_, userId);
  // Any service text other than "success" is returned as is, without fetching.
  if (result != "success") return result;
  // The fetch result is ignored; "success" is returned even if all three tries fail.
  FetchMembers();
  return "success";
}

int ZClassObj::KickOutMember(std::vector<std::int32_t>& userIds) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return 0;
  std::vector<std::int32_t> refused;
  for (std::int32_t userId : userIds) {
    // There is one service call per id, and each accepted id leaves the local list at once.
    if (client->KickOutClass(classId_, userId) == 1)
      RemoveStudent(userId);
    else
      refused.push_back(userId);
  }
  // For example, [5, 6, 7] with 6 refused becomes [6]. Without a client, 0 is returned and userIds
  // is left as given.
  userIds = std::move(refused);
  return 1;
}

int ZClassObj::AppendStudent(const ClassMemberRecord& member) {
  std::lock_guard lock(lock_);
  const bool present = std::any_of(students_.begin(), students_.end(),
                                    [&](const ZStudentObj& s) { return s.userId == member.userId; });
  if (!present) students_.emplace_back(member);
  return 1;
}

bool ZClassObj::FindStudent(std::int32_t userId, ZStudentObj& out) const {
  std::lock_guard lock(lock_);
  auto found = std::find_if(students_.begin(), students_.end(), [&](const ZStudentObj& s) { return s.userId == userId; });
  if (found == students_.end()) return false;
  out = *found;
  return true;
}

void ZClassObj::RemoveStudent(std::int32_t userId) {
  std::lock_guard lock(lock_);
  auto found = std::find_if(students_.begin(), students_.end(), [&](const ZStudentObj& s) { return s.userId == userId; });
  if (found != students_.end()) students_.erase(found);
}

void ZClassObj::ClearStudents() {
  std::lock_guard lock(lock_);
  students_.clear();
}

// The method is static and takes no lock; OnMsg calls it while holding the class lock.
void ZClassObj::UpdateStudentServiceState(const std::vector<UserServiceState>& results, ZStudentObj& student) {
  auto result = std::find_if(results.begin(), results.end(),
                             [&](const UserServiceState& r) { return r.userId == student.userId; });
  if (result == results.end()) return;
  // Rebuilt from nothing on every answer: a second answer for the same
  // student must not repeat the names ("VIP/VIP").
  std::string opened;
  std::string trial;
  std::int32_t openedFlag = 0;
  std::int32_t trialFlag = 0;
  std::vector<UserServiceRecord> kept;
  for (const UserServiceRecord& entry : result->service) {
    // A VIP entry counts as opened whatever its expiry. A non-VIP entry is kept only when not
    // expired. For example, VIP A, live B and expired non-VIP C give opened "A", trial "B" and
    // services [A, B].
    if (entry.IsVip) {
      AppendName(opened, openedFlag, entry.ServiceTypeName);
      kept.push_back(entry);
    } else if (!entry.bExpired) {
      AppendName(trial, trialFlag, entry.ServiceTypeName);
      kept.push_back(entry);
    }
  }
  student.openedServiceNames = std::move(opened);
  student.trialServiceNames = std::move(trial);
  student.hasOpenedServices = openedFlag;
  student.hasTrialServices = trialFlag;
  student.services = std::move(kept);
}

int ZClassObj::OnMsg(const sMsgInfo& msg) {
  // Other messages are passed on with 1.
  if (msg.strName != kServiceStateResultMsg) return 1;
  {
    std::lock_guard lock(lock_);
    // Zero means no query is queued. A key other than the latest request id belongs to another
    // class or an older query.
    if (pendingStateQuery_ == 0 || msg.nKey != pendingStateQuery_) return 1;
    std::vector<UserServiceState> results;
    GetServerStateQueryAgent().GetServiceState(static_cast<std::int32_t>(msg.nData1), results);
    for (ZStudentObj& student : students_) UpdateStudentServiceState(results, student);
  }
  // The class page learns of it on the UI thread, once the main window is there.
  if (HWND mainWnd = ZMsgObj::GetMainWnd()) {
    sMsgInfo updated;
    updated.strName = kStudentServiceUpdatedMsg;
    updated.nKey = classId_;
    win::PostMessage(mainWnd, kMsgStoreMessage, ZMsgObj::StoreMsg(updated), 0);
  }
  return 0;
}
