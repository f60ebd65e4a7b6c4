// Objective scoring in a program that runs from a removable drive: the card
// is scored as usual, but no exam row goes into the database. Where the
// program runs is asked once per process, so this case has an executable
// of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "correct/objective_scoring.h"
#include "correct/tests/card_correct_support.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "store/answer_item_db.h"

TEST(ObjectiveScoringFromRemovableDrive, ScoresAsUsualButSavesNoRows) {
  ASSERT_EQ(setenv(kRemovableDrivesVariable, testenv::ExecutableDir().c_str(), 1), 0);
  ASSERT_TRUE(IsRunFromRemovableDisk());
  ZLockedDbObj db;
  ASSERT_EQ(OpenAnswerItemDbAt(db, testenv::MakeTempDir("db") + "/" + kAnswerItemDbFileName), 0);

  DoWorkRecord record = cardtest::CardRecord("dw-1");
  record.nUserId = cardtest::kStudent;
  record.scorrectresult.ReferAnswer.AnswersObj = {cardtest::Question("v1", 1, 1, 2, {"A"}),
                                                  cardtest::Question("v2", 2, 1, 3, {"B"})};
  EXPECT_FLOAT_EQ(ScoreObjectiveByType({{1, "A"}, {2, "C"}}, {}, record, &db), 2);
  EXPECT_EQ(record.scorrectresult.ReferAnswer.AnswersObj[0].nAssess, kAssessRight);
  EXPECT_EQ(record.scorrectresult.ReferAnswer.AnswersObj[1].nAssess, kAssessWrong);

  std::vector<ExamResultRow> stored;
  LoadExamResults(db, record.nClassID, record.nCodeId, stored);
  EXPECT_TRUE(stored.empty());
}
