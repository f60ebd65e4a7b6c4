// Service state and subscription endpoints of the stand-in: which services
// users hold, which services of the brand a teacher may work in (his own,
// teacher_services), and the teacher's current choice among them, kept in
// the store so a change is seen by later reads.
#include <ctime>
#include <set>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

// One call may ask for at most this many users.
constexpr std::size_t kMaxUsersPerCall = 500;

// Maps a row from the query in ServicesOf by column position, so the two must change together.
// Column 10 is the expiry time, and a service counts as expired once that time is at or before
// now. For example, an expiry of 1000 checked at 1000 gives "已过期" and bExpired true.
Json::Value ServiceRecord(const SqlRow& row, std::int64_t now) {
  bool expired = row.Int(10) <= now;
  Json::Value record(Json::objectValue);
  record["UserServiceId"] = Json::Int64(row.Int(0));
  record["VersionType"] = Json::Int64(row.Int(1));
  record["ServiceType"] = Json::Int64(row.Int(2));
  record["UseId"] = Json::Int64(row.Int(3));
  record["SurplusData"] = Json::Int64(row.Int(4));
  record["OntrialCount"] = Json::Int64(row.Int(5));
  record["ExpiredYear"] = row.Double(6);
  record["Price"] = row.Double(7);
  record["IsBuy"] = row.Int(8) != 0;
  record["bExpired"] = expired;
  record["IsVip"] = row.Int(9) != 0;
  record["ServiceTypeName"] = row.Text(11);
  record["VsersionTypeName"] = row.Text(12);
  record["UseName"] = row.Text(13);
  record["HomeUrl"] = row.Text(14);
  record["ExpiredStatus"] = expired ? "已过期" : "使用中";
  record["ExpireTime"] = ServiceTimeText(row.Int(10));
  return record;
}

// The services of one user within the brand; typeId 0 means every type.
Json::Value ServicesOf(Call& call, std::int64_t userId, std::int64_t typeId, std::int64_t now) {
  Json::Value services(Json::arrayValue);
  // The type id is bound twice because each "?" is a separate positional slot. A typeId of 0 makes
  // the first test true and keeps every type; 3 keeps only rows of service type 3. Services of
  // other brands are never listed.
  for (const SqlRow& row : call.store().Query(
           "SELECT us.user_service_id, s.version_type, s.service_type, us.use_id, us.surplus_data,"
           " us.ontrial_count, us.expired_year, s.price, us.is_buy, us.is_vip, us.expire_time,"
           " s.service_type_name, s.version_type_name, us.use_name, s.home_url"
           " FROM user_services us JOIN services s ON s.service_id = us.service_id"
           " WHERE us.user_id = ? AND s.brand_id = ? AND (? = 0 OR s.service_type = ?)"
           " ORDER BY us.user_service_id",
           {userId, std::int64_t{call.brand().brandId}, typeId, typeId})) {
    services.append(ServiceRecord(row, now));
  }
  return services;
}

// Each Require helper answers the call itself when its check fails, so this method only returns.
// The checks run in order: ids, type, brand, then list size.
void GetServiceState(Call& call) {
  std::optional<std::vector<std::int64_t>> userIds = RequireIdListParam(call, "uIds");
  if (!userIds) return;
  std::optional<std::int64_t> typeId = RequireIntParam(call, "serviceTypeId");
  if (!typeId || !RequireOwnBrand(call, "brandId")) return;
  // The limit counts the list as sent, before duplicates are dropped, so 501 ids with repeats are
  // still refused.
  if (userIds->size() > kMaxUsersPerCall) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "一次最多查询500个用户");
    return;
  }
  // Now is read once, so every record in this answer is judged as expired or not against the same
  // instant.
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  Json::Value states(Json::arrayValue);
  std::set<std::int64_t> answered;
  for (std::int64_t userId : *userIds) {
    // Unknown users are left out; a user asked for twice is answered once.
    if (!answered.insert(userId).second) continue;
    // A known user with no matching services still gets an entry, with an empty "service" array.
    if (!call.store().QueryOne("SELECT 1 FROM users WHERE user_id = ?", {userId})) continue;
    Json::Value state(Json::objectValue);
    state["userId"] = Json::Int64(userId);
    state["service"] = ServicesOf(call, userId, *typeId, now);
    states.append(state);
  }
  call.AnswerSuccess(states);
}

Json::Value ServiceChoice(const SqlRow& row) {
  Json::Value service(Json::objectValue);
  service["id"] = Json::Int64(row.Int(0));
  service["name"] = row.Text(1);
  service["desc"] = row.Text(2);
  service["logo"] = row.Text(3);
  service["period"] = row.Text(4);
  return service;
}

// The services of the brand the signed-in teacher holds, not every service
// the brand offers: these are what the teacher may choose between.
void GetVpaneService(Call& call) {
  if (!RequireIntParam(call, "sid") || !RequireOwnBrand(call, "uid")) return;
  Json::Value services(Json::arrayValue);
  // The list is keyed to the signed-in user and the serving brand, not to any parameter of the
  // request.
  for (const SqlRow& row : call.store().Query(
           "SELECT s.service_id, s.name, s.description, s.logo, s.period FROM teacher_services ts"
           " JOIN services s ON s.service_id = ts.service_id WHERE ts.user_id = ? AND s.brand_id = ?"
           " ORDER BY s.service_id",
           {call.userId(), std::int64_t{call.brand().brandId}})) {
    services.append(ServiceChoice(row));
  }
  call.AnswerSuccess(services);
}

void GetSubscribeService(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  // QueryOne yields a single row. The upsert in SetSubscribeService keeps one subscription per
  // user, so this finds the current choice, or nothing if the user has never chosen.
  std::optional<SqlRow> row = call.store().QueryOne(
      "SELECT s.service_id, s.name, s.description, s.logo, s.period FROM subscriptions sub"
      " JOIN services s ON s.service_id = sub.service_id WHERE sub.user_id = ? AND s.brand_id = ?",
      {call.userId(), std::int64_t{call.brand().brandId}});
  if (!row) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "尚未选择服务");
    return;
  }
  call.AnswerSuccess(ServiceChoice(*row));
}

// The client decides by "data" alone, so every answer carries it.
void AnswerChoice(Call& call, int ret, int errcode, std::string_view msg, bool changed) {
  // "data" is 1 only when the choice was stored, and 0 for every refusal.
  Json::Value body(Json::objectValue);
  body["ret"] = ret;
  body["errcode"] = errcode;
  body["msg"] = std::string(msg);
  body["data"] = changed ? 1 : 0;
  call.AnswerJson(body);
}

void SetSubscribeService(Call& call) {
  // A missing serviceType is told apart from one that is present but not an integer. The second
  // case falls through to the not-found answer below.
  if (!call.HasParam("serviceType")) {
    AnswerChoice(call, kRefusedRet, kMissingParameterCode, "缺少参数serviceType", false);
    return;
  }
  std::optional<std::int64_t> serviceId = call.IntParam("serviceType");
  StandinStore& store = call.store();
  if (!serviceId || !store.QueryOne("SELECT 1 FROM services WHERE service_id = ? AND brand_id = ?",
                                    {*serviceId, std::int64_t{call.brand().brandId}})) {
    AnswerChoice(call, kRefusedRet, kNotFoundCode, "服务不存在", false);
    return;
  }
  // Only users whose role is 2 may choose; anyone else is refused before their held services are
  // checked.
  if (!store.QueryOne("SELECT 1 FROM users WHERE user_id = ? AND role = 2", {call.userId()})) {
    AnswerChoice(call, kRefusedRet, kNoPermissionCode, "只有老师可以选择服务", false);
    return;
  }
  // The service must exist in the brand and also be one the teacher holds in teacher_services.
  // This matches the list GetVpaneService offers.
  if (!store.QueryOne("SELECT 1 FROM teacher_services WHERE user_id = ? AND service_id = ?",
                      {call.userId(), *serviceId})) {
    AnswerChoice(call, kRefusedRet, kNoPermissionCode, "您尚未开通该服务", false);
    return;
  }
  // The values are bound as user id then service id. A second choice replaces the first: a teacher
  // on service 5 who sets 7 keeps one row, now 7, which GetSubscribeService then returns.
  bool stored = store.Execute("INSERT INTO subscriptions VALUES (?,?) ON CONFLICT(user_id) DO UPDATE SET"
                              " service_id = excluded.service_id",
                              {call.userId(), *serviceId});
  // A failed write is answered as a conflict with data 0. The earlier choice, if any, stays as it
  // was.
  AnswerChoice(call, stored ? 0 : kRefusedRet, stored ? 0 : kConflictCode, stored ? "success" : "保存失败", stored);
}

}  // namespace

void AddServiceEndpoints(EndpointTable& table) {
  // All four routes are on the work host and need a token. Setting the choice is also a GET.
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"GET", "/v4/relation/user/get_service_state", work, Access::kToken, GetServiceState});
  table.Add({"GET", "/v4/relation/user/get_vpane_Service", work, Access::kToken, GetVpaneService});
  table.Add({"GET", "/v4/relation/user/get_subscribe_service", work, Access::kToken, GetSubscribeService});
  table.Add({"GET", "/v4/relation/user/set_subscribe_service", work, Access::kToken, SetSubscribeService});
}

}  // namespace standin
