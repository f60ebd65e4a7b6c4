// Unit-test answer cards corrected as the program corrects them, against the
// stand-in service: the demo teacher signs in, lists a class's unit tests and
// their hand-ins with the web client, downloads each hand-in's package into
// its student work folder and runs the correction through the real card
// library. What comes out is checked against the truth the stand-in tells of
// each card: the student number, the objective score, the exam rows, the two
// written-answer pictures, the paper's subjective questions and written
// expression, and for a hand-in the teacher already corrected, the service's
// scores and the teacher's drawing. A second pass over a corrected record
// leaves everything as it was and does not read the cards again, nor does
// one over the record read back from its stored form.
#include <gtest/gtest.h>

#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "correct/card_progress_record.h"
#include "correct/correct_codes.h"
#include "correct/refer_answer_cache.h"
#include "correct/tests/card_package.h"
#include "correct/tests/standin_card_test.h"
#include "correct/unit_test_correct.h"
#include "correct/work_folders.h"
#include "correct/work_package.h"
#include "platform/transferd/syn_down_obj.h"
#include "service/tests/service_test_support.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "store/answer_item_db.h"

namespace {

namespace demo = standin::demo;

constexpr std::int32_t kClassId = demo::kClasses[0].classId;
using cardtest::kPaperAnswersPath;
constexpr char kCorrectionsPath[] = "/v1/vestrawork/examination/work_correct_contents";

// Option numbers (1 = A) as the letters a reference answer lists.
std::set<std::string> Letters(const Json::Value& options) {
  std::set<std::string> letters;
  for (const Json::Value& option : options) letters.insert(std::string(1, static_cast<char>('A' + option.asInt() - 1)));
  return letters;
}

// The exam row each question the card answers must leave, keyed by the
// question's version: a question whose marked options are exactly its
// reference answers scores in full (stored whole), any other none.
std::map<std::string, ExamResultRow> ExpectedRows(const ReferAnswerRecord& paper, const Json::Value& truth,
                                                  std::int32_t student) {
  std::map<std::string, ExamResultRow> rows;
  int blank = 0;
  for (const PaperQuestionItem& item : paper.AnswersObj) {
    const Json::Value* marks = nullptr;
    if (item.nQtype == 701) {
      const std::string key = std::to_string(++blank);
      if (truth["sevenOfFive"].isMember(key)) marks = &truth["sevenOfFive"][key];
    } else if (item.nQtype < 3) {
      const std::string key = std::to_string(item.nSid);
      if (truth["answers"].isMember(key)) marks = &truth["answers"][key];
    }
    if (marks == nullptr) continue;
    const std::set<std::string> reference(item.vtAnswer.begin(), item.vtAnswer.end());
    const bool right = Letters(*marks) == reference;
    rows[item.strVersionId] = {item.strVersionId, item.strKnowledgePoints, item.strShowId, student,
                               right ? static_cast<std::int32_t>(item.nScore) : 0,
                               right ? kAssessRight : kAssessWrong, 0};
  }
  return rows;
}

struct HandIn {
  DoWorkRecord record;
  Json::Value truth;
};

class StandinCards : public cardtest::StandinCardTest {
 protected:
  // The student work folders lie below the work root, which is found once a
  // process: run whole, a case would download into the folders an earlier
  // case corrected, and their progress record says the cards were read.
  void SetUp() override {
    ForgetWorkRootForTesting();
    StandinCardTest::SetUp();
  }

  static std::int32_t Teacher() { return demo::kTeacherUserId; }

  // A few hand-ins of the class's unit tests, as the web client lists them,
  // chosen so that together they hold a version 1 and a version 3 side A, a
  // package whose written-answer side comes first, and a hand-in the teacher
  // already corrected.
  std::vector<HandIn> ChooseHandIns() {
    std::vector<UnitTestWorkRecord> tests;
    std::int32_t pageCount = 0;
    EXPECT_EQ(client_->GetClassUnitTestWorks(tests, std::to_string(kClassId), 1, 50, pageCount), 1);
    EXPECT_EQ(pageCount, 1);
    bool version1 = false, version3 = false, sideBFirst = false, corrected = false;
    std::vector<HandIn> chosen;
    for (const UnitTestWorkRecord& test : tests) {
      std::vector<DoWorkRecord> works;
      EXPECT_EQ(client_->GetStudentUnitTestWorks(kClassId, test.codeId, works), 1) << test.codeId;
      for (DoWorkRecord& work : works) {
        Json::Value truth = service_.CardTruth(work.strDoWorkId);
        EXPECT_TRUE(truth.isObject()) << work.strDoWorkId;
        if (!truth.isObject()) continue;
        const bool is1 = truth["sideAVersion"].asString() == "1";
        const bool isBFirst = truth["sideBFirst"].asBool();
        const bool isCorrected = work.nWorkStatus == kWorkStatusChecked;
        if ((is1 && !version1) || (!is1 && !version3) || (isBFirst && !sideBFirst) || (isCorrected && !corrected)) {
          version1 = version1 || is1;
          version3 = version3 || !is1;
          sideBFirst = sideBFirst || isBFirst;
          corrected = corrected || isCorrected;
          chosen.push_back({std::move(work), std::move(truth)});
        }
      }
    }
    EXPECT_TRUE(version1 && version3 && sideBFirst && corrected) << "the class lacks a kind of hand-in";
    return chosen;
  }

  // Downloads the hand-in's package where the program keeps it; the
  // student work folder, empty on failure.
  static std::string DownloadPackage(const DoWorkRecord& record) {
    const std::string folder = GetStudentWorkFolder(Teacher(), record);
    EXPECT_FALSE(folder.empty());
    if (folder.empty() || !CreateDirectories(folder)) return {};
    ISynDownObj download;
    const ISynDownObj::errCode got = download.DownUrl(record.strDoWorkPackageUrl, folder + "/Res.zip", 0);
    EXPECT_EQ(got, ISynDownObj::kOk) << record.strDoWorkPackageUrl << ": " << download.GetErrorDetail();
    return got == ISynDownObj::kOk ? folder : std::string();
  }

  ReferAnswerRecord Paper(std::int32_t codeId) {
    ReferAnswerRecord paper;
    EXPECT_EQ(client_->GetPaperAnswers(codeId, paper), 1);
    return paper;
  }

  WorkCorrectResult Corrections(const std::string& doWorkId) {
    WorkCorrectResult corrections;
    EXPECT_EQ(client_->GetWorkCorrectContents(doWorkId, corrections), 1);
    return corrections;
  }

  // The stored rows of the student in the record's exam.
  std::vector<ExamResultRow> RowsOf(const DoWorkRecord& record, std::int32_t student) {
    std::vector<ExamResultRow> all;
    LoadExamResults(AnswerItemDb(), record.nClassID, record.nCodeId, all);
    std::vector<ExamResultRow> rows;
    for (ExamResultRow& row : all) {
      if (row.StudentId == student) rows.push_back(std::move(row));
    }
    return rows;
  }

  void ExpectCorrectedToTheTruth(const HandIn& handIn, const std::string& folder);
};

void StandinCards::ExpectCorrectedToTheTruth(const HandIn& handIn, const std::string& folder) {
  const DoWorkRecord& record = handIn.record;
  const UnitTestCorrectResult& result = record.scorrectresult;
  const Json::Value& truth = handIn.truth;
  const std::int32_t student = static_cast<std::int32_t>(std::stoll(truth["studentNumber"].asString()));
  EXPECT_EQ(record.nUserId, student);
  EXPECT_FLOAT_EQ(result.nScoreOfPicA, truth["objectiveScore"].asFloat());
  EXPECT_EQ(record.bObjectiveHadCorrected, 1);
  EXPECT_EQ(record.nResRecvStatu, kResReceived);

  // Side A is the scan whose version mark reads 1 or 3, wherever it lies.
  UnitTestPackage package;
  ASSERT_EQ(LoadUnitTestPackage(folder + "/Res", package), 1);
  ASSERT_EQ(package.vtCardImage.size(), 2u);
  const bool bFirst = truth["sideBFirst"].asBool();
  EXPECT_EQ(result.strPicALocalPath, package.vtCardImage[bFirst ? 1 : 0].strImagePath);
  EXPECT_EQ(result.strCard2OriginalPath, package.vtCardImage[bFirst ? 0 : 1].strImagePath);
  CardProgressRecord progress;
  ASSERT_EQ(progress.Load(folder + "/" + kCardProgressFileName), 1);
  EXPECT_EQ(progress.studentNumber, student);
  EXPECT_EQ(std::to_string(progress.cardVersion), truth["sideAVersion"].asString());
  EXPECT_EQ(progress.packageUrl, record.strDoWorkPackageUrl);

  // The written-answer side's two areas, the second no wider than 800 px.
  EXPECT_EQ(result.strPicBLocalPath, folder + "/" + kCropBFileName);
  EXPECT_EQ(result.strPicCLocalPath, folder + "/" + kCropCFileName);
  const cv::Mat pictureB = cv::imread(result.strPicBLocalPath, cv::IMREAD_UNCHANGED);
  const cv::Mat pictureC = cv::imread(result.strPicCLocalPath, cv::IMREAD_UNCHANGED);
  EXPECT_GT(pictureB.cols, 100);
  EXPECT_GT(pictureB.rows, 50);
  EXPECT_GT(pictureC.cols, 100);
  EXPECT_GT(pictureC.rows, 50);
  EXPECT_LE(pictureC.cols, kCropCMaxWidth);
  EXPECT_EQ(pictureC.cols, kCropCMaxWidth) << "the stand-in's written-expression area is wider, so it is scaled";

  // One row per question the card answers, in the teacher's exam database.
  const ReferAnswerRecord paper = Paper(record.nCodeId);
  const std::map<std::string, ExamResultRow> expected = ExpectedRows(paper, truth, student);
  EXPECT_EQ(expected.size(), truth["sideAVersion"].asString() == "1" ? 20u : 25u);
  std::map<std::string, ExamResultRow> stored;
  for (ExamResultRow& row : RowsOf(record, student)) {
    row.Number = 0;
    stored[row.Version] = std::move(row);
  }
  EXPECT_EQ(stored, expected);
  std::vector<ExamRecord> exams;
  LoadExaminations(AnswerItemDb(), record.nClassID, exams);
  EXPECT_NE(std::find(exams.begin(), exams.end(), ExamRecord{record.nCodeId, record.strResourceName}), exams.end());

  // The paper's subjective questions, listed for marking, and its written
  // expression as picture C's question.
  const WorkCorrectResult corrections = Corrections(record.strDoWorkId);
  const bool corrected = record.nWorkStatus == kWorkStatusChecked;
  EXPECT_EQ(corrections.correctContents.empty(), !corrected);
  std::map<std::int32_t, sWorkCorrectContent> correctionOf;
  for (const sWorkCorrectContent& item : corrections.correctContents) correctionOf[item.sid] = item;
  std::vector<std::int32_t> subjective;
  int written = 0;
  for (const PaperQuestionItem& item : paper.AnswersObj) {
    if (item.nQtype == 3) subjective.push_back(item.nSid);
    if (item.nQtype != 6 || written++ > 0) continue;
    EXPECT_EQ(result.nSidOfPicC, item.nSid);
    EXPECT_FLOAT_EQ(result.nScoreValueOfPicC, item.nScore);
    EXPECT_EQ(result.strDescrip, item.vtAnswer.at(0));
    EXPECT_FLOAT_EQ(result.nScoreOfPicC, corrected ? correctionOf.at(item.nSid).score : 0.0f);
  }
  ASSERT_EQ(written, 1);
  ASSERT_EQ(result.RationalClozes.size(), subjective.size());
  ASSERT_FALSE(subjective.empty());
  for (std::size_t k = 0; k < subjective.size(); ++k) {
    const RationalClozeItem& item = result.RationalClozes[k];
    SCOPED_TRACE(item.Sid);
    EXPECT_EQ(item.Sid, subjective[k]);
    EXPECT_FLOAT_EQ(item.DecideScore, corrected ? correctionOf.at(item.Sid).score : 0.0f);
    EXPECT_EQ(item.Assess, corrected ? correctionOf.at(item.Sid).assess : 0);
  }

  // The teacher's drawing over picture C, as the service serves it.
  std::vector<std::string> files{kCropBFileName, kCropCFileName, "Res", "Res.zip", kCardProgressFileName};
  if (corrected) {
    const std::string doodle = GetDoodleImagePath(Teacher(), record);
    EXPECT_EQ(result.strPicCGraffitiPath, doodle);
    EXPECT_EQ(record.bFinishLoadUploadResult, 1);
    const std::string served = testenv::MakeTempDir("doodle") + "/served.png";
    ISynDownObj download;
    ASSERT_EQ(download.DownUrl(correctionOf.at(result.nSidOfPicC).doodleUrl, served, 0), ISynDownObj::kOk);
    EXPECT_EQ(testenv::ReadFile(doodle), testenv::ReadFile(served));
    EXPECT_EQ(cv::imread(doodle, cv::IMREAD_UNCHANGED).channels(), 4);
    files.push_back("Doodle.png");
  } else {
    EXPECT_EQ(result.strPicCGraffitiPath, "");
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(testenv::FolderEntries(folder), files) << "the library's crops are moved, nothing else is left";
}

TEST_F(StandinCards, EachHandInIsCorrectedToItsCardsTruth) {
  std::vector<HandIn> handIns = ChooseHandIns();
  ASSERT_FALSE(HasFailure());
  EXPECT_LE(handIns.size(), 4u);
  cardtest::CountedLibraryRecognition library;
  for (HandIn& handIn : handIns) {
    SCOPED_TRACE(handIn.record.strDoWorkId + " version " + handIn.truth["sideAVersion"].asString());
    const std::string folder = DownloadPackage(handIn.record);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(handIn.record.nResRecvStatu, kResReceived);
    const int created = library.created();
    ASSERT_EQ(CorrectUnitTest(&handIn.record, Context()), kCorrectOk);
    EXPECT_EQ(library.created(), created + 1);
    EXPECT_EQ(library.released(), library.created());
    ExpectCorrectedToTheTruth(handIn, folder);
  }
}

// A record the first pass corrected is valid as it stands: a second pass
// asks the service for its corrections only, reads no card, and leaves the
// record, its folder and the exam rows as they were.
TEST_F(StandinCards, ASecondPassChangesNothingButTheServicesCorrections) {
  std::vector<HandIn> handIns = ChooseHandIns();
  ASSERT_FALSE(HasFailure());
  cardtest::CountedLibraryRecognition library;
  int correctedSeen = 0;
  for (HandIn& handIn : handIns) {
    DoWorkRecord& record = handIn.record;
    SCOPED_TRACE(record.strDoWorkId);
    const std::string folder = DownloadPackage(record);
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);
    const int created = library.created();
    const std::int32_t student = record.nUserId;
    std::map<std::string, std::string> files;
    for (const std::string& name : testenv::FolderEntries(folder)) {
      if (name != "Res") files[name] = testenv::ReadFile(folder + "/" + name);
    }
    const std::vector<ExamResultRow> rows = RowsOf(record, student);
    const bool corrected = record.nWorkStatus == kWorkStatusChecked;
    correctedSeen += corrected ? 1 : 0;

    // The service's corrections of a checked hand-in are taken again once
    // the drawing is gone; anything else stays as the first pass left it.
    if (corrected) {
      ASSERT_EQ(unlink(record.scorrectresult.strPicCGraffitiPath.c_str()), 0);
      record.bFinishLoadUploadResult = 0;
      for (RationalClozeItem& item : record.scorrectresult.RationalClozes) item.DecideScore = -1;
      record.scorrectresult.nScoreOfPicC = -1;
    }
    const DoWorkRecord before = record;
    // Without the cached paper, a pass that scored again would ask for it.
    ClearGlobalIdObjectMap();
    ASSERT_TRUE(service_.ForgetRequests());
    ASSERT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);
    EXPECT_EQ(library.created(), created) << "the cards are not read again";
    EXPECT_TRUE(service_.RequestsTo(kPaperAnswersPath).empty());
    EXPECT_EQ(service_.RequestsTo(kCorrectionsPath).size(), corrected ? 1u : 0u);
    if (corrected) {
      const WorkCorrectResult corrections = Corrections(record.strDoWorkId);
      DoWorkRecord merged = before;
      merged.bFinishLoadUploadResult = 1;
      for (const sWorkCorrectContent& item : corrections.correctContents) {
        for (RationalClozeItem& cloze : merged.scorrectresult.RationalClozes) {
          if (cloze.Sid == item.sid) {
            cloze.DecideScore = item.score;
            cloze.Assess = item.assess;
          }
        }
        if (item.sid == merged.scorrectresult.nSidOfPicC) merged.scorrectresult.nScoreOfPicC = item.score;
      }
      EXPECT_EQ(record, merged);
      // Every mark the pass put back came from the service.
      EXPECT_GE(record.scorrectresult.nScoreOfPicC, 0.0f);
      for (const RationalClozeItem& item : record.scorrectresult.RationalClozes) EXPECT_GE(item.DecideScore, 0.0f);
    } else {
      EXPECT_EQ(record, before);
    }
    for (const auto& [name, bytes] : files) EXPECT_EQ(testenv::ReadFile(folder + "/" + name), bytes) << name;
    EXPECT_EQ(RowsOf(record, student), rows);

    // The record as the work database keeps it, read back after a restart:
    // valid as it stands too, the drawing already there.
    DoWorkRecord restored;
    ASSERT_TRUE(restored.FromJson(record.ToJson(), Teacher()));
    EXPECT_EQ(restored.bFinishLoadUploadResult, 0);
    ClearGlobalIdObjectMap();
    ASSERT_TRUE(service_.ForgetRequests());
    ASSERT_EQ(CorrectUnitTest(&restored, Context()), kCorrectOk);
    EXPECT_EQ(restored, record);
    EXPECT_EQ(library.created(), created);
    EXPECT_TRUE(service_.RequestsTo(kPaperAnswersPath).empty());
    EXPECT_EQ(service_.RequestsTo(kCorrectionsPath).size(), corrected ? 1u : 0u);
    for (const auto& [name, bytes] : files) EXPECT_EQ(testenv::ReadFile(folder + "/" + name), bytes) << name;
  }
  EXPECT_GT(correctedSeen, 0);
}

}  // namespace
