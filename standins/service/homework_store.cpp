// The stand-in's homework state; see homework_store.h.
#include "standins/service/homework_store.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>

#include "standins/service/endpoint_checks.h"

namespace standin {
namespace {

// Role numbers as stored in class_members.user_role: TeachesClass looks for the teacher role and
// StudentsOf for the student role.
constexpr int kStudentRole = 1;
constexpr int kTeacherRole = 2;
// Eight hours in seconds. ParseServiceTime takes this off a wall-clock time that timegm has read
// as UTC.
constexpr std::int64_t kChinaOffsetSeconds = 8 * 3600;
constexpr char kPackageHost[] = "http://download.brelo.example";
// Picked students rather than whole classes.
constexpr int kPickedStudents = 0;
// A submission waiting for the teacher's correction.
constexpr int kSubmittedStatus = 1;

// Yields the member only when it holds an integer. A missing member or one of another type gives
// nothing, so the comparisons against it fail and the value_or defaults apply.
std::optional<std::int64_t> NumberMember(const Json::Value& body, const char* key) {
  const Json::Value& value = body[key];
  if (value.isIntegral()) return value.asInt64();
  return std::nullopt;
}

// A missing or non-string member reads as empty text, so an absent workName is refused the same
// way as an empty one.
std::string TextMember(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isString() ? value.asString() : std::string();
}

// Each target is {"key": id as text, "value": name}.
std::optional<std::map<std::int64_t, std::string>> Targets(const Json::Value& list) {
  // Maps each target's id to its name. An absent (null) list is an empty map, and anything other
  // than an array refuses. Each key must be whole decimal text: "12" gives 12, while "12a" or ""
  // refuses the whole list. A repeated id keeps one entry with the later name.
  std::map<std::int64_t, std::string> targets;
  if (list.isNull()) return targets;
  if (!list.isArray()) return std::nullopt;
  for (const Json::Value& target : list) {
    if (!target.isObject() || !target["key"].isString()) return std::nullopt;
    std::string key = target["key"].asString();
    char* end = nullptr;
    long long id = std::strtoll(key.c_str(), &end, 10);
    if (key.empty() || *end != '\0') return std::nullopt;
    targets[id] = TextMember(target, "value");
  }
  return targets;
}

// Contents must be a non-empty array in which every item is an object with an integer moduleId and
// a text versionId. SubmitHomework later indexes this array by content_index.
bool ValidContents(const Json::Value& contents) {
  if (!contents.isArray() || contents.empty()) return false;
  for (const Json::Value& item : contents) {
    if (!item.isObject() || !item["moduleId"].isIntegral() || !item["versionId"].isString()) return false;
  }
  return true;
}

// True only when a class_members row places this user in the class with the teacher role.
bool TeachesClass(StandinStore& store, std::int64_t teacherId, std::int64_t classId) {
  return store
      .QueryOne("SELECT 1 FROM class_members WHERE class_id = ? AND user_id = ? AND user_role = ?",
                {classId, teacherId, std::int64_t{kTeacherRole}})
      .has_value();
}

// Returns every student member of the class in ascending user id; a class with no students gives
// an empty list.
std::vector<std::int64_t> StudentsOf(StandinStore& store, std::int64_t classId) {
  std::vector<std::int64_t> students;
  for (const SqlRow& row : store.Query("SELECT user_id FROM class_members WHERE class_id = ? AND user_role = ?"
                                       " ORDER BY user_id",
                                       {classId, std::int64_t{kStudentRole}})) {
    students.push_back(row.Int(0));
  }
  return students;
}

// Appends the one-based index, at least two digits wide, to the batch id: batch 7 with index 0
// gives "701", and with index 11 gives "712".
std::string WorkIdOf(std::int64_t batchId, std::size_t index) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld%02zu", static_cast<long long>(batchId), index + 1);
  return text;
}

std::string CompactText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

}  // namespace

// Checks run before any write, in this order: body shape, brand, name, deadline, target lists, a
// chosen class, contents, and then the teacher's membership in every class. A refusal after the
// batch insert leaves rows already written, so the caller's transaction must roll back on any
// refusal.
std::optional<PublishRefusal> PublishHomework(StandinStore& store, std::int64_t teacherId, std::int64_t brandId,
                                              const Json::Value& body, std::int64_t now, PublishedBatch& published) {
  if (!body.isObject()) return PublishRefusal{kBadParameterCode, "作业内容格式错误"};
  // A missing brandId compares as unequal and is refused like a wrong one.
  if (NumberMember(body, "brandId") != brandId) return PublishRefusal{kWrongBrandCode, "品牌不存在"};
  std::string workName = TextMember(body, "workName");
  if (workName.empty()) return PublishRefusal{kBadParameterCode, "请填写作业名称"};
  std::optional<std::int64_t> completeDate = NumberMember(body, "completeDate");
  if (!completeDate || *completeDate <= now) return PublishRefusal{kBadParameterCode, "截止时间必须晚于现在"};
  std::optional<std::map<std::int64_t, std::string>> classes = Targets(body["classList"]);
  std::optional<std::map<std::int64_t, std::string>> students = Targets(body["userList"]);
  if (!classes || !students) return PublishRefusal{kBadParameterCode, "布置对象格式错误"};
  if (classes->empty()) return PublishRefusal{kBadParameterCode, "请选择布置对象"};
  const Json::Value& contents = body["contents"];
  if (!ValidContents(contents)) return PublishRefusal{kBadParameterCode, "请选择作业内容"};
  for (const auto& [classId, name] : *classes) {
    if (!TeachesClass(store, teacherId, classId)) return PublishRefusal{kNoPermissionCode, "您不是该班级的老师"};
  }
  // Picking applies only with publishType 0 and a non-empty userList; publishType 0 with no listed
  // students sends the work to whole classes.
  bool picked = NumberMember(body, "publishType") == kPickedStudents && !students->empty();

  // A missing workType or subjectId defaults to 0 and a missing publishType to 1.
  if (!store.Execute("INSERT INTO homework_batches (publish_user_id, brand_id, work_name, work_message,"
                     " service_type, subject_id, source_type, publish_type, publish_date, effective_date, contents)"
                     " VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                     {teacherId, brandId, workName, TextMember(body, "workMessage"),
                      NumberMember(body, "workType").value_or(0), NumberMember(body, "subjectId").value_or(0),
                      TextMember(body, "sourceType"), NumberMember(body, "publishType").value_or(1), now,
                      *completeDate, CompactText(contents)})) {
    return PublishRefusal{kBadParameterCode, "作业保存失败"};
  }
  published.batchId = store.LastInsertRowId();
  std::size_t index = 0;
  std::set<std::int64_t> placed;
  // Classes arrive in ascending id order from the map, and index counts only the classes that get
  // a work. With classes 3 and 5, where only 5 holds a picked student, class 5's work ends in
  // "01".
  for (const auto& [classId, className] : *classes) {
    std::vector<std::int64_t> receivers;
    for (std::int64_t student : StudentsOf(store, classId)) {
      if (!picked || students->count(student)) receivers.push_back(student);
    }
    if (picked && receivers.empty()) continue;  // none of the picked students is in this class
    std::string workId = WorkIdOf(published.batchId, index++);
    std::string object = picked ? className + " " + std::to_string(receivers.size()) + "人" : className;
    if (!store.Execute("INSERT INTO homework_works VALUES (?,?,?,?)", {workId, published.batchId, classId, object}))
      return PublishRefusal{kBadParameterCode, "作业保存失败"};
    for (std::int64_t student : receivers) {
      if (!store.Execute("INSERT INTO homework_receivers VALUES (?,?)", {workId, student}))
        return PublishRefusal{kBadParameterCode, "作业保存失败"};
      placed.insert(student);
    }
    published.workIds.append(workId);
  }
  // placed holds only the picked students found in some chosen class, so a smaller size means one
  // of them was in none. Picking students 3 and 4 when only 3 is a member gives 1 against 2 and
  // refuses.
  if (picked && placed.size() != students->size()) {
    return PublishRefusal{kBadParameterCode, "所选学生不在所选班级中"};
  }
  return std::nullopt;
}

// The path matches the download host's "/dowork/" prefix and "/Res.zip" suffix, so GetPackage can
// cut the id back out of it.
std::string SubmissionPackageUrl(const std::string& doWorkId) {
  // Served once the stand-in builds the packages; the address is final.
  return std::string(kPackageHost) + "/dowork/" + doWorkId + "/Res.zip";
}

bool SubmitHomework(StandinStore& store, const Submission& submission) {
  // Because of the join through receivers, a row exists only when this user received this work.
  std::optional<SqlRow> batch = store.QueryOne(
      "SELECT b.contents FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
      " JOIN homework_receivers r ON r.work_id = w.work_id WHERE w.work_id = ? AND r.user_id = ?",
      {submission.workId, submission.userId});
  if (!batch) return false;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  const std::string text = batch->Text(0);
  Json::Value contents;
  // Unparsable contents, a non-array, or an index outside 0 to size-1 each refuse the hand-in
  // before anything is written.
  if (!reader->parse(text.data(), text.data() + text.size(), &contents, nullptr) || !contents.isArray() ||
      submission.contentIndex < 0 ||
      static_cast<Json::ArrayIndex>(submission.contentIndex) >= contents.size()) {
    return false;
  }
  // Work "701", user 15 and item 2 give "701-15-2", so a repeat hand-in of the same item hits the
  // same row.
  std::string doWorkId = submission.workId + "-" + std::to_string(submission.userId) + "-" +
                         std::to_string(submission.contentIndex);
  // On a repeat, the date, duration and score are overwritten and submit_count rises by one;
  // work_status and comment_content keep their stored values.
  return store.Execute(
      "INSERT INTO homework_submissions (do_work_id, work_id, user_id, content_index, work_status, submit_date,"
      " work_long, submit_count, actual_score, comment_content) VALUES (?,?,?,?,?,?,?,1,?,'')"
      " ON CONFLICT(do_work_id) DO UPDATE SET submit_date = excluded.submit_date, work_long = excluded.work_long,"
      " actual_score = excluded.actual_score, submit_count = submit_count + 1",
      {doWorkId, submission.workId, submission.userId, std::int64_t{submission.contentIndex},
       std::int64_t{kSubmittedStatus}, submission.submitDate, submission.workLong, submission.actualScore});
}

// Each %2d accepts one or two digits. %n records how far sscanf read, so any trailing text
// refuses, and all six fields must convert.
std::optional<std::int64_t> ParseServiceTime(const std::string& text) {
  std::tm parts{};
  int consumed = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &consumed) != 6 ||
      static_cast<std::size_t>(consumed) != text.size()) {
    return std::nullopt;
  }
  // Ranges are checked on the text's own numbers, with months 1 to 12; seconds may reach 60.
  if (parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
      parts.tm_min > 59 || parts.tm_sec > 60 || parts.tm_hour < 0 || parts.tm_min < 0 || parts.tm_sec < 0) {
    return std::nullopt;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  // timegm reads the fields as UTC, and taking off eight hours treats them as China time: 08:00:00
  // comes out as 00:00:00 UTC on the same day.
  return static_cast<std::int64_t>(timegm(&parts)) - kChinaOffsetSeconds;
}

}  // namespace standin
