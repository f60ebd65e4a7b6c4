// The site-message operations against the stand-in service: the teacher's
// notices page by page as the service keeps them, the unread count, marking
// a shown page read and what that does to the count and the next listing,
// values that reach the service intact, and answers of every shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "standins/service/demo_messages_video.h"

namespace {

using service_test::CallOutcome;
using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::StandinRows;
using service_test::StandinTest;
using service_test::SuccessWithData;
using Rows = std::vector<std::vector<std::string>>;
namespace demo = standin::demo;

constexpr char kPagePath[] = "/v5/message/getMsgsByType";
constexpr char kCountPath[] = "/v5/message/getNoReadMsgCountByType";
constexpr char kReadPath[] = "/v5/message/setRead";
constexpr std::int32_t kBrandId = 556353970;
const std::string kBrandText = std::to_string(kBrandId);

std::string Text(std::int64_t number) { return std::to_string(number); }

// The ids of a page as the site-message page reports them.
std::string JoinedIds(const std::vector<SiteMessageRecord>& messages) {
  std::string ids;
  for (const SiteMessageRecord& message : messages) ids += (ids.empty() ? "" : ",") + Text(message.msgId);
  return ids;
}

Rows AsRows(const std::vector<SiteMessageRecord>& messages) {
  Rows rows;
  for (const SiteMessageRecord& m : messages) {
    rows.push_back({Text(m.msgId), m.title, Text(m.brandId), Text(m.msgType), Text(m.senderId), m.senderName,
                    m.msgIntr, m.publishDate, Text(m.msgStatus), m.imgUrl, m.content});
  }
  return rows;
}

class SiteMessageTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    if (HasFatalFailure()) return;
    TokenRecord token;
    ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "success");
  }

  Rows Standin(const std::string& sql) { return StandinRows(service_, sql); }

  // The teacher's notices as the service keeps them, newest first, with
  // the date in China time as the service writes it.
  Rows StoredNotices(std::int32_t userId) {
    return Standin(
        "SELECT msg_id, title, brand_id, msg_type, sender_id, sender_name, msg_intr,"
        " datetime(published_at + 28800, 'unixepoch'), read_at != 0, img_url, content FROM site_messages"
        " WHERE msg_type = 30 AND user_id = " +
        Text(userId) + " ORDER BY published_at DESC, msg_id DESC");
  }

  std::int64_t StoredUnread(std::int32_t userId) {
    return std::stoll(Standin("SELECT COUNT(*) FROM site_messages WHERE msg_type = 30 AND read_at = 0 AND user_id = " +
                              Text(userId))[0][0]);
  }
};

TEST_F(SiteMessageTest, PagesListTheTeachersNoticesNewestFirstTenAtATime) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const Rows stored = StoredNotices(demo::kTeacherUserId);
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(demo::kTeacherSiteMessageCount));

  SiteMessageList page;
  ASSERT_EQ(client_->GetMsgsByType(page, kBrandId, 1), 1);
  EXPECT_EQ(page.page, 1);
  EXPECT_EQ(page.pageSize, 10u);
  EXPECT_EQ(page.pageCount, 2);
  EXPECT_EQ(page.totalCount, demo::kTeacherSiteMessageCount);
  EXPECT_EQ(AsRows(page.messages), Rows(stored.begin(), stored.begin() + 10));

  // The page's list is not emptied by the call: the second page follows.
  ASSERT_EQ(client_->GetMsgsByType(page, kBrandId, 2), 1);
  EXPECT_EQ(page.page, 2);
  EXPECT_EQ(AsRows(page.messages), stored);
  // The notices are told apart by their type, and a picture is optional.
  bool withPicture = false;
  bool withoutPicture = false;
  for (const SiteMessageRecord& message : page.messages) {
    EXPECT_EQ(message.msgType, 30);
    (message.imgUrl.empty() ? withoutPicture : withPicture) = true;
  }
  EXPECT_TRUE(withPicture && withoutPicture);
  bool intact = false;
  for (const SiteMessageRecord& message : page.messages) {
    intact |= message.content.find("& 常见问题，\n欢迎") != std::string::npos;
  }
  EXPECT_TRUE(intact) << "a body with \"&\" and a line break arrives as written";

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kPagePath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].host, "msg.brelo.example");
  EXPECT_EQ(sent[0].target, std::string(kPagePath) + "?" + client_->GetAuthQuery() + "&msgType=30&brandId=" +
                                kBrandText + "&page=1&pageSize=10");
  EXPECT_EQ(sent[1].params["page"], "2");
  EXPECT_EQ(testenv::ReadFile(logs.userPath).find("getMsgsByType"), std::string::npos) << "the call logs nothing";

  // Beyond the last page the service lists nothing but still counts.
  SiteMessageList beyond;
  ASSERT_EQ(client_->GetMsgsByType(beyond, kBrandId, 3), 1);
  EXPECT_EQ(beyond.pageCount, 2);
  EXPECT_TRUE(beyond.messages.empty());
}

TEST_F(SiteMessageTest, MarkingAShownPageReadLowersTheCountAndChangesTheListing) {
  std::int32_t count = -1;
  ASSERT_EQ(client_->GetNoReadMsgCount(count, kBrandText), 1);
  EXPECT_EQ(count, demo::kTeacherUnreadSiteMessages);
  EXPECT_EQ(count, StoredUnread(demo::kTeacherUserId));
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kCountPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "msg.brelo.example");
  EXPECT_TRUE(sent[0].target.ends_with("&msgType=30&brandId=" + kBrandText)) << sent[0].target;

  // Another teacher cannot mark the demo teacher's notices.
  SiteMessageList first;
  ASSERT_EQ(client_->GetMsgsByType(first, kBrandId, 1), 1);
  const std::string ids = JoinedIds(first.messages);
  {
    ZWebApiObj& other = service_test::FreshClient();
    service_test::BecomeSignedInUser(demo::kSecondTeacherUserId);
    TokenRecord token;
    ASSERT_EQ(other.RequestToken(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword, token), "success");
    EXPECT_EQ(other.SetMsgRead(ids), 1);
    std::int32_t theirs = -1;
    ASSERT_EQ(other.GetNoReadMsgCount(theirs, kBrandText), 1);
    EXPECT_EQ(theirs, StoredUnread(demo::kSecondTeacherUserId));
    EXPECT_EQ(StoredUnread(demo::kTeacherUserId), demo::kTeacherUnreadSiteMessages);
  }
  client_ = &service_test::FreshClient();
  service_test::BecomeSignedInUser(demo::kTeacherUserId);
  TokenRecord token;
  ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "success");
  ASSERT_TRUE(service_.ForgetRequests());

  // The page reports what it showed; the unread notices are all on page 1.
  ASSERT_EQ(client_->SetMsgRead(ids), 1);
  sent = service_.RequestsTo(kReadPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["msgIds"], ids);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ','), 9);
  EXPECT_EQ(client_->GetNoReadMsgCount(count, kBrandText), 1);
  EXPECT_EQ(count, 0) << "a count of 0 is an answer too";
  EXPECT_EQ(StoredUnread(demo::kTeacherUserId), 0);
  SiteMessageList again;
  ASSERT_EQ(client_->GetMsgsByType(again, kBrandId, 1), 1);
  for (const SiteMessageRecord& message : again.messages) EXPECT_EQ(message.msgStatus, 1) << message.msgId;

  // An empty page reports an empty list, which is sent as well.
  ASSERT_TRUE(service_.ForgetRequests());
  EXPECT_EQ(client_->SetMsgRead(""), 1);
  sent = service_.RequestsTo(kReadPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].target.ends_with("&msgIds=")) << sent[0].target;
}

// The service's own refusals, and values that must reach it as they are
// (they are percent-encoded, so a stray "&" cannot add a parameter).
TEST_F(SiteMessageTest, RefusalsOfTheServiceFailWithoutTouchingTheCallersRecords) {
  SiteMessageList page;
  page.page = 9;
  page.messages.resize(1);
  const SiteMessageList before = page;
  EXPECT_EQ(client_->GetMsgsByType(page, kBrandId + 1, 1), 0) << "another brand";
  EXPECT_EQ(page, before);
  EXPECT_EQ(client_->GetMsgsByType(page, kBrandId, 0), 0) << "pages count from 1";
  EXPECT_EQ(page, before);

  std::int32_t count = 42;
  const std::string odd = "556353970&brandId=1 #";
  EXPECT_EQ(client_->GetNoReadMsgCount(count, odd), 0);
  EXPECT_EQ(count, 42);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kCountPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["brandId"], odd);

  EXPECT_EQ(client_->SetMsgRead("5001,第二条"), 0);
  EXPECT_EQ(service_.RequestsTo(kReadPath).at(0).params["msgIds"], "5001,第二条");
  EXPECT_EQ(StoredUnread(demo::kTeacherUserId), demo::kTeacherUnreadSiteMessages);
}

TEST_F(SiteMessageTest, APageElementIsReadWholeAndAMessageWithoutBodyHasNone) {
  const std::string data = R"({"page":2,"pageSize":10,"pageCount":3,"totalCount":25,"pageList":[)"
                           R"({"msgId":77,"title":"标题","brandId":556353970,"msgType":30,"senderId":3001,)"
                           R"("senderName":"周晓明","msgIntr":"简介","publishDate":"2023-11-09 19:30:00",)"
                           R"("msgStatus":1,"extra":{"x":1},)"
                           R"("content":{"imgUrl":"http://a/b.png","content":"正文 &#"}},)"
                           R"({"msgId":78,"title":"无正文","senderName":123,"content":null}]})";
  ASSERT_TRUE(service_.QueueCannedAnswer(kPagePath, 200, SuccessWithData(data)));
  SiteMessageList page;
  ASSERT_EQ(client_->GetMsgsByType(page, kBrandId, 2), 1);
  SiteMessageRecord full{77, "标题", 556353970, 30, 3001, "周晓明", "简介", "2023-11-09 19:30:00", 1,
                         "http://a/b.png", "正文 &#"};
  SiteMessageRecord bare;
  bare.msgId = 78;
  bare.title = "无正文";
  bare.senderName = "123";
  EXPECT_EQ(page.messages, (std::vector<SiteMessageRecord>{full, bare}));
  EXPECT_EQ(page.totalCount, 25);
}

// Every operation with answers of every shape. The outcome shows the
// result and what the caller's records hold afterwards.
TEST_F(SiteMessageTest, EachOperationAcceptsOnlyTheConventionsSuccess) {
  std::map<std::string, CannedOperation> operations;
  operations[kCountPath] = {[](ZWebApiObj& client) {
    std::int32_t count = -5;
    int result = client.GetNoReadMsgCount(count, kBrandText);
    return service_test::Uncached(Text(result) + " count " + Text(count), count != -5);
  }};
  operations[kPagePath] = {[](ZWebApiObj& client) {
    SiteMessageList page{9, 9, 9, 9, {SiteMessageRecord{}}};
    const SiteMessageList before = page;
    int result = client.GetMsgsByType(page, kBrandId, 1);
    std::string shown = Text(result) + " " + Text(page.page) + "," + Text(page.pageSize) + "," +
                        Text(page.pageCount) + "," + Text(page.totalCount) + " +" + Text(page.messages.size() - 1);
    return service_test::Uncached(shown, !(page == before));
  }};
  operations[kReadPath] = {[](ZWebApiObj& client) { return service_test::Uncached(Text(client.SetMsgRead("5001"))); }};

  const std::string refused = R"({"ret":1,"errcode":20001,"msg":"品牌不存在","data":3})";
  const std::string wrongCase = R"({"ret":0,"errcode":0,"msg":"Success","data":3})";
  const std::string codeSaysNo = R"({"ret":0,"errcode":3,"msg":"success","data":3})";
  const std::string noData = R"({"ret":0,"errcode":0,"msg":"success"})";
  std::string tenMessages;
  for (int i = 0; i < 10; ++i) tenMessages += (i ? "," : "") + std::string(R"({"msgId":)") + Text(i) + "}";
  const std::string untouched = "0 9,9,9,9 +0";
  const std::string failedCount = "0 count -5";
  const std::vector<CannedCase> cases{
      {"empty", kCountPath, "", failedCount},
      {"not JSON", kCountPath, "<html>502</html>", failedCount},
      {"token refused", kCountPath, "401", failedCount},
      {"top level null", kCountPath, "null", failedCount},
      {"top level a number", kCountPath, "7", failedCount},
      {"top level an array", kCountPath, R"([{"ret":0}])", failedCount},
      {"ret missing", kCountPath, R"({"errcode":0,"msg":"success","data":3})", failedCount},
      {"errcode missing", kCountPath, R"({"ret":0,"msg":"success","data":3})", failedCount},
      {"msg missing", kCountPath, R"({"ret":0,"errcode":0,"data":3})", failedCount},
      {"ret a text", kCountPath, R"({"ret":"0","errcode":0,"msg":"success","data":3})", failedCount},
      {"refused", kCountPath, refused, failedCount},
      {"msg differs in case", kCountPath, wrongCase, failedCount},
      {"errcode not 0", kCountPath, codeSaysNo, failedCount},
      {"data missing", kCountPath, noData, failedCount},
      {"data a text", kCountPath, SuccessWithData(R"("3")"), failedCount},
      {"data an object", kCountPath, SuccessWithData(R"({"count":3})"), failedCount},
      {"data an array", kCountPath, SuccessWithData("[3]"), failedCount},
      {"data too large", kCountPath, SuccessWithData("4294967296"), failedCount},
      {"data null", kCountPath, SuccessWithData("null"), "1 count 0", true},
      {"data 0", kCountPath, SuccessWithData("0"), "1 count 0", true},
      {"data 4", kCountPath, SuccessWithData("4"), "1 count 4", true},

      {"empty", kPagePath, "", untouched},
      {"token refused", kPagePath, "401", untouched},
      {"top level null", kPagePath, "null", untouched},
      {"top level a text", kPagePath, R"("success")", untouched},
      {"msg missing", kPagePath, R"({"ret":0,"errcode":0,"data":{}})", untouched},
      {"refused", kPagePath, refused, untouched},
      {"msg differs in case", kPagePath, wrongCase, untouched},
      {"errcode not 0", kPagePath, codeSaysNo, untouched},
      {"data missing", kPagePath, noData, untouched},
      {"data an array", kPagePath, SuccessWithData("[]"), untouched},
      {"page a text", kPagePath, SuccessWithData(R"({"page":"2"})"), untouched},
      {"pageSize below 0", kPagePath, SuccessWithData(R"({"page":1,"pageSize":-1})"), untouched},
      {"data null", kPagePath, SuccessWithData("null"), "1 0,0,0,0 +0", true},
      {"no pageList", kPagePath, SuccessWithData(R"({"page":1,"pageSize":10,"pageCount":1})"), "1 1,10,1,0 +0",
       true},
      {"pageList null", kPagePath, SuccessWithData(R"({"page":1,"pageSize":10,"pageList":null})"), "1 1,10,0,0 +0",
       true},
      {"pageList empty", kPagePath, SuccessWithData(R"({"page":1,"pageSize":10,"pageList":[]})"), "1 1,10,0,0 +0",
       true},
      {"ten of 25", kPagePath,
       SuccessWithData(R"({"page":2,"pageSize":10,"pageCount":3,"totalCount":25,"pageList":[)" + tenMessages + "]}"),
       "1 2,10,3,25 +10", true},
      // The numbers are written before the messages are read.
      {"pageList an object", kPagePath, SuccessWithData(R"({"page":1,"pageSize":10,"pageList":{"msgId":1}})"),
       "0 1,10,0,0 +0", true},
      {"element a number", kPagePath, SuccessWithData(R"({"page":1,"pageSize":10,"pageList":[{"msgId":1},2]})"),
       "0 1,10,0,0 +0", true},
      {"content a text", kPagePath, SuccessWithData(R"({"page":1,"pageSize":10,"pageList":[{"content":"正文"}]})"),
       "0 1,10,0,0 +0", true},
      {"imgUrl an object", kPagePath,
       SuccessWithData(R"({"page":1,"pageSize":10,"pageList":[{"content":{"imgUrl":{}}}]})"), "0 1,10,0,0 +0", true},

      {"empty", kReadPath, "", "0"},
      {"not JSON", kReadPath, "{", "0"},
      {"top level null", kReadPath, "null", "0"},
      {"errcode a text", kReadPath, R"({"ret":0,"errcode":"0","msg":"success"})", "0"},
      {"refused", kReadPath, refused, "0"},
      {"msg differs in case", kReadPath, wrongCase, "0"},
      {"ret not 0", kReadPath, R"({"ret":2,"errcode":0,"msg":"success"})", "0"},
      {"success without data", kReadPath, noData, "1"},
      {"success with any data", kReadPath, SuccessWithData(R"({"x":[1]})"), "1"},
  };
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

}  // namespace
