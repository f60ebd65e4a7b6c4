// The process-wide class cache; see class_cache.h.
//
// The service is asked with no cache lock held; what it answered is put in
// place under the lock in one step, so a reader on the UI thread takes the
// lock only for as long as a copy lasts.
#include "userdata/class_cache.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

#include "service/user_info_record.h"
#include "service/web_api_obj.h"
#include "userdata/user_obj.h"

namespace {

// The first call and three retries, for the class list and for the members
// of each class.
constexpr int kLoadAttempts = 4;

struct ClassCache {
  std::mutex lock;
  std::vector<std::unique_ptr<ClassCacheEntry>> entries;
};

ClassCache& Cache() {
  static ClassCache cache;
  return cache;
}

// The first entry of the class; null when none. The caller holds the lock.
const ClassCacheEntry* FindEntry(const ClassCache& cache, std::int32_t classId) {
  for (const auto& entry : cache.entries)
    if (entry && entry->classRecord.classId == classId) return entry.get();
  return nullptr;
}

bool HoldsStudent(const ClassCacheEntry& entry, std::int32_t userId) {
  return std::any_of(entry.students.begin(), entry.students.end(),
                     [&](const ClassCacheStudent& s) { return s.member.userId == userId; });
}

std::vector<ClassCacheStudent> ToCacheStudents(const std::vector<ZStudentObj>& members) {
  std::vector<ClassCacheStudent> students;
  students.reserve(members.size());
  for (const ZStudentObj& member : members) students.push_back({member, 0});
  return students;
}

// The members of a class for a load, or nothing when the service did not
// give them. A class the user object does not hold has no members.
std::optional<std::vector<ZStudentObj>> LoadMembers(std::int32_t classId, bool refresh) {
  for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
    std::shared_ptr<ZClassObj> classObj = GetUserObj().GetClassById(classId);
    if (!classObj) return std::vector<ZStudentObj>();
    if (refresh && classObj->FetchMembers() == 0) continue;
    return classObj->CopyStudents();
  }
  return std::nullopt;
}

}  // namespace

ClassCacheLoadResult LoadClassCache(bool refresh) {
  std::vector<ClassRecord> records;
  bool listed = false;
  for (int attempt = 0; attempt < kLoadAttempts && !listed; ++attempt) {
    records.clear();
    listed = GetUserObj().RefreshClassList(records, refresh) == 1;
  }
  if (!listed) return {false, false};
  if (records.empty()) return {true, true};

  for (const ClassRecord& record : records) {
    std::unique_ptr<ClassCacheEntry> entry = MakeClassCacheEntry(record);
    entry->secondFlag = 1;
    std::optional<std::vector<ZStudentObj>> members = LoadMembers(record.classId, refresh);
    // The classes before this one stay: the page shows what it has.
    if (!members) return {false, false};
    entry->students = ToCacheStudents(*members);
    AddCachedClass(std::move(entry));
  }
  return {true, false};
}

void ClearClassCache() {
  std::vector<std::unique_ptr<ClassCacheEntry>> doomed;
  {
    ClassCache& cache = Cache();
    std::lock_guard hold(cache.lock);
    doomed.swap(cache.entries);
  }
}

std::size_t GetCachedClassCount() {
  ClassCache& cache = Cache();
  std::lock_guard hold(cache.lock);
  return cache.entries.size();
}

bool GetCachedClassAt(std::size_t index, ClassRecord& out) {
  ClassCache& cache = Cache();
  std::lock_guard hold(cache.lock);
  if (index >= cache.entries.size()) return false;
  if (const auto& entry = cache.entries[index]) out = entry->classRecord;
  return true;
}

bool GetCachedClassById(std::int32_t classId, ClassRecord& out) {
  ClassCache& cache = Cache();
  std::lock_guard hold(cache.lock);
  const ClassCacheEntry* entry = FindEntry(cache, classId);
  if (!entry) return false;
  out = entry->classRecord;
  return true;
}

std::size_t GetCachedStudentCount(std::int32_t classId) {
  ClassCache& cache = Cache();
  std::lock_guard hold(cache.lock);
  const ClassCacheEntry* entry = FindEntry(cache, classId);
  return entry ? entry->students.size() : 0;
}

std::vector<ZStudentObj> GetCachedStudents(std::int32_t classId) {
  ClassCache& cache = Cache();
  std::lock_guard hold(cache.lock);
  std::vector<ZStudentObj> students;
  if (const ClassCacheEntry* entry = FindEntry(cache, classId)) {
    students.reserve(entry->students.size());
    for (const ClassCacheStudent& student : entry->students) students.push_back(student.member);
  }
  return students;
}

std::unique_ptr<ClassCacheEntry> MakeClassCacheEntry(const ClassRecord& record) {
  auto entry = std::make_unique<ClassCacheEntry>();
  entry->classRecord = record;
  return entry;
}

void AddCachedClass(std::unique_ptr<ClassCacheEntry> entry) {
  if (!entry) return;
  ClassCache& cache = Cache();
  std::lock_guard hold(cache.lock);
  cache.entries.push_back(std::move(entry));
}

void AddCachedStudent(std::int32_t classId, std::int32_t userId) {
  UserInfoRecord info;
  info.Reset();
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  const bool known = client && client->GetStudentInfo(userId, info) == 1;
  // The student was added at the service under this id: a failed look-up
  // only loses the name, never the student.
  ClassCacheStudent student;
  student.member.userId = userId;
  if (known) student.member.userName = info.realName;

  ClassCache& cache = Cache();
  std::lock_guard hold(cache.lock);
  for (const auto& entry : cache.entries) {
    if (!entry || entry->classRecord.classId != classId || HoldsStudent(*entry, userId)) continue;
    entry->students.push_back(student);
  }
}

bool KickOutCachedStudent(std::int32_t classId, std::int32_t userId) {
  ClassCache& cache = Cache();
  {
    std::lock_guard hold(cache.lock);
    const bool cached = std::any_of(cache.entries.begin(), cache.entries.end(), [&](const auto& entry) {
      return entry && entry->classRecord.classId == classId && HoldsStudent(*entry, userId);
    });
    if (!cached) return false;
  }
  std::shared_ptr<ZClassObj> classObj = GetUserObj().GetClassById(classId);
  if (!classObj) return false;
  std::vector<std::int32_t> refused{userId};
  classObj->KickOutMember(refused);
  if (!refused.empty()) return false;

  // Gone at the service: gone from every copy of the class (a cache emptied
  // meanwhile has none left to drop).
  std::lock_guard hold(cache.lock);
  for (const auto& entry : cache.entries) {
    if (!entry || entry->classRecord.classId != classId) continue;
    auto& students = entry->students;
    auto found = std::find_if(students.begin(), students.end(),
                              [&](const ClassCacheStudent& s) { return s.member.userId == userId; });
    if (found == students.end()) continue;
    students.erase(found);
  }
  return true;
}

void RefreshCachedClass(std::int32_t classId) {
  std::vector<ZStudentObj> members;
  if (std::shared_ptr<ZClassObj> classObj = GetUserObj().GetClassById(classId)) {
    classObj->ClearStudents();
    classObj->FetchMembers();
    members = classObj->CopyStudents();
  }
  std::vector<ClassCacheStudent> students = ToCacheStudents(members);

  ClassCache& cache = Cache();
  std::lock_guard hold(cache.lock);
  for (const auto& entry : cache.entries)
    if (entry && entry->classRecord.classId == classId) entry->students = students;
}
