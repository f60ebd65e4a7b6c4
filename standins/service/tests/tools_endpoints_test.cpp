// The tools host's three section-chooser endpoints against the stand-in
// program: the items of each kind of demo resource under ids unique in the
// answer, the same items on every call, and the refusals: a resource of
// another kind, an unknown or missing version id, a token that is missing,
// wrong or expired.
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "service/service_url.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "standins/service/tests/demo_teacher_test.h"
#include "testing/test_env.h"

namespace {

namespace demo = standin::demo;

constexpr char kToolsHost[] = "tools.brelo.example";
constexpr char kWordsPath[] = "/v1/tools/followread_words";
constexpr char kParagraphsPath[] = "/v1/tools/followread_text_paragraph";
constexpr char kExaminationPath[] = "/v1/tools/listen_speak_examination";

// Demo resources (demo_books.cpp's id scheme): book 3056, unit 1.
constexpr char kWordList[] = "v3056-102";
constexpr char kLessonWordList[] = "v3056-1-201";
constexpr char kText[] = "v3056-101";
constexpr char kListenSpeak[] = "v3056-151";
constexpr char kVideo[] = "v3057-131";

// Reads the response body as JSON. A failed request gives a null value, and parse errors are
// dropped, so a bad body makes the later field checks fail rather than this call.
Json::Value ParseBody(const httplib::Result& result) {
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  if (result) reader->parse(result->body.data(), result->body.data() + result->body.size(), &root, &errors);
  return root;
}

// Counts text as Chinese when any byte is a UTF-8 lead byte from 0xE4 to 0xE9. These start the
// three-byte sequences for U+4000 to U+9FFF, which covers the common CJK ideographs; for example
// U+4E00 encodes as E4 B8 80. ASCII bytes never fall in this range.
bool HasChinese(const std::string& text) {
  for (unsigned char c : text) {
    if (c >= 0xE4 && c <= 0xE9) return true;
  }
  return false;
}

class ToolsEndpointsTest : public DemoTeacherTest {
 protected:
  // The address the main program opens: path, authentication query, version.
  httplib::Result Ask(const std::string& path, const std::string& versionId) const {
    // Builds the target as the path, then "?", the authentication query, and the version. For
    // kWordsPath and kWordList that is "/v1/tools/followread_words?<auth>&versionid=v3056-102".
    return Get(kToolsHost, path + "?" + authQuery_ + "&versionid=" + versionId);
  }

};

TEST_F(ToolsEndpointsTest, EachKindListsItsItemsUnderUniqueIds) {
  struct Case {
    const char* path;
    const char* versionId;
    const char* idMark;  // ids are "<versionId><mark><n>"
    std::vector<const char*> fields;
    std::size_t atLeast;
  };
  // Two word-list cases share the words endpoint: a unit-level list ("v3056-102") and a
  // lesson-level one ("v3056-1-201"). The endpoint must accept both id shapes.
  const Case cases[] = {
      {kWordsPath, kWordList, "-w", {"word", "meaning"}, 8},
      {kWordsPath, kLessonWordList, "-w", {"word", "meaning"}, 8},
      {kParagraphsPath, kText, "-p", {"title", "text"}, 4},
      {kExaminationPath, kListenSpeak, "-q", {"title", "content"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.versionId);
    httplib::Result result = Ask(c.path, c.versionId);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    Json::Value answer = ParseBody(result);
    EXPECT_EQ(answer["ret"], 0);
    EXPECT_EQ(answer["errcode"], 0);
    EXPECT_EQ(answer["msg"], "success");
    const Json::Value& data = answer["data"];
    // The answer echoes the requested version id, so the caller can tell which resource the list
    // belongs to.
    EXPECT_EQ(data["versionId"], c.versionId);
    EXPECT_FALSE(data["resourceName"].asString().empty());
    const Json::Value& list = data["list"];
    ASSERT_TRUE(list.isArray());
    EXPECT_GE(list.size(), c.atLeast);
    // "total" must equal the number of items actually listed, not a larger count.
    EXPECT_EQ(data["total"].asUInt(), list.size());
    std::set<std::string> ids;
    for (const Json::Value& item : list) {
      const std::string id = item["id"].asString();
      // rfind with start position 0 only matches at the front, so this checks that the id starts
      // with the version id plus its mark, as in "v3056-151-q1".
      EXPECT_EQ(id.rfind(std::string(c.versionId) + c.idMark, 0), 0u) << id;
      EXPECT_EQ(id.find(','), std::string::npos) << "ids travel joined by commas: " << id;
      ids.insert(id);
      for (const char* field : c.fields) EXPECT_FALSE(item[field].asString().empty()) << id << " " << field;
    }
    // Every id went into a set, so equal sizes mean no two items share an id.
    EXPECT_EQ(ids.size(), list.size());
    // A second call lists the same: chosen ids stay meaningful.
    EXPECT_EQ(ParseBody(Ask(c.path, c.versionId))["data"], data);
  }
}

TEST_F(ToolsEndpointsTest, ItemsCarryTheirChineseTexts) {
  Json::Value words = ParseBody(Ask(kWordsPath, kWordList))["data"]["list"];
  ASSERT_FALSE(words.empty());
  for (const Json::Value& word : words) {
    // Each word item must pair an English word (no CJK lead bytes) with a meaning in Chinese.
    EXPECT_TRUE(HasChinese(word["meaning"].asString())) << word["meaning"];
    EXPECT_FALSE(HasChinese(word["word"].asString())) << word["word"];
  }
  // A unit's words and text are on its theme.
  struct Theme {
    const char* path;
    const char* versionId;  // unit's name
    const char* field;
    const char* expected;
  };
  const Theme themes[] = {
      {kWordsPath, "v3056-302", "word", "red"},                                       // Colours
      {kWordsPath, "v3058-202", "word", "pencil"},                                     // My schoolbag
      {kWordsPath, "v3060-102", "word", "bus"},                                        // How can I get there?
      {kParagraphsPath, "v3056-401", "text", "Welcome to the zoo! Look at the elephant."},  // At the zoo
      {kParagraphsPath, "v3056-101", "text", "Hello! I'm Sarah. What's your name?"},      // Hello!
  };
  for (const Theme& theme : themes) {
    SCOPED_TRACE(theme.versionId);
    std::set<std::string> shown;
    const Json::Value answer = ParseBody(Ask(theme.path, theme.versionId));
    for (const Json::Value& item : answer["data"]["list"]) {
      shown.insert(item[theme.field].asString());
    }
    // The set holds each shown text at most once, so a count of 1 only says the expected text
    // appears somewhere in the list.
    EXPECT_EQ(shown.count(theme.expected), 1u);
  }
  // The big questions are the paper's own, in its order.
  Json::Value questions = ParseBody(Ask(kExaminationPath, kListenSpeak))["data"]["list"];
  // The examination list gives exactly three big questions, in the order checked below.
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0]["title"], "第一大题 模仿朗读");
  EXPECT_EQ(questions[1]["title"], "第二大题 情景问答");
  EXPECT_EQ(questions[2]["title"], "第三大题 话题简述");
  // Question ids are numbered from 1, so the first question's id is the version id plus "-q1".
  EXPECT_EQ(questions[0]["id"], std::string(kListenSpeak) + "-q1");
  EXPECT_GT(questions[0]["score"].asDouble(), 0.0);
}

TEST_F(ToolsEndpointsTest, RefusesVersionsThatAreNotOfItsKind) {
  struct Case {
    const char* path;
    std::string query;  // after the authentication query
    int errcode;
  };
  // An unknown id, or a resource of another kind, gives errcode 20004. A missing or empty
  // versionid gives 10002. Example: asking the words endpoint for the text "v3056-101" is refused
  // with 20004.
  const Case cases[] = {
      {kWordsPath, "&versionid=v9999-999", 20004},
      {kWordsPath, std::string("&versionid=") + kText, 20004},
      {kParagraphsPath, std::string("&versionid=") + kListenSpeak, 20004},
      {kExaminationPath, std::string("&versionid=") + kWordList, 20004},
      {kExaminationPath, std::string("&versionid=") + kVideo, 20004},
      {kParagraphsPath, "", 10002},
      {kParagraphsPath, "&versionid=", 10002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + c.query);
    // The query is appended as is, so the empty and "&versionid=" cases reach the service with no
    // version or an empty one.
    httplib::Result result = Get(kToolsHost, std::string(c.path) + "?" + authQuery_ + c.query);
    ASSERT_TRUE(result);
    // Refusals still come back with HTTP 200; the failure is carried only by ret, errcode and msg
    // in the body.
    EXPECT_EQ(result->status, 200);
    Json::Value answer = ParseBody(result);
    EXPECT_NE(answer["ret"].asInt(), 0);
    EXPECT_EQ(answer["errcode"].asInt(), c.errcode);
    EXPECT_FALSE(answer["msg"].asString().empty());
    // A refusal must not carry a list, so a client cannot mistake an error for an empty choice.
    EXPECT_FALSE(answer.isMember("data") && answer["data"].isMember("list"));
  }
}

TEST_F(ToolsEndpointsTest, RefusesATokenThatIsMissingWrongOrExpired) {
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  const std::string version = std::string("&versionid=") + kWordList;
  // One target has no authentication query at all. The other has a well-formed query built from
  // the real client id but with a made-up token.
  const std::vector<std::pair<const char*, std::string>> targets{
      {"no query", std::string(kWordsPath) + "?versionid=" + kWordList},
      {"wrong token", std::string(kWordsPath) + "?" + webapi::BuildAuthQuery(brand.clientid, "forged", "x") + version},
  };
  for (const auto& [what, target] : targets) {
    SCOPED_TRACE(what);
    httplib::Result result = Get(kToolsHost, target);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 401);
    EXPECT_EQ(result->body, "401");
  }
  // Confirms the same request succeeds first, so the 401 after ExpireTokens can only come from the
  // expiry.
  ASSERT_EQ(Ask(kWordsPath, kWordList)->status, 200);
  ASSERT_TRUE(service_.ExpireTokens("demo"));
  httplib::Result expired = Ask(kWordsPath, kWordList);
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->status, 401);
}

TEST_F(ToolsEndpointsTest, AnswersOnlyOnTheServiceHosts) {
  // The same path and valid authentication on a host the service does not serve gives 404, not an
  // answer.
  httplib::Result other = Get("tools.elsewhere.example", std::string(kWordsPath) + "?" + authQuery_ +
                                                            "&versionid=" + kWordList);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);
}

}  // namespace

namespace {

// A web view sent to the stand-in as its proxy asks with the whole address
// in the request line and maybe no Host header: answered as if asked
// directly.
TEST_F(ToolsEndpointsTest, ARequestMadeThroughTheStandinAsProxyIsServedForItsAddress) {
  // The full URL goes as the request target to the service's own port, the way a proxied web view
  // sends it. Routing must therefore follow the host inside the target.
  const std::string address = std::string("http://") + kToolsHost + kWordsPath + "?" + authQuery_ +
                              "&versionid=" + kWordList;
  httplib::Client client("127.0.0.1", service_.port());
  httplib::Result viaProxy = client.Get(address.c_str());
  ASSERT_TRUE(viaProxy);
  ASSERT_EQ(viaProxy->status, 200);
  // The proxied answer must match a direct one field for field.
  EXPECT_EQ(ParseBody(viaProxy)["data"], ParseBody(Ask(kWordsPath, kWordList))["data"]);

  // An absolute address naming a host the service does not serve gets 404, even though it arrives
  // on the same port.
  const std::string otherHost = std::string("http://elsewhere.example") + kWordsPath + "?versionid=1";
  httplib::Result unknown = client.Get(otherHost.c_str());
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

}  // namespace
