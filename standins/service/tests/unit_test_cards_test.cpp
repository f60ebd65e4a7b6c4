// The demo unit tests on answer cards, asked over 127.0.0.1 as the client
// asks: each test's paper has its own reference answers (objective
// questions, a seven-choose-five task, subjective questions and a written
// expression) on a card type of the demo card database, each student's
// truth (what the cards must read as) agrees with that paper, and corrected
// hand-ins hold the teacher's correction with its doodle.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <set>
#include <string>
#include <vector>

#include "service/web_api_corrections.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_assets.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "standins/service/tests/demo_teacher_test.h"
#include "standins/service/tests/packages_test_support.h"
#include "standins/service/unit_test_cards.h"
#include "testing/test_env.h"

namespace {

namespace demo = standin::demo;
using packages_test::ParseJson;
using packages_test::Rows;

constexpr char kWorkHost[] = "work.brelo.example";
constexpr char kPaperAnswersPath[] = "/v1/vestrawork/examination/get_paper_answers";

class UnitTestCardsTest : public DemoTeacherTest {
 protected:
  // The reference answers of a unit test, read by the web client's reader.
  bool PaperAnswers(long long codeId, ReferAnswerRecord& record) const {
    httplib::Result result = Get(kWorkHost, std::string(kPaperAnswersPath) + "?codeId=" + std::to_string(codeId) +
                                                "&" + authQuery_);
    return result && result->status == 200 && webapi::ReadPaperAnswersAnswer(result->body, record);
  }

};

TEST_F(UnitTestCardsTest, EachUnitTestHasAnAnswerCardPaperOfItsOwn) {
  // The demo teacher's unit tests, with the resource each draws on.
  auto tests = Rows(service_.dataFolder(),
                    "SELECT t.code_id, r.version_id FROM unit_tests t JOIN chapter_resources r"
                    " ON r.resource_id = t.resource_id WHERE t.teacher_id = " +
                        std::to_string(demo::kTeacherUserId) + " ORDER BY t.code_id");
  ASSERT_GE(tests.size(), 3u);
  std::map<std::string, std::string> paperOfResource;
  for (const auto& row : tests) {
    SCOPED_TRACE(row[0]);
    ReferAnswerRecord record;
    ASSERT_TRUE(PaperAnswers(std::stoll(row[0]), record));
    EXPECT_EQ(record.strCodeId, row[0]);
    EXPECT_EQ(record.strCardTypeId, demo::CardTemplateId(0));
    EXPECT_EQ(record.strVersionId, standin::UnitTestPaperVersion(row[1]));
    // Tests of one resource share its paper; the paper is not the online
    // answering's of the same resource.
    auto [known, added] = paperOfResource.emplace(row[1], record.strVersionId);
    EXPECT_EQ(known->second, record.strVersionId);
    EXPECT_NE(record.strVersionId, row[1]);

    std::map<int, int> perType;
    std::set<std::string> questionVersions;
    std::set<int> sids;
    for (const PaperQuestionItem& item : record.AnswersObj) {
      SCOPED_TRACE(item.nSid);
      ++perType[item.nQtype];
      questionVersions.insert(item.strVersionId);
      sids.insert(item.nSid);
      EXPECT_FALSE(item.vtAnswer.empty());
      EXPECT_GT(item.nScore, 0);
      EXPECT_EQ(item.nIsObjective, item.nQtype < 3 || item.nQtype == 701 ? 1 : 0);
      EXPECT_EQ(item.strShowId, std::to_string(item.nSid));
      if (item.nQtype < 3) {
        EXPECT_LE(item.nSid, 20);
        for (const std::string& answer : item.vtAnswer) EXPECT_TRUE(answer >= "A" && answer <= "D") << answer;
      }
      if (item.nQtype == 701) {
        ASSERT_EQ(item.vtAnswer.size(), 1u);
        EXPECT_TRUE(item.vtAnswer[0] >= "A" && item.vtAnswer[0] <= "G");
      }
      if (item.nQtype == 6) {
        EXPECT_GT(item.vtAnswer[0].size(), 50u) << "the written expression's model text";
      }
    }
    EXPECT_EQ(perType[0] + perType[1] + perType[2], 20);
    EXPECT_GT(perType[2], 0);
    EXPECT_EQ(perType[701], 5);
    EXPECT_EQ(perType[3], 2) << "one per answer line of the card type";
    EXPECT_EQ(perType[6], 1);
    EXPECT_EQ(questionVersions.size(), record.AnswersObj.size()) << "each question has a version of its own";
    EXPECT_EQ(sids.size(), record.AnswersObj.size());
  }
  EXPECT_GE(paperOfResource.size(), 3u);
  ReferAnswerRecord none;
  EXPECT_FALSE(PaperAnswers(999999, none));
}

// The test control tells the truth of unit-test hand-ins only.
TEST_F(UnitTestCardsTest, TheControlTellsTheTruthOfUnitTestHandInsOnly) {
  auto handIn = Rows(service_.dataFolder(), "SELECT do_work_id, user_id FROM unit_test_submissions LIMIT 1");
  ASSERT_EQ(handIn.size(), 1u);
  Json::Value truth = service_.CardTruth(handIn[0][0]);
  Json::Value expected = standin::CardTruthJson(standin::CardTruthOf(std::stoll(handIn[0][1])));
  expected["doWorkId"] = handIn[0][0];
  expected["userId"] = Json::Int64(std::stoll(handIn[0][1]));
  EXPECT_EQ(truth, expected);
  auto homework = Rows(service_.dataFolder(), "SELECT do_work_id FROM homework_submissions LIMIT 1");
  ASSERT_EQ(homework.size(), 1u);
  for (const std::string& other : {homework[0][0], std::string("u0-0-0"), std::string()}) {
    EXPECT_TRUE(service_.CardTruth(other).isNull()) << other;
  }
}

// Half the hand-ins of each class's second unit test are corrected: the
// student list says so, the service holds the correction of the card's
// written part, and its doodle is served as a PNG; the others read back as
// no items and have no doodle.
TEST_F(UnitTestCardsTest, CorrectedHandInsHoldTheirCorrectionAndDoodle) {
  auto handIns = Rows(service_.dataFolder(),
                      "SELECT s.do_work_id, s.work_status, s.class_id, s.code_id FROM unit_test_submissions s"
                      " JOIN unit_tests t ON t.code_id = s.code_id AND t.class_id = s.class_id WHERE t.teacher_id = " +
                          std::to_string(demo::kTeacherUserId) + " ORDER BY s.do_work_id");
  int corrected = 0, open = 0;
  for (const auto& row : handIns) {
    SCOPED_TRACE(row[0]);
    httplib::Result result =
        Get(kWorkHost, "/v1/vestrawork/examination/work_correct_contents?doworkId=" + row[0] + "&" + authQuery_);
    ASSERT_TRUE(result);
    WorkCorrectResult read;
    ASSERT_TRUE(webapi::ReadWorkCorrectContentsAnswer(result->body, read)) << result->body;
    httplib::Result doodle = Get("download.brelo.example", "/doodle/" + row[0] + ".png");
    ASSERT_TRUE(doodle);
    if (row[1] != "4") {
      ++open;
      EXPECT_TRUE(read.correctContents.empty());
      EXPECT_EQ(doodle->status, 404);
      continue;
    }
    ++corrected;
    ASSERT_EQ(read.correctContents.size(), 3u);
    ReferAnswerRecord paper;
    ASSERT_TRUE(PaperAnswers(std::stoll(row[3]), paper));
    std::map<int, const PaperQuestionItem*> questions;
    for (const PaperQuestionItem& item : paper.AnswersObj) questions[item.nSid] = &item;
    int doodles = 0;
    for (const sWorkCorrectContent& content : read.correctContents) {
      SCOPED_TRACE(content.sid);
      ASSERT_TRUE(questions.count(content.sid));
      const PaperQuestionItem& question = *questions[content.sid];
      EXPECT_TRUE(question.nQtype == 3 || question.nQtype == 6);
      EXPECT_EQ(content.versionId, question.strVersionId);
      EXPECT_GE(content.score, 0);
      EXPECT_LE(content.score, question.nScore);
      EXPECT_TRUE(content.assess == 1 || content.assess == 2);
      if (question.nQtype != 6) {
        EXPECT_TRUE(content.doodleUrl.empty());
        continue;
      }
      ++doodles;
      EXPECT_EQ(content.doodleUrl, "http://download.brelo.example/doodle/" + row[0] + ".png");
    }
    EXPECT_EQ(doodles, 1);
    ASSERT_EQ(doodle->status, 200);
    EXPECT_EQ(doodle->get_header_value("Content-Type"), "image/png");
    cv::Mat picture = cv::imdecode(std::vector<uchar>(doodle->body.begin(), doodle->body.end()), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.channels(), 4) << "drawn over the picture, so transparent";
    EXPECT_EQ(picture.cols, 800);
  }
  EXPECT_GT(corrected, 0);
  EXPECT_GT(open, 0);
  for (const std::string& bad : {std::string("/doodle/"), std::string("/doodle/.png"), std::string("/doodle/x.png"),
                                 "/doodle/" + handIns[0][0]}) {
    httplib::Result refused = Get("download.brelo.example", bad);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404) << bad;
  }
}

// A student's truth scores against the paper as the card's reading must:
// a question or blank in full when the marked options are exactly its
// reference answers; a version "1" card has no seven-of-five block.
TEST(UnitTestCardTruth, AgreesWithThePaper) {
  const Json::Value paper = standin::UnitTestPaper("v1-card", "Unit 1");
  std::map<int, std::set<std::string>> reference;
  std::map<int, double> score;
  std::vector<int> blanks;
  for (const Json::Value& question : paper["questions"]) {
    const int sid = question["sid"].asInt();
    for (const Json::Value& answer : question["answer"]) reference[sid].insert(answer.asString());
    score[sid] = question["score"].asDouble();
    if (question["qtype"].asInt() == 701) blanks.push_back(sid);
  }
  auto letters = [](const std::vector<int>& options) {
    std::set<std::string> out;
    for (int option : options) out.insert(std::string(1, static_cast<char>('A' + option - 1)));
    return out;
  };
  std::set<std::string> versions;
  int wrong = 0;
  for (long long userId : {2000001LL, 2000002LL, 2000003LL, 2000004LL, 2000005LL, 2000006LL, 123456789012LL}) {
    SCOPED_TRACE(userId);
    const standin::UnitTestCardTruth truth = standin::CardTruthOf(userId);
    versions.insert(truth.sideAVersion);
    ASSERT_EQ(truth.studentNumber.size(), 9u);
    EXPECT_EQ(std::stoll(truth.studentNumber), userId % 1000000000);
    ASSERT_EQ(truth.answers.size(), 20u);
    double expected = 0;
    for (const auto& [question, options] : truth.answers) {
      if (letters(options) == reference[question]) {
        expected += score[question];
      } else {
        ++wrong;
      }
    }
    EXPECT_EQ(truth.sevenOfFive.empty(), truth.sideAVersion == "1");
    for (const auto& [blank, options] : truth.sevenOfFive) {
      ASSERT_LE(blank, static_cast<int>(blanks.size()));
      if (letters(options) == reference[blanks[static_cast<std::size_t>(blank - 1)]]) {
        expected += score[blanks[static_cast<std::size_t>(blank - 1)]];
      }
    }
    EXPECT_DOUBLE_EQ(truth.objectiveScore, expected);
    EXPECT_EQ(standin::SideARequest(userId).version, truth.sideAVersion);
    EXPECT_EQ(standin::SideBRequest(userId).version, "2");
    const Json::Value json = standin::CardTruthJson(truth);
    EXPECT_EQ(json["studentNumber"].asString(), truth.studentNumber);
    EXPECT_DOUBLE_EQ(json["objectiveScore"].asDouble(), truth.objectiveScore);
    EXPECT_EQ(json["answers"].size(), truth.answers.size());
  }
  EXPECT_EQ(versions, (std::set<std::string>{"1", "3"}));
  EXPECT_GT(wrong, 0) << "some answers are wrong, so scores tell cards apart";
}

// The analysis chart of a class shows a bar of its own height per question:
// over twenty students in a row each question has its fixed number wrong,
// from none to most, and over a class of 45 every question its own rate.
TEST(UnitTestCardTruth, EachQuestionOfAClassHasAnErrorRateOfItsOwn) {
  const Json::Value paper = standin::UnitTestPaper("v1-card", "Unit 1");
  std::map<int, std::vector<int>> reference;
  for (const Json::Value& question : paper["questions"]) {
    if (question["qtype"].asInt() >= 3) continue;
    for (const Json::Value& answer : question["answer"])
      reference[question["sid"].asInt()].push_back(answer.asString()[0] - 'A' + 1);
  }
  ASSERT_EQ(reference.size(), 20u);
  auto wrongPerQuestion = [&](long long firstId, int students) {
    std::vector<int> wrong(reference.size() + 1, 0);
    for (long long userId = firstId; userId < firstId + students; ++userId) {
      for (const auto& [question, options] : standin::CardTruthOf(userId).answers) {
        if (options != reference[question]) ++wrong[static_cast<std::size_t>(question)];
      }
    }
    wrong.erase(wrong.begin());
    return wrong;
  };
  const std::vector<int> twenty = wrongPerQuestion(demo::kFirstStudentUserId, 20);
  EXPECT_EQ(wrongPerQuestion(demo::kFirstStudentUserId + 133, 20), twenty);
  EXPECT_EQ(*std::min_element(twenty.begin(), twenty.end()), 0);
  EXPECT_GE(*std::max_element(twenty.begin(), twenty.end()), 14);
  EXPECT_GE(std::set<int>(twenty.begin(), twenty.end()).size(), 15u);
  for (std::size_t q = 1; q < twenty.size(); ++q) EXPECT_NE(twenty[q], twenty[q - 1]) << "question " << q + 1;

  long long classFirst = demo::kFirstStudentUserId;
  for (std::size_t c = 0; c + 1 < demo::kClasses.size(); ++c) classFirst += demo::kClasses[c].studentCount;
  const std::vector<int> inClass = wrongPerQuestion(classFirst, demo::kClasses.back().studentCount);
  EXPECT_EQ(std::set<int>(inClass.begin(), inClass.end()).size(), inClass.size());
  EXPECT_EQ(*std::min_element(inClass.begin(), inClass.end()), 0);
  EXPECT_GE(*std::max_element(inClass.begin(), inClass.end()) * 10, demo::kClasses.back().studentCount * 7)
      << "the worst question goes wrong for 70 % or more";
}

}  // namespace
