// Correction endpoints of the stand-in: the reference answers of a unit
// test's answer-card paper, the teacher's corrections of a submission (answer card,
// listening-speaking, online answer) stored as they were posted, and the
// stored corrections read back. A teacher corrects only submissions of the
// homework and unit tests they gave; a submission not yet corrected reads
// back as an empty list. A stored correction marks its submission checked
// (work status 4), as the lists then show it.
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"
#include "standins/service/standin_users.h"
#include "standins/service/unit_test_cards.h"

namespace standin {
namespace {

// The kinds of correction, by the module id of the work they correct.
constexpr std::int64_t kAnswerCardModule = 5;
constexpr std::int64_t kListenSpeakModule = 15;
constexpr std::int64_t kOnlineAnswerModule = 124;
// The work status of a submission whose correction the service holds.
constexpr std::int64_t kCheckedStatus = 4;

// Whether the teacher may correct the submission: the one who published the
// homework or gave the unit test; a self-study work has no giver, so any
// teacher of the student's class.
bool CorrectsSubmission(StandinStore& store, const std::string& doWorkId, std::int64_t teacherId) {
  return store
      .QueryOne(
          "SELECT 1 FROM homework_submissions s JOIN homework_works w ON w.work_id = s.work_id"
          " JOIN homework_batches b ON b.batch_id = w.batch_id WHERE s.do_work_id = ? AND b.publish_user_id = ?"
          " UNION ALL SELECT 1 FROM unit_test_submissions s JOIN unit_tests t"
          " ON t.code_id = s.code_id AND t.class_id = s.class_id WHERE s.do_work_id = ? AND t.teacher_id = ?"
          " UNION ALL SELECT 1 FROM self_learn_submissions s JOIN class_members m ON m.class_id = s.class_id"
          " WHERE s.do_work_id = ? AND m.user_id = ? AND m.user_role = ?",
          {doWorkId, teacherId, doWorkId, teacherId, doWorkId, teacherId, kRoleTeacher})
      .has_value();
}

// The paper's questions as the reference answers list them.
Json::Value AnswerList(const Json::Value& paper) {
  Json::Value answers(Json::arrayValue);
  const Json::Value& questions = paper["questions"];
  if (!questions.isArray()) return answers;
  for (const Json::Value& question : questions) {
    Json::Value answer(Json::objectValue);
    answer["sid"] = question["sid"];
    answer["score"] = question["score"];
    answer["qtype"] = question["qtype"];
    answer["IsObjective"] = question["isObjective"];
    // A question of its own version where the paper gives one.
    answer["versionId"] = question.isMember("versionId") ? question["versionId"] : paper["versionId"];
    answer["knowledgePoints"] = question.isMember("knowledgePoints") ? question["knowledgePoints"] : "";
    answer["showId"] = question["showId"];
    answer["answer"] = question["answer"];
    answers.append(answer);
  }
  return answers;
}

void GetPaperAnswers(Call& call) {
  std::optional<std::int64_t> codeId = RequireIntParam(call, "codeId");
  if (!codeId) return;
  // The unit tests of a resource share its answer-card paper.
  std::optional<SqlRow> row = call.store().QueryOne(
      "SELECT r.resource_name, r.resource_type, r.version_id FROM unit_tests t"
      " JOIN chapter_resources r ON r.resource_id = t.resource_id WHERE t.code_id = ? LIMIT 1",
      {*codeId});
  std::optional<SqlRow> paperRow =
      row ? call.store().QueryOne("SELECT paper_json FROM papers WHERE version_id = ?",
                                  {UnitTestPaperVersion(row->Text(2))})
          : std::nullopt;
  std::optional<Json::Value> paper = paperRow ? ParseJsonText(paperRow->Text(0)) : std::nullopt;
  if (!paper || !paper->isObject()) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "试卷不存在");
    return;
  }
  Json::Value data(Json::objectValue);
  data["versionId"] = (*paper)["versionId"];
  data["resourceName"] = row->Text(0);
  data["resourceType"] = row->Text(1);
  data["codeId"] = Json::Int64(*codeId);
  data["cardTypeId"] = UnitTestCardTypeId();
  data["answers"] = AnswerList(*paper);
  call.AnswerSuccess(data);
}

// The service takes a correction with "data" 1 and refuses with "data" 0.
void RefuseCorrection(Call& call, int errcode, std::string_view msg) {
  Json::Value body(Json::objectValue);
  body["ret"] = kRefusedRet;
  body["errcode"] = errcode;
  body["msg"] = std::string(msg);
  body["data"] = 0;
  call.AnswerJson(body);
}

void StoreCorrection(Call& call, std::int64_t moduleId) {
  std::optional<Json::Value> body = ParseJsonText(call.request().body);
  if (!body || !body->isObject() || !(*body)["doWorkId"].isString() || !(*body)["correctContents"].isArray()) {
    RefuseCorrection(call, kBadParameterCode, "批阅内容格式错误");
    return;
  }
  const std::string doWorkId = (*body)["doWorkId"].asString();
  if (!CorrectsSubmission(call.store(), doWorkId, call.userId())) {
    RefuseCorrection(call, kNotFoundCode, "作业不存在");
    return;
  }
  StandinStore& store = call.store();
  StandinStore::Transaction transaction(store);
  if (!store.Execute("INSERT OR REPLACE INTO correction_results VALUES (?,?,?,?,?)",
                     {doWorkId, moduleId, call.userId(), CompactJsonText((*body)["correctContents"]),
                      static_cast<std::int64_t>(std::time(nullptr))}) ||
      !store.Execute("UPDATE homework_submissions SET work_status = ? WHERE do_work_id = ?",
                     {kCheckedStatus, doWorkId}) ||
      !store.Execute("UPDATE unit_test_submissions SET work_status = ? WHERE do_work_id = ?",
                     {kCheckedStatus, doWorkId}) ||
      !transaction.Commit()) {
    RefuseCorrection(call, kBadParameterCode, "批阅结果保存失败");
    return;
  }
  call.AnswerSuccess(1);
}

void ReadCorrection(Call& call, std::string_view key, std::int64_t moduleId) {
  std::optional<std::string> doWorkId = RequireTextParam(call, key);
  if (!doWorkId) return;
  if (!CorrectsSubmission(call.store(), *doWorkId, call.userId())) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "作业不存在");
    return;
  }
  std::optional<SqlRow> row = call.store().QueryOne(
      "SELECT contents_json FROM correction_results WHERE do_work_id = ? AND module_id = ?", {*doWorkId, moduleId});
  std::optional<Json::Value> contents = row ? ParseJsonText(row->Text(0)) : std::nullopt;
  call.AnswerSuccess(contents ? *contents : Json::Value(Json::arrayValue));
}

}  // namespace

void AddCorrectionEndpoints(EndpointTable& table) {
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"GET", "/v1/vestrawork/examination/get_paper_answers", work, Access::kToken, GetPaperAnswers});
  table.Add({"GET", "/v1/vestrawork/examination/work_correct_contents", work, Access::kToken,
             [](Call& call) { ReadCorrection(call, "doworkId", kAnswerCardModule); }});
  table.Add({"GET", "/v1/vestrawork/examination/listen_work_correct_contents", work, Access::kToken,
             [](Call& call) { ReadCorrection(call, "doworkId", kListenSpeakModule); }});
  table.Add({"GET", "/v5/vestrawork/getWorkAnswers", work, Access::kToken,
             [](Call& call) { ReadCorrection(call, "doWorkId", kOnlineAnswerModule); }});
  table.Add({"POST", "/v1/vestrawork/examination/correct_paper", work, Access::kToken,
             [](Call& call) { StoreCorrection(call, kAnswerCardModule); }});
  table.Add({"POST", "/v1/vestrawork/examination/correct_listenspeak", work, Access::kToken,
             [](Call& call) { StoreCorrection(call, kListenSpeakModule); }});
  table.Add({"POST", "/v5/vestrawork/saveCorrectAnswer", work, Access::kToken,
             [](Call& call) { StoreCorrection(call, kOnlineAnswerModule); }});
}

}  // namespace standin
