// The scanned answer cards of the stand-in service's unit-test packages,
// fetched over 127.0.0.1 from the download host as the program fetches
// them, unpacked with the program's ZIP reader and read through the built
// libmarksight.so with the corners the answer file gives: each card gives
// its student's answer code and the answers drawn on it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <httplib.h>
#include <json/json.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/service/testing/standin_service_process.h"
#include "standins/service/tests/packages_test_support.h"
#include "testing/test_env.h"
#include "vezezevora/marksight.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/cardgen/card_generator.h"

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


// The card the stand-in draws for a student, made again here for its truth;
// the test checks that its bytes are the package's, so a change on either
// side shows as that difference, not as a wrong reading.
std::optional<cardgen::GeneratedCard> StudentCard(long long userId, const std::string& code) {
  cardgen::CardRequest request;
  request.version = "1";
  request.dpi = 150;
  request.seed = static_cast<std::uint64_t>(userId) * 7919 + 17;
  request.format = cardgen::ImageFormat::kJpeg;
  request.answerCode = code;
  request.degrade.skewDegrees = static_cast<double>(userId % 5) / 4.0 - 0.5;
  request.degrade.noiseSigma = 2;
  std::string error;
  return cardgen::GenerateCard(request, &error);
}

std::map<int, std::map<int, int>> ExpectedAnswers(const cardgen::CardTruth& truth) {
  std::map<int, std::map<int, int>> answers;
  for (const auto& [question, marked] : truth.answers) {
    for (int k = 1; k <= 4; ++k) answers[question][k] = 0;
    for (int k : marked) answers[question][k] = 1;
  }
  return answers;
}

TEST(UnitTestPackages, CardsReadBackToTheirStudents) {
  standin::testing::StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  void* handle = dlopen(MARKSIGHT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto create = reinterpret_cast<CVezezeVoraI* (*)()>(dlsym(handle, "CreateAnswerCdObject"));
  ASSERT_NE(create, nullptr);

  const std::vector<std::pair<std::string, long long>> handIns = HandIns(service.dataFolder());
  ASSERT_EQ(handIns.size(), static_cast<size_t>(kStudents));
  httplib::Client client("127.0.0.1", service.port());
  for (const auto& [doWorkId, userId] : handIns) {
    SCOPED_TRACE(doWorkId);
    httplib::Result fetched =
        client.Get(("/dowork/" + doWorkId + "/Res.zip").c_str(), httplib::Headers{{"Host", kDownloadHost}});
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->status, 200);
    std::map<std::string, std::string> files = packages_test::Unpack(fetched->body);
    const Json::Value answerFile = packages_test::ParseJson(files["userAnswer.json"]);
    ASSERT_EQ(answerFile.size(), 1u);
    const Json::Value& item = answerFile[0];
    const std::string& image = files[item["content"].asString()];
    ASSERT_FALSE(image.empty());
    std::vector<cv::Point2f> corners;
    for (const Json::Value& point : item["location"]) corners.emplace_back(point[0].asFloat(), point[1].asFloat());

    std::string code = std::to_string(userId % 1000000000);
    code = std::string(9 - code.size(), '0') + code;
    const std::optional<cardgen::GeneratedCard> card = StudentCard(userId, code);
    ASSERT_TRUE(card);
    ASSERT_EQ(std::string(card->bytes.begin(), card->bytes.end()), image) << "the stand-in draws this card otherwise";

    const std::string path = testenv::MakeTempDir("card") + "/card1.jpg";
    testenv::WriteFile(path, image);
    std::unique_ptr<CVezezeVoraI> object(create());
    CardResultRecord record;
    std::string answerCode;
    EXPECT_EQ(object->Recognize(path.c_str(), corners, &record, &answerCode), kResultOk);
    EXPECT_EQ(answerCode, code);
    EXPECT_EQ(record.version, 1);
    EXPECT_EQ(record.answers, ExpectedAnswers(card->truth));
  }
  dlclose(handle);
}

}  // namespace
