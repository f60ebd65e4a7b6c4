// What every service operation reads and writes through: the answer
// convention, the checked member accessors, the compact request bodies, the
// lenient UTF-8 decoding, URLs with their encoded values, and the answer
// readers of the token grant and the class list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/json_fields.h"
#include "service/json_text.h"
#include "service/service_answer.h"
#include "service/service_url.h"
#include "service/web_api_classes.h"
#include "service/web_api_obj.h"
#include "service/web_api_text.h"
#include "service/web_api_token.h"

namespace {

using webapi::AnswerFault;

// One shape of answer, with the fault ServiceAnswer::Read reports and the result text under each
// of the two text families.
struct ConventionCase {
  const char* name;
  std::string body;
  AnswerFault fault;
  const char* connectText;  // ResultText with the "连接服务器失败" family
  const char* cannotText;   // ResultText with the "无法连接服务器" family
};

TEST(ServiceAnswer, EachShapeOfAnswerFailsItsOwnWay) {
  // The cases run from no body, through texts that do not parse, through parsed values of the
  // wrong shape, to refusals and successes. Success here needs msg to be exactly success and both
  // codes to convert to 0. For example, ret 0.4 and errcode false both convert to 0, while errcode
  // 3 with ret 0 refuses, and a refusal's text is its msg.
  const std::vector<ConventionCase> cases{
      {"empty body", "", AnswerFault::kNoAnswer, "连接服务器失败", "无法连接服务器"},
      {"refused token text", "Token失效", AnswerFault::kNotJson, "JSON解析失败", "JSON解析错误"},
      {"html error page", "<html>502</html>", AnswerFault::kNotJson, "JSON解析失败", "JSON解析错误"},
      {"nesting beyond the limit", std::string(100000, '['), AnswerFault::kNotJson, "JSON解析失败", "JSON解析错误"},
      {"bare number", "401", AnswerFault::kMalformed, "服务器应答格式错误", "服务器应答格式错误"},
      {"top-level array", R"([{"ret":0,"errcode":0,"msg":"success"}])", AnswerFault::kMalformed,
       "服务器应答格式错误", "服务器应答格式错误"},
      {"top-level null", "null", AnswerFault::kMalformed, "服务器应答格式错误", "服务器应答格式错误"},
      {"msg missing", R"({"ret":0,"errcode":0})", AnswerFault::kMalformed, "服务器应答格式错误",
       "服务器应答格式错误"},
      {"ret as text", R"({"ret":"0","errcode":0,"msg":"success"})", AnswerFault::kMalformed,
       "服务器应答格式错误", "服务器应答格式错误"},
      {"errcode out of range", R"({"ret":0,"errcode":1e20,"msg":"success"})", AnswerFault::kMalformed,
       "服务器应答格式错误", "服务器应答格式错误"},
      {"msg as object", R"({"ret":0,"errcode":0,"msg":{}})", AnswerFault::kMalformed, "服务器应答格式错误",
       "服务器应答格式错误"},
      {"msg differs in case", R"({"ret":0,"errcode":0,"msg":"Success","data":[]})", AnswerFault::kRefused,
       "Success", "Success"},
      {"refusal", R"({"ret":1,"errcode":10004,"msg":"用户密码错误"})", AnswerFault::kRefused, "用户密码错误",
       "用户密码错误"},
      {"errcode alone refuses", R"({"ret":0,"errcode":3,"msg":"success"})", AnswerFault::kRefused, "success",
       "success"},
      {"success", R"({"ret":0,"errcode":0,"msg":"success","data":null})", AnswerFault::kNone, "success",
       "success"},
      {"codes converted as jsoncpp does", R"({"ret":0.4,"errcode":false,"msg":"success"})", AnswerFault::kNone,
       "success", "success"},
  };
  for (const ConventionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Read gets the raw body, just as a call returns it, including the refused-token text and an
    // empty string.
    webapi::ServiceAnswer answer = webapi::ServiceAnswer::Read(c.body);
    EXPECT_EQ(answer.fault(), c.fault);
    // Succeeded must agree with the fault: true for kNone and false for every other fault.
    EXPECT_EQ(answer.Succeeded(), c.fault == AnswerFault::kNone);
    // In these cases only kNoAnswer and kNotJson give different texts per family. A malformed
    // answer gives the same text under both, and refusals and successes give their msg.
    EXPECT_EQ(answer.ResultText(webapi::kConnectFailedTexts), c.connectText);
    EXPECT_EQ(answer.ResultText(webapi::kCannotConnectTexts), c.cannotText);
  }
}

TEST(ServiceAnswer, SuccessWithoutDataIsMalformedOnceDataIsRequired) {
  webapi::ServiceAnswer withoutData = webapi::ServiceAnswer::Read(R"({"ret":0,"errcode":0,"msg":"success"})");
  EXPECT_TRUE(withoutData.Succeeded());
  // RequireData on a success without data returns null and also changes the fault to kMalformed,
  // so the result text switches from msg to the malformed-answer text.
  EXPECT_EQ(withoutData.RequireData(), nullptr);
  EXPECT_EQ(withoutData.fault(), AnswerFault::kMalformed);
  EXPECT_EQ(withoutData.ResultText(webapi::kConnectFailedTexts), "服务器应答格式错误");

  webapi::ServiceAnswer withData = webapi::ServiceAnswer::Read(R"({"ret":0,"errcode":0,"msg":"success","data":7})");
  const Json::Value* data = withData.RequireData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->asInt(), 7);

  // A refused answer carrying data still gives null, and its fault stays kRefused instead of
  // becoming kMalformed.
  webapi::ServiceAnswer refused = webapi::ServiceAnswer::Read(R"({"ret":1,"errcode":0,"msg":"no","data":7})");
  EXPECT_EQ(refused.RequireData(), nullptr);
  EXPECT_EQ(refused.fault(), AnswerFault::kRefused);
}

TEST(ServiceAnswer, LooserRulesAcceptWhatTheirOperationsAccept) {
  const std::string retThree = R"({"ret":3,"errcode":0,"msg":"success"})";
  const std::string msgOk = R"({"ret":0,"errcode":0,"msg":"ok"})";
  using webapi::SuccessRule;
  // The default rule refuses ret 3, although msg says success.
  EXPECT_FALSE(webapi::ServiceAnswer::Read(retThree).Succeeded());
  // kMsgOnly judges by msg alone, so ret 3 passes. kRetAndErrcode judges by the codes alone, so
  // the same answer fails.
  EXPECT_TRUE(webapi::ServiceAnswer::Read(retThree, SuccessRule::kMsgOnly).Succeeded());
  EXPECT_FALSE(webapi::ServiceAnswer::Read(retThree, SuccessRule::kRetAndErrcode).Succeeded());
  // With both codes 0, kRetAndErrcode accepts msg ok, while kMsgOnly refuses it because msg is not
  // success.
  EXPECT_TRUE(webapi::ServiceAnswer::Read(msgOk, SuccessRule::kRetAndErrcode).Succeeded());
  EXPECT_FALSE(webapi::ServiceAnswer::Read(msgOk, SuccessRule::kMsgOnly).Succeeded());
}

TEST(JsonFields, ConvertLikeJsoncppButReportTheWrongKindInsteadOfThrowing) {
  Json::Value object = *webapi::ParseJsonText(
      R"({"int":42,"real":-7.9,"big":4294967297,"huge":1e300,"neg":-2147483648,"yes":true,"nul":null,)"
      R"("text":"一班","numtext":"12","obj":{},"arr":[1]})");
  webapi::JsonFields fields(object);
  EXPECT_EQ(fields.Int("int"), 42);
  // A real is cut toward zero, so -7.9 gives -7, as jsoncpp's asInt does.
  EXPECT_EQ(fields.Int("real"), -7);
  // The smallest int32 still fits and reads back unchanged.
  EXPECT_EQ(fields.Int("neg"), -2147483648);
  // true reads as 1, and null or an absent key reads as 0; none of these clears ok, as the check
  // below shows.
  EXPECT_EQ(fields.Int("yes"), 1);
  EXPECT_EQ(fields.Int("nul"), 0);
  EXPECT_EQ(fields.Int("absent"), 0);
  // 4294967297 is 2^32 + 1. Int64 reads it whole, and cutting it to 32 bits leaves 1, while Int
  // itself refuses it below.
  EXPECT_EQ(fields.Int64("big"), 4294967297);
  EXPECT_EQ(static_cast<std::int32_t>(fields.Int64("big")), 1);
  // Text converts a number or a boolean to its text, e.g. 42 to "42" and true to "true".
  EXPECT_EQ(fields.Text("int"), "42");
  EXPECT_EQ(fields.Text("yes"), "true");
  EXPECT_EQ(fields.Text("text"), "一班");
  EXPECT_TRUE(fields.Bool("int"));
  EXPECT_DOUBLE_EQ(fields.Double("real"), -7.9);
  // Every read above converted, so the reader still reports ok.
  EXPECT_TRUE(fields.ok());

  struct WrongKind {
    const char* key;
    bool (*read)(webapi::JsonFields&, const char*);
  };
  // In each case the accessor cannot convert the member: an int beyond int32 for Int, 1e300 for
  // Int64, digits written as text for Int, an object for Text, an array for Bool, a text for
  // Double. Each returns its default instead of throwing.
  const std::vector<WrongKind> wrong{
      {"big", [](webapi::JsonFields& f, const char* k) { return f.Int(k) == 0; }},
      {"huge", [](webapi::JsonFields& f, const char* k) { return f.Int64(k) == 0; }},
      {"numtext", [](webapi::JsonFields& f, const char* k) { return f.Int(k) == 0; }},
      {"obj", [](webapi::JsonFields& f, const char* k) { return f.Text(k).empty(); }},
      {"arr", [](webapi::JsonFields& f, const char* k) { return !f.Bool(k); }},
      {"text", [](webapi::JsonFields& f, const char* k) { return f.Double(k) == 0.0; }},
  };
  for (const WrongKind& c : wrong) {
    SCOPED_TRACE(c.key);
    // A fresh reader per case, so the ok() checked is decided by this case's read alone, not by an
    // earlier failure.
    webapi::JsonFields reading(object);
    EXPECT_TRUE(c.read(reading, c.key)) << "the default comes back";
    EXPECT_FALSE(reading.ok());
  }

  const Json::Value array(Json::arrayValue);
  // Reading a key from a value that is not an object returns the default and clears ok.
  webapi::JsonFields notAnObject(array);
  EXPECT_EQ(notAnObject.Int("int"), 0);
  EXPECT_FALSE(notAnObject.ok());
}

TEST(JsonText, BodiesAreCompactWithKeysInByteOrderAndUtf8Texts) {
  Json::Value body(Json::objectValue);
  body["workId"] = 7;
  body["b"] = "一班";
  body["B"] = Json::Value(Json::arrayValue);
  body["a"]["z"] = true;
  body["a"]["Z"] = 1.5;
  body["\xC3\xA9"] = 0;  // é sorts after every ASCII key
  EXPECT_EQ(webapi::CompactJson(body), R"({"B":[],"a":{"Z":1.5,"z":true},"b":"一班","workId":7,"é":0})");
}

TEST(JsonText, ParseAcceptsAnyTopLevelValueAndRefusesNonJson) {
  // Any top-level value parses, a bare number included; turning such a value down as an answer is
  // left to ServiceAnswer.
  EXPECT_TRUE(webapi::ParseJsonText("401").has_value());
  EXPECT_TRUE(webapi::ParseJsonText(R"("text")").has_value());
  EXPECT_TRUE(webapi::ParseJsonText("// note\n{}").has_value());
  EXPECT_FALSE(webapi::ParseJsonText("").has_value());
  EXPECT_FALSE(webapi::ParseJsonText("{\"a\":").has_value());
}

TEST(Utf8JsonToWString, KeepsWellFormedTextAndReplacesEachBadByte) {
  // The three UTF-8 bytes of U+FFFD, the replacement character.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  // Each byte that cannot be part of a well-formed sequence becomes one U+FFFD. For example, a
  // three-byte lead with one continuation at the end gives two replacements, and an overlong or
  // surrogate form gives one per byte. An embedded NUL is kept, since the input's length, not a
  // terminator, bounds it.
  const std::vector<Case> cases{
      {"", ""},
      {"一班 A&B", "一班 A&B"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\xFF", r},
      {"x\xE4\xB8", "x" + r + r},                // a sequence cut short
      {"\xC0\xAF", r + r},                       // an overlong '/'
      {"\xED\xA0\x80", r + r + r},               // an encoded surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},       // above U+10FFFF
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},  // four bytes, well formed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(webapi::Utf8JsonToWString(c.in), c.out);
  }
}

TEST(ServiceUrl, PairsFollowTheQueryWithEveryValueEncoded) {
  // Add encodes a text value byte by byte in UTF-8, so the blank becomes %20, & becomes %26, +
  // becomes %2B, = becomes %3D and % becomes %25. AddEncoded appends its value untouched.
  std::string url = webapi::ServiceUrl("http://work.brelo.example", "/v4/relation/class/create?", "client_id=1")
                        .Add("className", "一班 A&B")
                        .Add("period", 2)
                        .Add("password", "a+b=c%")
                        .AddEncoded("alias", "%D2%BB")
                        .str();
  EXPECT_EQ(url,
            "http://work.brelo.example/v4/relation/class/create?client_id=1"
            "&className=%E4%B8%80%E7%8F%AD%20A%26B&period=2&password=a%2Bb%3Dc%25&alias=%D2%BB");
  // Without an authentication query the first pair follows the path's ? directly, with no &.
  EXPECT_EQ(webapi::ServiceUrl("http://h", "/v5/user/sendVerifyCode?").Add("business_id", 5).Add("mobile", "1").str(),
            "http://h/v5/user/sendVerifyCode?business_id=5&mobile=1");
}

TEST(ServiceUrl, AuthenticationQueryCarriesTheKeysInOrder) {
  // Only the token's & is encoded; every fixed pair keeps its place and spelling.
  EXPECT_EQ(webapi::BuildAuthQuery("100115", "tok&en", "oid"),
            "client_id=100115&termtype=1&clientip=192.0.2.1&oauth_version=2.0&scope=all&grant_type=password"
            "&access_token=tok%26en&openid=oid");
}

TEST(ReadTokenAnswer, ReadsTheGrantMemberByMemberAndStopsAtTheFirstGap) {
  struct Case {
    const char* name;
    const char* body;
    bool granted;
    const char* result;
    std::int32_t lastError;
    TokenRecord filled;
  };
  // A grant is read member by member: access_token, then expires_in, then refresh_token. Reading
  // stops at the first member that is missing or of the wrong kind, and members read before it
  // stay filled; e.g. expires_in as text leaves only access_token set. An answer with ret and a
  // msg other than success is a refusal that reports its msg, while one reading as success has no
  // grant and is malformed.
  const std::vector<Case> cases{
      {"granted",
       R"({"access_token":"at","expires_in":7200,"refresh_token":"rt","token_type":"bearer","openid":"oi"})", true,
       "success", 0, {7200, "at", "rt", "oi", "bearer"}},
      {"refused", R"({"ret":1,"errcode":10004,"msg":"用户密码错误"})", false, "用户密码错误",
       ZWebApiObj::kRefusedError, {}},
      {"ret of any value refuses", R"({"ret":0,"msg":"密码已过期","access_token":"at"})", false, "密码已过期",
       ZWebApiObj::kRefusedError, {}},
      {"a refusal saying success grants nothing", R"({"ret":0,"errcode":0,"msg":"success","data":{}})", false,
       "服务器应答格式错误", 0, {}},
      {"refusal of the wrong shape", R"({"ret":{},"msg":"x"})", false, "服务器应答格式错误", 0, {}},
      {"no refresh token", R"({"access_token":"at","expires_in":60,"token_type":"bearer","openid":"oi"})", false,
       "服务器应答格式错误", 0, {60, "at", "", "", ""}},
      {"expires_in as text", R"({"access_token":"at","expires_in":"soon"})", false, "服务器应答格式错误", 0,
       {0, "at", "", "", ""}},
      {"empty", "", false, "连接服务器失败", ZWebApiObj::kNoAnswerError, {}},
      {"not json", "Token失效", false, "JSON解析失败", 0, {}},
      {"array", "[]", false, "服务器应答格式错误", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenRecord token;
    // The token starts empty in each case, so the filled members show exactly what this one
    // reading wrote.
    webapi::TokenAnswer answer = webapi::ReadTokenAnswer(c.body, token);
    EXPECT_EQ(answer.granted, c.granted);
    EXPECT_EQ(answer.result, c.result);
    // In these cases lastError is nonzero just for refusals, which set kRefusedError, and for the
    // empty body, which sets kNoAnswerError.
    EXPECT_EQ(answer.lastError, c.lastError);
    EXPECT_EQ(token.access_token, c.filled.access_token);
    EXPECT_EQ(token.expires_in, c.filled.expires_in);
    EXPECT_EQ(token.refresh_token, c.filled.refresh_token);
    EXPECT_EQ(token.token_type, c.filled.token_type);
    EXPECT_EQ(token.openid, c.filled.openid);
  }
}

// Builds the record expected for the first listed class; members not set here must equal
// ClassRecord's start values for the comparison to hold.
ClassRecord ListedClass(std::int32_t classId, std::int32_t userRole, std::string name, std::string avatar) {
  ClassRecord record;
  record.classId = classId;
  record.userRole = userRole;
  record.className = std::move(name);
  record.classAvatar = std::move(avatar);
  return record;
}

TEST(ReadMyClassesAnswer, KeepsTeachingClassesAndRefusesMalformedLists) {
  const ClassRecord kept = ListedClass(52011, 2, "三年级(1)班", "a.png");
  const std::string good = R"({"ret":0,"errcode":0,"msg":"success","data":[)"
                           R"({"classId":52011,"classType":1,"userRole":2,"className":"三年级(1)班","classAvatar":"a.png"},)"
                           R"({"classId":52099,"classType":2,"className":"学习小组"},)"
                           R"({"classId":52013,"classType":6,"gradeId":4},)"
                           R"({"classId":52098,"classType":3}]})";
  // The list starts with one record, so the test sees that the reader appends after it instead of
  // replacing it.
  std::vector<ClassRecord> classes{ClassRecord{}};
  // Of the four listed classes, types 2 and 3 are left out. That leaves three records: the
  // starting one, 52011 and 52013.
  ASSERT_TRUE(webapi::ReadMyClassesAnswer(good, classes));
  ASSERT_EQ(classes.size(), 3u) << "appended after what the list held";
  EXPECT_EQ(classes[1], kept);
  EXPECT_EQ(classes[2].classId, 52013);
  EXPECT_EQ(classes[2].gradeId, 4);
  EXPECT_EQ(classes[2].classType, 6);

  std::vector<ClassRecord> none;
  EXPECT_TRUE(webapi::ReadMyClassesAnswer(R"({"ret":0,"errcode":0,"msg":"success","data":[]})", none));
  EXPECT_TRUE(none.empty());

  const std::string prefix = R"({"ret":0,"errcode":0,"msg":"success","data":)";
  // The bad answers are: data that is null, an object or a string; an element that is not an
  // object; a bad element after a good one; a member of the wrong kind; and no data at all. Each
  // is refused and leaves the list exactly as it was, so nothing from a partly read list is
  // appended.
  for (const std::string& bad : {prefix + "null}", prefix + "{}}", prefix + "\"[]\"}", prefix + "[1]}",
                                 prefix + R"([{"classId":1,"classType":1},{"classId":{}}]})",
                                 prefix + R"([{"classId":"52011"}]})", prefix + R"([{"className":[]}]})",
                                 std::string(R"({"ret":0,"errcode":0,"msg":"success"})")}) {
    SCOPED_TRACE(bad);
    std::vector<ClassRecord> untouched{kept};
    EXPECT_FALSE(webapi::ReadMyClassesAnswer(bad, untouched));
    ASSERT_EQ(untouched.size(), 1u);
    EXPECT_EQ(untouched[0], kept);
  }
}

}  // namespace
