// Site-message endpoints of the stand-in, on the message host: one page of
// the signed-in user's messages of a type, newest first; the number of
// those still unread; and marking messages read. A user sees and marks
// only messages addressed to him; read state is kept in the store, so a
// page marked read is counted and listed as read afterwards.
#include <ctime>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

constexpr std::int64_t kMessagesMaxPageSize = 100;

Json::Value MessageElement(const SqlRow& row) {
  Json::Value message(Json::objectValue);
  message["msgId"] = Json::Int64(row.Int(0));
  message["title"] = row.Text(1);
  message["brandId"] = Json::Int64(row.Int(2));
  message["msgType"] = Json::Int64(row.Int(3));
  message["senderId"] = Json::Int64(row.Int(4));
  message["senderName"] = row.Text(5);
  message["msgIntr"] = row.Text(6);
  message["publishDate"] = ServiceTimeText(row.Int(7));
  message["msgStatus"] = row.Int(8) != 0 ? 1 : 0;
  Json::Value body(Json::objectValue);
  body["imgUrl"] = row.Text(9);
  body["content"] = row.Text(10);
  message["content"] = body;
  return message;
}

void GetMsgsByType(Call& call) {
  std::optional<std::int64_t> msgType = RequireIntParam(call, "msgType");
  if (!msgType) return;
  std::optional<std::int64_t> page = RequireIntParam(call, "page");
  if (!page) return;
  std::optional<std::int64_t> pageSize = RequireIntParam(call, "pageSize");
  if (!pageSize || !RequireOwnBrand(call, "brandId")) return;
  if (*page < 1 || *pageSize < 1 || *pageSize > kMessagesMaxPageSize) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "分页参数错误");
    return;
  }
  StandinStore& store = call.store();
  const std::int64_t brandId = call.brand().brandId;
  std::optional<SqlRow> count = store.QueryOne(
      "SELECT COUNT(*) FROM site_messages WHERE user_id = ? AND msg_type = ? AND brand_id = ?",
      {call.userId(), *msgType, brandId});
  const std::int64_t total = count ? count->Int(0) : 0;
  Json::Value list(Json::arrayValue);
  for (const SqlRow& row : store.Query(
           "SELECT msg_id, title, brand_id, msg_type, sender_id, sender_name, msg_intr, published_at, read_at,"
           " img_url, content FROM site_messages WHERE user_id = ? AND msg_type = ? AND brand_id = ?"
           " ORDER BY published_at DESC, msg_id DESC LIMIT ? OFFSET ?",
           {call.userId(), *msgType, brandId, *pageSize, (*page - 1) * *pageSize})) {
    list.append(MessageElement(row));
  }
  Json::Value data(Json::objectValue);
  data["page"] = Json::Int64(*page);
  data["pageSize"] = Json::Int64(*pageSize);
  data["pageCount"] = Json::Int64((total + *pageSize - 1) / *pageSize);
  data["totalCount"] = Json::Int64(total);
  data["pageList"] = list;
  call.AnswerSuccess(data);
}

void GetNoReadMsgCount(Call& call) {
  std::optional<std::int64_t> msgType = RequireIntParam(call, "msgType");
  if (!msgType || !RequireOwnBrand(call, "brandId")) return;
  std::optional<SqlRow> count = call.store().QueryOne(
      "SELECT COUNT(*) FROM site_messages WHERE user_id = ? AND msg_type = ? AND brand_id = ? AND read_at = 0",
      {call.userId(), *msgType, std::int64_t{call.brand().brandId}});
  call.AnswerSuccess(Json::Int64(count ? count->Int(0) : 0));
}

// "data" is how many messages became read; ids of messages the user does
// not hold, or already read, change nothing.
void SetRead(Call& call) {
  if (!call.HasParam("msgIds")) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数msgIds");
    return;
  }
  // An empty page reports an empty list: nothing to mark.
  if (call.Param("msgIds").empty()) {
    call.AnswerSuccess(0);
    return;
  }
  std::optional<std::vector<std::int64_t>> ids = RequireIdListParam(call, "msgIds");
  if (!ids) return;
  StandinStore& store = call.store();
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  std::int64_t marked = 0;
  StandinStore::Transaction transaction(store);
  for (std::int64_t msgId : *ids) {
    std::optional<SqlRow> unread =
        store.QueryOne("SELECT 1 FROM site_messages WHERE msg_id = ? AND user_id = ? AND read_at = 0",
                       {msgId, call.userId()});
    if (!unread) continue;
    if (!store.Execute("UPDATE site_messages SET read_at = ? WHERE msg_id = ?", {now, msgId})) {
      call.AnswerRefusal(kRefusedRet, kBadParameterCode, "标记已读失败");
      return;
    }
    ++marked;
  }
  if (!transaction.Commit()) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "标记已读失败");
    return;
  }
  call.AnswerSuccess(Json::Int64(marked));
}

}  // namespace

void AddMessageEndpoints(EndpointTable& table) {
  const HostRoles message = static_cast<HostRoles>(HostRole::kMessage);
  table.Add({"GET", "/v5/message/getMsgsByType", message, Access::kToken, GetMsgsByType});
  table.Add({"GET", "/v5/message/getNoReadMsgCountByType", message, Access::kToken, GetNoReadMsgCount});
  table.Add({"GET", "/v5/message/setRead", message, Access::kToken, SetRead});
}

}  // namespace standin
