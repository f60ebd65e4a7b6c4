// The service state and subscription against the stand-in service: users'
// services as the service keeps them, the per-user cache of users with an
// active service and the offline answers built from it, the services a
// teacher may choose and the choice kept by the service, and answers of
// every shape for each of the four operations.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "service/json_text.h"
#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"

namespace {

using service_test::CallOutcome;
using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::StandinRows;
using service_test::SuccessWithData;
namespace demo = standin::demo;
using Rows = std::vector<std::vector<std::string>>;

// The four request paths of the service operations; RequestsTo picks recorded requests by them,
// and the canned-answer table below keys each operation by them.
constexpr char kStatePath[] = "/v4/relation/user/get_service_state";
constexpr char kChoicesPath[] = "/v4/relation/user/get_vpane_Service";
constexpr char kCurrentPath[] = "/v4/relation/user/get_subscribe_service";
constexpr char kChoosePath[] = "/v4/relation/user/set_subscribe_service";

// Students of the first demo class by their place in it: every seventh has
// let the service expire, every eleventh is a VIP.
constexpr std::int32_t kActiveStudent = demo::kFirstStudentUserId;
// By the rule above, kFirstStudentUserId + 6 is the seventh student of the class, so its service
// has expired. kFirstStudentUserId + 10 is the eleventh, so it is a VIP.
constexpr std::int32_t kLapsedStudent = demo::kFirstStudentUserId + 6;
constexpr std::int32_t kVipStudent = demo::kFirstStudentUserId + 10;

std::string Text(std::int64_t number) { return std::to_string(number); }

// The users whose elements a cached service-state answer holds.
std::set<std::int32_t> CachedUsers(const std::string& ids) {
  std::set<std::int32_t> users;
  // Loads the cached answer for the comma-separated ids. If the loaded text does not parse as a
  // JSON object, the set stays empty.
  std::optional<Json::Value> root = webapi::ParseJsonText(LoadUserServicesJson(ids));
  if (root && root->isObject()) {
    // A user listed in several elements is kept once by the set.
    for (const Json::Value& element : (*root)["data"]) users.insert(element["userId"].asInt());
  }
  return users;
}

class ServiceStateTest : public service_test::SignedInTest {
 protected:
  // A user's services as the stand-in keeps them, in the answer's order.
  Rows ServiceRows(std::int32_t userId) {
    // The columns are listed in the order ReadRows emits the record fields, so the two row lists
    // compare element by element. The expiry column is a SQL comparison that yields 1 or 0, the
    // same text Text gives for bExpired.
    return StandinRows(service_,
                       "SELECT us.user_service_id, s.version_type, s.service_type, us.use_id, us.surplus_data,"
                       " us.ontrial_count, us.expired_year, s.price, us.is_buy, us.is_vip,"
                       " us.expire_time <= strftime('%s','now'), s.service_type_name, s.version_type_name,"
                       " us.use_name, s.home_url FROM user_services us JOIN services s ON s.service_id = us.service_id"
                       " WHERE us.user_id = " +
                           Text(userId) + " ORDER BY us.user_service_id");
  }
};

// Turns each parsed record into one text row in the column order of ServiceRows. ExpiredYear and
// Price are cast to whole numbers because the expected rows are truncated the same way.
Rows ReadRows(const UserServiceState& state) {
  Rows rows;
  for (const UserServiceRecord& r : state.service) {
    rows.push_back({Text(r.UserServiceId), Text(r.VersionType), Text(r.ServiceType), Text(r.UseId),
                    Text(r.SurplusData), Text(r.OntrialCount), Text(static_cast<std::int64_t>(r.ExpiredYear)),
                    Text(static_cast<std::int64_t>(r.Price)), Text(r.IsBuy), Text(r.IsVip), Text(r.bExpired),
                    r.ServiceTypeName, r.VsersionTypeName, r.UseName, r.HomeUrl});
  }
  return rows;
}

// Asks for four users in one call: an active student, a lapsed one, a VIP and the teacher. One
// state must come back per user, in request order.
TEST_F(ServiceStateTest, UsersServicesAreReadAsTheServiceKeepsThemAndActiveOnesCached) {
  // The logs are opened first, so the URL and JSON that GetServiceState writes can be searched
  // afterwards.
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const std::vector<std::int32_t> users{kActiveStudent, kLapsedStudent, kVipStudent, demo::kTeacherUserId};
  // The comma-joined ids; the request's uIds parameter must carry exactly this string.
  const std::string ids = Text(users[0]) + "," + Text(users[1]) + "," + Text(users[2]) + "," + Text(users[3]);
  std::vector<UserServiceState> states;
  // 1 is success, and the state list is filled in the order of the ids.
  ASSERT_EQ(client_->GetServiceState(ids, states), 1);
  ASSERT_EQ(states.size(), users.size());
  for (std::size_t i = 0; i < users.size(); ++i) {
    SCOPED_TRACE(users[i]);
    EXPECT_EQ(states[i].userId, users[i]);
    Rows expected = ServiceRows(users[i]);
    // Whole numbers in the demo data, so the doubles compare as integers.
    for (auto& row : expected) {
      // Column 6 is expired_year and column 7 is price. Whatever decimal form their text takes,
      // for example "2.0", std::stod and the cast reduce it to "2", the form ReadRows produces.
      row[6] = Text(static_cast<std::int64_t>(std::stod(row[6])));
      row[7] = Text(static_cast<std::int64_t>(std::stod(row[7])));
    }
    EXPECT_EQ(ReadRows(states[i]), expected);
  }
  // The lapsed student has exactly one service. Its expiry flag, status text and expiry time are
  // fields that ReadRows leaves out, so they are checked here on their own.
  ASSERT_EQ(states[1].service.size(), 1u);
  const UserServiceRecord& lapsed = states[1].service[0];
  EXPECT_TRUE(lapsed.bExpired);
  EXPECT_FALSE(lapsed.IsActive());
  EXPECT_EQ(lapsed.ExpiredStatus, "已过期");
  EXPECT_EQ(lapsed.ExpireTime, "2023-08-31 08:00:00");
  EXPECT_TRUE(states[2].service.at(0).IsVip);
  // The teacher has no rows in user_services, so the state exists but lists no service.
  EXPECT_TRUE(states[3].service.empty());

  // One request is sent for the whole id list, not one per user.
  auto sent = service_.RequestsTo(kStatePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["uIds"], ids);
  // Only the end of the target is checked, so the fixed serviceTypeId and brandId must be its last
  // parameters, whatever comes before them.
  EXPECT_TRUE(sent[0].target.ends_with("&serviceTypeId=0&brandId=556353970")) << sent[0].target;
  std::string userLog = testenv::ReadFile(logs.userPath);
  // The user log holds the full URL on one line ending in CRLF, then the raw JSON answer on a line
  // of its own.
  EXPECT_NE(userLog.find("获取Pelionet服务开通情况:http://work.brelo.example" + sent[0].target + "\r\n"),
            std::string::npos);
  EXPECT_NE(userLog.find("获取Pelionet服务开通情况JSON:{\"data\":[{\"service\""), std::string::npos);

  // Only the active student and the VIP are written to the cache. The lapsed student and the
  // teacher, who has no service, are not.
  EXPECT_EQ(CachedUsers(ids), (std::set<std::int32_t>{kActiveStudent, kVipStudent}));

  // Offline the cache answers, a trailing comma and all; nothing is sent.
  ASSERT_TRUE(service_.ForgetRequests());
  SetOffline(true);
  std::vector<UserServiceState> offline;
  // The trailing comma gives an empty id, and the call still succeeds. Only cached users are
  // answered, in request order, so the lapsed student and the teacher drop out.
  EXPECT_EQ(client_->GetServiceState(ids + ",", offline), 1);
  ASSERT_EQ(offline.size(), 2u);
  EXPECT_EQ(offline[0], states[0]);
  EXPECT_EQ(offline[1], states[2]);
  std::vector<UserServiceState> unknown;
  // With no cached user among the ids, the offline call returns 0 and leaves the list empty.
  EXPECT_EQ(client_->GetServiceState(Text(kLapsedStudent), unknown), 0) << "never cached";
  EXPECT_TRUE(unknown.empty());
  EXPECT_TRUE(service_.RequestsTo(kStatePath).empty());
  // Restores online mode before the test ends.
  SetOffline(false);
}

// An empty id list returns 0 before any request is sent. The whole log text is compared to show
// that no line was appended.
TEST_F(ServiceStateTest, AnEmptyIdListSendsAndLogsNothing) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const std::string logBefore = testenv::ReadFile(logs.userPath);
  std::vector<UserServiceState> states;
  EXPECT_EQ(client_->GetServiceState("", states), 0);
  EXPECT_TRUE(states.empty());
  EXPECT_TRUE(service_.RequestsTo(kStatePath).empty());
  EXPECT_EQ(testenv::ReadFile(logs.userPath), logBefore);
}

TEST_F(ServiceStateTest, OnlyUsersWithAnActiveServiceReplaceTheirCachedRows) {
  // Seeds the cache with users 6 and 1, each holding an empty service list, so the test can tell
  // which rows the answer replaces.
  ASSERT_TRUE(SaveUserServicesJson({{6, R"({"userId":6,"service":[]})"}, {1, R"({"userId":1,"service":[]})"}}));
  // Six elements: user 1 lapsed; user 2 lapsed but VIP; user 3 without a service member; user 4
  // twice, its first element holding an expired service and then an active one; and user 5 with a
  // null service.
  const std::string answer = SuccessWithData(
      R"([{"userId":1,"service":[{"bExpired":true,"IsVip":false}]},)"
      R"({"userId":2,"service":[{"bExpired":true,"IsVip":true}]},)"
      R"({"userId":3},)"
      R"({"userId":4,"service":[{"bExpired":true},{"bExpired":false,"UseName":"第一"}]},)"
      R"({"userId":4,"service":[{"bExpired":false,"UseName":"第二"}]},)"
      R"({"userId":5,"service":null}])");
  ASSERT_TRUE(service_.QueueCannedAnswer(kStatePath, 200, answer));
  std::vector<UserServiceState> states;
  // Five ids give six states because every answer element becomes a state, the duplicate user 4
  // included. A missing or null service list is read as empty.
  ASSERT_EQ(client_->GetServiceState("1,2,3,4,5", states), 1);
  ASSERT_EQ(states.size(), 6u);
  EXPECT_TRUE(states[2].service.empty());
  EXPECT_TRUE(states[5].service.empty());

  // Users 1 (lapsed) and 6 (not asked) keep the rows they had.
  EXPECT_EQ(CachedUsers("1,2,3,4,5,6"), (std::set<std::int32_t>{1, 2, 4, 6}));
  std::optional<Json::Value> one = webapi::ParseJsonText(LoadUserServicesJson("1"));
  ASSERT_TRUE(one);
  EXPECT_EQ((*one)["data"][0]["service"].size(), 0u) << "the lapsed user's row stays as it was";
  // User 4's cached row is its first element whole, the expired service included, so the active
  // service sits at index 1.
  std::optional<Json::Value> four = webapi::ParseJsonText(LoadUserServicesJson("4"));
  ASSERT_TRUE(four);
  EXPECT_EQ((*four)["data"][0]["service"][1]["UseName"].asString(), "第一") << "the first element of a user wins";
}

// Every operation with answers of every shape, and what it returns.
TEST_F(ServiceStateTest, EachOperationAcceptsOnlyItsSuccessAndFailsItsOwnWay) {
  // Values placed in the outputs before each call, so the test can see whether a failing answer
  // left them alone. Each lambda passes Uncached whether its output no longer equals what was put
  // in.
  UserServiceState stateBefore;
  stateBefore.userId = 1;
  const VpaneServiceRecord choiceBefore{3, "旧服务", "", "", "小学"};

  std::map<std::string, CannedOperation> operations;
  operations[kStatePath] = {[&](ZWebApiObj& client) {
    std::vector<UserServiceState> states{stateBefore};
    int result = client.GetServiceState("7,8", states);
    return service_test::Uncached(Text(result), states.size() != 1 || !(states[0] == stateBefore));
  }};
  operations[kChoicesPath] = {[&](ZWebApiObj& client) {
    std::vector<VpaneServiceRecord> choices{choiceBefore};
    int result = client.GetVpaneService(choices);
    return service_test::Uncached(Text(result), choices.size() != 1 || !(choices[0] == choiceBefore));
  }};
  operations[kCurrentPath] = {[&](ZWebApiObj& client) {
    VpaneServiceRecord current = choiceBefore;
    int result = client.GetSubscribeService(current);
    return service_test::Uncached(Text(result), !(current == choiceBefore));
  }};
  // SetSubscribeService has no output, so only its return value is reported.
  operations[kChoosePath] = {[](ZWebApiObj& client) { return service_test::Uncached(Text(client.SetSubscribeService(12))); }};

  // wrongCase passes ret and errcode, but its msg is "Success" with a capital. Its cases returning
  // 0 show that msg is compared case-sensitively.
  const std::string refused = R"({"ret":1,"errcode":20001,"msg":"品牌不存在","data":[]})";
  const std::string wrongCase = R"({"ret":0,"errcode":0,"msg":"Success","data":[]})";
  // The table shows each parse's rules. For the state, a value of the wrong JSON type anywhere
  // rejects the whole answer, while an empty data list is a success. For the current service, msg
  // alone decides, whatever ret and errcode say. For choosing, a data of 7 or true succeeds even
  // with a failing ret and msg, while 0, a text, a missing data or a missing msg fails.
  const std::vector<CannedCase> cases{
      {"empty", kStatePath, "", "0"},
      {"not JSON", kStatePath, "Token失效", "0"},
      {"refused", kStatePath, refused, "0"},
      {"msg differs in case", kStatePath, wrongCase, "0"},
      {"null data", kStatePath, SuccessWithData("null"), "0"},
      {"data an object", kStatePath, SuccessWithData(R"({"userId":7})"), "0"},
      {"element a text", kStatePath, SuccessWithData(R"(["7"])"), "0"},
      {"service an object", kStatePath, SuccessWithData(R"([{"userId":7,"service":{"IsVip":true}}])"), "0"},
      {"IsVip a text", kStatePath, SuccessWithData(R"([{"userId":7,"service":[{"IsVip":"yes"}]}])"), "0"},
      {"ExpiredYear an object", kStatePath, SuccessWithData(R"([{"userId":7,"service":[{"ExpiredYear":{}}]}])"), "0"},
      {"a user", kStatePath, SuccessWithData(R"([{"userId":7,"service":[{"Price":19.5,"IsBuy":1}]}])"), "1", true},
      {"no user", kStatePath, SuccessWithData("[]"), "1"},

      {"data an object", kChoicesPath, SuccessWithData(R"({"id":11})"), "0"},
      {"no data", kChoicesPath, R"({"ret":0,"errcode":0,"msg":"success"})", "0"},
      {"msg differs in case", kChoicesPath, wrongCase, "0"},
      {"id a text", kChoicesPath, SuccessWithData(R"([{"id":"十一"}])"), "0"},
      {"a service", kChoicesPath, SuccessWithData(R"([{"id":11,"name":"同步练"}])"), "1", true},

      {"codes that refuse with the success text", kCurrentPath,
       R"({"ret":3,"errcode":9,"msg":"success","data":{"id":12,"name":"听说考"}})", "1", true},
      {"codes that accept with another text", kCurrentPath, R"({"ret":0,"errcode":0,"msg":"ok","data":{"id":12}})",
       "0"},
      {"data a list", kCurrentPath, SuccessWithData(R"([{"id":12}])"), "0"},
      {"null data", kCurrentPath, SuccessWithData("null"), "0"},
      {"no data", kCurrentPath, R"({"ret":0,"errcode":0,"msg":"success"})", "0"},
      {"name an object", kCurrentPath, SuccessWithData(R"({"id":12,"name":{}})"), "0"},

      {"data 7 whatever ret says", kChoosePath, R"({"ret":1,"errcode":5,"msg":"失败","data":7})", "1"},
      {"data 0 with success", kChoosePath, SuccessWithData("0"), "0"},
      {"data true", kChoosePath, SuccessWithData("true"), "1"},
      {"data a text", kChoosePath, SuccessWithData(R"("1")"), "0"},
      {"no data", kChoosePath, R"({"ret":0,"errcode":0,"msg":"success"})", "0"},
      {"msg missing", kChoosePath, R"({"ret":0,"errcode":0,"data":1})", "0"},
      {"not JSON", kChoosePath, "1;", "0"},
  };
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

TEST_F(ServiceStateTest, TheTeachersChoiceOfServiceIsKeptByTheService) {
  // The teacher's own services, not every one of the brand.
  const Rows offered = StandinRows(
      service_, "SELECT s.service_id, s.name, s.description, s.logo, s.period FROM services s JOIN teacher_services t"
                " ON t.service_id = s.service_id WHERE t.user_id = " + Text(demo::kTeacherUserId) +
                " ORDER BY s.service_id");
  // The teacher is offered one service for each demo service id. The brand has more services, and
  // its last one is used below as a choice the service refuses.
  ASSERT_EQ(offered.size(), demo::kServiceIds.size());
  std::vector<VpaneServiceRecord> choices;
  ASSERT_EQ(client_->GetVpaneService(choices), 1);
  Rows read;
  // Each choice is turned into text in the column order of the query, so ids and texts compare as
  // rows.
  for (const VpaneServiceRecord& choice : choices) read.push_back({Text(choice.id), choice.name, choice.desc, choice.logo, choice.period});
  EXPECT_EQ(read, offered);
  auto sent = service_.RequestsTo(kChoicesPath);
  ASSERT_EQ(sent.size(), 1u);
  // Only the end of the target is checked: the sid and uid parameters must close it.
  EXPECT_TRUE(sent[0].target.ends_with("&sid=0&uid=556353970")) << sent[0].target;

  // The period is not part of the current service's answer: it stays.
  VpaneServiceRecord current;
  // A value set before the call shows which fields the current-service answer fills. period is not
  // among them, so it must survive.
  current.period = "保留";
  ASSERT_EQ(client_->GetSubscribeService(current), 1);
  EXPECT_EQ(current.id, demo::kSubscribedServiceId);
  // The subscribed demo service is the first offered row, so name, desc and logo must match
  // offered[0].
  EXPECT_EQ(current.name, offered[0][1]);
  EXPECT_EQ(current.desc, offered[0][2]);
  EXPECT_EQ(current.logo, offered[0][3]);
  EXPECT_EQ(current.period, "保留");

  const std::int32_t other = demo::kServiceIds[1];
  // Choosing the second offered service sends its id as the last parameter, serviceType, and the
  // next GetSubscribeService reads it back.
  ASSERT_EQ(client_->SetSubscribeService(other), 1);
  EXPECT_TRUE(service_.RequestsTo(kChoosePath).at(0).target.ends_with("&serviceType=" + Text(other)));
  ASSERT_EQ(client_->GetSubscribeService(current), 1);
  EXPECT_EQ(current.id, other);
  // Both refused choices return 0, and the table check below shows they did not replace the
  // accepted choice.
  EXPECT_EQ(client_->SetSubscribeService(99), 0) << "no such service";
  EXPECT_EQ(client_->SetSubscribeService(demo::kBrandServiceIds.back()), 0) << "a service of the brand not the teacher's";
  // Exactly one subscriptions row is left for the teacher, and it holds the accepted choice.
  EXPECT_EQ(StandinRows(service_, "SELECT service_id FROM subscriptions WHERE user_id = " + Text(demo::kTeacherUserId)),
            (Rows{{Text(other)}}));
}

}  // namespace
