// The answer-card correction end to end with the real card library on cards
// drawn by the generator: the student number and the objective score are the
// ones the generator's truth gives, a written-answer side gives pictures B
// and C, the rows land in the teacher's exam database, and with the A scan
// deleted a second pass scores "VezezeVora.ac" again without the library.
#include <gtest/gtest.h>

#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "correct/card_progress_record.h"
#include "correct/correct_codes.h"
#include "correct/refer_answer_cache.h"
#include "correct/tests/card_correct_support.h"
#include "correct/tests/card_package.h"
#include "correct/tests/standin_card_test.h"
#include "correct/unit_test_correct.h"
#include "correct/work_folders.h"
#include "service/tests/service_test_support.h"
#include "store/answer_item_db.h"
#include "vezezevora/tests/cardgen/card_generator.h"

namespace {

using cardtest::kPaperAnswersPath;

using cardtest::PaperQuestion;

std::string PaperAnswersBody(const std::vector<PaperQuestion>& questions) {
  return cardtest::PaperAnswersBody("Unit 2 自测", questions);
}

cardgen::GeneratedCard Generate(const std::string& version, std::uint64_t seed, const std::string& code,
                                std::map<int, std::vector<int>> answers) {
  cardgen::CardRequest request;
  request.version = version;
  request.dpi = 150;
  request.seed = seed;
  request.format = cardgen::ImageFormat::kJpeg;
  request.degrade.skewDegrees = 0.6;
  request.degrade.noiseSigma = 3;
  if (!code.empty()) request.answerCode = code;
  if (!answers.empty()) request.answers = std::move(answers);
  std::string error;
  std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  return card ? std::move(*card) : cardgen::GeneratedCard{};
}

cardtest::CardScan Scan(const std::string& name, const cardgen::GeneratedCard& card) {
  cardtest::CardScan scan{name, std::string(card.bytes.begin(), card.bytes.end()), {}};
  for (const cv::Point2d& corner : card.truth.corners) scan.corners.emplace_back(corner.x, corner.y);
  return scan;
}

// The generator's options as letters, set-wise: what a right answer is.
std::set<char> Letters(const std::vector<int>& options) {
  std::set<char> letters;
  for (int option : options) letters.insert(static_cast<char>('A' + option - 1));
  return letters;
}

std::set<char> Letters(const std::vector<std::string>& answers) {
  std::set<char> letters;
  for (const std::string& answer : answers) letters.insert(answer.begin(), answer.end());
  return letters;
}

// The score the drawn marks deserve: the full score of every objective
// question whose marked options are exactly its reference options. By type,
// the n-th objective question of the paper is answered on card row n.
float TruthScore(const cardgen::CardTruth& truth, const std::vector<PaperQuestion>& paper, bool byType) {
  float total = 0;
  int objective = 0;
  int blank = 0;
  for (const PaperQuestion& q : paper) {
    const std::map<int, std::vector<int>>* rows = nullptr;
    int row = 0;
    if (q.qtype == 701) {
      rows = &truth.sevenOfFive;
      row = ++blank;
    } else if (q.qtype < 3) {
      rows = &truth.answers;
      row = byType ? ++objective : q.sid;
    } else {
      continue;
    }
    auto found = rows->find(row);
    if (found != rows->end() && Letters(found->second) == Letters(q.answers)) total += static_cast<float>(q.score);
  }
  return total;
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

class CardsEndToEnd : public cardtest::StandinCardTest {};

TEST_F(CardsEndToEnd, AVersion1SideAndAWrittenSideGiveTheTruthsNumberScoreAndBothPictures) {
  const cardgen::GeneratedCard sideA =
      Generate("1", 41, "-12345678", {{1, {1}}, {2, {3}}, {3, {2, 4}}, {4, {}}, {5, {2}}, {7, {4}}});
  const cardgen::GeneratedCard written = Generate("2", 42, "", {});
  std::vector<PaperQuestion> paper = {{1, 1, 2, {"A"}},     {2, 1, 3, {"B"}}, {3, 2, 4, {"B", "D"}},
                                      {4, 0, 1, {"A"}},     {5, 1, 2.5, {"B"}}, {7, 1, 2, {"C"}},
                                      {8, 3, 5, {"I am"}}, {9, 6, 15, {"Dear Tom,"}}};
  for (const auto& [blank, options] : sideA.truth.sevenOfFive) {
    if (!options.empty()) paper.push_back({100 + blank, 701, 1, {std::string(1, static_cast<char>('A' + options[0] - 1))}});
  }
  ASSERT_TRUE(service_.QueueCannedAnswer(kPaperAnswersPath, 200, PaperAnswersBody(paper)));

  DoWorkRecord record = cardtest::CardRecord("dw-cards-1");
  const std::string folder =
      cardtest::WriteCardPackage(Teacher(), record, {Scan("side-a.jpg", sideA), Scan("side-b.jpg", written)});
  ASSERT_FALSE(folder.empty());
  cardtest::CountedLibraryRecognition library;
  ASSERT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);
  EXPECT_EQ(library.created(), 1);
  EXPECT_EQ(library.released(), 1);

  EXPECT_EQ(record.nUserId, 12345678);
  const float expected = TruthScore(sideA.truth, paper, false);
  EXPECT_FLOAT_EQ(expected, 2 + 4 + 2.5f) << "the marks were drawn to make rows 1, 3 and 5 right";
  EXPECT_FLOAT_EQ(record.scorrectresult.nScoreOfPicA, expected);
  EXPECT_EQ(record.scorrectresult.strPicALocalPath, folder + "/Res/media/side-a.jpg");
  EXPECT_EQ(record.scorrectresult.strCard2OriginalPath, folder + "/Res/media/side-b.jpg");

  // The written side's two crops, the second at most 800 px wide.
  EXPECT_EQ(record.scorrectresult.strPicBLocalPath, folder + "/B.jpg");
  EXPECT_EQ(record.scorrectresult.strPicCLocalPath, folder + "/C.jpg");
  ASSERT_TRUE(IsFile(folder + "/B.jpg"));
  ASSERT_TRUE(IsFile(folder + "/C.jpg"));
  const cv::Mat pictureC = cv::imread(folder + "/C.jpg", cv::IMREAD_UNCHANGED);
  EXPECT_GT(pictureC.cols, 0);
  EXPECT_LE(pictureC.cols, kCropCMaxWidth);
  std::vector<std::string> left = testenv::FolderEntries(folder);
  EXPECT_EQ(left, (std::vector<std::string>{"B.jpg", "C.jpg", "Res", "Res.zip", kCardProgressFileName}))
      << "the library's crops are moved, nothing else is left";

  // Rows of the objective questions the card has, in the exam database.
  std::vector<ExamResultRow> rows;
  LoadExamResults(AnswerItemDb(), record.nClassID, record.nCodeId, rows);
  float stored = 0;
  for (const ExamResultRow& row : rows) {
    EXPECT_EQ(row.StudentId, 12345678);
    stored += static_cast<float>(row.Score);
  }
  EXPECT_FLOAT_EQ(stored, 2 + 4 + 2) << "2.5 is stored as 2";
  EXPECT_EQ(record.scorrectresult.nSidOfPicC, 9);
  EXPECT_EQ(record.scorrectresult.strDescrip, "Dear Tom,");

  // The A scan gone: the kept recognition is scored again, the library is
  // not asked and the progress file stays as it was.
  const std::string progress = testenv::ReadFile(folder + "/" + kCardProgressFileName);
  ASSERT_EQ(unlink(record.scorrectresult.strPicALocalPath.c_str()), 0);
  DoWorkRecord again = record;
  again.nUserId = 0;
  again.scorrectresult.nScoreOfPicA = 0;
  again.scorrectresult.ReferAnswer.AnswersObj.clear();
  ASSERT_EQ(CorrectUnitTest(&again, Context()), kCorrectOk);
  EXPECT_EQ(library.created(), 1);
  EXPECT_EQ(again.nUserId, 12345678);
  EXPECT_FLOAT_EQ(again.scorrectresult.nScoreOfPicA, expected);
  EXPECT_EQ(again.scorrectresult.RationalClozes, record.scorrectresult.RationalClozes);
  EXPECT_EQ(testenv::ReadFile(folder + "/" + kCardProgressFileName), progress);
}

TEST_F(CardsEndToEnd, AVersion3CardAloneIsMatchedByQuestionType) {
  const cardgen::GeneratedCard card = Generate("3", 43, "---024680", {{1, {2}}, {2, {1}}, {3, {3}}, {4, {1, 2}}});
  // Objective questions numbered from 21: the card's rows 1 to 4 answer them.
  const std::vector<PaperQuestion> paper = {{30, 3, 6, {"x"}},   {21, 1, 2, {"B"}}, {22, 1, 2, {"C"}},
                                            {23, 1, 2, {"C"}},   {24, 2, 4, {"A", "B"}}};
  ASSERT_TRUE(service_.QueueCannedAnswer(kPaperAnswersPath, 200, PaperAnswersBody(paper)));
  DoWorkRecord record = cardtest::CardRecord("dw-cards-3");
  const std::string folder = cardtest::WriteCardPackage(Teacher(), record, {Scan("only.jpg", card)});
  ASSERT_FALSE(folder.empty());
  cardtest::CountedLibraryRecognition library;
  ASSERT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);

  EXPECT_EQ(record.nUserId, 24680);
  const float expected = TruthScore(card.truth, paper, true);
  EXPECT_FLOAT_EQ(expected, 2 + 2 + 4);
  EXPECT_FLOAT_EQ(record.scorrectresult.nScoreOfPicA, expected);
  // One scan: no other image, so no pictures B and C.
  EXPECT_EQ(record.scorrectresult.strPicBLocalPath, "");
  EXPECT_EQ(record.scorrectresult.strPicCLocalPath, "");
  CardProgressRecord kept;
  ASSERT_EQ(kept.Load(folder + "/" + kCardProgressFileName), 1);
  EXPECT_EQ(kept.cardVersion, 3);
  EXPECT_EQ(kept.studentNumber, 24680);
}

}  // namespace
