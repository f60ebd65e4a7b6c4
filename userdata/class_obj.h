// The teacher's classes and their students as the user object keeps them.
//
// ZStudentObj is a plain value: callers always receive copies, never
// pointers into a class. ZClassObj is one class with its students; every
// method takes the class's own lock, so the sign-in job, the page workers,
// the service-state agent and the UI thread may use one class at once. The
// user object holds classes by shared pointer: a worker still fetching the
// members of a class keeps it alive while the list is dropped and rebuilt.
//
// Web calls run without the lock held; only their results are applied
// under it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "service/class_member_record.h"
#include "service/class_record.h"
#include "service/new_class_record.h"
#include "service/service_state_records.h"
#include "shell/msg_store.h"

// Names of the message-store records of the service-state road.
inline constexpr char kServiceStateResultMsg[] = "查询用户服务开通状态结果";
inline constexpr char kStudentServiceUpdatedMsg[] = "更新学生服务开通状态";

struct ZStudentObj {
  ZStudentObj() = default;
  explicit ZStudentObj(const ClassMemberRecord& member);

  std::int32_t userId = 0;
  std::int32_t userRole = 0;  // bit value 1: a student
  std::string userName;
  std::string avatar;
  std::vector<std::string> duties;
  std::string phone;
  std::string email;
  std::string openedServiceNames;  // VIP services, joined by "/"
  std::string trialServiceNames;   // services neither VIP nor expired, joined by "/"
  std::int32_t number = 0;
  std::vector<UserServiceRecord> services;  // the entries behind the two texts
  std::int32_t hasOpenedServices = 0;
  std::int32_t hasTrialServices = 0;

  bool operator==(const ZStudentObj&) const = default;
};

class ZClassObj {
 public:
  explicit ZClassObj(const ClassRecord& record);
  virtual ~ZClassObj() = default;
  ZClassObj(const ZClassObj&) = delete;
  ZClassObj& operator=(const ZClassObj&) = delete;

  std::int32_t GetClassId() const { return classId_; }
  ClassRecord GetRecord() const;
  std::int32_t GetPendingStateQuery() const;
  std::size_t GetStudentCount() const;

  // Asks the service for the members (up to three tries), queues the
  // service-state query of every member with the agent and keeps its
  // request id, and adds the members with the student bit as students
  // (students already present stay). 1; 0 when all three tries failed,
  // with the students and the pending query as they were.
  int FetchMembers();
  // Copies of the students, fetching them first when the class has none. 1.
  int GetStudents(std::vector<ZStudentObj>& out);
  // Copies of the students as they are, without fetching.
  std::vector<ZStudentObj> CopyStudents() const;
  // Adds a user to the class at the service; on "success" the members are
  // fetched again. The service's text otherwise.
  std::string ApplyMember(std::int32_t userId);
  // Removes each user at the service and here; userIds is replaced by the
  // ids the service refused. 1.
  int KickOutMember(std::vector<std::int32_t>& userIds);
  // 1; nothing happens when a student with the id exists.
  int AppendStudent(const ClassMemberRecord& member);
  bool FindStudent(std::int32_t userId, ZStudentObj& out) const;
  void RemoveStudent(std::int32_t userId);
  void ClearStudents();

  // Rebuilds a student's service texts, flags and entries from the first
  // result of the same user; a student without a result keeps its state.
  static void UpdateStudentServiceState(const std::vector<UserServiceState>& results, ZStudentObj& student);
  // A service-state announcement: 1 passes it on (another request), 0 when
  // this class took the results and updated its students.
  int OnMsg(const sMsgInfo& msg);

 private:
  const std::int32_t classId_;
  mutable std::mutex lock_;
  ClassRecord record_;
  std::vector<ZStudentObj> students_;
  std::int32_t pendingStateQuery_ = 0;
};
