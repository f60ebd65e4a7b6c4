// Service operations the pages call on the user object: the receivers of a
// published work with their service state, the book catalogue and
// resources the assignment wizard reads, and the teacher's comments.
#include <algorithm>

#include "service/service_answer.h"
#include "service/web_api_obj.h"
#include "userdata/user_obj.h"

// On a cache hit for the work id, the stored list is returned as it is. On a miss the members come
// from the web API, and each member whose user id matches a class student takes that student's
// entry for serviceType: 2 when it is VIP, 1 when it is not, and the API's state when there is no
// entry.
void ZUserObj::GetWorkMembers(const std::string& workId, std::vector<WorkMemberRecord>& members,
                              std::int32_t classId, std::int32_t serviceType) {
  // An empty work id returns before the clear, so members keeps whatever the caller put in it.
  if (workId.empty()) return;
  members.clear();
  {
    std::lock_guard lock(workMembersLock_);
    auto cached = workMembers_.find(workId);
    if (cached != workMembers_.end()) {
      members = cached->second;
      return;
    }
  }
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return;
  std::vector<ZStudentObj> students;
  GetClassStudents(students, classId);
  client->GetWorkMembers(workId, members);

  for (WorkMemberRecord& member : members) {
    auto student = std::find_if(students.begin(), students.end(),
                                [&](const ZStudentObj& s) { return s.userId == member.userId; });
    if (student == students.end()) continue;
    auto entry = std::find_if(student->services.begin(), student->services.end(),
                              [&](const UserServiceRecord& e) { return e.ServiceType == serviceType; });
    if (entry != student->services.end()) member.state = entry->IsVip ? 2 : 1;
    // A student answers for one member only.
    students.erase(student);
  }
  // An empty answer is not cached, so the next call asks the server again.
  if (members.empty()) return;
  std::lock_guard lock(workMembersLock_);
  // Another call may have stored this work id since the miss; this one overwrites it.
  workMembers_[workId] = members;
}

void ZUserObj::ForgetWorkMembersForTesting() {
  std::lock_guard lock(workMembersLock_);
  workMembers_.clear();
}

bool ZUserObj::GetBookCatalogues(std::vector<CatalogueNode>& nodes, const std::string& packageId,
                                 const std::string& chapterId) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  return client && client->GetCatalogues(nodes, packageId, chapterId);
}

bool ZUserObj::GetBookResources(std::vector<BookResourceRecord>& resources, const std::string& packageId,
                                const std::string& chapterId) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  return client && client->GetBookResources(resources, packageId, chapterId);
}

std::string ZUserObj::SubmitComment(const std::string& doWorkIds, const std::string& comment) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  // Without a client the caller still gets a text: the no-answer text of the connect-failure
  // texts.
  if (!client) return std::string(webapi::kConnectFailedTexts.noAnswer);
  return client->CommentWork(doWorkIds, comment);
}
