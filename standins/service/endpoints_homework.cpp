// Homework endpoints of the stand-in: publishing a homework from the
// wizard's body, the pages of a teacher's published homework with their
// receiving classes, the receivers and submissions of one work, and the
// number of submissions since a date. Everything is read from and written
// to the store, so what a teacher publishes is listed at once.
#include <algorithm>
#include <ctime>
#include <memory>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"
#include "standins/service/homework_store.h"

namespace standin {
namespace {

// Upper bound on pageSize for the publish-record pages.
constexpr std::int64_t kMaxPageSize = 100;

std::int64_t HomeworkNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

void PublishWork(Call& call) {
  std::optional<Json::Value> body = ParseJsonText(call.request().body);
  if (!body) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "作业内容格式错误");
    return;
  }
  PublishedBatch published;
  // PublishHomework writes inside this transaction. A refusal from it leaves the transaction
  // uncommitted.
  StandinStore::Transaction transaction(call.store());
  std::optional<PublishRefusal> refusal =
      PublishHomework(call.store(), call.userId(), call.brand().brandId, *body, HomeworkNow(), published);
  // A failed commit is reported like any other refusal, so success is answered only after the
  // store has taken the batch.
  if (!refusal && !transaction.Commit()) refusal = PublishRefusal{kBadParameterCode, "作业保存失败"};
  if (refusal) {
    call.AnswerRefusal(kRefusedRet, refusal->errcode, refusal->msg);
    return;
  }
  Json::Value data(Json::objectValue);
  data["batchId"] = Json::Int64(published.batchId);
  data["workIds"] = published.workIds;
  call.AnswerSuccess(data);
}

// The wizard sends the book id as text; the list answers it as a number.
Json::Value ListedContents(const std::string& stored) {
  // Stored text that does not parse becomes an empty array. A text packageId "123" becomes 123;
  // text that std::atoll cannot read becomes 0.
  Json::Value contents = ParseJsonText(stored).value_or(Json::Value(Json::arrayValue));
  for (Json::Value& item : contents) {
    const Json::Value& packageId = item["packageId"];
    if (packageId.isString()) item["packageId"] = Json::Int64(std::atoll(packageId.asCString()));
  }
  return contents;
}

Json::Value WorkList(StandinStore& store, std::int64_t batchId) {
  Json::Value works(Json::arrayValue);
  // Works of one batch, in work_id order. The answer for every listed batch runs this query once.
  for (const SqlRow& row : store.Query("SELECT work_id, revice_object, class_id FROM homework_works"
                                       " WHERE batch_id = ? ORDER BY work_id",
                                       {batchId})) {
    Json::Value work(Json::objectValue);
    work["workId"] = row.Text(0);
    work["reviceObject"] = row.Text(1);
    work["classId"] = std::to_string(row.Int(2));  // the service answers it as text
    works.append(work);
  }
  return works;
}

void GetPublishWorkRecords(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  std::optional<std::int64_t> page = RequireIntParam(call, "page");
  if (!page) return;
  std::optional<std::int64_t> pageSize = RequireIntParam(call, "pageSize");
  if (!pageSize) return;
  // Allowed ranges are page >= 1 and 1 <= pageSize <= 100. Anything outside them is refused before
  // any query.
  if (*page < 1 || *pageSize < 1 || *pageSize > kMaxPageSize) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "分页参数错误");
    return;
  }
  StandinStore& store = call.store();
  // Counts all of the teacher's batches, not just this page's; it feeds totalCount and pageCount.
  std::int64_t total =
      store.QueryOne("SELECT COUNT(*) FROM homework_batches WHERE publish_user_id = ?", {call.userId()})->Int(0);
  Json::Value pageList(Json::arrayValue);
  // Newest publish date first, ties by batch id. OFFSET skips (page-1)*pageSize rows: page 3 with
  // size 20 skips 40. The subquery counts receivers over every work of the batch for totalNum.
  for (const SqlRow& row : store.Query(
           "SELECT b.batch_id, b.work_name, u.real_name, b.work_message, b.service_type, b.publish_user_id,"
           " b.publish_date, b.effective_date, b.contents,"
           " (SELECT COUNT(*) FROM homework_works w JOIN homework_receivers r ON r.work_id = w.work_id"
           "  WHERE w.batch_id = b.batch_id)"
           " FROM homework_batches b JOIN users u ON u.user_id = b.publish_user_id"
           " WHERE b.publish_user_id = ? ORDER BY b.publish_date DESC, b.batch_id DESC LIMIT ? OFFSET ?",
           {call.userId(), *pageSize, (*page - 1) * *pageSize})) {
    Json::Value batch(Json::objectValue);
    batch["batchId"] = Json::Int64(row.Int(0));
    batch["workName"] = row.Text(1);
    batch["publishUserName"] = row.Text(2);
    batch["workMessage"] = row.Text(3);
    batch["serviceType"] = Json::Int64(row.Int(4));
    batch["publishUserId"] = Json::Int64(row.Int(5));
    batch["publishDate"] = Json::Int64(row.Int(6));
    batch["effectiveDate"] = Json::Int64(row.Int(7));
    batch["workContents"] = ListedContents(row.Text(8));
    batch["totalNum"] = Json::Int64(row.Int(9));
    batch["workList"] = WorkList(store, row.Int(0));
    pageList.append(batch);
  }
  Json::Value data(Json::objectValue);
  data["page"] = Json::Int64(*page);
  data["pageSize"] = Json::Int64(*pageSize);
  data["totalCount"] = Json::Int64(total);
  // Ceiling division: 41 batches at size 20 gives (41+19)/20 = 3 pages, and 0 batches gives 0.
  data["pageCount"] = Json::Int64((total + *pageSize - 1) / *pageSize);
  data["pageList"] = pageList;
  call.AnswerSuccess(data);
}

// The work, when the signed-in teacher published it; refuses otherwise.
std::optional<std::string> RequireOwnWork(Call& call) {
  // The three per-work reads share this check. A work of another teacher is refused with the same
  // not-found answer as a missing one.
  std::optional<std::string> workId = RequireTextParam(call, "workId");
  if (!workId) return std::nullopt;
  if (!call.store()
           .QueryOne("SELECT 1 FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
                     " WHERE w.work_id = ? AND b.publish_user_id = ?",
                     {*workId, call.userId()})
           .has_value()) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "作业不存在");
    return std::nullopt;
  }
  return workId;
}

void GetWorkMembers(Call& call) {
  std::optional<std::string> workId = RequireOwnWork(call);
  if (!workId) return;
  Json::Value members(Json::arrayValue);
  for (const SqlRow& row : call.store().Query("SELECT r.user_id, u.real_name FROM homework_receivers r"
                                              " JOIN users u ON u.user_id = r.user_id WHERE r.work_id = ?"
                                              " ORDER BY r.user_id",
                                              {*workId})) {
    Json::Value member(Json::objectValue);
    // Only users that still have a users row are listed, because of the join.
    member["userId"] = std::to_string(row.Int(0));  // the service answers it as text
    member["userName"] = row.Text(1);
    members.append(member);
  }
  call.AnswerSuccess(members);
}

void GetStudentSubmitWorks(Call& call) {
  std::optional<std::string> workId = RequireOwnWork(call);
  if (!workId) return;
  StandinStore& store = call.store();
  // The batch's contents supply the resource fields that each submission reports.
  std::optional<SqlRow> batch = store.QueryOne(
      "SELECT b.contents FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
      " WHERE w.work_id = ?",
      {*workId});
  Json::Value contents = ListedContents(batch ? batch->Text(0) : std::string("[]"));
  Json::Value works(Json::arrayValue);
  for (const SqlRow& row : store.Query(
           "SELECT s.do_work_id, s.user_id, u.real_name, s.content_index, s.work_status, s.submit_date,"
           " s.work_long, s.submit_count, s.actual_score, s.comment_content FROM homework_submissions s"
           " JOIN users u ON u.user_id = s.user_id WHERE s.work_id = ? ORDER BY s.submit_date, s.do_work_id",
           {*workId})) {
    // content_index selects which entry of the batch's contents the submission answers. Its
    // resource fields are copied from that entry.
    const Json::Value& item = contents[static_cast<Json::ArrayIndex>(row.Int(3))];
    Json::Value work(Json::objectValue);
    work["doWorkId"] = row.Text(0);
    work["userId"] = Json::Int64(row.Int(1));
    work["userName"] = row.Text(2);
    work["workId"] = *workId;
    work["moduleId"] = item["moduleId"];
    work["packageId"] = item["packageId"];
    work["cId"] = item["cId"];
    work["versionId"] = item["versionId"];
    work["resourceName"] = item["resourceName"];
    work["parentVersionId"] = item["parentVersionId"];
    work["resourceType"] = item["resourceType"];
    work["workStatus"] = Json::Int64(row.Int(4));
    work["submitDate"] = Json::Int64(row.Int(5));
    work["workLong"] = Json::Int64(row.Int(6));
    work["submitCount"] = Json::Int64(row.Int(7));
    // commentContent is what CommentWork stored, so a comment shows here as soon as it is saved.
    work["actualScore"] = row.Double(8);
    work["commentContent"] = row.Text(9);
    work["doWorkPackageUrl"] = SubmissionPackageUrl(row.Text(0));
    works.append(work);
  }
  call.AnswerSuccess(works);
}

void GetAddCount(Call& call) {
  std::optional<std::string> workId = RequireOwnWork(call);
  if (!workId) return;
  std::optional<std::string> lastDate = RequireTextParam(call, "lastDate");
  if (!lastDate) return;
  // lastDate goes through ParseServiceTime; text it cannot read is refused.
  std::optional<std::int64_t> since = ParseServiceTime(*lastDate);
  if (!since) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "日期格式错误");
    return;
  }
  // Strictly after: a submission stamped exactly at lastDate is not counted.
  std::optional<SqlRow> count = call.store().QueryOne(
      "SELECT COUNT(*) FROM homework_submissions WHERE work_id = ? AND submit_date > ?", {*workId, *since});
  call.AnswerSuccess(Json::Int64(count ? count->Int(0) : 0));
}

}  // namespace

void AddHomeworkEndpoints(EndpointTable& table) {
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  // Every homework route is on the work host and needs a signed-in token.
  table.Add({"POST", "/v1/vestrawork/publish_work", work, Access::kToken, PublishWork});
  table.Add({"GET", "/v5/vestrawork/getPublishWorkRecords", work, Access::kToken, GetPublishWorkRecords});
  table.Add({"GET", "/v2/vestrawork/work_members", work, Access::kToken, GetWorkMembers});
  table.Add({"GET", "/v2/vestrawork/get_student_submit_works", work, Access::kToken, GetStudentSubmitWorks});
  table.Add({"GET", "/v5/vestrawork/getAddCount", work, Access::kToken, GetAddCount});
}

}  // namespace standin
