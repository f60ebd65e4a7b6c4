// Endpoints of the stand-in that change published homework, on the work
// host: the "checkWork" event the client sends after collecting, answer-card
// submissions assigned to a student or rejected, the teacher's comment on
// submissions (stored with them, so the submission list reads it back) and
// the withdrawal of a work, which removes it, its receivers and its
// submissions from the teacher's lists.
#include <ctime>
#include <memory>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

// Whole seconds since the epoch; stored as the event's received_at.
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Shared refusal for any body that does not have the expected shape.
void RefuseBody(Call& call) { call.AnswerRefusal(kRefusedRet, kBadParameterCode, "请求内容格式错误"); }

// True only when the work's batch was published by the signed-in user. A foreign work and a
// missing work look the same to the caller.
bool OwnsWork(Call& call, const std::string& workId) {
  return call.store()
      .QueryOne("SELECT 1 FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
                " WHERE w.work_id = ? AND b.publish_user_id = ?",
                {workId, call.userId()})
      .has_value();
}

// Same ownership test, reached from a submission through its work to the batch.
bool OwnsSubmission(Call& call, const std::string& doWorkId) {
  return call.store()
      .QueryOne("SELECT 1 FROM homework_submissions s JOIN homework_works w ON w.work_id = s.work_id"
                " JOIN homework_batches b ON b.batch_id = w.batch_id"
                " WHERE s.do_work_id = ? AND b.publish_user_id = ?",
                {doWorkId, call.userId()})
      .has_value();
}

void WorkEventTrigger(Call& call) {
  std::optional<Json::Value> body = ParseJsonText(call.request().body);
  // The shape is checked before the meaning. The event name is looked at only after eventArgs
  // carries a string workId and an array addDoWorkIds.
  if (!body || !body->isObject() || !(*body)["eventName"].isString() || !(*body)["eventArgs"].isObject()) {
    RefuseBody(call);
    return;
  }
  const Json::Value& args = (*body)["eventArgs"];
  const Json::Value& ids = args["addDoWorkIds"];
  if (!args["workId"].isString() || !ids.isArray()) {
    RefuseBody(call);
    return;
  }
  // A single non-string id refuses the whole event, so nothing is stored for it.
  for (const Json::Value& id : ids) {
    if (!id.isString()) {
      RefuseBody(call);
      return;
    }
  }
  const std::string eventName = (*body)["eventName"].asString();
  // "checkWork" is the only event known; any other name is refused even when well formed.
  if (eventName != "checkWork") {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "未知事件");
    return;
  }
  const std::string workId = args["workId"].asString();
  if (!OwnsWork(call, workId)) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "作业不存在");
    return;
  }
  // Empty indentation writes the ids on one line, e.g. ["a","b"], which is the text stored in
  // do_work_ids.
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  // The ids are stored as sent; they are not checked against submissions.
  if (!call.store().Execute("INSERT INTO work_events (user_id, event_name, work_id, do_work_ids, received_at)"
                            " VALUES (?,?,?,?,?)",
                            {call.userId(), eventName, workId, Json::writeString(writer, ids), Now()})) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "保存事件失败");
    return;
  }
  call.AnswerSuccess(1);
}

// [{"doWorkId","userId","userName"}]: the answer card's student. A homework
// submission with that id moves to the student as well.
void UpdateWorkUserInfo(Call& call) {
  std::optional<Json::Value> body = ParseJsonText(call.request().body);
  // An empty array is refused like a malformed one.
  if (!body || !body->isArray() || body->empty()) {
    RefuseBody(call);
    return;
  }
  // Every item is validated before any write, so a bad item late in the list refuses the call with
  // nothing stored.
  for (const Json::Value& item : *body) {
    if (!item.isObject() || !item["doWorkId"].isString() || item["doWorkId"].asString().empty() ||
        !item["userId"].isIntegral() || !item["userName"].isString()) {
      RefuseBody(call);
      return;
    }
  }
  StandinStore& store = call.store();
  StandinStore::Transaction transaction(store);
  for (const Json::Value& item : *body) {
    const std::int64_t userId = item["userId"].asInt64();
    // An unknown student refuses the whole list. The writes made for earlier items stay in the
    // transaction, which is not committed on this path.
    if (!store.QueryOne("SELECT 1 FROM users WHERE user_id = ?", {userId})) {
      call.AnswerRefusal(kRefusedRet, kNotFoundCode, "学生不存在");
      return;
    }
    const std::string doWorkId = item["doWorkId"].asString();
    // INSERT OR REPLACE lets a repeated doWorkId take its latest student. The UPDATE changing no
    // rows, when no homework submission has that id, still counts as success.
    if (!store.Execute("INSERT OR REPLACE INTO submission_assignments VALUES (?,?,?,?)",
                       {doWorkId, userId, item["userName"].asString(), call.userId()}) ||
        !store.Execute("UPDATE homework_submissions SET user_id = ? WHERE do_work_id = ?", {userId, doWorkId})) {
      call.AnswerRefusal(kRefusedRet, kBadParameterCode, "保存失败");
      return;
    }
  }
  if (!transaction.Commit()) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "保存失败");
    return;
  }
  call.AnswerSuccess(1);
}

// [{"key": submission id, "value": reason}]: unusable answer cards.
void UpdateUnitTestWorkStatus(Call& call) {
  std::optional<Json::Value> body = ParseJsonText(call.request().body);
  if (!body || !body->isArray() || body->empty()) {
    RefuseBody(call);
    return;
  }
  // Both the submission id (key) and the reason (value) must be non-empty strings.
  for (const Json::Value& item : *body) {
    if (!item.isObject() || !item["key"].isString() || item["key"].asString().empty() ||
        !item["value"].isString() || item["value"].asString().empty()) {
      RefuseBody(call);
      return;
    }
  }
  StandinStore& store = call.store();
  StandinStore::Transaction transaction(store);
  for (const Json::Value& item : *body) {
    // One row per submission id: a later rejection replaces the earlier one and records who
    // rejected it.
    if (!store.Execute("INSERT OR REPLACE INTO submission_rejections VALUES (?,?,?)",
                       {item["key"].asString(), item["value"].asString(), call.userId()})) {
      call.AnswerRefusal(kRefusedRet, kBadParameterCode, "保存失败");
      return;
    }
  }
  if (!transaction.Commit()) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "保存失败");
    return;
  }
  call.AnswerSuccess(1);
}

// Keeps empty pieces. "" gives one empty id and "a,,b" gives "a", "", "b". For "a,", the loop
// pushes "a", then start becomes 2 (equal to size), the next find yields npos, and "" is pushed
// before start passes the end.
std::vector<std::string> SplitIds(const std::string& text) {
  std::vector<std::string> ids;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    ids.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return ids;
}

// The same comment on every submission named; all of them must be
// submissions of the teacher's own works, or none is changed.
void CommentWork(Call& call) {
  std::optional<std::string> idText = RequireTextParam(call, "doWorkIds");
  if (!idText) return;
  // Only presence is required, so an empty content is accepted and stored as the comment.
  if (!call.HasParam("content")) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数content");
    return;
  }
  const std::string content = call.Param("content");
  std::vector<std::string> ids = SplitIds(*idText);
  // Any empty piece, such as from a trailing comma, refuses the call. Every id is checked before
  // the first update, so the call changes all submissions or none.
  for (const std::string& id : ids) {
    if (id.empty() || !OwnsSubmission(call, id)) {
      call.AnswerRefusal(kRefusedRet, kNotFoundCode, "作业不存在");
      return;
    }
  }
  StandinStore& store = call.store();
  StandinStore::Transaction transaction(store);
  for (const std::string& id : ids) {
    if (!store.Execute("UPDATE homework_submissions SET comment_content = ? WHERE do_work_id = ?", {content, id})) {
      call.AnswerRefusal(kRefusedRet, kBadParameterCode, "评语保存失败");
      return;
    }
  }
  if (!transaction.Commit()) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "评语保存失败");
    return;
  }
  // Counts the pieces as sent, so a duplicated id is counted twice.
  call.AnswerSuccess(Json::Int64(ids.size()));
}

// The work leaves every list: its receivers, its submissions and, when it
// was the batch's last work, the published homework itself.
void DelWork(Call& call) {
  std::optional<std::string> workId = RequireTextParam(call, "workId");
  if (!workId) return;
  StandinStore& store = call.store();
  // One query proves ownership and yields the batch id needed for the last delete.
  std::optional<SqlRow> batch = store.QueryOne(
      "SELECT w.batch_id FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
      " WHERE w.work_id = ? AND b.publish_user_id = ?",
      {*workId, call.userId()});
  if (!batch) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "作业不存在");
    return;
  }
  const std::int64_t batchId = batch->Int(0);
  StandinStore::Transaction transaction(store);
  // Submissions and receivers go before their work. The batch goes only when no work of it
  // remains. && stops at the first failed step, and Commit runs only after all of them succeed.
  bool done = store.Execute("DELETE FROM homework_submissions WHERE work_id = ?", {*workId}) &&
              store.Execute("DELETE FROM homework_receivers WHERE work_id = ?", {*workId}) &&
              store.Execute("DELETE FROM homework_works WHERE work_id = ?", {*workId}) &&
              store.Execute("DELETE FROM homework_batches WHERE batch_id = ? AND NOT EXISTS"
                            " (SELECT 1 FROM homework_works WHERE batch_id = ?)",
                            {batchId, batchId}) &&
              transaction.Commit();
  if (!done) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "撤回失败");
    return;
  }
  call.AnswerSuccess(1);
}

}  // namespace

void AddWorkEventEndpoints(EndpointTable& table) {
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"POST", "/v5/vestrawork/workEventTriggler", work, Access::kToken, WorkEventTrigger});
  table.Add({"POST", "/v1/vestrawork/update_work_user_info", work, Access::kToken, UpdateWorkUserInfo});
  table.Add({"POST", "/v1/vestrawork/update_unit_test_work_status", work, Access::kToken, UpdateUnitTestWorkStatus});
  table.Add({"POST", "/v1/vestrawork/comment", work, Access::kToken, CommentWork});
  table.Add({"GET", "/v2/vestrawork/del_work", work, Access::kToken, DelWork});
}

}  // namespace standin
