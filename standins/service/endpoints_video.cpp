// Video-work and work-content endpoints of the stand-in, for the report
// page's mastery-rate panel: what a class studied by itself and which video
// works it was given, per student the first score and the answer items of
// a resource (with how often each was learnt and whether it is mastered),
// the resources of a work, and the order of a paper's questions. Everything
// is read from the store; a class the teacher does not teach, a work of
// such a class or a resource that is not where the call says is refused.
#include <utility>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

// Ways of learning, as the learn records number them.
constexpr int kLearnWatched = 1;
constexpr int kLearnFollowed = 2;
constexpr int kLearnAnswered = 3;
// The way of learning and its count's column in the item query below.
constexpr std::pair<int, std::size_t> kLearnColumns[] = {{kLearnWatched, 2}, {kLearnFollowed, 3}, {kLearnAnswered, 4}};
// Self-study attempts belong to no work.
const std::string kNoWork;

struct ResourcePlace {
  std::int64_t classId;
  std::string workId;  // kNoWork for self-study
  std::string versionId;
};

// A class the signed-in teacher teaches, from "classId".
std::optional<std::int64_t> RequireTaughtClass(Call& call) {
  std::optional<std::int64_t> classId = RequireIntParam(call, "classId");
  if (!classId || !RequireClassAccess(call, *classId, ClassRole::kTeacher)) return std::nullopt;
  return classId;
}

// A work of a class the signed-in teacher teaches, from "workId"; gives its
// class.
std::optional<std::int64_t> RequireTaughtWork(Call& call, std::string& workId) {
  std::optional<std::string> id = RequireTextParam(call, "workId");
  if (!id) return std::nullopt;
  std::optional<SqlRow> work = call.store().QueryOne("SELECT class_id FROM video_works WHERE work_id = ?", {*id});
  if (!work) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "作业不存在");
    return std::nullopt;
  }
  if (!RequireClassAccess(call, work->Int(0), ClassRole::kTeacher)) return std::nullopt;
  workId = *id;
  return work->Int(0);
}

// The self-study resource named by "versionId", "packageId" and "cid".
std::optional<ResourcePlace> RequireSelfStudyResource(Call& call) {
  std::optional<std::int64_t> classId = RequireTaughtClass(call);
  if (!classId) return std::nullopt;
  std::optional<std::string> versionId = RequireTextParam(call, "versionId");
  if (!versionId) return std::nullopt;
  if (!call.store().QueryOne("SELECT 1 FROM video_resources WHERE version_id = ? AND package_id = ? AND c_id = ?",
                             {*versionId, call.Param("packageId"), call.Param("cid")})) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "资源不存在");
    return std::nullopt;
  }
  return ResourcePlace{*classId, kNoWork, *versionId};
}

// A resource of a work, from "workId" and "versionId"; when matchParent,
// "parentVersionId" and "resourceType" must name it too.
std::optional<ResourcePlace> RequireWorkResource(Call& call, bool matchParent) {
  std::string workId;
  std::optional<std::int64_t> classId = RequireTaughtWork(call, workId);
  if (!classId) return std::nullopt;
  std::optional<std::string> versionId = RequireTextParam(call, "versionId");
  if (!versionId) return std::nullopt;
  std::optional<SqlRow> resource = call.store().QueryOne(
      "SELECT r.parent_version_id, r.resource_type FROM video_work_contents c"
      " JOIN video_resources r ON r.version_id = c.version_id WHERE c.work_id = ? AND c.version_id = ?",
      {workId, *versionId});
  bool found = resource && (!matchParent || (resource->Text(0) == call.Param("parentVersionId") &&
                                             resource->Text(1) == call.Param("resourceType")));
  if (!found) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "作业中没有该资源");
    return std::nullopt;
  }
  return ResourcePlace{*classId, workId, *versionId};
}

// One attempt per student at the resource, the first or the latest.
std::vector<SqlRow> AttemptPerStudent(StandinStore& store, const ResourcePlace& place, bool first) {
  std::string sql =
      "SELECT a.user_id, u.real_name, a.actual_score FROM video_attempts a JOIN users u ON u.user_id = a.user_id"
      " WHERE a.class_id = ?1 AND a.work_id = ?2 AND a.version_id = ?3 AND a.attempt_id = ("
      "SELECT b.attempt_id FROM video_attempts b WHERE b.class_id = a.class_id AND b.work_id = a.work_id"
      " AND b.version_id = a.version_id AND b.user_id = a.user_id ORDER BY ";
  sql += first ? "b.done_at, b.attempt_id" : "b.done_at DESC, b.attempt_id DESC";
  sql += " LIMIT 1) ORDER BY a.user_id";
  return store.Query(sql, {place.classId, place.workId, place.versionId});
}

Json::Value StudentScore(const SqlRow& attempt) {
  Json::Value score(Json::objectValue);
  score["userId"] = Json::Int64(attempt.Int(0));
  score["userName"] = attempt.Text(1);
  score["actualScore"] = attempt.Double(2);
  return score;
}

Json::Value FirstScores(StandinStore& store, const ResourcePlace& place) {
  Json::Value scores(Json::arrayValue);
  for (const SqlRow& attempt : AttemptPerStudent(store, place, true)) scores.append(StudentScore(attempt));
  return scores;
}

// The items a student has worked on, in paper order, with the ways each
// was learnt that were used at all.
Json::Value AnswerItems(StandinStore& store, const ResourcePlace& place, std::int64_t userId) {
  Json::Value items(Json::arrayValue);
  for (const SqlRow& row : store.Query(
           "SELECT i.item_version_id, s.mastered_status, s.watch_count, s.follow_count, s.answer_count"
           " FROM video_resource_items i JOIN video_item_states s ON s.item_version_id = i.item_version_id"
           " WHERE i.version_id = ? AND s.user_id = ? AND s.class_id = ? AND s.work_id = ? ORDER BY i.order_no",
           {place.versionId, userId, place.classId, place.workId})) {
    Json::Value item(Json::objectValue);
    item["versionId"] = row.Text(0);
    item["masteredStatus"] = Json::Int64(row.Int(1));
    Json::Value learns(Json::arrayValue);
    std::int64_t total = 0;
    for (auto [type, column] : kLearnColumns) {
      std::int64_t count = row.Int(column);
      if (count == 0) continue;
      Json::Value learn(Json::objectValue);
      learn["count"] = Json::Int64(count);
      learn["type"] = type;
      learns.append(learn);
      total += count;
    }
    item["learnCount"] = Json::Int64(total);
    item["learnRecods"] = learns;
    items.append(item);
  }
  return items;
}

// Per student the latest score and the answer items.
Json::Value StudentAnswers(StandinStore& store, const ResourcePlace& place) {
  Json::Value students(Json::arrayValue);
  for (const SqlRow& attempt : AttemptPerStudent(store, place, false)) {
    Json::Value student = StudentScore(attempt);
    student["userAnswers"] = AnswerItems(store, place, attempt.Int(0));
    students.append(student);
  }
  return students;
}

// ---- Endpoints ---------------------------------------------------------------

void GetVideoWorkSelfLearnRecords(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  std::optional<std::int64_t> classId = RequireTaughtClass(call);
  if (!classId) return;
  Json::Value records(Json::arrayValue);
  for (const SqlRow& row : call.store().Query(
           "SELECT DISTINCT r.version_id, r.resource_name, r.package_id, r.c_id FROM video_attempts a"
           " JOIN video_resources r ON r.version_id = a.version_id WHERE a.class_id = ? AND a.work_id = ?"
           " ORDER BY r.version_id",
           {*classId, kNoWork})) {
    Json::Value record(Json::objectValue);
    record["versionId"] = row.Text(0);
    record["resourceName"] = row.Text(1);
    record["packageId"] = row.Text(2);
    record["cId"] = row.Text(3);
    records.append(record);
  }
  call.AnswerSuccess(records);
}

void GetFirstVideoWorkLearnSelfScore(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  if (std::optional<ResourcePlace> place = RequireSelfStudyResource(call)) {
    call.AnswerSuccess(FirstScores(call.store(), *place));
  }
}

void GetSelfLearnVideoWorkAnswers(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  if (std::optional<ResourcePlace> place = RequireSelfStudyResource(call)) {
    call.AnswerSuccess(StudentAnswers(call.store(), *place));
  }
}

void GetVideoWorkPublishRecords(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  std::optional<std::int64_t> classId = RequireTaughtClass(call);
  if (!classId) return;
  Json::Value works(Json::arrayValue);
  for (const SqlRow& row : call.store().Query(
           "SELECT work_id, work_name FROM video_works WHERE class_id = ? ORDER BY published_at DESC, work_id",
           {*classId})) {
    Json::Value work(Json::objectValue);
    work["workId"] = row.Text(0);
    work["workName"] = row.Text(1);
    works.append(work);
  }
  call.AnswerSuccess(works);
}

void GetWorkContents(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  std::string workId;
  if (!RequireTaughtWork(call, workId)) return;
  Json::Value contents(Json::arrayValue);
  for (const SqlRow& row : call.store().Query(
           "SELECT r.package_id, r.c_id, r.module_id, r.version_id, r.parent_version_id, r.resource_type,"
           " r.resource_name FROM video_work_contents c JOIN video_resources r ON r.version_id = c.version_id"
           " WHERE c.work_id = ? ORDER BY c.position",
           {workId})) {
    Json::Value content(Json::objectValue);
    content["packageId"] = row.Text(0);
    content["cId"] = row.Text(1);
    content["moduleId"] = row.Text(2);
    content["versionId"] = row.Text(3);
    content["parentVersionId"] = row.Text(4);
    content["resourceType"] = row.Text(5);
    content["resourceName"] = row.Text(6);
    contents.append(content);
  }
  call.AnswerSuccess(contents);
}

void GetFirstWorkScore(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  if (std::optional<ResourcePlace> place = RequireWorkResource(call, true)) {
    call.AnswerSuccess(FirstScores(call.store(), *place));
  }
}

void GetUserVideoWorkAnswers(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  if (std::optional<ResourcePlace> place = RequireWorkResource(call, false)) {
    call.AnswerSuccess(StudentAnswers(call.store(), *place));
  }
}

void GetExaminationOrder(Call& call) {
  std::optional<std::string> versionId = RequireTextParam(call, "versionId");
  if (!versionId) return;
  Json::Value order(Json::arrayValue);
  for (const SqlRow& row :
       call.store().Query("SELECT item_version_id, question_id, order_no FROM video_resource_items"
                          " WHERE version_id = ? ORDER BY order_no",
                          {*versionId})) {
    Json::Value item(Json::objectValue);
    item["versionId"] = row.Text(0);
    item["questionId"] = row.Text(1);
    item["orderNo"] = Json::Int64(row.Int(2));
    order.append(item);
  }
  if (order.empty()) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "试卷不存在");
    return;
  }
  call.AnswerSuccess(order);
}

}  // namespace

void AddVideoWorkEndpoints(EndpointTable& table) {
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"GET", "/v5/vestrawork/getVideoWorkSelfLearnRecords", work, Access::kToken,
             GetVideoWorkSelfLearnRecords});
  table.Add({"GET", "/v5/vestrawork/getFirstVideoWorkLearnSelfScore", work, Access::kToken,
             GetFirstVideoWorkLearnSelfScore});
  table.Add({"GET", "/v5/vestrawork/getSelfLearnVideoWorkAnswers", work, Access::kToken,
             GetSelfLearnVideoWorkAnswers});
  table.Add({"GET", "/v5/vestrawork/getVideoWorkPublishRecords", work, Access::kToken, GetVideoWorkPublishRecords});
  table.Add({"GET", "/v5/vestrawork/getWorkContents", work, Access::kToken, GetWorkContents});
  table.Add({"GET", "/v5/vestrawork/getFirstWorkScore", work, Access::kToken, GetFirstWorkScore});
  table.Add({"GET", "/v5/vestrawork/getUserVideoWorkAnswers", work, Access::kToken, GetUserVideoWorkAnswers});
  table.Add({"GET", "/v1/package/examinationOrder", static_cast<HostRoles>(HostRole::kMessage), Access::kToken,
             GetExaminationOrder});
}

}  // namespace standin
