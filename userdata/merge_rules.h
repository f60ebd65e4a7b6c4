// The rules that merge a corrected submission into a collected-work
// detail's list: one record per submission, and for several modules one per
// student and resource, preferring the better or newer submission and
// keeping the teacher's latest comment. Unit-test cards whose student
// number was not read, whose student is not in the class, or whose side B
// was not recognised stay out; they are logged and, when online, reported
// to the service. The reports are collected in the context and sent by the
// caller once the details' lock is released.
//
// A file "exists" here when its status can be read (HasArchiveAttribute).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "correct/do_work_record.h"
#include "userdata/class_obj.h"

// A call to the service that a unit-test merge asks for.
struct MergeServiceReport {
  enum Kind { kInvalidWork, kWorkUser };
  Kind kind = kInvalidWork;
  std::string doWorkId;
  std::string reason;          // kInvalidWork: the text the service keeps
  std::int32_t userId = 0;     // kWorkUser
  std::string userName;        // kWorkUser
  bool operator==(const MergeServiceReport&) const = default;
};

struct DetailMergeContext {
  bool offline = false;  // offline, exclusions are only logged
  // The member of a class with that user id; false when there is none.
  std::function<bool(std::int32_t classId, std::int32_t userId, ZStudentObj& out)> findClassStudent;
  std::vector<MergeServiceReport> reports;
};

// The rule of the record's module (5, 10, 15, 123, 124); a record of any
// other module is dropped.
void MergeDetailRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list, DetailMergeContext& context);

void MergeFollowReadRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list);
void MergeListeningRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list);
void MergeVideoRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list);
void MergeOnlineAnswerRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list);
void MergeUnitTestRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list, DetailMergeContext& context);

// The first record with that do-work id (exact), with that user and version
// id, with that user, class and paper; null when none.
DoWorkRecord* FindRecordByDoWorkId(std::vector<DoWorkRecord>& list, const std::string& doWorkId);
DoWorkRecord* FindRecordByUserAndVersion(std::vector<DoWorkRecord>& list, std::int32_t userId,
                                         const std::string& versionId);
DoWorkRecord* FindRecordByUserClassCode(std::vector<DoWorkRecord>& list, std::int32_t userId, std::int32_t classId,
                                        std::int32_t codeId);
// Overwrites the record with the same do-work id, if any.
void ReplaceRecordByDoWorkId(const DoWorkRecord& record, std::vector<DoWorkRecord>& list);
