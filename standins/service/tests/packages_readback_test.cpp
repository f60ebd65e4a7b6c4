// The scanned answer cards of the stand-in service's unit-test packages,
// fetched over 127.0.0.1 from the download host as the program fetches
// them, unpacked with the program's ZIP reader and read through the built
// libmarksight.so with the corners the answer file gives, in package order
// and into one work folder as the correction reads them: side A gives its
// student's number and the answers drawn on it, side B has its two
// written-answer areas cut out, and what they give is the truth the test
// control tells.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <httplib.h>
#include <json/json.h>

#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "standins/service/testing/standin_service_process.h"
#include "standins/service/tests/packages_test_support.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "vezezevora/marksight.h"
#include "vezezevora/result_codes.h"

namespace {

constexpr char kDownloadHost[] = "download.brelo.example";
constexpr int kStudents = 8;

// (do-work id, user id) of the first unit-test hand-in of each of the first
// students, read beside the running stand-in.
std::vector<std::pair<std::string, long long>> HandIns(const std::string& folder) {
  std::vector<std::pair<std::string, long long>> handIns;
  const std::string sql = "SELECT MIN(do_work_id), user_id FROM unit_test_submissions GROUP BY user_id"
                          " ORDER BY user_id LIMIT " + std::to_string(kStudents);
  for (const std::vector<std::string>& row : packages_test::Rows(folder, sql)) {
    handIns.emplace_back(row[0], std::stoll(row[1]));
  }
  return handIns;
}

// Marked options as the library reports them: every option of a row, 1 for
// the marked ones.
std::map<int, std::map<int, int>> Flags(const Json::Value& marks, int options) {
  std::map<int, std::map<int, int>> flags;
  for (const std::string& key : marks.getMemberNames()) {
    std::map<int, int>& row = flags[std::stoi(key)];
    for (int k = 1; k <= options; ++k) row[k] = 0;
    for (const Json::Value& option : marks[key]) row[option.asInt()] = 1;
  }
  return flags;
}

TEST(UnitTestPackages, BothSidesReadBackToTheirStudentsTruth) {
  standin::testing::StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  void* handle = dlopen(testenv::BuildPath(MARKSIGHT_LIBRARY_PATH).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto create = reinterpret_cast<CVezezeVoraI* (*)()>(dlsym(handle, "CreateAnswerCdObject"));
  ASSERT_NE(create, nullptr);

  const std::vector<std::pair<std::string, long long>> handIns = HandIns(service.dataFolder());
  ASSERT_EQ(handIns.size(), static_cast<size_t>(kStudents));
  httplib::Client client("127.0.0.1", service.port());
  std::map<std::string, int> sideAVersions;
  int sideBFirst = 0;
  for (const auto& [doWorkId, userId] : handIns) {
    SCOPED_TRACE(doWorkId);
    const Json::Value truth = service.CardTruth(doWorkId);
    ASSERT_TRUE(truth.isObject());
    EXPECT_EQ(truth["userId"].asInt64(), userId);
    httplib::Result fetched =
        client.Get(("/dowork/" + doWorkId + "/Res.zip").c_str(), httplib::Headers{{"Host", kDownloadHost}});
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->status, 200);
    std::map<std::string, std::string> files = packages_test::Unpack(fetched->body);
    const Json::Value answerFile = packages_test::ParseJson(files["userAnswer.json"]);
    ASSERT_EQ(answerFile.size(), 2u);

    const std::string work = testenv::MakeTempDir("work");
    std::unique_ptr<CVezezeVoraI> object(create());
    ASSERT_EQ(object->SetWorkDir(work.c_str(), 0), 0);
    std::string answerCode;
    std::vector<int> versions;
    std::vector<std::string> crops;
    CardResultRecord sideA;
    for (const Json::Value& item : answerFile) {
      const std::string& image = files[item["content"].asString()];
      ASSERT_FALSE(image.empty());
      std::vector<cv::Point2f> corners;
      for (const Json::Value& point : item["location"]) corners.emplace_back(point[0].asFloat(), point[1].asFloat());
      const std::string path = testenv::MakeTempDir("scan") + "/card.jpg";
      testenv::WriteFile(path, image);
      CardResultRecord record;
      EXPECT_EQ(object->Recognize(path.c_str(), corners, &record, &answerCode), kResultOk);
      versions.push_back(record.version);
      if (record.version == 1 || record.version == 3) sideA = record;
      for (const std::string& crop : record.answerfilelist) crops.push_back(crop);
    }
    const int a = std::stoi(truth["sideAVersion"].asString());
    sideAVersions[truth["sideAVersion"].asString()]++;
    sideBFirst += truth["sideBFirst"].asBool() ? 1 : 0;
    EXPECT_EQ(versions, truth["sideBFirst"].asBool() ? std::vector<int>({2, a}) : std::vector<int>({a, 2}));
    EXPECT_EQ(answerCode, truth["studentNumber"].asString());
    EXPECT_EQ(std::stoll(answerCode), userId % 1000000000);
    // Every question the card prints reads; the twenty the paper asks are
    // marked as the truth says, the rest are blank.
    std::map<int, std::map<int, int>> expected = Flags(truth["answers"], 4);
    for (const auto& [question, options] : sideA.answers) {
      if (question > 20) expected[question] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    }
    EXPECT_EQ(sideA.answers, expected);
    EXPECT_EQ(sideA.answers_7s5, Flags(truth["sevenOfFive"], 7));
    // Side B's two written-answer areas, cut out into the work folder.
    ASSERT_EQ(crops.size(), 2u);
    for (const std::string& crop : crops) {
      SCOPED_TRACE(crop);
      EXPECT_EQ(crop.find('/'), std::string::npos);
      cv::Mat picture = cv::imread(work + "/" + crop, cv::IMREAD_GRAYSCALE);
      ASSERT_FALSE(picture.empty());
      EXPECT_GT(picture.cols, 100);
      EXPECT_GT(picture.rows, 50);
    }
  }
  EXPECT_EQ(sideAVersions.size(), 2u) << "both kinds of side A among the students";
  EXPECT_GT(sideBFirst, 0);
  EXPECT_LT(sideBFirst, kStudents);
  dlclose(handle);
}

}  // namespace
