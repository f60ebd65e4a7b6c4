// Class, school and relation operations of the service client: the
// teacher's classes and schools, one class's details and members, and the
// changes a teacher makes to a class (create, add or remove a member,
// rename and regrade).
#include "service/web_api_classes.h"

#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/service_answer.h"
#include "service/service_call.h"
#include "service/service_http.h"
#include "service/service_url.h"
#include "service/service_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "shell/helpers_text.h"

namespace webapi {
namespace {

// The class list answers the version of its shape that the client reads.
constexpr long kClassListVersion = 3;
// Members are added to a class as students.
constexpr long kStudentRole = 1;
// The member list in full (flag 1) as a teacher sees it (role 1), unfiltered.
constexpr long kMemberListFlag = 1;
// Kept apart from kMemberListFlag although both are 1, since each fills its own query parameter;
// changing one must leave the other alone.
constexpr long kMemberListRole = 1;
// A creation the service reports as done but without the class.
constexpr char kEmptyDataText[] = "数据为空";

// Teaching classes; other types (groups, archived classes) are not shown.
bool IsListedClassType(int classType) { return classType == 1 || classType == 6; }

// Every class in the list goes through this reader, whatever its type; the type filter in
// ReadMyClassesAnswer runs only after the whole array has been read.
bool ReadListedClass(const Json::Value& element, ClassRecord& record) {
  JsonFields fields(element);
  record.classId = fields.Int("classId");
  record.classType = fields.Int("classType");
  record.userRole = fields.Int("userRole");
  record.className = fields.Text("className");
  record.classAvatar = fields.Text("classAvatar");
  record.gradeId = fields.Int("gradeId");
  return fields.ok();
}

// An array of texts; a missing or null member is an empty list.
bool AppendTexts(const Json::Value* array, std::vector<std::string>& texts) {
  // Each element must convert through ToText; the first that does not ends the read with false,
  // which fails the member it belongs to.
  if (!array || array->isNull()) return true;
  return AppendEachElement(*array, texts, [](const Json::Value& element, std::string& text) {
    std::optional<std::string> value = ToText(element);
    if (value) text = std::move(*value);
    return value.has_value();
  });
}

bool ReadApplyCode(const Json::Value& element, ApplyCodeEntry& code) {
  JsonFields fields(element);
  code.userRole = fields.Int("userRole");
  code.applyCode = fields.Text("applyCode");
  return fields.ok();
}

// The four class fields are checked before the codes are touched; a missing or null code member
// leaves the fresh record's codes empty and still succeeds.
bool ReadNewClass(const Json::Value& data, NewClassRecord& record) {
  JsonFields fields(data);
  record.classId = fields.Int("classId");
  record.classAvatar = fields.Text("classAvatar");
  record.classDesc = fields.Text("classDesc");
  record.className = fields.Text("className");
  if (!fields.ok()) return false;
  const Json::Value* codes = fields.Find("code");
  return !codes || codes->isNull() || AppendEachElement(*codes, record.codes, ReadApplyCode);
}

bool ReadSchool(const Json::Value& element, SchoolRecord& school) {
  JsonFields fields(element);
  school.period = fields.Int("period");
  school.schoolId = fields.Int("schoolId");
  school.areaCode = fields.Text("areaCode");
  school.phone = fields.Text("phone");
  school.schoolAvatar = fields.Text("schoolAvatar");
  school.schoolMaster = fields.Text("schoolMaster");
  school.schoolName = fields.Text("schoolName");
  return fields.ok();
}

// A member fails when any of its six fields or any of its duty texts does not read; a missing or
// null duties member gives no duties.
bool ReadMember(const Json::Value& element, ClassMemberRecord& member) {
  JsonFields fields(element);
  member.userId = fields.Int("userId");
  member.userRole = fields.Int("userRole");
  member.userName = fields.Text("userName");
  member.avatar = fields.Text("avatar");
  member.phone = fields.Text("phone");
  member.email = fields.Text("email");
  return fields.ok() && AppendTexts(fields.Find("duties"), member.duties);
}

// The class's school; a class without one has school id 0 and no name.
bool ReadSchoolOfClass(const Json::Value* school, ClassRecord& details) {
  // Id 0 and an empty name are set outright because details starts as a copy of the caller's
  // record, which could otherwise keep the school of an earlier read.
  if (!school || school->isNull()) {
    details.schoolId = 0;
    details.schoolName.clear();
    return true;
  }
  JsonFields fields(*school);
  details.schoolId = fields.Int("schoolId");
  details.schoolName = fields.Text("schoolName");
  return fields.ok();
}

// The first member marked as administrator, read up to that member.
bool ReadAdministrator(const Json::Value* members, ClassRecord& details) {
  // A missing or null list leaves the admin fields as they were, and a non-array fails. Example:
  // for members [isAdmin 0, isAdmin 1 named A with id 7, a malformed third], A with id 7 is taken
  // and the third entry is never read, so it cannot fail the details.
  if (!members || members->isNull()) return true;
  if (!members->isArray()) return false;
  for (const Json::Value& member : *members) {
    JsonFields fields(member);
    // All three members are read before ok() is checked, so a malformed entry ahead of the
    // administrator fails the whole details read.
    bool isAdmin = fields.Int("isAdmin") != 0;
    std::string name = fields.Text("userName");
    std::int32_t userId = fields.Int("userId");
    if (!fields.ok()) return false;
    if (isAdmin) {
      details.adminName = std::move(name);
      details.adminUserId = userId;
      break;
    }
  }
  return true;
}

// The && chain reads the school only when the class fields were fine, and the administrator only
// when the school was.
bool ReadClassDetails(const Json::Value& data, ClassRecord& details) {
  JsonFields fields(data);
  details.classId = fields.Int("classId");
  details.classType = fields.Int("classType");
  details.className = fields.Text("className");
  details.classAvatar = fields.Text("classAvatar");
  details.gradeId = fields.Int("gradeId");
  details.gradeName = fields.Text("gradeName");
  details.period = fields.Int("period");
  details.periodName = fields.Text("periodName");
  return fields.ok() && ReadSchoolOfClass(fields.Find("school"), details) &&
         ReadAdministrator(fields.Find("member"), details);
}

}  // namespace

bool ReadMyClassesAnswer(std::string_view answer, std::vector<ClassRecord>& classes) {
  // Read into a local list, so a failure appends nothing; on success only types 1 and 6 are
  // appended, in answer order, after what the caller already held.
  std::vector<ClassRecord> all;
  if (!ReadDataArray(answer, all, ReadListedClass)) return false;
  for (ClassRecord& record : all) {
    if (IsListedClassType(record.classType)) classes.push_back(std::move(record));
  }
  return true;
}

std::string ReadCreateClassAnswer(std::string_view answer, NewClassRecord& created) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  // No data gives a failure text from kCannotConnectTexts. A null data member is a success without
  // a class, reported as kEmptyDataText. In both cases created stays untouched.
  const Json::Value* data = reply.RequireData();
  if (!data) return reply.ResultText(kCannotConnectTexts);
  if (data->isNull()) return kEmptyDataText;
  NewClassRecord read;
  // Read into a fresh record, so a malformed class leaves created as it was and returns the
  // malformed text.
  if (!ReadNewClass(*data, read)) return std::string(kCannotConnectTexts.malformed);
  // The codes add to what the record held, as the fields replace theirs.
  created.classId = read.classId;
  created.classAvatar = std::move(read.classAvatar);
  created.classDesc = std::move(read.classDesc);
  created.className = std::move(read.className);
  // Example: a record already holding one code, read with an answer of two, ends with three; the
  // codes are copied, not moved.
  created.codes.insert(created.codes.end(), read.codes.begin(), read.codes.end());
  return kSuccessText;
}

bool ReadMySchoolAnswer(std::string_view answer, std::vector<SchoolRecord>& schools) {
  return ReadDataArray(answer, schools, ReadSchool);
}

bool ReadClassMembersAnswer(std::string_view answer, std::vector<ClassMemberRecord>& members) {
  return ReadDataArray(answer, members, ReadMember);
}

std::string ReadApplyClassAnswer(std::string_view answer) {
  // Any answer becomes its result text, success or failure; no data member is read.
  return ServiceAnswer::Read(answer).ResultText(kCannotConnectTexts);
}

bool ReadPlainSuccessAnswer(std::string_view answer) { return ServiceAnswer::Read(answer).Succeeded(); }

bool ReadClassDetailsAnswer(std::string_view answer, ClassRecord& record) {
  // Unlike every other reader in this file, class details are judged by the kRetAndErrcode success
  // rule.
  ServiceAnswer reply = ServiceAnswer::Read(answer, SuccessRule::kRetAndErrcode);
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isObject()) return false;
  // A copy of the caller's record is filled, so on failure it is untouched; on success, members
  // the answer cannot set keep their values, such as the admin fields when no member is an
  // administrator.
  ClassRecord details = record;
  if (!ReadClassDetails(*data, details)) return false;
  record = std::move(details);
  return true;
}

}  // namespace webapi

int ZWebApiObj::GetMyClasses(std::vector<ClassRecord>& classes) {
  // The list asks for the shape version the readers expect and the brand id; answers are cached
  // per signed-in user and remembered only after they read.
  std::string url = webapi::WorkUrl("/v4/relation/class/get_my_classes?", *this)
                        .Add("version", webapi::kClassListVersion)
                        .Add("brandId", webapi::BrandId())
                        .str();
  const webapi::CacheEntry cache{webapi::CacheTable::kMyClassList, webapi::SignedInUserId()};
  std::string answer = webapi::CachedGet(url, {webapi::ServiceLog::kUser, "查询班级列表"}, cache);
  if (!webapi::ReadMyClassesAnswer(answer, classes)) return 0;
  webapi::RememberAnswer(cache, answer);
  return 1;
}

std::string ZWebApiObj::CreateClass(const ClassCreateParams& params, NewClassRecord& created) {
  std::string url = webapi::WorkUrl("/v4/relation/class/create?", *this)
                        .Add("className", params.className)
                        .Add("period", params.period)
                        .Add("grade", params.grade)
                        .Add("schoolId", params.schoolId)
                        .Add("uId", webapi::BrandId())
                        .str();
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "创建班级:" + url);
  // The POST has an empty body, with every parameter in the URL; an empty answer is taken as no
  // connection and ends before any parsing.
  std::string answer = webapi::HttpPost(url, "", nullptr);
  if (answer.empty()) {
    webapi::WriteServiceLog(webapi::ServiceLog::kUser, "创建班级失败");
    return std::string(webapi::kCannotConnectTexts.noAnswer);
  }
  // Written for every answer, before it is known to be a success.
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "创建班级成功:" + answer);
  return webapi::ReadCreateClassAnswer(answer, created);
}

int ZWebApiObj::GetMySchool(std::vector<SchoolRecord>& schools) {
  std::string url = webapi::WorkUrl("/v4/relation/school/get_my_school?", *this).str();
  const webapi::CacheEntry cache{webapi::CacheTable::kSchoolList, webapi::SignedInUserId()};
  // The school list goes with an empty log action text; it is cached per signed-in user and
  // remembered only after it reads.
  std::string answer = webapi::CachedGet(url, {webapi::ServiceLog::kUser, ""}, cache);
  if (!webapi::ReadMySchoolAnswer(answer, schools)) return 0;
  webapi::RememberAnswer(cache, answer);
  return 1;
}

int ZWebApiObj::GetClassMembers(std::int32_t classId, std::vector<ClassMemberRecord>& members) {
  // The class id goes as _classId here, while the apply and kick-out calls name it classId;
  // userName is sent empty.
  std::string url = webapi::WorkUrl("/v4/relation/class/get_members?", *this)
                        .Add("_classId", classId)
                        .Add("flag", webapi::kMemberListFlag)
                        .Add("role", webapi::kMemberListRole)
                        .Add("userName", "")
                        .str();
  // Members are cached per class, and a malformed answer is never remembered, so a cached list is
  // always one that once read.
  const webapi::CacheEntry cache{webapi::CacheTable::kStudentList, classId};
  std::string answer = webapi::CachedGet(url, {webapi::ServiceLog::kUser, "查询班级成员"}, cache);
  if (!webapi::ReadClassMembersAnswer(answer, members)) return 0;
  webapi::RememberAnswer(cache, answer);
  return 1;
}

std::string ZWebApiObj::ApplyClass(std::int32_t classId, std::int32_t userId) {
  std::string url = webapi::WorkUrl("/v4/relation/class/apply?", *this)
                        .Add("classId", classId)
                        .Add("userId", userId)
                        .Add("role", webapi::kStudentRole)
                        .str();
  // Neither cached nor logged here; the answer's result text is returned whatever it says.
  return webapi::ReadApplyClassAnswer(webapi::HttpGet(url));
}

int ZWebApiObj::KickOutClass(std::int32_t classId, std::int32_t userId) {
  std::string url = webapi::WorkUrl("/v4/relation/class/kick_out_class?", *this)
                        .Add("classId", classId)
                        .Add("userId", userId)
                        .str();
  // The result is 1 only for an answer that reads as succeeded; nothing of the class is read back.
  return webapi::ReadPlainSuccessAnswer(webapi::HttpGet(url)) ? 1 : 0;
}

int ZWebApiObj::GetClassByClassId(std::int32_t classId, ClassRecord& record) {
  // This is a v5 path, unlike the v4 relation calls above; the answer is cached per class and
  // remembered only after ReadClassDetailsAnswer accepts it.
  std::string url = webapi::WorkUrl("/v5/class/get_class_by_classId?", *this)
                        .Add("classId", classId)
                        .Add("brandId", webapi::BrandId())
                        .str();
  const webapi::CacheEntry cache{webapi::CacheTable::kClassInfo, classId};
  std::string answer = webapi::CachedGet(url, {webapi::ServiceLog::kUser, ""}, cache);
  if (!webapi::ReadClassDetailsAnswer(answer, record)) return 0;
  webapi::RememberAnswer(cache, answer);
  return 1;
}

int ZWebApiObj::UpdateClassInfoById(std::int32_t classId, std::int32_t periodId, std::int32_t gradeId,
                                    const std::string& aliasName) {
  // The alias keeps the older form encoding ("+" for a blank) the
  // service's class editor was written against.
  std::string url = webapi::WorkUrl("/v5/class/update_classInfo_byId?", *this)
                        .Add("classId", classId)
                        .Add("periodId", periodId)
                        .Add("gradeId", gradeId)
                        .AddEncoded("classAliasName", UrlEncodeString(aliasName))
                        .str();
  // Logged under the given action; the result is 1 only when the answer reads as succeeded, with
  // no class data read back.
  std::string answer = webapi::LoggedGet(url, {webapi::ServiceLog::kUser, "修改班级信息"});
  return webapi::ReadPlainSuccessAnswer(answer) ? 1 : 0;
}
