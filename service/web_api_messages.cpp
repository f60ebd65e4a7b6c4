// Site-message operations of the service client: the number of unread
// messages the user object polls for, one page of messages for the
// site-message page, and marking a shown page as read. They go to the
// message host, write no log lines, keep no cache and have no offline road:
// offline they fail at the transport like any unanswered call.
#include "service/web_api_messages.h"

#include <limits>

#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_url.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"

namespace webapi {
namespace {

bool ReadSiteMessage(const Json::Value& element, SiteMessageRecord& message) {
  JsonFields fields(element);
  message.msgId = fields.Int("msgId");
  message.title = fields.Text("title");
  message.brandId = fields.Int("brandId");
  message.msgType = fields.Int("msgType");
  message.senderId = fields.Int("senderId");
  message.senderName = fields.Text("senderName");
  message.msgIntr = fields.Text("msgIntr");
  message.publishDate = fields.Text("publishDate");
  message.msgStatus = fields.Int("msgStatus");
  if (!fields.ok()) return false;
  // The body and its picture sit in an object of their own; a message
  // without one has neither.
  const Json::Value* body = fields.Find("content");
  if (!body || body->isNull()) return true;
  JsonFields bodyFields(*body);
  message.imgUrl = bodyFields.Text("imgUrl");
  message.content = bodyFields.Text("content");
  return bodyFields.ok();
}

ServiceUrl MessageUrl(std::string_view path, const ZWebApiObj& client) {
  return ServiceUrl(MessageHost(), path, client.GetAuthQuery());
}

}  // namespace

bool ReadMsgsByTypeAnswer(std::string_view answer, SiteMessageList& page) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data) return false;
  // A null "data" has no members: every number reads as 0.
  static const Json::Value kNoMembers(Json::objectValue);
  JsonFields fields(data->isNull() ? kNoMembers : *data);
  std::int32_t number = fields.Int("page");
  std::int64_t size = fields.Int64("pageSize");
  std::int32_t count = fields.Int("pageCount");
  std::int32_t total = fields.Int("totalCount");
  if (!fields.ok() || size < 0 || size > std::numeric_limits<std::uint32_t>::max()) return false;
  page.page = number;
  page.pageSize = static_cast<std::uint32_t>(size);
  page.pageCount = count;
  page.totalCount = total;
  const Json::Value* list = fields.Find("pageList");
  if (!list || list->isNull()) return true;
  return AppendEachElement(*list, page.messages, ReadSiteMessage);
}

bool ReadNoReadMsgCountAnswer(std::string_view answer, std::int32_t& count) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data) return false;
  std::optional<std::int32_t> unread = ToInt32(*data);
  if (!unread) return false;
  count = *unread;
  return true;
}

bool ReadSetMsgReadAnswer(std::string_view answer) { return ServiceAnswer::Read(answer).Succeeded(); }

}  // namespace webapi

int ZWebApiObj::GetNoReadMsgCount(std::int32_t& count, const std::string& brandId) {
  std::string url = webapi::MessageUrl("/v5/message/getNoReadMsgCountByType?", *this)
                        .Add("msgType", webapi::kSiteMessageType)
                        .Add("brandId", brandId)
                        .str();
  return webapi::ReadNoReadMsgCountAnswer(webapi::HttpGet(url), count) ? 1 : 0;
}

int ZWebApiObj::GetMsgsByType(SiteMessageList& page, std::int32_t brandId, std::int32_t pageNumber) {
  std::string url = webapi::MessageUrl("/v5/message/getMsgsByType?", *this)
                        .Add("msgType", webapi::kSiteMessageType)
                        .Add("brandId", brandId)
                        .Add("page", pageNumber)
                        .Add("pageSize", webapi::kSiteMessagePageSize)
                        .str();
  return webapi::ReadMsgsByTypeAnswer(webapi::HttpGet(url), page) ? 1 : 0;
}

int ZWebApiObj::SetMsgRead(const std::string& msgIds) {
  // An empty list is sent as well: the page reports every page it showed.
  std::string url = webapi::MessageUrl("/v5/message/setRead?", *this).Add("msgIds", msgIds).str();
  return webapi::ReadSetMsgReadAnswer(webapi::HttpGet(url)) ? 1 : 0;
}
