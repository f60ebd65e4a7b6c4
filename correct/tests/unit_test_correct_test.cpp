// The answer-card correction against the stand-in service with recognition
// scripted: every result code with its log line and package state as a
// table, the reading of the two sides, the crops placed as pictures B and C
// (C at most 800 px wide), the student number of the answer code, re-scoring
// from "VezezeVora.ac" without reference answers, and the service's card
// corrections with the teacher's drawing.
#include "correct/unit_test_correct.h"

#include <gtest/gtest.h>

#include <json/json.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "correct/card_progress_record.h"
#include "correct/correct_codes.h"
#include "correct/refer_answer_cache.h"
#include "correct/tests/card_correct_support.h"
#include "correct/tests/card_package.h"
#include "correct/tests/standin_card_test.h"
#include "correct/work_folders.h"
#include "service/tests/service_test_support.h"
#include "shell/helpers_data_paths.h"
#include "platform/win/shell_folders.h"
#include "store/answer_item_db.h"

namespace {

using cardtest::CardScan;
using cardtest::ScriptedRead;
using cardtest::ScriptedRecognition;

using cardtest::kPaperAnswersPath;
// The service path whose canned reply carries a checked card's per-question scores, assessments
// and drawing addresses.
constexpr char kCardResultPath[] = "/v1/vestrawork/examination/work_correct_contents";
constexpr char kDoodlePath[] = "/doodles/dw-t.png";
constexpr std::int32_t kUnknownPaper = 999999;  // no paper of the stand-in
// Written into nResRecvStatu before each table run, so a row that expects it shows the correction
// left the status untouched.
constexpr std::int32_t kNoChange = -7;          // nResRecvStatu before the correction

// The paper of the scripted cases: two objective questions, a subjective
// one and the written expression.
std::string PaperAnswersBody() {
  // Questions 1 and 2 are objective, of type 1, worth 2 and 3. Question 3 is of type 3 with two
  // accepted answers. Question 4 is of type 6, worth 15, and becomes picture C's question.
  return cardtest::PaperAnswersBody("Unit 1 自测", {{1, 1, 2, {"A"}}, {2, 1, 3, {"B"}}, {3, 3, 5, {"I am", "I'm"}},
                                                  {4, 6, 15, {"My family is big."}}});
}

// True for any regular file, empty ones included; a folder does not count.
bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A missing or undecodable file gives an empty matrix, whose size is 0x0.
cv::Size ImageSize(const std::string& path) {
  const cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
  return image.size();
}

// Row 1 "A" (right), row 2 "C" (wrong).
std::map<int, std::map<int, int>> CardRows() {
  // Maps row number to option number to mark, where option 1 is A. Row 1 marks A against the
  // reference A and row 2 marks C against B, so a side A read from these rows scores 2.
  return {{1, {{1, 1}, {2, 0}, {3, 0}, {4, 0}}}, {2, {{1, 0}, {2, 0}, {3, 1}, {4, 0}}}};
}

// Version 1 makes a scan side A, and its answer code is where the student number comes from.
ScriptedRead SideA(const std::string& code) {
  ScriptedRead read;
  read.version = 1;
  read.answers = CardRows();
  read.answerCode = code;
  return read;
}

// Version 2 makes a scan the written side. Its two crops are produced at the given sizes; the
// first becomes picture B and the second picture C.
ScriptedRead WrittenSide(cv::Size upper = {600, 300}, cv::Size lower = {600, 500}) {
  ScriptedRead read;
  read.version = 2;
  read.crops = {{"0_1_2_3_2_1.jpg", upper}, {"0_1_2_3_2_2.jpg", lower}};
  return read;
}

class CardCorrection : public cardtest::StandinCardTest {
 protected:
  // Scans are named a.jpg, b.jpg and so on, which are the names the scripts key on. Each is a
  // 40x50 JPEG with its corners one pixel inside the edges.
  std::vector<CardScan> Scans(int count) {
    std::vector<CardScan> scans;
    for (int k = 0; k < count; ++k) {
      scans.push_back({std::string(1, static_cast<char>('a' + k)) + ".jpg", cardtest::JpegBytes(40, 50),
                       {{1, 1}, {39, 1}, {39, 49}, {1, 49}}});
    }
    return scans;
  }

  void QueuePaper() { ASSERT_TRUE(service_.QueueCannedAnswer(kPaperAnswersPath, 200, PaperAnswersBody())); }
};

// ---- Every result code ---------------------------------------------------------

struct Outcome {
  // Filled after the call and handed to a row's logLine and more, so their checks see the folder
  // and the record as the correction left them.
  int code = 0;
  DoWorkRecord record;
  std::string folder;  // the student work folder
  std::string log;     // what the user log gained
  int recognitions = 0;
};

// Each row sets up one package and one script, then names the code, status, log line and extra
// checks the correction must give.
struct ResultCase {
  const char* name;
  std::function<void(DoWorkRecord&)> edit;  // the record before the correction
  // kUnpacked writes the scans with the package writer, kNone leaves no folder, kEmptyZip leaves a
  // zero-byte Res.zip and kBrokenZip a Res.zip whose bytes do not unpack.
  enum Package { kUnpacked, kNone, kEmptyZip, kBrokenZip } package;
  int scans;
  // Maps a scan name to what recognition reports for it; a scan missing from the script reads as
  // nothing.
  std::map<std::string, ScriptedRead> script;
  // When set, no recognition object can be had, which leads to kCorrectNoRecognizer.
  bool noRecognizer;
  int code;
  std::int32_t resRecvStatu;
  std::function<std::string(const Outcome&)> logLine;  // "" for none
  std::function<void(const Outcome&)> more;
};

// Where an unpacked scan lands inside the student work folder.
std::string Media(const Outcome& o, const char* name) { return o.folder + "/Res/media/" + name; }

std::vector<ResultCase> ResultCases() {
  auto none = [](DoWorkRecord&) {};
  auto nothing = [](const Outcome&) {};
  const std::map<std::string, ScriptedRead> twoSides{{"a.jpg", SideA("--12345-")}, {"b.jpg", WrittenSide()}};
  return {
      {"no class", [](DoWorkRecord& r) { r.nClassID = 0; }, ResultCase::kUnpacked, 1, {}, false, kCorrectRecordUnusable,
       kNoChange, [](const Outcome& o) { return "批阅单元测试 班级ID为0,结束批阅-DoWorkId:" + o.record.strDoWorkId; },
       nothing},
      {"no package address", [](DoWorkRecord& r) { r.strDoWorkPackageUrl.clear(); }, ResultCase::kNone, 1, {}, false,
       kCorrectRecordUnusable, kNoChange,
       [](const Outcome& o) { return "批阅单元测试 DoWorkPackageUrl为空,结束批阅-DoWorkId:" + o.record.strDoWorkId; },
       nothing},
      {"not a unit test", [](DoWorkRecord& r) { r.nModuleId = kModuleListenSpeak; }, ResultCase::kUnpacked, 1, {},
       false, kCorrectRecordUnusable, kNoChange,
       [](const Outcome& o) { return "批阅单元测试 m_nModuleId错误,结束批阅-DoWorkId:" + o.record.strDoWorkId; },
       nothing},
      {"no Res.zip", none, ResultCase::kNone, 1, {}, false, kCorrectPackageMissing, kResNotReceived,
       [](const Outcome& o) {
         // A missing and an empty Res.zip log the same download failure with the package address.
         return "单元测试:" + o.record.strDoWorkId + ":资源下载失败:" + o.record.strDoWorkPackageUrl;
       },
       nothing},
      {"an empty Res.zip", none, ResultCase::kEmptyZip, 1, {}, false, kCorrectPackageMissing, kResNotReceived,
       [](const Outcome& o) {
         return "单元测试:" + o.record.strDoWorkId + ":资源下载失败:" + o.record.strDoWorkPackageUrl;
       },
       nothing},
      {"a Res.zip that does not unpack", none, ResultCase::kBrokenZip, 1, {}, false, kCorrectPackageUnreadable,
       kResUnreadable,
       [](const Outcome& o) { return "单元测试:" + o.record.strDoWorkId + ":资源解析失败:" + o.folder + "/Res"; },
       [](const Outcome& o) { EXPECT_EQ(o.recognitions, 0); }},
      {"no recognition object", none, ResultCase::kUnpacked, 1, {}, true, kCorrectNoRecognizer, kNoChange,
       [](const Outcome&) { return std::string(); }, nothing},
      {"the only scan reads as version 2", none, ResultCase::kUnpacked, 1, {{"a.jpg", WrittenSide()}}, false,
       kCorrectNotHandled, kResCardSideUnknown,
       [](const Outcome& o) { return "DoWorkID:" + o.record.strDoWorkId + "答题卡A面类型识别失败"; },
       [](const Outcome& o) {
         // The only scan is not side A, so picture A stays empty and the scan is kept as the
         // card's second side.
         EXPECT_EQ(o.record.scorrectresult.strPicALocalPath, "");
         EXPECT_EQ(o.record.scorrectresult.strCard2OriginalPath, Media(o, "a.jpg"));
       }},
      {"neither scan reads", none, ResultCase::kUnpacked, 2, {}, false, kCorrectNotHandled, kResCardSideUnknown,
       [](const Outcome& o) { return "DoWorkID:" + o.record.strDoWorkId + "答题卡A面类型识别失败"; },
       [](const Outcome& o) {
         // With nothing read, both scans are tried, and a.jpg is recorded both as picture A and as
         // the second side.
         EXPECT_EQ(o.record.scorrectresult.strPicALocalPath, Media(o, "a.jpg"));
         EXPECT_EQ(o.record.scorrectresult.strCard2OriginalPath, Media(o, "a.jpg"));
         EXPECT_EQ(o.recognitions, 2);
       }},
      {"digits with a dash between them", none, ResultCase::kUnpacked, 1, {{"a.jpg", SideA("12-34")}}, false,
       kCorrectCardNumberUnread, kNoChange,
       [](const Outcome& o) {
         // In "12-34" more digits follow a dash, which the number rule refuses, so the user id
         // stays 0.
         return "单元测试ID识别失败:" + o.record.strDoWorkId + ":资源:" + o.record.scorrectresult.strPicALocalPath;
       },
       [](const Outcome& o) { EXPECT_EQ(o.record.nUserId, 0); }},
      {"an empty answer code", none, ResultCase::kUnpacked, 1, {{"a.jpg", SideA("")}}, false, kCorrectCardNumberUnread,
       kNoChange,
       [](const Outcome& o) {
         return "单元测试ID识别失败:" + o.record.strDoWorkId + ":资源:" + o.record.scorrectresult.strPicALocalPath;
       },
       nothing},
      {"a number beyond 32 bits", none, ResultCase::kUnpacked, 1, {{"a.jpg", SideA("4294967396")}}, false,
       kCorrectCardNumberUnread, kNoChange,
       [](const Outcome& o) {
         // 4294967396 is 2^32 plus 100. Cut to 32 bits it would read as 100, so the row shows the
         // number is refused and the user id stays 0.
         return "单元测试ID识别失败:" + o.record.strDoWorkId + ":资源:" + o.record.scorrectresult.strPicALocalPath;
       },
       [](const Outcome& o) { EXPECT_EQ(o.record.nUserId, 0); }},
      {"a paper the service does not know", [](DoWorkRecord& r) { r.nCodeId = kUnknownPaper; }, ResultCase::kUnpacked,
       1, {{"a.jpg", SideA("12345")}}, false, kCorrectNoReferAnswers, kResNoReferenceAnswers,
       [](const Outcome& o) {
         // The service refuses the unknown paper, so no reference answers come back, and the log
         // names the side A scan.
         return "单元测试:" + o.record.strDoWorkId + ":获取参考答案失败  资源:" + Media(o, "a.jpg");
       },
       nothing},
      {"two sides, three scans: the first two are read", none, ResultCase::kUnpacked, 3,
       {{"a.jpg", SideA("--12345-")}, {"b.jpg", WrittenSide()}, {"c.jpg", SideA("999")}}, false, kCorrectOk,
       kResReceived,
       [](const Outcome& o) {
         // The score is printed with six decimals: row 1 is right for 2 points and row 2 is wrong.
         return "用户:12345  客观题得分:2.000000  DoWorkID:" + o.record.strDoWorkId + "   资源:" + Media(o, "a.jpg");
       },
       [](const Outcome& o) {
         // Only the first two scans are recognized. c.jpg, scripted with another code, is never
         // read, so the number comes from a.jpg.
         EXPECT_EQ(o.recognitions, 2);
         EXPECT_EQ(o.record.nUserId, 12345);
         EXPECT_EQ(o.record.scorrectresult.strPicALocalPath, Media(o, "a.jpg"));
         EXPECT_EQ(o.record.scorrectresult.strCard2OriginalPath, Media(o, "b.jpg"));
       }},
      {"the written side first", none, ResultCase::kUnpacked, 2,
       {{"a.jpg", WrittenSide()}, {"b.jpg", SideA("12345")}}, false, kCorrectOk, kResReceived,
       [](const Outcome& o) {
         return "用户:12345  客观题得分:2.000000  DoWorkID:" + o.record.strDoWorkId + "   资源:" + Media(o, "b.jpg");
       },
       [](const Outcome& o) {
         // Sides are placed by the version read, not by scan order, so b.jpg becomes picture A and
         // a.jpg the second side.
         EXPECT_EQ(o.record.scorrectresult.strPicALocalPath, Media(o, "b.jpg"));
         EXPECT_EQ(o.record.scorrectresult.strCard2OriginalPath, Media(o, "a.jpg"));
       }},
  };
}

// Lets gtest show a row by its name in failure messages instead of its raw bytes.
void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

class CorrectionResults : public CardCorrection, public testing::WithParamInterface<ResultCase> {};

TEST_P(CorrectionResults, GiveTheirCodeStateAndLogLine) {
  const ResultCase& c = GetParam();
  DoWorkRecord record = cardtest::CardRecord("dw-t");
  record.nResRecvStatu = kNoChange;
  c.edit(record);
  // Computed after edit, because the record's fields decide the folder.
  const std::string folder = GetStudentWorkFolder(Teacher(), record);
  std::vector<CardScan> scans = Scans(c.scans);
  switch (c.package) {
    // The package writer must put the scans in the same folder the correction will look in.
    case ResultCase::kUnpacked: ASSERT_EQ(cardtest::WriteCardPackage(Teacher(), record, scans), folder); break;
    case ResultCase::kNone: break;
    case ResultCase::kEmptyZip:
      // The zip rows create the folder themselves and put only Res.zip in it.
      ASSERT_TRUE(win::MakeFolders(folder));
      testenv::WriteFile(folder + "/Res.zip", "");
      break;
    case ResultCase::kBrokenZip:
      ASSERT_TRUE(win::MakeFolders(folder));
      testenv::WriteFile(folder + "/Res.zip", "PK\x03\x04 not really an archive");
      break;
  }
  // The stand-in refuses a paper it does not know; a canned paper would be
  // given to any paper asked for.
  if (record.nCodeId != kUnknownPaper) QueuePaper();
  ScriptedRecognition recognition(c.script, c.noRecognizer);
  // The mark is taken just before the call, so only this correction's log lines are compared.
  const std::size_t mark = LogMark();

  Outcome outcome;
  outcome.code = CorrectUnitTest(&record, Context());
  outcome.record = record;
  outcome.folder = folder;
  outcome.log = LogSince(mark);
  outcome.recognitions = recognition.counters().recognitions.load();

  EXPECT_EQ(outcome.code, c.code);
  EXPECT_EQ(record.nResRecvStatu, c.resRecvStatu);
  const std::string line = c.logLine(outcome);
  if (line.empty()) {
    // A row with no log line expects the log not to mention the DoWorkId at all.
    EXPECT_EQ(outcome.log.find(record.strDoWorkId), std::string::npos) << outcome.log;
  } else {
    // The wanted text must follow a colon and end at CRLF, so it matches the tail of one whole log
    // line and not part of a longer message.
    EXPECT_NE(outcome.log.find(":" + line + "\r\n"), std::string::npos) << "wanted: " << line << "\nlog:\n" << outcome.log;
  }
  // This holds for every row, including those that fail after creating the object.
  EXPECT_EQ(recognition.counters().created.load(), recognition.counters().released.load())
      << "every recognition object is released";
  // Only a correction that ends with kCorrectOk writes the progress file.
  EXPECT_EQ(IsFile(folder + "/" + kCardProgressFileName), c.code == kCorrectOk);
  c.more(outcome);
}

INSTANTIATE_TEST_SUITE_P(Table, CorrectionResults, testing::ValuesIn(ResultCases()));

// ---- The two sides of a card ----------------------------------------------------

TEST_F(CardCorrection, AFullCorrectionScoresListsStoresAndKeepsWhatItRead) {
  DoWorkRecord record = cardtest::CardRecord("dw-full");
  const std::string folder = cardtest::WriteCardPackage(Teacher(), record, Scans(2));
  ASSERT_FALSE(folder.empty());
  QueuePaper();
  // The lower crop is 1200x900, wider than 800, so picture C is scaled to 800x600 with its ratio
  // kept: 900 * 800 / 1200 = 600.
  ScriptedRecognition recognition({{"a.jpg", SideA("00012345")}, {"b.jpg", WrittenSide({600, 300}, {1200, 900})}});
  ASSERT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);

  const UnitTestCorrectResult& result = record.scorrectresult;
  EXPECT_EQ(record.nUserId, 12345);
  // Only row 1 is right, worth 2.
  EXPECT_FLOAT_EQ(result.nScoreOfPicA, 2);
  // The objective part is marked as corrected; the subjective part is not.
  EXPECT_EQ(record.bObjectiveHadCorrected, 1);
  EXPECT_EQ(record.bSubjectiveHadCorrected, 0);
  EXPECT_EQ(result.strPicBLocalPath, folder + "/B.jpg");
  EXPECT_EQ(result.strPicCLocalPath, folder + "/C.jpg");
  EXPECT_EQ(ImageSize(folder + "/B.jpg"), cv::Size(600, 300));
  EXPECT_EQ(ImageSize(folder + "/C.jpg"), cv::Size(800, 600));
  // The crops are moved into B.jpg and C.jpg, not copied.
  EXPECT_FALSE(IsFile(folder + "/0_1_2_3_2_1.jpg"));
  EXPECT_FALSE(IsFile(folder + "/0_1_2_3_2_2.jpg"));
  // The type 3 question becomes the one cloze row, with its accepted answers joined by a comma and
  // its shown number "3".
  EXPECT_EQ(result.RationalClozes, (std::vector<RationalClozeItem>{{3, 5, "I am,I'm", "3", 0, 0}}));
  // Picture C belongs to question 4, with its full score of 15 and its reference text as the
  // description.
  EXPECT_EQ(result.nSidOfPicC, 4);
  EXPECT_FLOAT_EQ(result.nScoreValueOfPicC, 15);
  EXPECT_EQ(result.strDescrip, "My family is big.");
  // All four paper questions are kept, and the first two carry the answers read from the rows.
  ASSERT_EQ(result.ReferAnswer.AnswersObj.size(), 4u);
  EXPECT_EQ(result.ReferAnswer.AnswersObj[0].strUserAnswer, "A");
  EXPECT_EQ(result.ReferAnswer.AnswersObj[1].strUserAnswer, "C");

  // The answer page of the class and paper, UTF-16LE after its mark.
  const std::string page = testenv::ReadFile(GetVezezeVoraHtmlPath(Teacher(), record.nClassID, record.nCodeId));
  // UTF-16LE: the FF FE mark, then two bytes per character. "My family is big." has 17 characters,
  // so the page is 2 + 34 = 36 bytes and holds nothing but that text.
  EXPECT_EQ(page.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(page.size(), 2 + 2 * std::string("My family is big.").size());

  CardProgressRecord kept;
  // Load returns 1 on success. The file keeps the number, version, package address, picture paths
  // and row answers that a later pass can score from.
  ASSERT_EQ(kept.Load(folder + "/" + kCardProgressFileName), 1);
  EXPECT_EQ(kept.studentNumber, 12345);
  EXPECT_EQ(kept.cardVersion, 1);
  EXPECT_EQ(kept.packageUrl, record.strDoWorkPackageUrl);
  EXPECT_EQ(kept.picA, folder + "/Res/media/a.jpg");
  EXPECT_EQ(kept.picB, folder + "/B.jpg");
  EXPECT_EQ(kept.picC, folder + "/C.jpg");
  EXPECT_EQ(kept.objectiveAnswers, (std::map<std::int32_t, std::string>{{1, "A"}, {2, "C"}}));

  std::vector<ExamRecord> exams;
  // One exam per class and paper, and one result row for each objective question.
  LoadExaminations(AnswerItemDb(), record.nClassID, exams);
  EXPECT_EQ(exams, (std::vector<ExamRecord>{{record.nCodeId, record.strResourceName}}));
  std::vector<ExamResultRow> rows;
  LoadExamResults(AnswerItemDb(), record.nClassID, record.nCodeId, rows);
  EXPECT_EQ(rows.size(), 2u);
}

// A version 2 read with no crops makes the second scan, as unpacked, serve as both picture B and
// picture C.
TEST_F(CardCorrection, WithoutCropsPicturesBAndCAreTheOtherScan) {
  DoWorkRecord record = cardtest::CardRecord("dw-nocrop");
  const std::string folder = cardtest::WriteCardPackage(Teacher(), record, Scans(2));
  QueuePaper();
  ScriptedRead plain;
  plain.version = 2;
  ScriptedRecognition recognition({{"a.jpg", SideA("5")}, {"b.jpg", plain}});
  ASSERT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);
  EXPECT_EQ(record.scorrectresult.strPicBLocalPath, folder + "/Res/media/b.jpg");
  EXPECT_EQ(record.scorrectresult.strPicCLocalPath, folder + "/Res/media/b.jpg");
}

TEST_F(CardCorrection, CropNamesThatLeaveTheWorkFolderAreNotMoved) {
  DoWorkRecord record = cardtest::CardRecord("dw-names");
  const std::string folder = cardtest::WriteCardPackage(Teacher(), record, Scans(2));
  QueuePaper();
  ScriptedRead written = WrittenSide();
  // "../outside.jpg" would leave the work folder, so it is not moved and no picture B is made. The
  // other crop still becomes picture C at 100x80.
  written.crops = {{"../outside.jpg", {10, 10}}, {"ok_2.jpg", {100, 80}}};
  ScriptedRecognition recognition({{"a.jpg", SideA("5")}, {"b.jpg", written}});
  const std::size_t mark = LogMark();
  ASSERT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);
  // The work folder's parent, where the refused crop stays.
  const std::string parent = folder.substr(0, folder.find_last_of('/'));
  EXPECT_TRUE(IsFile(parent + "/outside.jpg")) << "left where it was";
  EXPECT_FALSE(IsFile(folder + "/B.jpg"));
  EXPECT_EQ(ImageSize(folder + "/C.jpg"), cv::Size(100, 80));
  // The log names the refused crop.
  EXPECT_NE(LogSince(mark).find("答题卡截图名称无效:../outside.jpg"), std::string::npos);
}

// ---- Picture C -------------------------------------------------------------------

TEST(PictureC, WideCropsAreScaledTo800AndOthersMovedAsTheyAre) {
  // Crops wider than 800 are scaled to width 800, with the height scaled in step, rounded down and
  // kept at least 1. 801x3 gives 3 * 800 / 801 = 2.99, so 2; 1601x1 gives 0.49, which is kept at
  // 1. Crops up to 800 wide are moved with their bytes unchanged.
  const struct {
    cv::Size crop;
    cv::Size stored;
    bool sameBytes;
  } cases[] = {
      {{1200, 900}, {800, 600}, false}, {{800, 1000}, {800, 1000}, true}, {{801, 3}, {800, 2}, false},
      {{300, 200}, {300, 200}, true},   {{1601, 1}, {800, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.crop.width) + "x" + std::to_string(c.crop.height));
    const std::string folder = testenv::MakeTempDir("crop");
    const std::string crop = folder + "/crop_2.jpg";
    // A single-channel grey image at the crop's size.
    ASSERT_TRUE(cv::imwrite(crop, cv::Mat(c.crop, CV_8UC1, cv::Scalar(90))));
    const std::string bytes = testenv::ReadFile(crop);
    // An older C.jpg is already there, so storing must replace it.
    testenv::WriteFile(folder + "/C.jpg", "an older picture");
    ASSERT_TRUE(StoreCropAsPictureC(crop, folder + "/C.jpg"));
    // After storing, the crop file is gone, whether moved or replaced by its scaled copy.
    EXPECT_FALSE(IsFile(crop));
    EXPECT_EQ(ImageSize(folder + "/C.jpg"), c.stored);
    EXPECT_EQ(testenv::ReadFile(folder + "/C.jpg") == bytes, c.sameBytes);
    EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"C.jpg"}) << "no temporary file left";
  }
}

// A file that does not decode is moved as it is and counts as success. A missing source fails and
// leaves the earlier C.jpg in place.
TEST(PictureC, AFileThatIsNoImageIsMovedAndAMissingOneFails) {
  const std::string folder = testenv::MakeTempDir("crop");
  testenv::WriteFile(folder + "/crop.jpg", "not an image");
  EXPECT_TRUE(StoreCropAsPictureC(folder + "/crop.jpg", folder + "/C.jpg"));
  EXPECT_EQ(testenv::ReadFile(folder + "/C.jpg"), "not an image");
  EXPECT_FALSE(StoreCropAsPictureC(folder + "/gone.jpg", folder + "/C.jpg"));
  EXPECT_EQ(testenv::ReadFile(folder + "/C.jpg"), "not an image");
}

// ---- Student numbers -------------------------------------------------------------

TEST(StudentNumber, FromTheAnswerCode) {
  const struct {
    const char* code;
    std::int32_t number;
  } cases[] = {{"--12345-", 12345}, {"12-34", 0}, {"", 0},        {"---", 0},           {"000815", 815},
               {"2147483647", 2147483647}, {"2147483648", 0}, {"99999999999999999999", 0}, {"12a4", 12},
               {"a12", 0}, {"-7", 7}};
  // Leading dashes are skipped and digits are read up to the first other character, so "--12345-"
  // gives 12345, "12a4" gives 12 and "-7" gives 7. More digits after a dash, as in "12-34", give
  // 0, as do no digits, a leading letter and any value above 2147483647. Leading zeros drop:
  // "000815" gives 815.
  for (const auto& c : cases) EXPECT_EQ(StudentNumberFromAnswerCode(c.code), c.number) << "\"" << c.code << "\"";
}

// ---- Re-scoring from the progress file --------------------------------------------

TEST_F(CardCorrection, RescoringWithoutReferenceAnswersFailsOnlyForARecordNeverScored) {
  // The paper is unknown to the service, so no reference answers can be fetched. With the progress
  // file saved and picture A deleted, only the kept answers remain to score from.
  DoWorkRecord record = cardtest::CardRecord("dw-rescore", cardtest::kClass, kUnknownPaper);
  const std::string folder = cardtest::WriteCardPackage(Teacher(), record, Scans(1));
  CardProgressRecord kept;
  kept.studentNumber = 815;
  kept.cardVersion = 1;
  kept.picA = folder + "/Res/media/a.jpg";
  kept.objectiveAnswers = {{1, "A"}};
  ASSERT_TRUE(kept.Save(folder + "/" + kCardProgressFileName));
  // Picture A is removed so the library cannot read the card again.
  ASSERT_EQ(unlink(kept.picA.c_str()), 0);
  ScriptedRecognition recognition({});

  DoWorkRecord never = record;
  // A record never scored before has no answers to fall back on. It fails with the
  // reference-answer code and status, and its objective flag stays 0.
  EXPECT_EQ(CorrectUnitTest(&never, Context()), kCorrectNoReferAnswers);
  EXPECT_EQ(never.nResRecvStatu, kResNoReferenceAnswers);
  EXPECT_EQ(never.bObjectiveHadCorrected, 0);

  DoWorkRecord scored = record;
  // A record marked as scored and holding its earlier answers is scored again from the progress
  // file. The score of 6 stands and the number 815 comes from the kept record.
  scored.bObjectiveHadCorrected = 1;
  scored.scorrectresult.nScoreOfPicA = 6;
  scored.scorrectresult.ReferAnswer.AnswersObj = {cardtest::Question("q1", 1, 1, 6, {"A"})};
  EXPECT_EQ(CorrectUnitTest(&scored, Context()), kCorrectOk);
  EXPECT_FLOAT_EQ(scored.scorrectresult.nScoreOfPicA, 6) << "the earlier score stands";
  EXPECT_EQ(scored.nUserId, 815);
  EXPECT_EQ(recognition.counters().created.load(), 0) << "the library is not asked";
}

// ---- The service's corrections ----------------------------------------------------

TEST_F(CardCorrection, ACheckedCardTakesTheServicesScoresAndDrawingOnce) {
  DoWorkRecord record = cardtest::CardRecord("dw-t");
  const std::string folder = cardtest::WriteCardPackage(Teacher(), record, Scans(2));
  // A checked work status makes the correction fetch the service's corrections as well.
  record.nWorkStatus = kWorkStatusChecked;
  QueuePaper();
  std::vector<uchar> png;
  cv::imencode(".png", cv::Mat(20, 30, CV_8UC1, cv::Scalar(0)), png);
  ASSERT_TRUE(service_.QueueCannedAnswer(kDoodlePath, 200, std::string(png.begin(), png.end()), "image/png"));
  const std::string doodleUrl = "http://" + service_.address() + kDoodlePath;
  Json::Value body(Json::objectValue);
  body["ret"] = 0;
  body["errcode"] = 0;
  body["msg"] = "success";
  const struct {
    int sid;
    double score;
    int assess;
    std::string doodle;
  } items[] = {{3, 4.5, 1, ""}, {4, 12, 1, doodleUrl}, {9, 1, 2, ""}};
  for (const auto& item : items) {
    Json::Value content(Json::objectValue);
    content["sid"] = item.sid;
    content["score"] = item.score;
    content["assess"] = item.assess;
    content["doodleUrl"] = item.doodle;
    content["versionId"] = "q" + std::to_string(item.sid);
    content["userAnswer"] = "";
    content["showId"] = std::to_string(item.sid);
    body["data"].append(content);
  }
  ASSERT_TRUE(service_.QueueCannedAnswer(kCardResultPath, 200, Json::writeString(Json::StreamWriterBuilder(), body)));
  ScriptedRecognition recognition({{"a.jpg", SideA("12345")}, {"b.jpg", WrittenSide()}});
  ASSERT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);

  const UnitTestCorrectResult& result = record.scorrectresult;
  ASSERT_EQ(result.RationalClozes.size(), 1u);
  EXPECT_FLOAT_EQ(result.RationalClozes[0].DecideScore, 4.5f);
  EXPECT_EQ(result.RationalClozes[0].Assess, 1);
  EXPECT_FLOAT_EQ(result.nScoreOfPicC, 12);
  // The drawing is stored as Doodle.png in the work folder.
  EXPECT_EQ(result.strPicCGraffitiPath, folder + "/Doodle.png");
  EXPECT_EQ(testenv::ReadFile(folder + "/Doodle.png"), std::string(png.begin(), png.end()));
  // No Doodle.pngtemp file is left once the drawing is stored.
  EXPECT_FALSE(IsFile(folder + "/Doodle.pngtemp"));
  EXPECT_EQ(record.bFinishLoadUploadResult, 1);

  // Corrected once in full: a second pass only asks the service again when
  // the drawing is missing, and never reads the card.
  const std::size_t asked = service_.RequestsTo(kCardResultPath).size();
  // A record that already holds its corrections and drawing does not ask the service again.
  EXPECT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);
  EXPECT_EQ(service_.RequestsTo(kCardResultPath).size(), asked);
  ASSERT_EQ(unlink((folder + "/Doodle.png").c_str()), 0);
  // With Doodle.png deleted, the next pass asks once more. The card itself is read only in the
  // first pass, so one library object is created in all.
  EXPECT_EQ(CorrectUnitTest(&record, Context()), kCorrectOk);
  EXPECT_EQ(service_.RequestsTo(kCardResultPath).size(), asked + 1);
  EXPECT_EQ(recognition.counters().created.load(), 1);
}

TEST_F(CardCorrection, AFailedDrawingDownloadLeavesNoPathAndSaysSo) {
  DoWorkRecord record = cardtest::CardRecord("dw-t");
  const std::string folder = cardtest::WriteCardPackage(Teacher(), record, Scans(1));
  const std::size_t mark = LogMark();
  EXPECT_EQ(DownloadDoodleImage(Teacher(), record, "http://" + service_.address() + "/doodles/missing.png"), "");
  EXPECT_NE(LogSince(mark).find(":单元测试:dw-t:涂鸦图片下载失败\r\n"),
            std::string::npos);
  EXPECT_FALSE(IsFile(folder + "/Doodle.png"));
  EXPECT_FALSE(IsFile(folder + "/Doodle.pngtemp"));
  // A Doodle.png already in the folder is returned at once, even though its address would still
  // fail.
  testenv::WriteFile(folder + "/Doodle.png", "kept");
  EXPECT_EQ(DownloadDoodleImage(Teacher(), record, "http://" + service_.address() + "/doodles/missing.png"),
            folder + "/Doodle.png")
      << "a drawing already there is not fetched again";
}

// Valid only when picture A is a non-empty regular file and at least one reference question is
// present; a folder, a missing path and an empty path give 0.
TEST(CardFileValid, NeedsANonEmptyAImageAndAQuestion) {
  const std::string folder = testenv::MakeTempDir("valid");
  testenv::WriteFile(folder + "/a.jpg", "x");
  testenv::WriteFile(folder + "/empty.jpg", "");
  const struct {
    std::string path;
    bool question;
    int valid;
  } cases[] = {{folder + "/a.jpg", true, 1},      {folder + "/a.jpg", false, 0}, {folder + "/empty.jpg", true, 0},
               {folder + "/missing", true, 0}, {folder, true, 0},             {"", true, 0}};
  for (const auto& c : cases) {
    UnitTestCorrectResult result;
    result.strPicALocalPath = c.path;
    if (c.question) result.ReferAnswer.AnswersObj.push_back(cardtest::Question("q", 1, 1, 1, {"A"}));
    EXPECT_EQ(IsCardFileValid(result), c.valid) << c.path << " " << c.question;
  }
}

TEST(ReferAnswerCache, LookupCopiesTheCachedAnswersAndCachingReplacesThem) {
  // The cache is shared state for the whole process, so the test clears it at both ends.
  ClearGlobalIdObjectMap();
  sReferAnswer_DanYuanCeShi answers;
  answers.strVersionId = "kept";
  // A miss returns 0 and leaves the output untouched.
  EXPECT_EQ(LookupCachedReferAnswers(5, answers), 0);
  EXPECT_EQ(answers.strVersionId, "kept");
  sReferAnswer_DanYuanCeShi first;
  first.strVersionId = "first";
  first.AnswersObj = {cardtest::Question("q", 1, 1, 1, {"A"})};
  CacheReferAnswers(5, first);
  // Clearing the local answers after caching shows that the cache kept its own copy.
  first.AnswersObj.clear();  // the cache holds its own copy
  sReferAnswer_DanYuanCeShi second;
  second.strVersionId = "second";
  CacheReferAnswers(6, second);
  EXPECT_EQ(LookupCachedReferAnswers(5, answers), 1);
  EXPECT_EQ(answers.strVersionId, "first");
  EXPECT_EQ(answers.AnswersObj.size(), 1u);
  // Caching again under key 5 replaces the answers stored there.
  CacheReferAnswers(5, second);
  EXPECT_EQ(LookupCachedReferAnswers(5, answers), 1);
  EXPECT_EQ(answers.strVersionId, "second");
  // Three calls stored answers, but only two keys, 5 and 6, exist.
  EXPECT_EQ(GlobalIdObjectCount(), 2u);
  ClearGlobalIdObjectMap();
  EXPECT_EQ(LookupCachedReferAnswers(5, answers), 0);
}

}  // namespace
