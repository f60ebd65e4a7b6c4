// What the answer-card correction's tests share: paper questions and unit-test
// records made in one line, and a teacher whose "AnswerItemV3.db" and user
// log live in the test's private folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "records/unit_test_result.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "correct/tests/teacher_context.h"
#include "testing/test_env.h"

namespace cardtest {

inline constexpr std::int32_t kStudent = 4321;
inline constexpr std::int32_t kClass = 52011;
inline constexpr std::int32_t kCode = 7001;

// Knowledge points "kp-<version>" and shown number "s-<version>".
inline PaperQuestionItem Question(const std::string& version, std::int32_t sid, std::int32_t qtype, float score,
                                  std::vector<std::string> answers) {
  PaperQuestionItem item;
  item.nSid = sid;
  item.nQtype = qtype;
  item.nScore = score;
  item.nIsObjective = qtype < 3 || qtype == 701 ? 1 : 0;
  item.strVersionId = version;
  item.strKnowledgePoints = "kp-" + version;
  item.strShowId = "s-" + version;
  item.vtAnswer = std::move(answers);
  return item;
}

// A unit-test submission as the collection hands it over.
inline DoWorkRecord CardRecord(const std::string& doWorkId, std::int32_t classId = kClass,
                               std::int32_t codeId = kCode) {
  DoWorkRecord record;
  record.nModuleId = kModuleUnitTest;
  record.eWorkType = kWorkTypeUnitTest;
  record.nClassID = classId;
  record.nCodeId = codeId;
  record.strDoWorkId = doWorkId;
  record.strDoWorkPackageUrl = "http://files.example/unittest/" + doWorkId + "/Res.zip";
  record.strResourceName = "Unit 1 自测";
  return record;
}

// The user log opens once a process and an open log stays where it is, so
// every case reads it in the tree of the case that asked first.
inline const std::string& LogPath() {
  static const std::string path = testenv::Root() + "/logs/user.txt";
  return path;
}
// What the user log gained since the mark.
inline std::size_t LogMark() { return testenv::ReadFile(LogPath()).size(); }
inline std::string LogSince(std::size_t mark) { return testenv::ReadFile(LogPath()).substr(mark); }

// The teacher online with its exam database open, the user log open once
// for the process.
class TeacherTest : public testing::Test {
 protected:
  static constexpr std::int32_t kTeacher = 80001;

  void SetUp() override {
    if (CProjectModuleController::GetInstance()->projectname.empty()) {
      CProjectModuleController::GetInstance()->projectname = "Brelo";
    }
    teacher_.OpenAnswerItemDb();
    if (HasFatalFailure()) return;
    static const bool opened = UserLog().Open(LogPath());
    ASSERT_TRUE(opened);
  }

  ZLockedDbObj& AnswerItemDb() { return teacher_.AnswerItemDb(); }

  correct_test::TeacherContext teacher_{kTeacher};
};

}  // namespace cardtest
