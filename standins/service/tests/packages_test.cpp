// The stand-in's homework packages, fetched over 127.0.0.1 from the download
// host as the client fetches them and unpacked with the program's own ZIP
// reader, and the simulate command whose hand-ins the new-submission count
// reports.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "records/work_content.h"
#include "platform/win/process.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "shell/zip_reader.h"
#include "standins/service/demo_data.h"
#include "standins/service/packages_store.h"
#include "standins/service/simulate_submissions.h"
#include "standins/service/testing/standin_service_process.h"
#include "standins/service/tests/packages_test_support.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "vezezevora/corners/corner_location.h"

namespace {

using packages_test::ParseJson;
using packages_test::Rows;
using packages_test::Unpack;

namespace demo = standin::demo;
using standin::testing::StandinServiceProcess;

constexpr char kDownloadHost[] = "download.brelo.example";
constexpr char kApiHost[] = "api.brelo.example";
constexpr char kWorkHost[] = "work.brelo.example";

httplib::Result Get(const StandinServiceProcess& service, const std::string& host, const std::string& target) {
  httplib::Client client("127.0.0.1", service.port());
  return client.Get(target.c_str(), httplib::Headers{{"Host", host}});
}

// Builds a query string: "?" before the first pair and "&" before each later one, so
// {{"a","1"},{"b","x y"}} gives "?a=1&b=" followed by the encoded "x y". Only values pass through
// UrlEncodeQueryValue; keys go in as written. An empty list gives an empty string.
std::string Query(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string query;
  for (const auto& [key, value] : pairs) query += (query.empty() ? "?" : "&") + key + "=" + UrlEncodeQueryValue(value);
  return query;
}




class PackagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
  }

  // One submission of the module: from published homework, or for unit
  // tests (module 5) from the unit-test hand-ins. Self-study hand-ins to a
  // book chapter's resource of a module are asked for as its negative.
  std::string DoWorkIdOf(int moduleId) {
    // Three queries, chosen by the sign and value of moduleId. For homework, json_each expands the
    // batch's contents array, and the element whose index equals the submission's content_index
    // supplies the moduleId. A negative id, such as -15, selects self-study hand-ins whose chapter
    // module is 15. Each query orders by do_work_id and takes one row, so repeated calls return
    // the same submission.
    std::string sql =
        moduleId == 5  ? "SELECT do_work_id FROM unit_test_submissions ORDER BY do_work_id LIMIT 1"
        : moduleId < 0 ? "SELECT s.do_work_id FROM self_learn_submissions s JOIN chapter_resources r"
                         " ON r.resource_id = s.resource_id JOIN chapter_modules m"
                         " ON m.package_catalogue_id = r.package_catalogue_id WHERE m.module_id = " +
                             std::to_string(-moduleId) + " ORDER BY s.do_work_id LIMIT 1"
                       : "SELECT s.do_work_id FROM homework_submissions s JOIN homework_works w ON w.work_id = s.work_id"
                         " JOIN homework_batches b ON b.batch_id = w.batch_id, json_each(b.contents) c"
                         " WHERE c.key = s.content_index AND json_extract(c.value, '$.moduleId') = " +
                             std::to_string(moduleId) + " ORDER BY s.do_work_id LIMIT 1";
    auto rows = Rows(service_.dataFolder(), sql);
    // No matching submission gives an empty string; callers assert on that rather than on a failed
    // request.
    return rows.empty() ? std::string() : rows[0][0];
  }

  // Fetches the package the way the client does. A missing answer or any status other than 200
  // gives an empty string, so a test that unpacks it then finds no main.json.
  std::string Package(const std::string& doWorkId) {
    httplib::Result result = Get(service_, kDownloadHost, "/dowork/" + doWorkId + "/Res.zip");
    if (!result || result->status != 200) return {};
    return result->body;
  }

  StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, false}};
};

// The files an answer file names inside the package.
std::vector<std::string> NamedFiles(int moduleId, const Json::Value& answers) {
  // Self-study ids are folded to their module, so -15 names files the same way 15 does.
  if (moduleId < 0) moduleId = -moduleId;
  std::vector<std::string> names;
  for (const Json::Value& item : answers) {
    // Module 5 names one card image per item; 10 names an audioUrl per answer; 15 and 124 name
    // content only for answers of answerType 2. Any other module, such as 123, names nothing,
    // which matches media being false for 123 in the case table below.
    if (moduleId == 5) names.push_back(item["content"].asString());
    for (const Json::Value& answer : item["answers"]) {
      if (moduleId == 10) names.push_back(answer["audioUrl"].asString());
      if ((moduleId == 15 || moduleId == 124) && answer["answerType"].asInt() == 2)
        names.push_back(answer["content"].asString());
    }
  }
  return names;
}

TEST_F(PackagesTest, EveryWorkTypeGetsAPackageOfItsShape) {
  struct Case {
    int moduleId;  // negative: self-study work of the module
    bool refFile;
    bool media;
    const char* itemKey;  // a key every element of the answer file carries
  };
  // Every module appears once as homework and, except 5, once as self-study with the same expected
  // shape, so both data paths must build the same package layout.
  const Case cases[] = {
      {10, false, true, "answers"},       {15, true, true, "answers"},     {124, true, true, "answers"},
      {123, true, false, "learnRecods"},  {5, false, true, "location"},    {-10, false, true, "answers"},
      {-15, true, true, "answers"},       {-124, true, true, "answers"},   {-123, true, false, "learnRecods"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moduleId);
    std::string doWorkId = DoWorkIdOf(c.moduleId);
    ASSERT_FALSE(doWorkId.empty());
    std::map<std::string, std::string> files = Unpack(Package(doWorkId));
    ASSERT_TRUE(files.count("main.json"));

    // The package head as the correction's loader reads it: every key with
    // its kind, into the head record of the correction.
    Json::Value main = ParseJson(files["main.json"]);
    ASSERT_TRUE(main.isObject());
    // The loader's types are checked key by key: these three must be JSON integers, and the next
    // ten must be strings, even when they hold numbers.
    for (const char* key : {"moduleId", "workLong", "createTime"}) EXPECT_TRUE(main[key].isIntegral()) << key;
    for (const char* key : {"workId", "packageId", "cId", "versionId", "resourceName", "parentVersionId",
                            "resourceType", "jsonVersion", "userAnswer", "refAnswer"}) {
      EXPECT_TRUE(main[key].isString()) << key;
    }
    WorkContentHead head;
    head.nModuleId = main["moduleId"].asInt();
    head.strVersionId = main["versionId"].asString();
    head.strResourceName = main["resourceName"].asString();
    head.strUserAnswer = main["userAnswer"].asString();
    head.strRefAnswer = main["refAnswer"].asString();
    EXPECT_EQ(head.nModuleId, c.moduleId < 0 ? -c.moduleId : c.moduleId);
    EXPECT_FALSE(head.strVersionId.empty());
    EXPECT_FALSE(head.strResourceName.empty());
    ASSERT_FALSE(head.strUserAnswer.empty());
    ASSERT_TRUE(files.count(head.strUserAnswer));
    // An empty refAnswer string means the package has no reference file; its presence must match
    // the case's refFile flag.
    EXPECT_EQ(!head.strRefAnswer.empty(), c.refFile);
    if (c.refFile) {
      EXPECT_TRUE(ParseJson(files[head.strRefAnswer]).isArray());
    }

    Json::Value answers = ParseJson(files[head.strUserAnswer]);
    ASSERT_TRUE(answers.isArray());
    ASSERT_FALSE(answers.empty());
    for (const Json::Value& item : answers) {
      ASSERT_TRUE(item.isMember(c.itemKey));
      // Card sides (module 5) carry no versionId to compare. Other items only need to start with
      // the head's version, so an item version that extends it still passes.
      if (c.moduleId != 5) {
        EXPECT_TRUE(item["versionId"].asString().starts_with(head.strVersionId));
      }
    }
    std::vector<std::string> named = NamedFiles(c.moduleId, answers);
    // Each named file must sit under media/ and be present and non-empty in the ZIP, so a name
    // with no bytes behind it fails.
    EXPECT_EQ(!named.empty(), c.media);
    for (const std::string& name : named) {
      EXPECT_TRUE(name.starts_with("media/")) << name;
      EXPECT_TRUE(files.count(name) && !files[name].empty()) << name;
    }
  }
}

// Each item of a reference file names its reference recording: served by
// the download host under the version's media (a shared version's, "0",
// under the version it shares), the second one under a name without a dot;
// a video's third item is at the outside video service.
TEST_F(PackagesTest, ReferenceFilesNameServedMedia) {
  bool sawShared = false;
  // Only the modules that have a reference file, each as homework and as self-study.
  for (int moduleId : {15, 124, 123, -15, -124, -123}) {
    SCOPED_TRACE(moduleId);
    std::map<std::string, std::string> files = Unpack(Package(DoWorkIdOf(moduleId)));
    const Json::Value main = ParseJson(files["main.json"]);
    const Json::Value refs = ParseJson(files[main["refAnswer"].asString()]);
    ASSERT_EQ(refs.size(), 3u);
    const std::string prefix = "http://" + std::string(kDownloadHost);
    const std::string version = main["versionId"].asString();
    sawShared = sawShared || version == "0";
    // A version of "0" is shared, and its media lie under the parent's version instead: with
    // version "0" and parentVersionId "v7", the folder is "/media/v7/".
    const std::string media = "/media/" + (version == "0" ? main["parentVersionId"].asString() : version) + "/";
    for (Json::ArrayIndex i = 0; i < refs.size(); ++i) {
      const std::string url = refs[i]["file_url"].asString();
      SCOPED_TRACE(url);
      // For a video (123), the third reference is at the outside video service and is not fetched.
      if (std::abs(moduleId) == 123 && i == 2) {
        EXPECT_TRUE(url.starts_with("letv://")) << url;
        continue;
      }
      ASSERT_TRUE(url.starts_with(prefix + media));
      const std::string name = url.substr(prefix.size() + media.size());
      // Only the second reference, at index 1, has a name without a dot; the first and third must
      // have one.
      EXPECT_EQ(name.find('.') == std::string::npos, i == 1) << name;
      httplib::Result served = Get(service_, kDownloadHost, url.substr(prefix.size()));
      ASSERT_TRUE(served);
      EXPECT_EQ(served->status, 200);
      EXPECT_EQ(served->body.substr(0, 4), "RIFF");
    }
  }
  EXPECT_TRUE(sawShared) << "the self-study video answers the shared version";
}

// Both classes that study the book hand in the unit's listening-speaking,
// video and online-answer resources on their own, some students not; each
// hand-in's package names the resource, its unit and book.
TEST_F(PackagesTest, TheUnitOfEveryKindIsStudiedByBothClassesOfItsBook) {
  // The book's two classes are found through class_books. The members subquery counts role-1
  // members of each class and is used as the upper bound of its hand-ins.
  const std::string book = std::to_string(demo::kEveryKindSelfStudyBook);
  auto classes = Rows(service_.dataFolder(), "SELECT class_id FROM class_books WHERE package_id = " + book +
                                                 " ORDER BY class_id");
  ASSERT_EQ(classes.size(), 2u);
  for (const auto& classRow : classes) {
    const std::string members = "(SELECT COUNT(*) FROM class_members WHERE user_role = 1 AND class_id = " +
                                classRow[0] + ")";
    for (std::int64_t moduleId : demo::kEveryKindSelfStudyModules) {
      SCOPED_TRACE(classRow[0] + " module " + std::to_string(moduleId));
      // The LEFT JOIN keeps a resource that has no hand-ins as one row with count 0, so a missing
      // resource and a resource nobody handed in are told apart. Columns: version_id, hand-in
      // count, first do_work_id, class member count.
      auto handIns = Rows(service_.dataFolder(),
                          "SELECT r.version_id, COUNT(s.do_work_id), MIN(s.do_work_id), " + members +
                              " FROM chapter_resources r JOIN chapter_modules m"
                              " ON m.package_catalogue_id = r.package_catalogue_id"
                              " LEFT JOIN self_learn_submissions s ON s.resource_id = r.resource_id AND s.class_id = " +
                              classRow[0] + " AND s.package_id = " + book + " AND s.c_id = m.catalogue_id"
                              " WHERE m.catalogue_id = '" + demo::kEveryKindSelfStudyChapter +
                              "' AND m.module_id = " + std::to_string(moduleId) + " GROUP BY r.resource_id");
      ASSERT_EQ(handIns.size(), 1u) << "one resource of the kind";
      const int count = std::stoi(handIns[0][1]);
      // More than one hand-in but fewer than the class's members: for example, 3 of 5 passes,
      // while 5 of 5 fails.
      EXPECT_GT(count, 1);
      EXPECT_LT(count, std::stoi(handIns[0][3])) << "some students did not hand in";

      // The first hand-in's package must name the same module, version, chapter and book as the
      // row it came from.
      std::map<std::string, std::string> files = Unpack(Package(handIns[0][2]));
      const Json::Value main = ParseJson(files["main.json"]);
      EXPECT_EQ(main["moduleId"].asInt64(), moduleId);
      EXPECT_EQ(main["versionId"].asString(), handIns[0][0]);
      EXPECT_EQ(main["cId"].asString(), demo::kEveryKindSelfStudyChapter);
      EXPECT_EQ(main["packageId"].asString(), book);
    }
  }
}

TEST_F(PackagesTest, ScoresOfTheItemsAddUpToTheSubmission) {
  for (int moduleId : {15, 124}) {
    std::string doWorkId = DoWorkIdOf(moduleId);
    auto rows = Rows(service_.dataFolder(),
                     "SELECT actual_score FROM homework_submissions WHERE do_work_id = '" + doWorkId + "'");
    ASSERT_EQ(rows.size(), 1u);
    std::map<std::string, std::string> files = Unpack(Package(doWorkId));
    double sum = 0;
    // Item scores are summed as doubles and compared to the stored actual_score within 1e-6, so
    // rounding in the stored value does not fail the test.
    for (const Json::Value& item : ParseJson(files["userAnswer.json"])) sum += item["score"].asDouble();
    EXPECT_NEAR(sum, std::stod(rows[0][0]), 1e-6) << moduleId;
  }
}

TEST_F(PackagesTest, UnitTestCardsAreFoundByTheCornerSearch) {
  std::string doWorkId = DoWorkIdOf(5);
  ASSERT_FALSE(doWorkId.empty());
  std::map<std::string, std::string> files = Unpack(Package(doWorkId));
  Json::Value answers = ParseJson(files["userAnswer.json"]);
  ASSERT_EQ(answers.size(), 2u) << "both sides of the card";
  for (const Json::Value& card : answers) {
    SCOPED_TRACE(card["content"].asString());
    std::string image = files[card["content"].asString()];
    cv::Mat grey = cv::imdecode(std::vector<uchar>(image.begin(), image.end()), cv::IMREAD_GRAYSCALE);
    ASSERT_FALSE(grey.empty());

    std::vector<cv::Point2f> found;
    RecognitionContext context;
    // The search must succeed, returning 0, and find exactly four marks before the given corners
    // are matched against them.
    ASSERT_EQ(FindCornerMarks(found, context, grey), 0);
    ASSERT_EQ(found.size(), 4u);
    // Each corner the answer file gives has a mark found within a few pixels.
    ASSERT_EQ(card["location"].size(), 4u);
    for (const Json::Value& point : card["location"]) {
      cv::Point2f given(point[0].asFloat(), point[1].asFloat());
      double nearest = 1e9;
      // For each given corner, the nearest of the four found marks must lie under 6 pixels away;
      // the matching does not depend on the order of the corners.
      for (const cv::Point2f& mark : found) nearest = std::min(nearest, cv::norm(mark - given));
      EXPECT_LT(nearest, 6.0) << given;
    }
  }
}

TEST_F(PackagesTest, APackageIsBuiltOnceAndKept) {
  std::string doWorkId = DoWorkIdOf(10);
  std::string first = Package(doWorkId);
  ASSERT_FALSE(first.empty());
  // The built package is written under packages/<do_work_id>/Res.zip in the data folder, and the
  // second request must return the same bytes as that file and the first answer.
  std::string kept = service_.dataFolder() + "/packages/" + doWorkId + "/Res.zip";
  ASSERT_TRUE(std::filesystem::is_regular_file(kept));
  EXPECT_EQ(testenv::ReadFile(kept), first);
  EXPECT_EQ(Package(doWorkId), first);
  // Nothing half written is left beside it.
  EXPECT_EQ(testenv::FolderEntries(service_.dataFolder() + "/packages/" + doWorkId).size(), 1u);
}

TEST_F(PackagesTest, UnknownOrBadAddressesAreNotFound) {
  struct Case {
    const char* host;
    std::string target;
  };
  // An unknown id, a plain and a percent-encoded "..", another file name, an empty or missing id,
  // and the right path on the work host must all give 404.
  const Case cases[] = {
      {kDownloadHost, "/dowork/999999-1-0/Res.zip"},
      {kDownloadHost, "/dowork/../standin.db"},
      {kDownloadHost, "/dowork/%2e%2e/Res.zip"},
      {kDownloadHost, "/dowork/" + DoWorkIdOf(10) + "/Other.zip"},
      {kDownloadHost, "/dowork//Res.zip"},
      {kDownloadHost, "/dowork/"},
      {kWorkHost, "/dowork/" + DoWorkIdOf(10) + "/Res.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.target);
    httplib::Result result = Get(service_, c.host, c.target);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
  }
}

// Modules 0, 300 and -1 produce no package files, even with a version set.
TEST(PackageFilesTest, ModulesWithoutPackagesGiveNothing) {
  standin::PackageSource source;
  source.versionId = "v1";
  for (int moduleId : {0, 300, -1}) {
    source.moduleId = moduleId;
    EXPECT_TRUE(standin::PackageFiles(source).empty()) << moduleId;
  }
}

// "2023-09-01 08:00:00" in China time.
std::string ServiceTime(std::time_t when) {
  // Shifting by eight hours and formatting with gmtime_r gives UTC+8 whatever the machine's time
  // zone is: a time of 0 becomes "1970-01-01 08:00:00". The 19-character result fits the 32-byte
  // buffer.
  when += 8 * 3600;
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The token and openid are fetched once per test and reused. A failed grant leaves token_ empty,
// so the next call asks again.
class SimulateTest : public PackagesTest {
 protected:
  // The new-submission count of a work since the time, as the teacher's client asks it.
  std::int64_t AddCount(const std::string& workId, std::time_t since) {
    const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
    if (token_.empty()) {
      httplib::Result grant =
          Get(service_, kApiHost,
              "/oauth/token" + Query({{"scope", "all"}, {"client_id", brand.clientid},
                                      {"client_secret", brand.clientsecret}, {"grant_type", "password"},
                                      {"username", "demo"}, {"password", demo::kTeacherPassword}}));
      // When no answer comes back, or the body has no such keys, the fields read as empty strings
      // and the later request fails its ret check.
      Json::Value body = grant ? ParseJson(grant->body) : Json::Value();
      token_ = body["access_token"].asString();
      openId_ = body["openid"].asString();
    }
    httplib::Result result =
        Get(service_, kWorkHost,
            "/v5/vestrawork/getAddCount" + Query({{"client_id", brand.clientid}, {"access_token", token_},
                                                  {"openid", openId_}, {"workId", workId},
                                                  {"lastDate", ServiceTime(since)}}));
    Json::Value body = result ? ParseJson(result->body) : Json::Value();
    // ret must be 0; data is the count, which reads as 0 when the field is absent.
    EXPECT_EQ(body["ret"].asInt(), 0) << (result ? result->body : "no answer");
    return body["data"].asInt64();
  }

  int Simulate(const std::vector<std::string>& args) {
    std::vector<std::string> argv{testenv::BuildPath(BRELO_STANDIN_SERVICE_PROGRAM), "simulate"};
    argv.insert(argv.end(), args.begin(), args.end());
    win::Process process = win::Process::Start(argv);
    if (!process.IsValid() || process.Wait(30000) != WAIT_OBJECT_0) return -1;
    return process.ExitCode().value_or(-1);
  }

  std::string token_;
  std::string openId_;
};

TEST_F(SimulateTest, HandInsShowInTheNewSubmissionCount) {
  // The start point is a minute back, so hand-ins made during the test fall at or after it.
  std::time_t since = std::time(nullptr) - 60;
  auto teachersWorks = Rows(service_.dataFolder(),
                            "SELECT w.work_id FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
                            " WHERE b.publish_user_id = " + std::to_string(demo::kTeacherUserId));
  ASSERT_FALSE(teachersWorks.empty());
  // Before any simulation, every work the demo teacher published must report no new submissions.
  for (const auto& row : teachersWorks) ASSERT_EQ(AddCount(row[0], since), 0) << row[0];

  // Two runs in a row: hand-ins accumulate, so the second run expects twice kSimulatedPerRun in
  // total.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Simulate({"--data", service_.dataFolder()}), 0);
    auto handedIn = Rows(service_.dataFolder(), "SELECT work_id, COUNT(*) FROM homework_submissions WHERE"
                                                " submit_date >= " + std::to_string(since) + " GROUP BY work_id");
    std::int64_t total = 0;
    for (const auto& row : handedIn) total += std::stoll(row[1]);
    EXPECT_EQ(total, run * standin::kSimulatedPerRun);
    std::int64_t counted = 0;
    for (const auto& row : teachersWorks) counted += AddCount(row[0], since);
    std::int64_t ofOthers = 0;
    // Hand-ins to works the demo teacher did not publish are not in the teacher's counts; the
    // counts must add up to the rest.
    for (const auto& row : handedIn) {
      bool teachers = false;
      for (const auto& work : teachersWorks) teachers = teachers || work[0] == row[0];
      if (!teachers) ofOthers += std::stoll(row[1]);
    }
    EXPECT_EQ(counted, total - ofOthers);
    EXPECT_GT(counted, 0);
  }
  // The hand-ins come with packages like any other.
  auto latest = Rows(service_.dataFolder(), "SELECT do_work_id FROM homework_submissions WHERE submit_date >= " +
                                                std::to_string(since) + " LIMIT 1");
  // At least one simulated hand-in must exist, and its package must build like that of a seeded
  // one.
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_TRUE(Unpack(Package(latest[0][0])).count("main.json"));
}

TEST_F(SimulateTest, ACountHandsInThatMany) {
  std::time_t since = std::time(nullptr) - 60;
  // With a count of 9, exactly nine submissions must date from the start point.
  ASSERT_EQ(Simulate({"--data", service_.dataFolder(), "--count", "9"}), 0);
  auto handedIn = Rows(service_.dataFolder(), "SELECT COUNT(*) FROM homework_submissions WHERE submit_date >= " +
                                                  std::to_string(since));
  ASSERT_EQ(handedIn.size(), 1u);
  EXPECT_EQ(handedIn[0][0], "9");
}

TEST_F(SimulateTest, BadCommandLinesAreRefused) {
  // A folder that would do: only the count is wrong in the last three.
  const std::string folder = service_.dataFolder();
  // The first five cases give no arguments, a --data without a value, an empty folder, an unknown
  // --port option, and a folder that cannot be created. Each case must exit with 2.
  const std::vector<std::vector<std::string>> cases{
      {}, {"--data"}, {"--data", ""}, {"--port", "0"}, {"--data", "/proc/version/cannot"},
      {"--data", folder, "--count", "0"}, {"--data", folder, "--count", "3x"}, {"--data", folder, "--number", "3"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_EQ(Simulate(args), 2);
  }
}

}  // namespace
