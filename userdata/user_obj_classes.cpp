// The user object's classes and schools: one lock over both lists, copies
// out to every caller, web calls made with no lock held.
#include <algorithm>
#include <utility>

#include "service/web_api_obj.h"
#include "userdata/user_obj.h"

namespace {

constexpr std::int32_t kTeacherRoleBit = 2;
constexpr std::int32_t kCreatedClassType = 6;

// The one receiver of the service-state announcements for a user object's
// classes; it lives as long as the user object.
class ServiceStateReceiver : public ZMsgObj {
 public:
  explicit ServiceStateReceiver(ZUserObj& owner) : owner_(owner) {}
  int OnBroadcastMsg(sMsgInfo* msg) override { return msg ? owner_.DispatchServiceState(*msg) : 1; }

 private:
  ZUserObj& owner_;
};

}  // namespace

std::unique_ptr<ZMsgObj> ZUserObj::MakeServiceStateReceiver(ZUserObj& owner) {
  return std::make_unique<ServiceStateReceiver>(owner);
}

// ---- Classes ------------------------------------------------------------------

void ZUserObj::AddClassObj(std::unique_ptr<ZClassObj> classObj) {
  if (!classObj) return;
  std::lock_guard lock(classesLock_);
  classes_.push_back(std::move(classObj));
}

std::size_t ZUserObj::GetClassCount() const {
  std::lock_guard lock(classesLock_);
  return classes_.size();
}

// Swapping under the lock and letting `doomed` go out of scope afterwards means the class objects
// are destroyed with `classesLock_` released. Any object a caller still holds through
// `GetClassById` stays alive until that caller lets go.
void ZUserObj::DeleteClassObjects() {
  std::vector<std::shared_ptr<ZClassObj>> doomed;
  {
    std::lock_guard lock(classesLock_);
    doomed.swap(classes_);
  }
}

// Results are appended to `out`, which is never cleared. The method returns 0 only when the cached
// list is empty and the fetch fails. A fetch that succeeds but keeps no teacher classes still
// returns 1 with nothing appended.
int ZUserObj::RefreshClassList(std::vector<ClassRecord>& out, bool emptyFirst) {
  if (emptyFirst) DeleteClassObjects();
  // A non-empty cached list is reused as it is, so a fresh server list is only read after
  // `emptyFirst` or `DeleteClassObjects`.
  if (GetClassCount() == 0 && !FetchClassList()) return 0;
  std::lock_guard lock(classesLock_);
  for (const auto& classObj : classes_) out.push_back(classObj->GetRecord());
  return 1;
}

// Runs with no lock held, so only `AppendClassObj` takes `classesLock_`, once per kept record. The
// role test is a bit mask: userRole 3 gives 3 & 2 = 2 and is kept, while userRole 1 gives 0 and is
// skipped.
int ZUserObj::FetchClassList() {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return 0;
  std::vector<ClassRecord> records;
  if (client->GetMyClasses(records) != 1) return 0;
  for (ClassRecord& record : records) {
    if ((record.userRole & kTeacherRoleBit) == 0) continue;
    // The return value is not checked, so the record is appended whatever this call returned.
    client->GetClassByClassId(record.classId, record);
    AppendClassObj(record);
  }
  return 1;
}

// Deduplicates by class id, so the first record with an id wins. The method returns 1 even when
// the record was dropped as a duplicate.
int ZUserObj::AppendClassObj(const ClassRecord& record) {
  std::lock_guard lock(classesLock_);
  const bool present = std::any_of(classes_.begin(), classes_.end(),
                                    [&](const auto& c) { return c->GetClassId() == record.classId; });
  if (!present) classes_.push_back(std::make_shared<ZClassObj>(record));
  return 1;
}

// Handing out a `shared_ptr` lets callers use the class after the lock is released, even if the
// list is cleared meanwhile.
std::shared_ptr<ZClassObj> ZUserObj::GetClassById(std::int32_t classId) const {
  std::lock_guard lock(classesLock_);
  auto found =
      std::find_if(classes_.begin(), classes_.end(), [&](const auto& c) { return c->GetClassId() == classId; });
  return found == classes_.end() ? nullptr : *found;
}

bool ZUserObj::GetClassRecord(std::int32_t classId, ClassRecord& out) const {
  std::shared_ptr<ZClassObj> classObj = GetClassById(classId);
  if (!classObj) return false;
  out = classObj->GetRecord();
  return true;
}

int ZUserObj::CopyClassStudents(std::vector<ZStudentObj>& out, std::int32_t classId) const {
  std::shared_ptr<ZClassObj> classObj = GetClassById(classId);
  if (!classObj) return 0;
  // The copy is made by the class object itself. An empty student list still returns 1.
  std::vector<ZStudentObj> students = classObj->CopyStudents();
  out.insert(out.end(), students.begin(), students.end());
  return 1;
}

int ZUserObj::GetClassStudents(std::vector<ZStudentObj>& out, std::int32_t classId) {
  std::shared_ptr<ZClassObj> classObj = GetClassById(classId);
  if (!classObj) return 0;
  return classObj->GetStudents(out);
}

int ZUserObj::FindClassStudent(std::int32_t classId, std::int32_t userId, ZStudentObj& out) const {
  std::shared_ptr<ZClassObj> classObj = GetClassById(classId);
  // Returns 1 only when both the class and the student are found.
  return classObj && classObj->FindStudent(userId, out) ? 1 : 0;
}

int ZUserObj::FetchClassMembers(std::int32_t classId) {
  std::shared_ptr<ZClassObj> classObj = GetClassById(classId);
  return classObj ? classObj->FetchMembers() : 0;
}

// Returns an empty string when there is no client. Any service result other than "success" is
// passed back unchanged and nothing is cached.
std::string ZUserObj::CreateClass(const ClassCreateParams& params, NewClassRecord& created) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return {};
  std::string result = client->CreateClass(params, created);
  if (result != "success") return result;
  ClassRecord record;
  record.classId = created.classId;
  record.className = created.className;
  record.classAvatar = created.classAvatar;
  record.classType = kCreatedClassType;
  // Setting the teacher bit makes the local record match what `FetchClassList` keeps.
  // `AppendClassObj` skips the record if the id is already present.
  record.userRole = kTeacherRoleBit;
  AppendClassObj(record);
  return "success";
}

std::string ZUserObj::ApplyJoinClass(std::int32_t classId, std::int32_t userId) {
  std::shared_ptr<ZClassObj> classObj = GetClassById(classId);
  return classObj ? classObj->ApplyMember(userId) : std::string();
}

// Messages with any other name return 1 without reaching the classes. The list is copied under the
// lock and `OnMsg` runs without it, so handlers can call back into the methods above. The first
// class returning 0 stops the dispatch, and later classes never see that message.
int ZUserObj::DispatchServiceState(const sMsgInfo& msg) {
  if (msg.strName != kServiceStateResultMsg) return 1;
  std::vector<std::shared_ptr<ZClassObj>> classes;
  {
    std::lock_guard lock(classesLock_);
    classes = classes_;
  }
  for (const auto& classObj : classes)
    if (classObj->OnMsg(msg) == 0) return 0;
  return 1;
}

// ---- Schools --------------------------------------------------------------------

int ZUserObj::SearchSchool(std::int32_t& total, const std::string& areaCode, std::vector<SchoolRecord>& schools,
                           std::int32_t page, const std::string& words, std::int32_t pageSize) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return -1;
  return client->SearchSchool(areaCode, page, words, pageSize, schools, total);
}

void ZUserObj::GetSchoolList(std::vector<SchoolRecord>& out) {
  // The fetch result is ignored: if it fails, `out` gets nothing and no error is reported.
  if (GetSchoolCount() == 0) FetchSchoolList();
  // `schools_` is guarded by the same `classesLock_` as `classes_`.
  std::lock_guard lock(classesLock_);
  for (const ZSchoolObj& school : schools_) out.push_back(school.GetRecord());
}

int ZUserObj::FindSchoolById(std::int32_t schoolId, SchoolRecord& out) {
  auto find = [&] {
    std::lock_guard lock(classesLock_);
    auto found = std::find_if(schools_.begin(), schools_.end(),
                              [&](const ZSchoolObj& s) { return s.GetRecord().schoolId == schoolId; });
    if (found == schools_.end()) return false;
    out = found->GetRecord();
    return true;
  };
  if (find()) return 1;
  // A miss costs one refetch. The refetch only adds unknown ids, so schools already cached are
  // never dropped here.
  FetchSchoolList();
  return find() ? 1 : 0;
}

int ZUserObj::FetchSchoolList() {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client) return 0;
  std::vector<SchoolRecord> records;
  if (client->GetMySchool(records) != 1) return 0;
  // The lock is taken only after the web call has returned.
  std::lock_guard lock(classesLock_);
  for (const SchoolRecord& record : records) {
    const bool present = std::any_of(schools_.begin(), schools_.end(),
                                      [&](const ZSchoolObj& s) { return s.GetRecord().schoolId == record.schoolId; });
    if (!present) schools_.emplace_back(record);
  }
  return 1;
}

void ZUserObj::DeleteSchoolObjects() {
  std::lock_guard lock(classesLock_);
  schools_.clear();
}

std::size_t ZUserObj::GetSchoolCount() const {
  std::lock_guard lock(classesLock_);
  return schools_.size();
}
