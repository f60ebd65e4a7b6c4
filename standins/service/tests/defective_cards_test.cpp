// Unit-test hand-ins whose answer card a test spoils through the control
// endpoint: what the truth then says, which requests are refused, and that
// the package made afterwards reads, through the real card library and the
// program's own correction, as the defect promises: a blank number grid
// reads as no student, a non-member's number as that student with the
// hand-in's own answers, a blank side B leaves no written-answer pictures.
#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "correct/card_progress_record.h"
#include "correct/correct_codes.h"
#include "correct/tests/card_package.h"
#include "correct/tests/standin_card_test.h"
#include "correct/unit_test_correct.h"
#include "correct/work_folders.h"
#include "correct/work_package.h"
#include "platform/transferd/syn_down_obj.h"
#include "shell/helpers_path.h"
#include "standins/service/demo_data.h"
#include "standins/service/unit_test_cards.h"
#include "testing/test_env.h"

namespace {

namespace demo = standin::demo;
using standin::CardDefect;

constexpr std::int32_t kClassId = demo::kClasses[0].classId;
constexpr std::int32_t kOtherClassId = demo::kClasses[1].classId;

// Every fault against the truth of one user id: the answers never change,
// only the number or the readability of side B.
TEST(CardFaults, SpoilOnlyWhatTheyName) {
  struct Case {
    standin::CardFault fault;
    const char* name;
    std::string number;
    bool sideBReadable;
  };
  const std::int64_t user = 2000007;
  const Case cases[] = {
      {{CardDefect::kNone, 0}, "none", "002000007", true},
      {{CardDefect::kNoNumber, 0}, "no-number", "", true},
      {{CardDefect::kNonMember, 2000901}, "non-member", "002000901", true},
      {{CardDefect::kNonMember, 1234567890123LL}, "non-member", "567890123", true},
      {{CardDefect::kUnreadableSideB, 0}, "unreadable-b", "002000007", false},
  };
  const standin::UnitTestCardTruth clean = standin::CardTruthOf(user);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(standin::CardDefectByName(c.name), c.fault.defect);
    EXPECT_STREQ(standin::CardDefectName(c.fault.defect), c.name);
    const standin::UnitTestCardTruth truth = standin::CardTruthOf(user, c.fault);
    EXPECT_EQ(truth.defect, c.fault.defect);
    EXPECT_EQ(truth.studentNumber, c.number);
    EXPECT_EQ(truth.sideBReadable, c.sideBReadable);
    EXPECT_EQ(truth.answers, clean.answers);
    EXPECT_EQ(truth.sevenOfFive, clean.sevenOfFive);
    EXPECT_EQ(truth.sideAVersion, clean.sideAVersion);
    EXPECT_EQ(truth.sideBFirst, clean.sideBFirst);
    EXPECT_DOUBLE_EQ(truth.objectiveScore, clean.objectiveScore);
    EXPECT_EQ(standin::SideARequest(user, c.fault).answerCode, c.number);
    const Json::Value json = standin::CardTruthJson(truth);
    EXPECT_EQ(json["defect"].asString(), c.name);
    EXPECT_EQ(json["sideBReadable"].asBool(), c.sideBReadable);
  }
  for (const char* unknown : {"", "None", "unreadable-a", "no_number"}) {
    EXPECT_FALSE(standin::CardDefectByName(unknown).has_value()) << unknown;
  }
}

TEST(CardFaults, ABlankScanIsPaperGreyAndSeeded) {
  const std::string bytes = standin::BlankScanJpeg(640, 480, 99);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes, standin::BlankScanJpeg(640, 480, 99));
  EXPECT_NE(bytes, standin::BlankScanJpeg(640, 480, 100));
  const cv::Mat image = cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_UNCHANGED);
  ASSERT_EQ(image.type(), CV_8UC1);
  EXPECT_EQ(image.cols, 640);
  EXPECT_EQ(image.rows, 480);
  double low = 0, high = 0;
  cv::minMaxLoc(image, &low, &high);
  EXPECT_GT(low, 200) << "no ink anywhere";
  EXPECT_GT(high, low) << "the scanner's noise";
}

class DefectiveCards : public cardtest::StandinCardTest {
 protected:
  // The first count hand-ins of the class's first unit test whose package
  // has side B first (or side A first), as the web client lists them.
  std::vector<DoWorkRecord> HandIns(bool sideBFirst, std::size_t count) {
    std::vector<DoWorkRecord> works;
    EXPECT_EQ(client_->GetStudentUnitTestWorks(kClassId, demo::kFirstUnitTestCodeId, works), 1);
    std::vector<DoWorkRecord> chosen;
    for (DoWorkRecord& work : works) {
      if (chosen.size() < count && service_.CardTruth(work.strDoWorkId)["sideBFirst"].asBool() == sideBFirst)
        chosen.push_back(std::move(work));
    }
    EXPECT_EQ(chosen.size(), count);
    return chosen;
  }

  // Downloads the package where the program keeps it, replacing one there;
  // the student work folder, empty on failure.
  static std::string Download(const DoWorkRecord& record) {
    const std::string folder = GetStudentWorkFolder(Teacher(), record);
    if (folder.empty()) return {};
    DeleteFolder(folder);
    if (!CreateDirectories(folder)) return {};
    ISynDownObj download;
    const ISynDownObj::errCode got = download.DownUrl(record.strDoWorkPackageUrl, folder + "/Res.zip", 0);
    EXPECT_EQ(got, ISynDownObj::kOk) << record.strDoWorkPackageUrl << ": " << download.GetErrorDetail();
    return got == ISynDownObj::kOk ? folder : std::string();
  }
};

TEST_F(DefectiveCards, TheControlRefusesWhatItCannotSpoil) {
  const std::vector<DoWorkRecord> handIns = HandIns(false, 1);
  ASSERT_EQ(handIns.size(), 1u);
  const std::string id = handIns[0].strDoWorkId;
  const std::string homework = Standin("SELECT do_work_id FROM homework_submissions LIMIT 1").at(0).at(0);
  const std::string member =
      Standin("SELECT user_id FROM class_members WHERE user_role = 1 AND class_id = " + std::to_string(kClassId) +
              " LIMIT 1").at(0).at(0);
  struct Case {
    std::string doWorkId;
    std::string defect;
    long long studentId;
  };
  const Case refused[] = {
      {id, "smudged", 0},
      {id, "", 0},
      {homework, "no-number", 0},
      {"u0-0-0", "no-number", 0},
      {"", "unreadable-b", 0},
      {id, "non-member", std::stoll(member)},
      {id, "non-member", 1000000000LL},
      {id, "non-member", -5},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.doWorkId + " " + c.defect + " " + std::to_string(c.studentId));
    EXPECT_FALSE(service_.MakeCardDefective(c.doWorkId, c.defect, c.studentId));
    EXPECT_EQ(service_.CardTruth(id)["defect"].asString(), "none");
  }
  // A student of another class is no member of this one.
  const std::string stranger =
      Standin("SELECT user_id FROM class_members WHERE user_role = 1 AND class_id = " +
              std::to_string(kOtherClassId) + " AND user_id NOT IN (SELECT user_id FROM class_members WHERE class_id = " +
              std::to_string(kClassId) + ") LIMIT 1").at(0).at(0);
  ASSERT_TRUE(service_.MakeCardDefective(id, "non-member", std::stoll(stranger)));
  Json::Value truth = service_.CardTruth(id);
  EXPECT_EQ(truth["defect"].asString(), "non-member");
  EXPECT_EQ(std::stoll(truth["studentNumber"].asString()), std::stoll(stranger));
  // Without a student named, the first demo student in no class.
  ASSERT_TRUE(service_.MakeCardDefective(id, "non-member"));
  EXPECT_EQ(std::stoll(service_.CardTruth(id)["studentNumber"].asString()), demo::kUnclassedStudentUserIds[0]);
  ASSERT_TRUE(service_.MakeCardDefective(id, "none"));
  truth = service_.CardTruth(id);
  EXPECT_EQ(truth["defect"].asString(), "none");
  EXPECT_EQ(std::stoll(truth["studentNumber"].asString()), handIns[0].nUserId);
}

// Each defect, its package made after a clean one was downloaded, read by
// the program's correction with the card library.
TEST_F(DefectiveCards, EachPackageReadsAsItsDefectPromises) {
  // The blank side B comes first in its package: its failed read is the
  // provisional side A until the real one is read.
  std::vector<DoWorkRecord> handIns = HandIns(false, 2);
  std::vector<DoWorkRecord> bFirst = HandIns(true, 1);
  ASSERT_FALSE(HasFailure());
  handIns.push_back(bFirst[0]);
  struct Case {
    const char* defect;
    DoWorkRecord record;
  };
  std::vector<Case> cases{{"no-number", handIns[0]}, {"non-member", handIns[1]}, {"unreadable-b", handIns[2]}};
  for (Case& c : cases) {
    DoWorkRecord& record = c.record;
    const std::string defect = c.defect;
    SCOPED_TRACE(record.strDoWorkId + " " + defect);
    const std::int32_t handedInBy = record.nUserId;
    const std::string clean = testenv::ReadFile(Download(record) + "/Res.zip");
    ASSERT_FALSE(clean.empty());
    ASSERT_TRUE(service_.MakeCardDefective(record.strDoWorkId, defect));
    const Json::Value truth = service_.CardTruth(record.strDoWorkId);
    EXPECT_EQ(truth["defect"].asString(), defect);
    const std::string folder = Download(record);
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(testenv::ReadFile(folder + "/Res.zip") != clean) << "the package is made again with the defect";

    const int code = CorrectUnitTest(&record, Context());
    const UnitTestCorrectResult& result = record.scorrectresult;
    UnitTestPackage package;
    ASSERT_EQ(LoadUnitTestPackage(folder + "/Res", package), 1);
    ASSERT_EQ(package.vtCardImage.size(), 2u);
    const bool sideBFirst = truth["sideBFirst"].asBool();
    const std::string sideA = package.vtCardImage[sideBFirst ? 1 : 0].strImagePath;
    const std::string sideB = package.vtCardImage[sideBFirst ? 0 : 1].strImagePath;
    EXPECT_EQ(result.strPicALocalPath, sideA);
    if (defect == "no-number") {
      EXPECT_EQ(truth["studentNumber"].asString(), "");
      EXPECT_EQ(code, kCorrectCardNumberUnread);
      EXPECT_EQ(record.nUserId, 0);
      // Side B was read as ever.
      EXPECT_EQ(result.strPicBLocalPath, folder + "/" + kCropBFileName);
      EXPECT_EQ(result.strPicCLocalPath, folder + "/" + kCropCFileName);
      continue;
    }
    ASSERT_EQ(code, kCorrectOk);
    EXPECT_FLOAT_EQ(result.nScoreOfPicA, truth["objectiveScore"].asFloat()) << "the hand-in's own answers";
    if (defect == "non-member") {
      EXPECT_EQ(record.nUserId, demo::kUnclassedStudentUserIds[0]);
      EXPECT_NE(record.nUserId, handedInBy);
      EXPECT_EQ(result.strPicBLocalPath, folder + "/" + kCropBFileName);
      EXPECT_NE(result.strPicBLocalPath, result.strPicCLocalPath);
      continue;
    }
    EXPECT_EQ(truth["sideBReadable"].asBool(), false);
    EXPECT_EQ(record.nUserId, handedInBy);
    EXPECT_EQ(result.strPicBLocalPath, sideB);
    EXPECT_EQ(result.strPicCLocalPath, result.strPicBLocalPath) << "what the merge takes for an unread side B";
    EXPECT_EQ(result.strCard2OriginalPath, sideB);
    const std::vector<std::string> files = testenv::FolderEntries(folder);
    EXPECT_EQ(std::count(files.begin(), files.end(), kCropBFileName), 0);
    EXPECT_EQ(std::count(files.begin(), files.end(), kCropCFileName), 0);
  }

  // Mended, the card reads as its student's again.
  DoWorkRecord mended = cases[0].record;
  mended.nUserId = handIns[0].nUserId;
  mended.scorrectresult = UnitTestCorrectResult();
  ASSERT_TRUE(service_.MakeCardDefective(mended.strDoWorkId, "none"));
  ASSERT_FALSE(Download(mended).empty());
  ASSERT_EQ(CorrectUnitTest(&mended, Context()), kCorrectOk);
  EXPECT_EQ(mended.nUserId, handIns[0].nUserId);
}

}  // namespace
