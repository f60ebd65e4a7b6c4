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
//
// Sections: the context and its reports; DetailRecordList, the list a batch
// of merges works on; the rules; the plain lookups over a vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "records/do_work_record.h"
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

// A detail entry's records with the three lookups of the rules answered
// from indexes, so that merging a batch of n records into a list of m costs
// O(n + m) instead of O(n·m). Every answer is the linear lookup's: the
// first record in list order that matches. Records change their keys only
// through Replace and are added only through Append; other fields may be
// changed through the pointers handed out, which stay valid until the next
// Append. The list must outlive this object and not change behind it.
class DetailRecordList {
 public:
  explicit DetailRecordList(std::vector<DoWorkRecord>& records);
  DetailRecordList(const DetailRecordList&) = delete;
  DetailRecordList& operator=(const DetailRecordList&) = delete;
  DetailRecordList(DetailRecordList&&) = default;

  DoWorkRecord* FindByDoWorkId(const std::string& doWorkId);
  DoWorkRecord* FindByUserAndVersion(std::int32_t userId, const std::string& versionId);
  DoWorkRecord* FindByUserClassCode(std::int32_t userId, std::int32_t classId, std::int32_t codeId);
  void Append(const DoWorkRecord& record);
  void Append(DoWorkRecord&& record);
  // Overwrites target, one of the list's records, by record.
  void Replace(DoWorkRecord& target, const DoWorkRecord& record);
  void Replace(DoWorkRecord& target, DoWorkRecord&& record);

  const std::vector<DoWorkRecord>& records() const { return *records_; }

 private:
  // Positions of the records with one key, ascending: the first is the
  // answer.
  using Positions = std::vector<std::size_t>;
  struct UserVersion {
    std::int32_t userId;
    std::string versionId;
    bool operator==(const UserVersion&) const = default;
  };
  struct UserClassCode {
    std::int32_t userId;
    std::int32_t classId;
    std::int32_t codeId;
    bool operator==(const UserClassCode&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const UserVersion& key) const;
    std::size_t operator()(const UserClassCode& key) const;
  };

  template <typename Record>
  void ReplaceWith(DoWorkRecord& target, Record&& record);
  void Index(std::size_t position);
  void Unindex(std::size_t position);
  DoWorkRecord* First(const Positions* positions);

  std::vector<DoWorkRecord>* records_;
  std::unordered_map<std::string, Positions> byDoWorkId_;
  std::unordered_map<UserVersion, Positions, KeyHash> byUserVersion_;
  std::unordered_map<UserClassCode, Positions, KeyHash> byUserClassCode_;
};

// The rule of the record's module (5, 10, 15, 123, 124); a record of any
// other module is dropped. The vector form indexes the list for this one
// record; a batch keeps one DetailRecordList per entry instead. A record
// handed over as an rvalue is moved into the list when a rule keeps it.
void MergeDetailRecord(const DoWorkRecord& record, DetailRecordList& list, DetailMergeContext& context);
void MergeDetailRecord(DoWorkRecord&& record, DetailRecordList& list, DetailMergeContext& context);
void MergeDetailRecord(const DoWorkRecord& record, std::vector<DoWorkRecord>& list, DetailMergeContext& context);

void MergeFollowReadRecord(const DoWorkRecord& record, DetailRecordList& list);
void MergeListeningRecord(const DoWorkRecord& record, DetailRecordList& list);
void MergeVideoRecord(const DoWorkRecord& record, DetailRecordList& list);
void MergeOnlineAnswerRecord(const DoWorkRecord& record, DetailRecordList& list);
// The card kept is the record given, with the member's name.
void MergeUnitTestRecord(DoWorkRecord record, DetailRecordList& list, DetailMergeContext& context);

// The first record with that do-work id (exact), with that user and version
// id, with that user, class and paper; null when none. Linear: for single
// look-ups outside a merge.
DoWorkRecord* FindRecordByDoWorkId(std::vector<DoWorkRecord>& list, const std::string& doWorkId);
DoWorkRecord* FindRecordByUserAndVersion(std::vector<DoWorkRecord>& list, std::int32_t userId,
                                         const std::string& versionId);
DoWorkRecord* FindRecordByUserClassCode(std::vector<DoWorkRecord>& list, std::int32_t userId, std::int32_t classId,
                                        std::int32_t codeId);
// Overwrites the record with the same do-work id, if any.
void ReplaceRecordByDoWorkId(const DoWorkRecord& record, std::vector<DoWorkRecord>& list);
