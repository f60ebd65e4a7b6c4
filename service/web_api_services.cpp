// Service state and subscription operations of the service client: which
// services users hold (cached per user for offline use), which services the
// teacher may work in, and the teacher's choice among them.
#include "service/web_api_services.h"

#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/json_text.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/service_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "service/web_api_text.h"
#include "store/user_relation_db.h"

namespace webapi {
namespace {

// The state of every kind of service, not of one.
constexpr long kAllServiceTypes = 0;

// The record counts as read only if fields.ok() holds after all seventeen reads of ints, doubles,
// flags and texts.
bool ReadUserService(const Json::Value& element, UserServiceRecord& record) {
  JsonFields fields(element);
  record.UserServiceId = fields.Int("UserServiceId");
  record.VersionType = fields.Int("VersionType");
  record.ServiceType = fields.Int("ServiceType");
  record.UseId = fields.Int("UseId");
  record.SurplusData = fields.Int("SurplusData");
  record.OntrialCount = fields.Int("OntrialCount");
  record.ExpiredYear = fields.Double("ExpiredYear");
  record.Price = fields.Double("Price");
  record.IsBuy = fields.Bool("IsBuy");
  record.bExpired = fields.Bool("bExpired");
  record.IsVip = fields.Bool("IsVip");
  record.ServiceTypeName = fields.Text("ServiceTypeName");
  record.VsersionTypeName = fields.Text("VsersionTypeName");
  record.UseName = fields.Text("UseName");
  record.HomeUrl = fields.Text("HomeUrl");
  record.ExpiredStatus = fields.Text("ExpiredStatus");
  record.ExpireTime = fields.Text("ExpireTime");
  return fields.ok();
}

bool ReadUserState(const Json::Value& element, UserServiceState& state) {
  JsonFields fields(element);
  state.userId = fields.Int("userId");
  // Without a readable userId the user is not read at all, and neither is its "service".
  if (!fields.ok()) return false;
  const Json::Value* services = fields.Find("service");
  // A missing or null "service" is a user with no services: the read succeeds, and
  // HasActiveService will be false for it.
  return !services || services->isNull() || AppendEachElement(*services, state.service, ReadUserService);
}

// True at the first active service. An empty service list gives false, so such a user never
// reaches the cache.
bool HasActiveService(const UserServiceState& state) {
  for (const UserServiceRecord& service : state.service) {
    if (service.IsActive()) return true;
  }
  return false;
}

bool ReadVpaneService(const Json::Value& element, VpaneServiceRecord& service) {
  JsonFields fields(element);
  service.id = fields.Int("id");
  service.name = fields.Text("name");
  service.desc = fields.Text("desc");
  service.logo = fields.Text("logo");
  service.period = fields.Text("period");
  return fields.ok();
}

}  // namespace

bool ReadServiceStateAnswer(std::string_view answer, std::vector<UserServiceState>& states,
                            std::map<std::int32_t, std::string>& activeByUser) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  // "data" must be an array of users; an object or a single value fails the read.
  if (!data || !data->isArray()) return false;
  std::vector<UserServiceState> read;
  std::map<std::int32_t, std::string> active;
  for (const Json::Value& element : *data) {
    UserServiceState state;
    if (!ReadUserState(element, state)) return false;
    // The cache holds text, so bytes that are not UTF-8 are mended first.
    if (HasActiveService(state)) active.emplace(state.userId, Utf8JsonToWString(CompactJson(element)));
    read.push_back(std::move(state));
  }
  // Both outputs change only here, after every user has read. A failed element leaves states and
  // activeByUser as they were.
  states.insert(states.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  // merge keeps entries already in activeByUser; a user id already there keeps its older text.
  activeByUser.merge(active);
  return true;
}

bool ReadVpaneServiceAnswer(std::string_view answer, std::vector<VpaneServiceRecord>& services) {
  // The shared array reader of "data": each element goes through ReadVpaneService.
  return ReadDataArray(answer, services, ReadVpaneService);
}

bool ReadSubscribeServiceAnswer(std::string_view answer, VpaneServiceRecord& service) {
  ServiceAnswer reply = ServiceAnswer::Read(answer, SuccessRule::kMsgOnly);
  const Json::Value* data = reply.RequireData();
  if (!data) return false;
  JsonFields fields(*data);
  // Reading goes into a copy of service, so members not read here, such as period, keep their
  // values. service itself changes only after id, name, desc and logo all read.
  VpaneServiceRecord read = service;
  read.id = fields.Int("id");
  read.name = fields.Text("name");
  read.desc = fields.Text("desc");
  read.logo = fields.Text("logo");
  if (!fields.ok()) return false;
  service = std::move(read);
  return true;
}

bool ReadSetSubscribeServiceAnswer(std::string_view answer) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  // The service's codes do not decide here; "data" does.
  if (reply.fault() != AnswerFault::kNone && reply.fault() != AnswerFault::kRefused) return false;
  const Json::Value* data = FindMember(reply.root(), "data");
  if (!data) return false;
  // The change counts only if "data" turns into a 32-bit integer other than 0.
  std::optional<std::int32_t> changed = ToInt32(*data);
  return changed && *changed != 0;
}

}  // namespace webapi

int ZWebApiObj::GetServiceState(const std::string& userIds, std::vector<UserServiceState>& states) {
  // No users means no request: 0 is returned and states is untouched.
  if (userIds.empty()) return 0;
  std::string url = webapi::WorkUrl("/v4/relation/user/get_service_state?", *this)
                        .Add("uIds", userIds)
                        .Add("serviceTypeId", webapi::kAllServiceTypes)
                        .Add("brandId", webapi::BrandId())
                        .str();
  const webapi::LogAction log{webapi::ServiceLog::kUser, "获取Pelionet服务开通情况"};
  webapi::LogRequest(log, url);
  // Offline, the cached JSON of these users stands in for the service's answer. It is logged and
  // read exactly like a live answer.
  std::string answer = webapi::IsOffline() ? LoadUserServicesJson(userIds) : webapi::HttpGet(url);
  webapi::LogAnswer(log, answer);
  std::map<std::int32_t, std::string> activeByUser;
  // A failed read returns before the save, so nothing from a malformed answer reaches the cache.
  if (!webapi::ReadServiceStateAnswer(answer, states, activeByUser)) return 0;
  // Only users with an active service are kept: offline, a lapsed user is
  // better shown as unknown than as lapsed on old information.
  if (!webapi::IsOffline() && !activeByUser.empty()) SaveUserServicesJson(activeByUser);
  return 1;
}

int ZWebApiObj::GetVpaneService(std::vector<VpaneServiceRecord>& services) {
  // Here the brand id goes under "uid", with "sid" fixed to "0".
  std::string url = webapi::WorkUrl("/v4/relation/user/get_vpane_Service?", *this)
                        .Add("sid", "0")
                        .Add("uid", webapi::BrandId())
                        .str();
  // There is no log line and no offline branch; offline this fails at the transport, and services
  // keeps its content.
  return webapi::ReadVpaneServiceAnswer(webapi::HttpGet(url), services) ? 1 : 0;
}

int ZWebApiObj::GetSubscribeService(VpaneServiceRecord& service) {
  std::string url =
      webapi::WorkUrl("/v4/relation/user/get_subscribe_service?", *this).Add("brandId", webapi::BrandId()).str();
  // On failure service keeps every member it had.
  return webapi::ReadSubscribeServiceAnswer(webapi::HttpGet(url), service) ? 1 : 0;
}

int ZWebApiObj::SetSubscribeService(std::int32_t serviceId) {
  // The caller's service id is sent under the key "serviceType".
  std::string url =
      webapi::WorkUrl("/v4/relation/user/set_subscribe_service?", *this).Add("serviceType", serviceId).str();
  return webapi::ReadSetSubscribeServiceAnswer(webapi::HttpGet(url)) ? 1 : 0;
}
