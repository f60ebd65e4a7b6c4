// ZWorkDetails: the collected-work details the user object keeps in memory
// while the program runs (the corrected submissions of every homework
// collected or re-corrected, one entry per published resource or unit
// test), and the published-work records by work id that collection and the
// local delete look up.
//
// One lock guards the details, one the published-work records; records are
// copied in and out under them, never handed out by pointer. Reads create
// an empty entry for a key that has none, so that a later count is 0 and
// re-correction still runs for it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "service/homework_records.h"
#include "store/auto_lock.h"
#include "userdata/merge_rules.h"

// "WorkID=%s[%s]" of a work id (or self-study key) and a version id.
std::string MakeWorkDetailKey(const std::string& workId, const std::string& versionId);
// "ClassID=%ld|CodeID=%ld".
std::string MakeUnitTestDetailKey(std::int32_t classId, std::int32_t codeId);

struct WorkDetailEntry {
  std::vector<DoWorkRecord> records;
  std::string strKey;
};

class ZWorkDetails {
 public:
  // Each record goes into the entry of its resource through its module's rule.
  void MergeWorkDetails(const std::string& workId, const std::vector<DoWorkRecord>& records,
                        DetailMergeContext& context);
  // Every record goes into the unit test's entry, its class id set first.
  void MergeUnitTestDetails(std::int32_t classId, std::int32_t codeId, const std::vector<DoWorkRecord>& records,
                            DetailMergeContext& context);
  // A copy of the entry's records (the entry made when absent); 1.
  int CopyDetails(const std::string& key, std::vector<DoWorkRecord>& out);
  // The records of every entry of a homework (keys that begin with
  // "WorkID=", the id and "["), counted or appended in key order.
  int CountWorkDetails(const std::string& workId);
  int CollectWorkDetails(const std::string& workId, std::vector<DoWorkRecord>& out);
  int CountUnitTestDetails(std::int32_t classId, std::int32_t codeId);
  // The resource name of the unit test's first record; empty when none.
  std::string GetUnitTestResourceName(std::int32_t classId, std::int32_t codeId);
  // Overwrites the record with the same do-work id in its entry (the unit
  // test's for module 5, else its resource's); nothing when none.
  void UpdateWorkDetail(const DoWorkRecord& record);
  void RemoveWorkDetails(const std::string& workId, const std::string& versionId);
  void RemoveUnitTestDetails(std::int32_t classId, std::int32_t codeId);
  void ClearDetails();
  // The keys of the entries, in order (empty entries included).
  std::vector<std::string> DetailKeys();

  // Published works: stored under the work id of each receiving class.
  void StorePublishWorkRecords(const std::vector<PublishedWorkRecord>& records);
  int GetPublishWorkRecord(const std::string& workId, PublishedWorkRecord& out) const;
  int RemovePublishWorkRecord(const std::string& workId);

 private:
  WorkDetailEntry& FindOrAddDetailEntry(const std::string& key);
  template <typename Visit>
  void ForEachWorkEntry(const std::string& workId, Visit visit);

  ZCriticalSection detailsLock_;
  std::map<std::string, WorkDetailEntry> details_;

  mutable std::mutex publishedLock_;
  std::map<std::string, PublishedWorkRecord> published_;
};
