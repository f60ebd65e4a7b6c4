// What the marking page's tests share: a unit test of three students whose
// card pictures lie in their work folders (drawn here, lines on paper
// grey), and a template database with the card-2 bands of that unit test.
#pragma once

#include <gtest/gtest.h>


#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "check/card_layout.h"
#include "records/do_work_record.h"
#include "correct/refer_answer_cache.h"
#include "check/review_paper_page.h"
#include "correct/work_folders.h"
#include "platform/sqlbox/db_obj.h"
#include "platform/toolkit/testing/ruled_picture.h"
#include "platform/toolkit/testing/window_driver.h"
#include "standins/service/demo_data.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "userdata/class_obj.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

namespace review_test {

inline constexpr std::int32_t kTeacher = standin::demo::kTeacherUserId;
inline constexpr std::int32_t kClass = 11;
inline constexpr std::int32_t kCode = 7001;
inline constexpr char kCardType[] = "CARDTYPE1";

inline void WritePicture(const std::string& path, int width, int height, double shade) {
  ASSERT_TRUE(toolkit::testing::WriteRuledPicture(path, {width, height, shade, 60, 40, 3})) << path;
}

inline DoWorkRecord Student(int i) {
  DoWorkRecord record;
  record.eWorkType = kWorkTypeUnitTest;
  record.nModuleId = 5;
  record.nClassID = kClass;
  record.nCodeId = kCode;
  record.nUserId = 100 + i;
  record.nWorkStatus = 2;
  record.strDoWorkId = "DW-" + std::to_string(i);
  record.strUserName = "学生" + std::to_string(i);
  record.strResourceName = "Unit 3 单元测试";
  record.strDoWorkPackageUrl = "http://127.0.0.1:9/p/" + record.strDoWorkId + "/Res.zip";
  UnitTestCorrectResult& result = record.scorrectresult;
  result.nScoreOfPicA = 20.0f + static_cast<float>(i);
  result.nScoreValueOfPicC = 12.0f;
  result.nScoreOfPicC = 3.0f;
  result.RationalClozes = {{1, 5.0f, "took", "21", 0.0f, 2}, {2, 5.0f, "went", "22", 5.0f, 1}};
  const std::string folder = GetStudentWorkFolder(kTeacher, record);
  std::filesystem::create_directories(folder);
  result.strPicALocalPath = folder + "/A.png";
  result.strPicBLocalPath = folder + "/B.png";
  result.strPicCLocalPath = folder + "/C.png";
  WritePicture(result.strPicALocalPath, 1200, 1700, 0.95);
  WritePicture(result.strPicBLocalPath, 800, 500, 0.9);
  WritePicture(result.strPicCLocalPath, 800, 450, 0.92);
  return record;
}

inline std::string MakeCardDb() {
  const std::string path = testenv::MakeTempDir("cards") + "/mksd.db";
  ZDbObj db;
  EXPECT_EQ(db.Open(path), 0);
  EXPECT_TRUE(ZDbObj::IsOk(db.Execute("CREATE TABLE tb_vezezevora_json (id varchar(40) PRIMARY KEY, json text)")));
  EXPECT_TRUE(ZDbObj::IsOk(db.Execute(
      "INSERT INTO tb_vezezevora_json (id, json) VALUES (?, ?)",
      {std::string(kCardType),
       std::string(R"({"toprspan":40,"topbox":[0,0,800,500],"toplines":[[40,100,300,40],[40,250,300,40]],)"
                   R"("anchor":[0,0,800,0],"verbar":[0,500,10,10]})")})));
  db.Close();
  return path;
}

// The teacher signed in offline with a unit test of three students
// collected: the card template, the reference answers' card type, the
// class with its members and the merged details. The records as made.
inline void SeedCollectedUnitTest(std::vector<DoWorkRecord>& records) {
  sUserInfo info;
  info.userId = kTeacher;
  GetUserObj().SetUserInfo(info);
  GetUserObj().SetOfflineFlag(1);
  ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
  SetCardLayoutDbPath(MakeCardDb());
  sReferAnswer_DanYuanCeShi answers;
  answers.strCardTypeId = kCardType;
  CacheReferAnswers(kCode, answers);
  // The students are members of the class, so the detail map keeps them.
  ClassRecord classRecord;
  classRecord.classId = kClass;
  auto classObj = std::make_unique<ZClassObj>(classRecord);
  for (int i = 1; i <= 3; ++i) {
    records.push_back(Student(i));
    ClassMemberRecord member;
    member.userId = records.back().nUserId;
    member.userRole = 1;
    member.userName = records.back().strUserName;
    classObj->AppendStudent(member);
  }
  GetUserObj().AddClassObj(std::move(classObj));
  GetUserObj().MergeUnitTestDetails(kClass, kCode, records);
}

// The marking page alone in an offscreen window of 1600 x 1000 with the
// program's fonts; page gets the page the window owns.
inline std::unique_ptr<toolkit::testing::TestWindow> OpenPageWindow(CReviewPaperPage*& page) {
  CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  auto window = std::make_unique<toolkit::testing::TestWindow>([&page](CPaintManagerUI& pm) {
    ZBaseDialog::AddStandardFonts(pm);
    page = new CReviewPaperPage;
    return page;
  });
  EXPECT_NE(window->CreateSized(1600, 1000), nullptr);
  return window;
}

}  // namespace review_test
