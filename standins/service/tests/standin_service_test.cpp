// The stand-in service as a program: its command line, the demo world it
// generates on first start and keeps across restarts, hosts told apart by
// the Host header, the token endpoint's grants and refusals, the
// authentication query checked on every call, and the test control endpoint
// that exists only when asked for, with its hold on a path's next request
// and its queued delays of a path's requests.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "service/web_api_hosts.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

namespace demo = standin::demo;
using standin::testing::StandinServiceProcess;

// The host names the service routes by; the requests themselves all go to the loopback address.
constexpr char kApiHost[] = "api.brelo.example";
constexpr char kWorkHost[] = "work.brelo.example";
constexpr char kClassListPath[] = "/v4/relation/class/get_my_classes";

httplib::Result Get(const StandinServiceProcess& service, const std::string& host, const std::string& target) {
  httplib::Client client("127.0.0.1", service.port());
  return client.Get(target.c_str(), httplib::Headers{{"Host", host}});
}

// Keys go in as they are and values are URL-encoded, so a password like 'changed&kept' stays one
// value. {{"scope","all"},{"grant_type","password"}} gives '?scope=all&grant_type=password', and
// no pairs give an empty string.
std::string Query(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string query;
  for (const auto& [key, value] : pairs) query += (query.empty() ? "?" : "&") + key + "=" + UrlEncodeQueryValue(value);
  return query;
}

// A password grant carrying the brand's client id and secret. The brand must be loaded from
// resources first, as SetUp and the control test do.
std::vector<std::pair<std::string, std::string>> GrantParams(const std::string& username, const std::string& password) {
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  return {{"scope", "all"},         {"client_id", brand.clientid}, {"client_secret", brand.clientsecret},
          {"grant_type", "password"}, {"username", username},       {"password", password}};
}

// With no result the body is not read and the value stays null; parse errors are collected but not
// looked at.
Json::Value ParseBody(const httplib::Result& result) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (result) reader->parse(result->body.data(), result->body.data() + result->body.size(), &root, &errors);
  return root;
}

// Rows of the stand-in's own database, read beside it.
std::vector<std::vector<std::string>> Rows(const std::string& folder, const char* sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((folder + "/standin.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql,
        [](void* out, int columns, char** values, char**) {
          auto& list = *static_cast<std::vector<std::vector<std::string>>*>(out);
          list.emplace_back();
          for (int i = 0; i < columns; ++i) list.back().push_back(values[i] ? values[i] : "");
          return 0;
        },
        &rows, nullptr);
  }
  sqlite3_close(db);
  return rows;
}

// Two or three characters of the CJK block, as the generated names are.
bool IsChineseName(const std::string& name) {
  // Each character is taken as three bytes. A 6-byte name counts 2 characters and a 9-byte name 3,
  // while 5 or 12 bytes fail.
  std::size_t count = name.size() / 3;
  if (name.size() % 3 != 0 || count < 2 || count > 3) return false;
  // Only every third byte, the lead byte of each character, is checked against the range; the
  // bytes between are not.
  for (std::size_t i = 0; i < name.size(); i += 3) {
    auto lead = static_cast<unsigned char>(name[i]);
    if (lead < 0xE4 || lead > 0xE9) return false;
  }
  return true;
}

class StandinServiceTest : public ::testing::Test {
 protected:
  // The brand must be loaded before any grant reads its client id and secret. service_ was already
  // started when the fixture was built, so a failed start shows its error here.
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
  }

  // Stores the demo teacher's token and open id for later targets; if the grant fails, both are
  // read as empty strings.
  std::string SignIn() {
    Json::Value grant = ParseBody(Get(service_, kApiHost, "/oauth/token" + Query(GrantParams("demo", demo::kTeacherPassword))));
    accessToken_ = grant["access_token"].asString();
    openId_ = grant["openid"].asString();
    return accessToken_;
  }

  // The class-list call with its authentication query. brandId can be changed to ask as another
  // brand.
  std::string ClassListTarget(const std::string& clientId, const std::string& token, const std::string& openId,
                              const std::string& brandId = "556353970") {
    return std::string(kClassListPath) + Query({{"client_id", clientId}, {"termtype", "1"}, {"access_token", token},
                                                {"openid", openId}, {"version", "3"}, {"brandId", brandId}});
  }

  // Each test gets a fresh temporary folder and so starts from a newly generated world. The second
  // field turns the control endpoint on, as the control test shows by passing false.
  StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, false}};
  std::string accessToken_;
  std::string openId_;
};

TEST_F(StandinServiceTest, FirstStartGeneratesTheDemoWorld) {
  const std::string folder = service_.dataFolder();
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  // Exactly one brand row, matching the client the program loaded.
  EXPECT_EQ(Rows(folder, "SELECT brand_id, client_id, client_secret FROM brands"),
            (std::vector<std::vector<std::string>>{
                {std::to_string(brand.brandid), brand.clientid, brand.clientsecret}}));
  EXPECT_EQ(Rows(folder, "SELECT school_id, period FROM schools WHERE school_id IN (3101, 3102) ORDER BY school_id"),
            (std::vector<std::vector<std::string>>{{"3101", std::to_string(demo::kSchoolPeriods[0])},
                                                   {"3102", std::to_string(demo::kSchoolPeriods[1])}}));
  const std::string inFirstArea = std::string("SELECT COUNT(*) FROM schools WHERE area_code = '") + demo::kFirstSchoolArea + "'";
  EXPECT_EQ(Rows(folder, inFirstArea.c_str())[0][0],
            std::to_string(demo::kSchoolsInFirstArea));
  // The students in no class exist and belong to none.
  for (std::int32_t id : demo::kUnclassedStudentUserIds) {
    const std::string roleAndClasses = "SELECT role, (SELECT COUNT(*) FROM class_members WHERE user_id = " +
                                       std::to_string(id) + ") FROM users WHERE user_id = " + std::to_string(id);
    EXPECT_EQ(Rows(folder, roleAndClasses.c_str()),
              (std::vector<std::vector<std::string>>{{"1", "0"}}));
  }
  EXPECT_EQ(Rows(folder, "SELECT real_name, mobile FROM users WHERE account = 'demo'"),
            (std::vector<std::vector<std::string>>{{demo::kTeacherName, demo::kTeacherMobile}}));

  // Students (user_role 1) per class of types 1 and 6, by class id. The rows must follow kClasses
  // order for the index comparison below.
  auto perClass = Rows(folder,
                       "SELECT m.class_id, COUNT(*) FROM class_members m JOIN classes c ON c.class_id = m.class_id"
                       " WHERE m.user_role = 1 AND c.class_type IN (1, 6) GROUP BY m.class_id ORDER BY m.class_id");
  ASSERT_EQ(perClass.size(), demo::kClasses.size());
  for (std::size_t i = 0; i < perClass.size(); ++i) {
    int students = std::stoi(perClass[i][1]);
    EXPECT_EQ(perClass[i][0], std::to_string(demo::kClasses[i].classId));
    EXPECT_GE(students, 30);
    EXPECT_LE(students, 45);
  }
  // The reading group beside the classes is made of students of the first.
  const std::string group = "SELECT c.class_type, COUNT(*), SUM(m.user_id IN (SELECT user_id FROM class_members"
                            " WHERE class_id = " + std::to_string(demo::kClasses[0].classId) +
                            ")) FROM classes c JOIN class_members m ON m.class_id = c.class_id AND m.user_role = 1"
                            " WHERE c.class_id = " + std::to_string(demo::kStudyGroup.classId);
  // SQLite adds up the 0 or 1 of each membership test, so the third column counts group members
  // also found in the first class: type 3, 8 members, all 8 shared.
  EXPECT_EQ(Rows(folder, group.c_str()), (std::vector<std::vector<std::string>>{{"3", "8", "8"}}));
  for (const auto& row : Rows(folder, "SELECT real_name FROM users WHERE role = 1")) {
    EXPECT_TRUE(IsChineseName(row[0])) << row[0];
  }
  EXPECT_EQ(Rows(folder, "SELECT COUNT(*) FROM services")[0][0], std::to_string(demo::kBrandServiceIds.size()));
  // Each teacher chooses among his own services: two each for the demo and
  // the second teacher, all five for the one without a phone.
  EXPECT_EQ(Rows(folder, "SELECT user_id, COUNT(*), MIN(service_id), MAX(service_id) FROM teacher_services"
                         " GROUP BY user_id ORDER BY user_id"),
            (std::vector<std::vector<std::string>>{
                {std::to_string(demo::kTeacherUserId), "2", "11", "12"},
                {std::to_string(demo::kSecondTeacherUserId), "2", "11", "12"},
                {std::to_string(demo::kUnboundTeacherUserId), "5", "11", "15"}}));
  EXPECT_TRUE(Rows(folder, ("SELECT 1 FROM subscriptions WHERE user_id = " +
                            std::to_string(demo::kUnboundTeacherUserId)).c_str()).empty());
  EXPECT_EQ(Rows(folder, "SELECT service_id FROM subscriptions WHERE user_id = 1000086")[0][0], "11");
  // Each comparison sums as 0 or 1, so the first two columns count expired rows and VIP rows; the
  // checks need only that neither is zero.
  auto states = Rows(folder, "SELECT SUM(expire_time < 1700000000), SUM(is_vip), COUNT(*) FROM user_services");
  EXPECT_NE(states[0][0], "0") << "some subscriptions have expired";
  EXPECT_NE(states[0][1], "0") << "some students are VIPs";
  EXPECT_EQ(Rows(folder, "SELECT registration_key FROM registration_keys")[0][0], webapi::kStudentRegistrationKey);
}

// Two processes run one after the other on a folder of their own. The changed password must still
// work in the second, and the class count must not grow, which it would if the demo world were
// generated again.
TEST_F(StandinServiceTest, StateSurvivesARestartWithoutNewDemoData) {
  const std::string folder = testenv::MakeTempDir("kept");
  StandinServiceProcess first({folder, true, false});
  ASSERT_TRUE(first.IsRunning()) << first.error();
  // The '&' in the password also checks that Query keeps it inside one value.
  ASSERT_TRUE(first.SetPassword("demo", "changed&kept"));
  first.Stop();

  StandinServiceProcess second({folder, true, false});
  ASSERT_TRUE(second.IsRunning()) << second.error();
  Json::Value grant = ParseBody(Get(second, kApiHost, "/oauth/token" + Query(GrantParams("demo", "changed&kept"))));
  // A grant gives a token of 32 characters.
  EXPECT_EQ(grant["access_token"].asString().size(), 32u);
  // kClasses plus the reading group, as the first start made them.
  EXPECT_EQ(Rows(folder, "SELECT COUNT(*) FROM classes")[0][0], std::to_string(demo::kClasses.size() + 1));
}

TEST_F(StandinServiceTest, HostsAreToldApartByTheHostHeader) {
  SignIn();
  struct Case {
    const char* host;
    std::string target;
    int status;
  };
  // The same grant, asked through each host; the token endpoint answers on the api, work and tools
  // hosts.
  const std::string grant = "/oauth/token" + Query(GrantParams("demo", demo::kTeacherPassword));
  // Host names match regardless of case and with a port appended. A longer name that only begins
  // with the api host, another host, or a bare address gets 404. The class list answers only on
  // the work host, and an unknown path there gets 404.
  const std::vector<Case> cases{
      {kApiHost, grant, 200},
      {kWorkHost, grant, 200},
      {"TOOLS.brelo.example:80", grant, 200},
      {"msg.brelo.example", grant, 404},
      {"api.brelo.example.evil.example", grant, 404},
      {"127.0.0.1", grant, 404},
      {kApiHost, ClassListTarget("100115", accessToken_, openId_), 404},
      {kWorkHost, ClassListTarget("100115", accessToken_, openId_), 200},
      {kWorkHost, "/v4/relation/class/no_such_call", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.target);
    httplib::Result result = Get(service_, c.host, c.target);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
  }
}

TEST_F(StandinServiceTest, TokenEndpointRefusesWithTheServiceCodes) {
  struct Case {
    const char* name;
    std::string key;
    std::string value;
    int errcode;
    const char* msg;
  };
  // Each case replaces exactly one parameter of a valid grant, so each code is tied to one cause.
  // An empty password counts as missing rather than wrong.
  const std::vector<Case> cases{
      {"wrong password", "password", "nope", 10004, "用户密码错误"},
      {"unknown account", "username", "nobody", 10004, "用户密码错误"},
      {"student's password for the teacher", "password", demo::kStudentPassword, 10004, "用户密码错误"},
      {"wrong secret", "client_secret", "0000", 10001, "客户端认证失败"},
      {"wrong client", "client_id", "1", 10001, "客户端认证失败"},
      {"other grant", "grant_type", "client_credentials", 10003, "不支持的授权方式"},
      {"no password", "password", "", 10002, "缺少用户名或密码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto params = GrantParams("demo", demo::kTeacherPassword);
    for (auto& [key, value] : params) {
      if (key == c.key) value = c.value;
    }
    Json::Value answer = ParseBody(Get(service_, kApiHost, "/oauth/token" + Query(params)));
    // Refusals come back as a JSON body with ret 1 and no token.
    EXPECT_EQ(answer["ret"].asInt(), 1);
    EXPECT_EQ(answer["errcode"].asInt(), c.errcode);
    EXPECT_EQ(answer["msg"].asString(), c.msg);
    EXPECT_FALSE(answer.isMember("access_token"));
  }
}

TEST_F(StandinServiceTest, AuthenticationQueryIsCheckedOnEveryCall) {
  SignIn();
  struct Case {
    const char* name;
    std::string target;
  };
  // Each of these gets status 401 with the body '401': no query at all, a well-formed but unknown
  // token, the right token under another client id, or another open id.
  const std::vector<Case> refused{
      {"no query", kClassListPath},
      {"unknown token", ClassListTarget("100115", "0123456789abcdef0123456789abcdef", openId_)},
      {"another client", ClassListTarget("100116", accessToken_, openId_)},
      {"another user's open id", ClassListTarget("100115", accessToken_, "0000")},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    httplib::Result result = Get(service_, kWorkHost, c.target);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    EXPECT_EQ(result->body, "401");
  }

  // A wrong brand is not a 401; it is answered with errcode 20001 in the body.
  Json::Value otherBrand = ParseBody(Get(service_, kWorkHost, ClassListTarget("100115", accessToken_, openId_, "7")));
  EXPECT_EQ(otherBrand["errcode"].asInt(), 20001);

  httplib::Result valid = Get(service_, kWorkHost, ClassListTarget("100115", accessToken_, openId_));
  ASSERT_TRUE(valid);
  // The service lists the teacher's reading group with the classes.
  EXPECT_EQ(ParseBody(valid)["data"].size(), demo::kClasses.size() + 1);

  // Expiring the demo user's tokens turns the same token, valid a moment ago, into a 401.
  ASSERT_TRUE(service_.ExpireTokens("demo"));
  httplib::Result expired = Get(service_, kWorkHost, ClassListTarget("100115", accessToken_, openId_));
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->status, 401);
  EXPECT_EQ(expired->body, "401");
}

TEST_F(StandinServiceTest, CannedAnswerIsGivenToTheNextRequestOnly) {
  SignIn();
  // Twelve bytes taken by length, so the NUL and the 0xFF byte stay in; the body must come back
  // byte for byte.
  const std::string bytes("not json \0 \xFF", 12);
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 503, bytes, "text/plain"));
  httplib::Result canned = Get(service_, kWorkHost, ClassListTarget("100115", accessToken_, openId_));
  ASSERT_TRUE(canned);
  EXPECT_EQ(canned->status, 503);
  EXPECT_EQ(canned->body, bytes);
  // The canned answer is used up by one request, so the next one gets the real class list.
  httplib::Result real = Get(service_, kWorkHost, ClassListTarget("100115", accessToken_, openId_));
  ASSERT_TRUE(real);
  EXPECT_EQ(real->status, 200);
  // Both requests are recorded, the canned one included.
  EXPECT_EQ(service_.RequestsTo(kClassListPath).size(), 2u);
}

TEST_F(StandinServiceTest, AHeldRequestWaitsForItsReleaseWhileOtherPathsAreAnswered) {
  SignIn();
  const std::string classList = ClassListTarget("100115", accessToken_, openId_);
  EXPECT_FALSE(service_.HoldNext("")) << "a hold names its path";
  EXPECT_EQ(service_.HeldCount(kClassListPath), 0);

  ASSERT_TRUE(service_.HoldNext(kClassListPath));
  // Chosen on arrival: the held request gets this canned answer after its release.
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 503, "first", "text/plain"));
  // This request blocks in the service, so it runs on its own thread while the test goes on.
  auto held = std::async(std::launch::async, [&] { return Get(service_, kWorkHost, classList); });
  // Waits until the service reports the request held before counting it.
  ASSERT_TRUE(service_.WaitUntilHeld(kClassListPath));
  EXPECT_EQ(service_.HeldCount(kClassListPath), 1);
  EXPECT_EQ(service_.RequestsTo(kClassListPath).size(), 1u) << "recorded before it waits";

  // Other paths go on while it waits, and a canned answer queued now is the
  // next request's.
  httplib::Result grant = Get(service_, kApiHost, "/oauth/token" + Query(GrantParams("demo", demo::kTeacherPassword)));
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->status, 200);
  // Queued while the first request waits. That request chose its answer on arrival, so this one
  // goes to the next request.
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 502, "second", "text/plain"));
  // Still waiting, since nothing has been released yet.
  EXPECT_EQ(held.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

  ASSERT_TRUE(service_.Release(kClassListPath));
  httplib::Result first = held.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 503);
  EXPECT_EQ(first->body, "first");
  EXPECT_EQ(service_.HeldCount(kClassListPath), 0);

  // A release drops the holds no request used yet: the next request goes on
  // (a held one would wait for the stand-in's limit of 60 seconds).
  ASSERT_TRUE(service_.HoldNext(kClassListPath));
  ASSERT_TRUE(service_.Release(kClassListPath));
  auto next = std::async(std::launch::async, [&] { return Get(service_, kWorkHost, classList); });
  // 30 s is below the service's 60 s limit, so a ready result shows the request was not held.
  ASSERT_EQ(next.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  httplib::Result second = next.get();
  ASSERT_TRUE(second);
  // It gets the 502 queued earlier, which the first request left in place.
  EXPECT_EQ(second->status, 502);
  EXPECT_EQ(second->body, "second");
}

TEST_F(StandinServiceTest, APathsDelaysAreTakenInTurnByItsArrivingRequests) {
  SignIn();
  const std::string classList = ClassListTarget("100115", accessToken_, openId_);
  // Starts a class-list request on its own thread, for requests expected to wait.
  auto later = [&] { return std::async(std::launch::async, [&] { return Get(service_, kWorkHost, classList); }); };
  constexpr auto kLong = std::chrono::seconds(30);  // never waited out: cleared first
  constexpr auto kPatience = std::chrono::seconds(20);

  // Refused settings, posted as a test might mistype them.
  httplib::Client control("127.0.0.1", service_.port());
  // Sent through a raw client because the helper methods would not build these. The queries cover
  // an empty path, ms below 0 or above 60000, a count of 0 or below, non-numeric ms or count, and
  // path and prefix together.
  for (const char* query : {"path=&ms=10", "path=/a&ms=-1", "path=/a&ms=60001", "path=/a&ms=10&count=0",
                            "path=/a&ms=10&count=-1", "path=/a&ms=ten", "path=/a&ms=10&count=2x",
                            "path=/a&prefix=/a&ms=10"}) {
    httplib::Result refused = control.Post((std::string("/__control/delay?") + query).c_str(), "", "text/plain");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400) << query;
  }
  // value() needs a state for '/a', which the service must report even with nothing queued.
  EXPECT_EQ(service_.PathDelayStateOf("/a").value().left, 0) << "a refused setting queues nothing";

  // Queued delays are taken in turn: the first request waits 300 ms at
  // least, the second not at all, the third until the delays are cleared.
  ASSERT_TRUE(service_.DelayPath(kClassListPath, std::chrono::milliseconds(300), 1));
  ASSERT_TRUE(service_.DelayPath(kClassListPath, std::chrono::milliseconds(0), 1));
  ASSERT_TRUE(service_.DelayPath(kClassListPath, kLong, 1));
  EXPECT_EQ(service_.PathDelayStateOf(kClassListPath).value().left, 3);
  const auto started = std::chrono::steady_clock::now();
  httplib::Result slowed = Get(service_, kWorkHost, classList);
  ASSERT_TRUE(slowed);
  EXPECT_EQ(slowed->status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
  httplib::Result unslowed = Get(service_, kWorkHost, classList);
  ASSERT_TRUE(unslowed);
  EXPECT_EQ(unslowed->status, 200);

  // A late answer comes after one asked for later: the page-drops-a-stale-answer case.
  auto first = later();
  // The third request has taken the last queued delay, leaving none.
  ASSERT_TRUE(service_.WaitUntilDelayed(kClassListPath));
  EXPECT_EQ(service_.PathDelayStateOf(kClassListPath).value().left, 0);
  // Queued after the delayed request arrived, so it belongs to the next request, not the delayed
  // one.
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 503, "second", "text/plain"));
  httplib::Result second = Get(service_, kWorkHost, classList);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "second") << "the canned answer queued after the first arrived is the second's";
  // The delayed request is still waiting after a later one was answered.
  EXPECT_EQ(first.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  ASSERT_TRUE(service_.ClearPathDelays(kClassListPath));
  ASSERT_EQ(first.wait_for(kPatience), std::future_status::ready) << "a clear cuts the wait short";
  ASSERT_TRUE(first.get());

  // Until cleared: every request waits, other paths are answered meanwhile.
  ASSERT_TRUE(service_.DelayPath(kClassListPath, kLong));
  auto waitingA = later();
  auto waitingB = later();
  // Waits until two requests are waiting on the delay.
  ASSERT_TRUE(service_.WaitUntilDelayed(kClassListPath, 2));
  EXPECT_EQ(service_.PathDelayStateOf(kClassListPath).value().left, StandinServiceProcess::kUntilCleared);
  // The token path is answered while both class-list requests wait.
  httplib::Result grant = Get(service_, kApiHost, "/oauth/token" + Query(GrantParams("demo", demo::kTeacherPassword)));
  ASSERT_TRUE(grant);
  EXPECT_EQ(grant->status, 200);
  ASSERT_TRUE(service_.ClearPathDelays(kClassListPath));
  ASSERT_EQ(waitingA.wait_for(kPatience), std::future_status::ready);
  ASSERT_EQ(waitingB.wait_for(kPatience), std::future_status::ready);
  std::optional<StandinServiceProcess::PathDelayState> after = service_.PathDelayStateOf(kClassListPath);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->waiting, 0);
  EXPECT_EQ(after->left, 0);

  // A path's own delay stands in for its prefix's.
  ASSERT_TRUE(service_.DelayRequests("/v4/relation/", kLong));
  ASSERT_TRUE(service_.DelayPath(kClassListPath, std::chrono::milliseconds(0), 1));
  auto own = later();
  // The request finishes within kPatience, so the path's own delay was used instead of the
  // prefix's 30 s.
  EXPECT_EQ(own.wait_for(kPatience), std::future_status::ready);
  // Sets the prefix delay to zero for any later request under it.
  ASSERT_TRUE(service_.DelayRequests("/v4/relation/", std::chrono::milliseconds(0)));
}

TEST(StandinServiceControl, ControlEndpointExistsOnlyWhenAskedFor) {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  // The second field is false, so the control endpoint is not asked for.
  StandinServiceProcess service({testenv::MakeTempDir("standin"), false, false});
  ASSERT_TRUE(service.IsRunning()) << service.error();
  // Each control helper returns false while the real endpoints still answer.
  EXPECT_FALSE(service.QueueCannedAnswer("/oauth/token", 200, "{}"));
  EXPECT_FALSE(service.ExpireTokens("demo"));
  EXPECT_FALSE(service.HoldNext("/oauth/token"));
  httplib::Result grant = Get(service, kApiHost, "/oauth/token" + Query(GrantParams("demo", demo::kTeacherPassword)));
  ASSERT_TRUE(grant);
  // A normal grant still comes back with token type bearer.
  EXPECT_EQ(ParseBody(grant)["token_type"].asString(), "bearer");
}

TEST(StandinServiceCommandLine, BadArgumentsEndTheProgramWithAReason) {
  const std::string folder = testenv::MakeTempDir("args");
  // Each set is bad in one way: port 0, a port above 65535, --port with no value, an unknown flag,
  // or a data path that cannot be used.
  const std::vector<std::vector<std::string>> cases{
      {"--port", "0"},
      {"--data", folder, "--port", "70000"},
      {"--data", folder, "--port"},
      {"--data", folder, "--verbose"},
      {"--data", "/proc/version/cannot"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    // The built program, run with only these arguments.
    std::vector<std::string> argv{testenv::BuildPath(BRELO_STANDIN_SERVICE_PROGRAM)};
    argv.insert(argv.end(), args.begin(), args.end());
    win::Process process = win::Process::Start(argv);
    ASSERT_TRUE(process.IsValid());
    // The program must end on its own within 10 s, with exit code 2.
    ASSERT_EQ(process.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(process.ExitCode(), 2);
  }
}

}  // namespace
