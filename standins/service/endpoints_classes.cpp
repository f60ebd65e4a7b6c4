// Class, school and relation endpoints of the stand-in: the teacher's
// classes and schools, a class's details and members, and the changes a
// teacher makes to a class. Every change lands in the store, so later reads
// see it.
#include <ctime>
#include <memory>
#include <string>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

// Role values stored in class_members.user_role. ApplyClass accepts only these two, and
// TaughtClasses and TeacherHasClassNamed match only the teacher value, so a student membership
// never counts as teaching a class.
constexpr int kStudentRole = 1;
constexpr int kTeacherRole = 2;
// RequireClassName compares this against CountCodePoints(name), not the byte size of the string. A
// name of exactly 30 passes and 31 is refused, which matches the limit in the refusal message.
constexpr std::size_t kMaxClassNameLength = 30;
constexpr char kAssetHost[] = "http://download.brelo.example";

// One row of kGrades. A create or update copies all four fields into the classes row, so
// grade_name and period_name stay consistent with grade_id.
struct Grade {
  std::int64_t gradeId;
  std::int64_t period;  // the stage bit of the grade
  const char* gradeName;
  const char* periodName;
};

// The grade table the class windows offer: stage bits 1 kindergarten,
// 2 primary, 4 junior secondary, 8 senior secondary, 16 university. There
// is no grade 1110.
constexpr Grade kGrades[] = {
    {1114, 1, "小班", "幼儿园"},  {1115, 1, "中班", "幼儿园"},  {1116, 1, "大班", "幼儿园"},
    {1117, 1, "学前班", "幼儿园"}, {1101, 2, "一年级", "小学"},  {1102, 2, "二年级", "小学"},
    {1103, 2, "三年级", "小学"},   {1104, 2, "四年级", "小学"},  {1105, 2, "五年级", "小学"},
    {1106, 2, "六年级", "小学"},   {1107, 4, "初一", "初中"},    {1108, 4, "初二", "初中"},
    {1109, 4, "初三", "初中"},     {1111, 8, "高一", "高中"},    {1112, 8, "高二", "高中"},
    {1113, 8, "高三", "高中"},     {1118, 16, "大一", "大学"},   {1119, 16, "大二", "大学"},
    {1120, 16, "大三", "大学"},    {1121, 16, "大四", "大学"},
};

// Classes a teacher creates are of this type (the demo's first classes,
// made by the school, are of type 1).
constexpr std::int64_t kCreatedClassType = 6;

// The grade when it belongs to the stage; refuses otherwise.
const Grade* RequireGradeOfStage(Call& call, std::int64_t gradeId, std::int64_t period) {
  // Linear scan over the table, where the id and the stage must both match. For example, grade
  // 1107 with period 2 is refused, because 1107 is listed only under stage 4.
  for (const Grade& grade : kGrades) {
    if (grade.gradeId == gradeId && grade.period == period) return &grade;
  }
  // The refusal is answered here, so callers only return on nullptr and must not answer again.
  call.AnswerRefusal(kRefusedRet, kBadParameterCode, "年级与学段不符");
  return nullptr;
}

// Returns false only after the refusal has been answered, the same contract as the other Require
// helpers the handlers chain with ||.
bool RequireClassName(Call& call, const std::string& name) {
  if (CountCodePoints(name) <= kMaxClassNameLength) return true;
  call.AnswerRefusal(kRefusedRet, kBadParameterCode, "班级名称不能超过30个字");
  return false;
}

// Whole seconds since the epoch, used for created and joined timestamps. Members that join in the
// same second are ordered by user_id instead.
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Duties are kept as the JSON array text the answer carries.
Json::Value ParseDuties(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value duties;
  std::string errors;
  // Text that fails to parse and a parsed value that is not an array, such as an object or a
  // number, both fall back to an empty array. Every member therefore carries an array of duties.
  if (!reader->parse(text.data(), text.data() + text.size(), &duties, &errors) || !duties.isArray()) {
    return Json::Value(Json::arrayValue);
  }
  return duties;
}

// The classes the signed-in user teaches, in the shape of the class list.
Json::Value TaughtClasses(StandinStore& store, std::int64_t userId, std::int64_t brandId) {
  Json::Value classes(Json::arrayValue);
  // Keeps only classes where the user is a teacher member and the class belongs to the given
  // brand. Ordering by class_id lists classes made by InsertClass in creation order, since their
  // ids grow by one each time.
  std::vector<SqlRow> rows = store.Query(
      "SELECT c.class_id, c.class_type, m.user_role, c.class_name, c.class_avatar, c.grade_id"
      " FROM classes c JOIN class_members m ON m.class_id = c.class_id"
      " WHERE m.user_id = ? AND m.user_role = ? AND c.brand_id = ? ORDER BY c.class_id",
      {userId, std::int64_t{kTeacherRole}, brandId});
  for (const SqlRow& row : rows) {
    Json::Value item(Json::objectValue);
    item["classId"] = Json::Int64(row.Int(0));
    item["classType"] = Json::Int64(row.Int(1));
    item["userRole"] = Json::Int64(row.Int(2));
    item["className"] = row.Text(3);
    item["classAvatar"] = row.Text(4);
    item["gradeId"] = Json::Int64(row.Int(5));
    classes.append(item);
  }
  return classes;
}

void GetMyClasses(Call& call) {
  // On false the refusal has already been answered. The list is filtered by call.brand(), not by
  // the raw brandId parameter.
  if (!RequireOwnBrand(call, "brandId")) return;
  call.AnswerSuccess(TaughtClasses(call.store(), call.userId(), call.brand().brandId));
}

// ---- Creating a class ------------------------------------------------------

struct NewClass {
  std::string name;
  // Points into the static kGrades table, so the pointer stays valid for the whole call.
  // CreateClass fills it only after RequireGradeOfStage succeeded.
  const Grade* grade;
  std::int64_t schoolId;
};

bool SchoolExists(StandinStore& store, std::int64_t schoolId) {
  return store.QueryOne("SELECT 1 FROM schools WHERE school_id = ?", {schoolId}).has_value();
}

// Duplicate names are judged per teacher and per school. The same name at another school is
// allowed, and so is a class where this user is only a student.
bool TeacherHasClassNamed(StandinStore& store, std::int64_t userId, std::int64_t schoolId, const std::string& name) {
  return store
      .QueryOne("SELECT 1 FROM classes c JOIN class_members m ON m.class_id = c.class_id"
                " WHERE m.user_id = ? AND m.user_role = ? AND c.school_id = ? AND c.class_name = ?",
                {userId, std::int64_t{kTeacherRole}, schoolId, name})
      .has_value();
}

// The codes students (role 1) and teachers (role 2) join the class with.
std::string ApplyCodeOf(std::int64_t classId, int role) {
  // Keeps the last five digits of the id and adds the role's base. For example, class 52001 gives
  // the student code "352001" and the teacher code "752001".
  return std::to_string((role == kStudentRole ? 300000 : 700000) + classId % 100000);
}

// The new class's id, or nothing when the store refused.
std::optional<std::int64_t> InsertClass(Call& call, const NewClass& request) {
  StandinStore& store = call.store();
  // The id read and the four writes share this transaction. Commit is attempted only after every
  // Execute succeeded.
  StandinStore::Transaction transaction(store);
  // With no classes yet, COALESCE yields 52000, so the first class gets id 52001. After that each
  // new id is the current maximum plus one, read inside the same transaction as the insert.
  std::optional<SqlRow> last = store.QueryOne("SELECT COALESCE(MAX(class_id), 52000) FROM classes");
  if (!last) return std::nullopt;
  std::int64_t classId = last->Int(0) + 1;
  // Dereferencing is valid because CreateClass returns before calling here when
  // RequireGradeOfStage yields nullptr.
  const Grade& grade = *request.grade;
  // The && chain stops at the first failing Execute, so later writes are skipped. The creator
  // joins with the literal 1 and a one-entry duties array, while ApplyClass puts 0 and an empty
  // array in the same positions. INSERT OR IGNORE lets a teacher create several classes at one
  // school without a duplicate-key failure.
  bool stored =
      store.Execute("INSERT INTO classes VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                    {classId, request.name, kCreatedClassType, std::string(kAssetHost) + "/class/default.png",
                     std::string(grade.gradeName) + "英语班", request.schoolId, grade.gradeId,
                     std::string(grade.gradeName), grade.period, std::string(grade.periodName),
                     std::int64_t{call.brand().brandId}, Now()}) &&
      store.Execute("INSERT INTO class_members VALUES (?,?,?,1,'[\"班主任\"]',?)",
                    {classId, call.userId(), std::int64_t{kTeacherRole}, Now()}) &&
      store.Execute("INSERT INTO apply_codes VALUES (?,?,?),(?,?,?)",
                    {ApplyCodeOf(classId, kStudentRole), classId, std::int64_t{kStudentRole},
                     ApplyCodeOf(classId, kTeacherRole), classId, std::int64_t{kTeacherRole}}) &&
      store.Execute("INSERT OR IGNORE INTO teacher_schools VALUES (?,?)", {call.userId(), request.schoolId});
  // A failed write or a failed commit both yield nullopt, which CreateClass turns into an empty
  // 500 answer.
  if (!stored || !transaction.Commit()) return std::nullopt;
  return classId;
}

// Builds the answer from what the store holds rather than from the request. A missing row leaves
// empty strings, and the codes come student role 1 first, then teacher role 2.
Json::Value CreatedClass(StandinStore& store, std::int64_t classId) {
  std::optional<SqlRow> row =
      store.QueryOne("SELECT class_name, class_avatar, class_desc FROM classes WHERE class_id = ?", {classId});
  Json::Value data(Json::objectValue);
  data["classId"] = Json::Int64(classId);
  data["className"] = row ? row->Text(0) : std::string();
  data["classAvatar"] = row ? row->Text(1) : std::string();
  data["classDesc"] = row ? row->Text(2) : std::string();
  Json::Value codes(Json::arrayValue);
  for (const SqlRow& code :
       store.Query("SELECT apply_code, user_role FROM apply_codes WHERE class_id = ? ORDER BY user_role", {classId})) {
    Json::Value entry(Json::objectValue);
    entry["applyCode"] = code.Text(0);
    entry["userRole"] = Json::Int64(code.Int(1));
    codes.append(entry);
  }
  data["code"] = codes;
  return data;
}

void CreateClass(Call& call) {
  // The check order decides which refusal a bad request gets: the name, then period, grade and
  // schoolId, then brand and teacher status, then the grade-stage pair, then the school, then the
  // duplicate name.
  std::optional<std::string> name = RequireTextParam(call, "className");
  if (!name || !RequireClassName(call, *name)) return;
  std::optional<std::int64_t> period = RequireIntParam(call, "period");
  if (!period) return;
  std::optional<std::int64_t> gradeId = RequireIntParam(call, "grade");
  if (!gradeId) return;
  std::optional<std::int64_t> schoolId = RequireIntParam(call, "schoolId");
  if (!schoolId || !RequireOwnBrand(call, "uId") || !RequireTeacher(call)) return;
  const Grade* grade = RequireGradeOfStage(call, *gradeId, *period);
  if (!grade) return;
  if (!SchoolExists(call.store(), *schoolId)) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "学校不存在");
    return;
  }
  if (TeacherHasClassNamed(call.store(), call.userId(), *schoolId, *name)) {
    call.AnswerRefusal(kRefusedRet, kConflictCode, "班级名称已存在");
    return;
  }
  std::optional<std::int64_t> classId = InsertClass(call, {*name, grade, *schoolId});
  if (!classId) {
    // A store failure answers with an empty plain-text 500, not with the JSON refusal shape.
    call.AnswerBytes(500, "", "text/plain");
    return;
  }
  call.AnswerSuccess(CreatedClass(call.store(), *classId));
}

// ---- The teacher's schools -------------------------------------------------

void GetMySchool(Call& call) {
  // Lists only schools linked through teacher_schools, a link InsertClass adds when a teacher
  // creates a class there. No brand filter is applied.
  Json::Value schools(Json::arrayValue);
  for (const SqlRow& row : call.store().Query(
           "SELECT s.school_id, s.period, s.school_name, s.school_avatar, s.area_code, s.phone, s.school_master"
           " FROM schools s JOIN teacher_schools t ON t.school_id = s.school_id WHERE t.user_id = ?"
           " ORDER BY s.school_id",
           {call.userId()})) {
    Json::Value school(Json::objectValue);
    school["schoolId"] = Json::Int64(row.Int(0));
    school["period"] = Json::Int64(row.Int(1));
    school["schoolName"] = row.Text(2);
    school["schoolAvatar"] = row.Text(3);
    school["areaCode"] = row.Text(4);
    school["phone"] = row.Text(5);
    school["schoolMaster"] = row.Text(6);
    schools.append(school);
  }
  call.AnswerSuccess(schools);
}

// ---- Members ---------------------------------------------------------------

// Teachers first, then students, each in the order they joined.
Json::Value Members(StandinStore& store, std::int64_t classId, const std::string& nameFilter) {
  Json::Value members(Json::arrayValue);
  // nameFilter is bound twice: when it is empty, the first test matches every row; otherwise instr
  // keeps names that contain it anywhere. DESC on user_role puts teachers (2) before students (1),
  // and ties go by joined_at, then user_id.
  for (const SqlRow& row : store.Query(
           "SELECT u.user_id, m.user_role, u.real_name, u.avatar, m.duties, u.phone, u.email, m.is_admin"
           " FROM class_members m JOIN users u ON u.user_id = m.user_id"
           " WHERE m.class_id = ? AND (? = '' OR instr(u.real_name, ?) > 0)"
           " ORDER BY m.user_role DESC, m.joined_at, u.user_id",
           {classId, nameFilter, nameFilter})) {
    Json::Value member(Json::objectValue);
    member["userId"] = Json::Int64(row.Int(0));
    member["userRole"] = Json::Int64(row.Int(1));
    member["userName"] = row.Text(2);
    member["avatar"] = row.Text(3);
    member["duties"] = ParseDuties(row.Text(4));
    member["phone"] = row.Text(5);
    member["email"] = row.Text(6);
    member["isAdmin"] = Json::Int64(row.Int(7));
    members.append(member);
  }
  return members;
}

void GetClassMembers(Call& call) {
  std::optional<std::int64_t> classId = RequireIntParam(call, "_classId");
  // flag and role must be present as integers or the call is refused before access is checked.
  if (!classId || !RequireIntParam(call, "flag") || !RequireIntParam(call, "role")) return;
  // Any member of the class, student or teacher, may read the list.
  if (!RequireClassAccess(call, *classId, ClassRole::kMember)) return;
  // userName narrows the list to names containing it; empty lists everyone.
  call.AnswerSuccess(Members(call.store(), *classId, call.Param("userName")));
}

// nullopt means the user is not in the class. ApplyClass uses only that presence, not the role
// value.
std::optional<std::int64_t> MemberRole(StandinStore& store, std::int64_t classId, std::int64_t userId) {
  std::optional<SqlRow> row =
      store.QueryOne("SELECT user_role FROM class_members WHERE class_id = ? AND user_id = ?", {classId, userId});
  if (!row) return std::nullopt;
  return row->Int(0);
}

void ApplyClass(Call& call) {
  std::optional<std::int64_t> classId = RequireIntParam(call, "classId");
  if (!classId) return;
  std::optional<std::int64_t> userId = RequireIntParam(call, "userId");
  if (!userId) return;
  std::optional<std::int64_t> role = RequireIntParam(call, "role");
  // Only a teacher of the class may add members. Access is checked before the role value, so a
  // caller without access gets the access refusal even when role is also invalid.
  if (!role || !RequireClassAccess(call, *classId, ClassRole::kTeacher)) return;
  if (*role != kStudentRole && *role != kTeacherRole) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "参数role格式错误");
    return;
  }
  StandinStore& store = call.store();
  if (!store.QueryOne("SELECT 1 FROM users WHERE user_id = ?", {*userId})) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "用户不存在");
    return;
  }
  // A user already in the class is refused whatever role they hold, so one user never has two rows
  // in one class.
  if (MemberRole(store, *classId, *userId)) {
    call.AnswerRefusal(kRefusedRet, kConflictCode, "该用户已在班级中");
    return;
  }
  // Joining with 0 in the position the creator gets 1 means KickOutClass can later remove this
  // member.
  if (!store.Execute("INSERT INTO class_members VALUES (?,?,?,0,'[]',?)", {*classId, *userId, *role, Now()})) {
    call.AnswerBytes(500, "", "text/plain");
    return;
  }
  Json::Value joined(Json::objectValue);
  joined["classId"] = Json::Int64(*classId);
  joined["userId"] = Json::Int64(*userId);
  joined["userRole"] = Json::Int64(*role);
  call.AnswerSuccess(joined);
}

void KickOutClass(Call& call) {
  std::optional<std::int64_t> classId = RequireIntParam(call, "classId");
  if (!classId) return;
  std::optional<std::int64_t> userId = RequireIntParam(call, "userId");
  if (!userId || !RequireClassAccess(call, *classId, ClassRole::kTeacher)) return;
  StandinStore& store = call.store();
  std::optional<SqlRow> member =
      store.QueryOne("SELECT is_admin FROM class_members WHERE class_id = ? AND user_id = ?", {*classId, *userId});
  if (!member) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "该用户不在班级中");
    return;
  }
  if (member->Int(0) != 0) {
    call.AnswerRefusal(kRefusedRet, kNoPermissionCode, "不能移出班主任");
    return;
  }
  if (!store.Execute("DELETE FROM class_members WHERE class_id = ? AND user_id = ?", {*classId, *userId})) {
    call.AnswerBytes(500, "", "text/plain");
    return;
  }
  // Success carries JSON null as its data, unlike UpdateClassInfo, which answers true.
  call.AnswerSuccess(Json::Value(Json::nullValue));
}

// ---- Class details ---------------------------------------------------------

Json::Value ClassDetails(StandinStore& store, std::int64_t classId) {
  // LEFT JOIN keeps the class when no school row matches. The school columns are then NULL, which
  // the IsNull(9) test turns into an absent "school" key.
  std::optional<SqlRow> row = store.QueryOne(
      "SELECT c.class_id, c.class_type, c.class_name, c.class_avatar, c.class_desc, c.grade_id, c.grade_name,"
      " c.period, c.period_name, s.school_id, s.school_name, s.area_code, s.school_avatar"
      " FROM classes c LEFT JOIN schools s ON s.school_id = c.school_id WHERE c.class_id = ?",
      {classId});
  Json::Value data(Json::objectValue);
  // An unknown class yields an empty object, though GetClassByClassId checks access before
  // reaching here.
  if (!row) return data;
  data["classId"] = Json::Int64(row->Int(0));
  data["classType"] = Json::Int64(row->Int(1));
  data["className"] = row->Text(2);
  data["classAvatar"] = row->Text(3);
  data["classDesc"] = row->Text(4);
  data["gradeId"] = Json::Int64(row->Int(5));
  data["gradeName"] = row->Text(6);
  data["period"] = Json::Int64(row->Int(7));
  data["periodName"] = row->Text(8);
  if (!row->IsNull(9)) {
    Json::Value school(Json::objectValue);
    school["schoolId"] = Json::Int64(row->Int(9));
    school["schoolName"] = row->Text(10);
    school["areaCode"] = row->Text(11);
    school["schoolAvatar"] = row->Text(12);
    data["school"] = school;
  }
  // The unfiltered member list, in the same teachers-first order as GetClassMembers.
  data["member"] = Members(store, classId, "");
  return data;
}

void GetClassByClassId(Call& call) {
  std::optional<std::int64_t> classId = RequireIntParam(call, "classId");
  // Checked in order: class id parameter, brand, then membership of any role.
  if (!classId || !RequireOwnBrand(call, "brandId") || !RequireClassAccess(call, *classId, ClassRole::kMember)) return;
  call.AnswerSuccess(ClassDetails(call.store(), *classId));
}

// Takes its parameters under names different from CreateClass (periodId, gradeId, classAliasName).
// It overwrites the name and all grade fields together, leaving type, avatar, description and
// school as they were.
void UpdateClassInfo(Call& call) {
  std::optional<std::int64_t> classId = RequireIntParam(call, "classId");
  if (!classId) return;
  std::optional<std::int64_t> period = RequireIntParam(call, "periodId");
  if (!period) return;
  std::optional<std::int64_t> gradeId = RequireIntParam(call, "gradeId");
  if (!gradeId) return;
  std::optional<std::string> name = RequireTextParam(call, "classAliasName");
  if (!name || !RequireClassName(call, *name) || !RequireClassAccess(call, *classId, ClassRole::kTeacher)) return;
  const Grade* grade = RequireGradeOfStage(call, *gradeId, *period);
  if (!grade) return;
  if (!call.store().Execute("UPDATE classes SET class_name = ?, grade_id = ?, grade_name = ?, period = ?,"
                            " period_name = ? WHERE class_id = ?",
                            {*name, grade->gradeId, std::string(grade->gradeName), grade->period,
                             std::string(grade->periodName), *classId})) {
    call.AnswerBytes(500, "", "text/plain");
    return;
  }
  call.AnswerSuccess(Json::Value(true));
}

}  // namespace

void AddClassEndpoints(EndpointTable& table) {
  // Every endpoint here is served on the work host role and requires a token. Several endpoints
  // that change the store, such as apply and kick_out_class, are registered as GET.
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"GET", "/v4/relation/class/get_my_classes", work, Access::kToken, GetMyClasses});
  table.Add({"POST", "/v4/relation/class/create", work, Access::kToken, CreateClass});
  table.Add({"GET", "/v4/relation/school/get_my_school", work, Access::kToken, GetMySchool});
  table.Add({"GET", "/v4/relation/class/get_members", work, Access::kToken, GetClassMembers});
  table.Add({"GET", "/v4/relation/class/apply", work, Access::kToken, ApplyClass});
  table.Add({"GET", "/v4/relation/class/kick_out_class", work, Access::kToken, KickOutClass});
  table.Add({"GET", "/v5/class/get_class_by_classId", work, Access::kToken, GetClassByClassId});
  table.Add({"GET", "/v5/class/update_classInfo_byId", work, Access::kToken, UpdateClassInfo});
}

}  // namespace standin
