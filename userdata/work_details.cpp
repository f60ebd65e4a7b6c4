/*
 * Keeps the collected-work details in an ordered map from key to entry, with keys made by
 * MakeWorkDetailKey or MakeUnitTestDetailKey, and keeps the published-work records in a second
 * map. The merges find each entry once per batch through FindOrAddDetailEntry and pass every
 * record to MergeDetailRecord with the caller's context. Reads, counts and updates use the same
 * finder, so they also add an empty entry for an unknown key. ForEachWorkEntry walks every version
 * of one homework by key prefix, and each method takes only one of the two locks.
 */
#include "userdata/work_details.h"

// For example, work "w1" and version "v2" give "WorkID=w1[v2]".
std::string MakeWorkDetailKey(const std::string& workId, const std::string& versionId) {
  return "WorkID=" + workId + "[" + versionId + "]";
}

// For example, class 3 and code 17 give "ClassID=3|CodeID=17".
std::string MakeUnitTestDetailKey(std::int32_t classId, std::int32_t codeId) {
  return "ClassID=" + std::to_string(classId) + "|CodeID=" + std::to_string(codeId);
}

WorkDetailEntry& ZWorkDetails::FindOrAddDetailEntry(const std::string& key) {
  // try_emplace adds a default entry only when the key is absent, and the key text is written only
  // then. Map nodes do not move on later inserts, so the returned reference stays usable while
  // other entries are added.
  auto [entry, added] = details_.try_emplace(key);
  if (added) entry->second.strKey = key;
  return entry->second;
}

// The entries of one homework lie together in key order, all beginning
// with the same prefix; a plain search for the id would also take another
// homework whose id contains it.
template <typename Visit>
void ZWorkDetails::ForEachWorkEntry(const std::string& workId, Visit visit) {
  // The "[" ends the id: for work "12" the prefix "WorkID=12[" does not match "WorkID=123[v1]".
  // lower_bound starts at the first key not below the prefix.
  const std::string prefix = "WorkID=" + workId + "[";
  for (auto entry = details_.lower_bound(prefix);
       entry != details_.end() && entry->first.compare(0, prefix.size(), prefix) == 0; ++entry)
    visit(entry->second);
}

// Each entry a batch touches is indexed once for the whole batch: the
// rules' look-ups would otherwise scan the list for every record.
void ZWorkDetails::MergeWorkDetails(const std::string& workId, const std::vector<DoWorkRecord>& records,
                                    DetailMergeContext& context) {
  ZAutoLock lock(&detailsLock_);
  // The lists are built lazily: a key's entry is found or added only at its first record in the
  // batch.
  std::map<std::string, DetailRecordList> lists;
  for (const DoWorkRecord& record : records) {
    std::string key = MakeWorkDetailKey(workId, record.strVersionId);
    auto list = lists.find(key);
    if (list == lists.end()) {
      WorkDetailEntry& entry = FindOrAddDetailEntry(key);
      list = lists.emplace(std::move(key), DetailRecordList(entry.records)).first;
    }
    MergeDetailRecord(record, list->second, context);
  }
}

void ZWorkDetails::MergeUnitTestDetails(std::int32_t classId, std::int32_t codeId,
                                        const std::vector<DoWorkRecord>& records, DetailMergeContext& context) {
  ZAutoLock lock(&detailsLock_);
  std::vector<DoWorkRecord>& entry = FindOrAddDetailEntry(MakeUnitTestDetailKey(classId, codeId)).records;
  // Room for every incoming record is reserved before the list is built from the entry's vector.
  entry.reserve(entry.size() + records.size());
  DetailRecordList list(entry);
  for (const DoWorkRecord& record : records) {
    // Each record is copied so the caller's records keep their own class id.
    DoWorkRecord inClass = record;
    inClass.nClassID = classId;
    MergeDetailRecord(std::move(inClass), list, context);
  }
}

int ZWorkDetails::CopyDetails(const std::string& key, std::vector<DoWorkRecord>& out) {
  ZAutoLock lock(&detailsLock_);
  out = FindOrAddDetailEntry(key).records;
  return 1;
}

int ZWorkDetails::CountWorkDetails(const std::string& workId) {
  ZAutoLock lock(&detailsLock_);
  std::size_t count = 0;
  ForEachWorkEntry(workId, [&](const WorkDetailEntry& entry) { count += entry.records.size(); });
  return static_cast<int>(count);
}

int ZWorkDetails::CollectWorkDetails(const std::string& workId, std::vector<DoWorkRecord>& out) {
  ZAutoLock lock(&detailsLock_);
  ForEachWorkEntry(workId, [&](const WorkDetailEntry& entry) {
    // Records are appended without clearing out, so anything already there stays ahead of them.
    out.insert(out.end(), entry.records.begin(), entry.records.end());
  });
  return 1;
}

int ZWorkDetails::CountUnitTestDetails(std::int32_t classId, std::int32_t codeId) {
  ZAutoLock lock(&detailsLock_);
  // An unknown unit test also gets an empty entry here, so DetailKeys will list it.
  return static_cast<int>(FindOrAddDetailEntry(MakeUnitTestDetailKey(classId, codeId)).records.size());
}

std::string ZWorkDetails::GetUnitTestResourceName(std::int32_t classId, std::int32_t codeId) {
  ZAutoLock lock(&detailsLock_);
  const WorkDetailEntry& entry = FindOrAddDetailEntry(MakeUnitTestDetailKey(classId, codeId));
  return entry.records.empty() ? std::string() : entry.records.front().strResourceName;
}

void ZWorkDetails::UpdateWorkDetail(const DoWorkRecord& record) {
  // Module 5 uses the unit test's key of class and code; any other module uses the work id and its
  // version id.
  const std::string key = record.nModuleId == 5 ? MakeUnitTestDetailKey(record.nClassID, record.nCodeId)
                                                : MakeWorkDetailKey(record.strWorkId, record.GetVersionId());
  ZAutoLock lock(&detailsLock_);
  ReplaceRecordByDoWorkId(record, FindOrAddDetailEntry(key).records);
}

void ZWorkDetails::RemoveWorkDetails(const std::string& workId, const std::string& versionId) {
  ZAutoLock lock(&detailsLock_);
  details_.erase(MakeWorkDetailKey(workId, versionId));
}

void ZWorkDetails::RemoveUnitTestDetails(std::int32_t classId, std::int32_t codeId) {
  ZAutoLock lock(&detailsLock_);
  details_.erase(MakeUnitTestDetailKey(classId, codeId));
}

void ZWorkDetails::ClearDetails() {
  ZAutoLock lock(&detailsLock_);
  details_.clear();
}

std::vector<std::string> ZWorkDetails::DetailKeys() {
  ZAutoLock lock(&detailsLock_);
  std::vector<std::string> keys;
  keys.reserve(details_.size());
  for (const auto& [key, entry] : details_) keys.push_back(key);
  return keys;
}

void ZWorkDetails::StorePublishWorkRecords(const std::vector<PublishedWorkRecord>& records) {
  std::lock_guard lock(publishedLock_);
  for (const PublishedWorkRecord& record : records)
    for (const PublishedWorkTarget& target : record.workList) published_[target.workId] = record;
}

int ZWorkDetails::GetPublishWorkRecord(const std::string& workId, PublishedWorkRecord& out) const {
  std::lock_guard lock(publishedLock_);
  auto found = published_.find(workId);
  if (found == published_.end()) return 0;
  out = found->second;
  return 1;
}

int ZWorkDetails::RemovePublishWorkRecord(const std::string& workId) {
  std::lock_guard lock(publishedLock_);
  // Returns 1 when a record was erased and 0 when none had that work id.
  return published_.erase(workId) ? 1 : 0;
}
