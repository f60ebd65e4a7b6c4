// What the answer-card correction's tests against the stand-in share: the
// demo teacher signed in with the user log and the exam database open, an
// empty reference-answer cache on both sides of each test, and the
// service's paper answers for canned replies.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <json/json.h>

#include "correct/refer_answer_cache.h"
#include "service/tests/service_test_support.h"
#include "userdata/tests/signed_in_user_support.h"
#include "userdata/user_obj.h"

namespace cardtest {

inline constexpr char kPaperAnswersPath[] = "/v1/vestrawork/examination/get_paper_answers";

class StandinCardTest : public userdata_test::SignedInWorkTest {
 protected:
  void SetUp() override {
    SignedInWorkTest::SetUp();
    if (HasFatalFailure()) return;
    service_test::OpenServiceLogs();
    GetUserObj().OpenAnswerItemDb();
    ASSERT_TRUE(GetUserObj().GetAnswerItemDb().db.IsOpen());
    ClearGlobalIdObjectMap();
  }
  void TearDown() override {
    ClearGlobalIdObjectMap();
    SignedInWorkTest::TearDown();
  }

  static std::int32_t Teacher() { return standin::demo::kTeacherUserId; }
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
