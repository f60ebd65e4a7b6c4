// What the answer-card correction's tests against the stand-in share: the
// demo teacher signed in to the stand-in with the user log open, the
// correction context of that teacher with an exam database of its own, an
// empty reference-answer cache on both sides of each test, and the
// service's paper answers for canned replies.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <json/json.h>

#include "correct/refer_answer_cache.h"
#include "correct/tests/teacher_context.h"
#include "service/tests/service_test_support.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace cardtest {

inline constexpr char kPaperAnswersPath[] = "/v1/vestrawork/examination/get_paper_answers";

class StandinCardTest : public service_test::SignedInWorkTest {
 protected:
  void SetUp() override {
    // Work folders and caches live in the data home this case started with.
    ForgetWorkRootForTesting();
    SignedInWorkTest::SetUp();
    if (HasFatalFailure()) return;
    service_test::OpenServiceLogs();
    teacher_.OpenAnswerItemDb();
    if (HasFatalFailure()) return;
    ClearGlobalIdObjectMap();
  }
  void TearDown() override {
    ClearGlobalIdObjectMap();
    SignedInWorkTest::TearDown();
  }

  static std::int32_t Teacher() { return standin::demo::kTeacherUserId; }
  // What the user log gained since the mark. The log opens once a process,
  // in the tree of the case that opened it first, and stays there.
  static std::size_t LogMark() { return testenv::ReadFile(service_test::OpenServiceLogs().userPath).size(); }
  static std::string LogSince(std::size_t mark) {
    return testenv::ReadFile(service_test::OpenServiceLogs().userPath).substr(mark);
  }
  // What the engine corrects with: the demo teacher, online unless the test
  // says otherwise.
  CorrectContext Context() { return teacher_.Context(); }
  ZLockedDbObj& AnswerItemDb() { return teacher_.AnswerItemDb(); }

  correct_test::TeacherContext teacher_{standin::demo::kTeacherUserId};
};

struct PaperQuestion {
  int sid;
  int qtype;
  double score;
  std::vector<std::string> answers;
};

// The paper-answers reply for a paper of these questions (code id 7001):
// item versions "q<sid>", shown numbers "<sid>", knowledge points "kp".
inline std::string PaperAnswersBody(const std::string& resourceName, const std::vector<PaperQuestion>& questions) {
  Json::Value data(Json::objectValue);
  data["versionId"] = "v-paper";
  data["resourceName"] = resourceName;
  data["resourceType"] = "单元测试";
  data["codeId"] = "7001";
  data["cardTypeId"] = "1";
  data["answers"] = Json::Value(Json::arrayValue);
  for (const PaperQuestion& q : questions) {
    Json::Value item(Json::objectValue);
    item["sid"] = q.sid;
    item["qtype"] = q.qtype;
    item["score"] = q.score;
    item["IsObjective"] = q.qtype < 3 || q.qtype == 701 ? 1 : 0;
    item["versionId"] = "q" + std::to_string(q.sid);
    item["knowledgePoints"] = "kp";
    item["showId"] = std::to_string(q.sid);
    item["answer"] = Json::Value(Json::arrayValue);
    for (const std::string& answer : q.answers) item["answer"].append(answer);
    data["answers"].append(item);
  }
  Json::Value body(Json::objectValue);
  body["ret"] = 0;
  body["errcode"] = 0;
  body["msg"] = "success";
  body["data"] = data;
  return Json::writeString(Json::StreamWriterBuilder(), body);
}

}  // namespace cardtest
