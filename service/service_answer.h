// The service's answer convention: every answer is one JSON object with
// "ret", "errcode" and "msg"; it succeeded when they are 0, 0 and exactly
// "success", and then carries its content in "data". ServiceAnswer reads a
// body once and tells which way it failed, so each operation only maps the
// failure to its own result (an int, or one of two families of texts).
#pragma once

#include <string>
#include <string_view>

#include <json/json.h>

namespace webapi {

enum class AnswerFault {
  kNone,       // the convention's success
  kNoAnswer,   // empty body: nothing arrived
  kNotJson,    // also the text "Token失效" left by a refused token
  kMalformed,  // not an object, a member missing or of the wrong kind
  kRefused,    // the service said no; msg() tells why
};

// What makes an answer a success. Most operations use the full rule; a few
// of the service's calls are known to answer with a looser one.
enum class SuccessRule {
  kRetErrcodeAndMsg,  // ret 0, errcode 0, msg "success"
  kRetAndErrcode,     // msg is read but not compared
  kMsgOnly,           // ret and errcode are read but not compared
};

// The texts an operation reports for the three failures that are not the
// service's own refusal. Two spellings are in use across the operations.
struct FailureTexts {
  std::string_view noAnswer;
  std::string_view notJson;
  std::string_view malformed;
};
inline constexpr FailureTexts kConnectFailedTexts{"连接服务器失败", "JSON解析失败", "服务器应答格式错误"};
inline constexpr FailureTexts kCannotConnectTexts{"无法连接服务器", "JSON解析错误", "服务器应答格式错误"};

inline constexpr char kSuccessText[] = "success";

class ServiceAnswer {
 public:
  static ServiceAnswer Read(std::string_view body, SuccessRule rule = SuccessRule::kRetErrcodeAndMsg);

  bool Succeeded() const { return fault_ == AnswerFault::kNone; }
  AnswerFault fault() const { return fault_; }
  int ret() const { return ret_; }
  int errcode() const { return errcode_; }
  const std::string& msg() const { return msg_; }
  const Json::Value& root() const { return root_; }

  // After success, "data" must exist: returns it, or marks the answer
  // malformed and returns null. Null before success.
  const Json::Value* RequireData();

  // "success" (the msg) after success, the service's msg after a refusal,
  // otherwise the operation's text for the failure.
  std::string ResultText(const FailureTexts& texts) const;

 private:
  ServiceAnswer() = default;
  ServiceAnswer& Fail(AnswerFault fault);
  void CheckConvention(SuccessRule rule);

  AnswerFault fault_ = AnswerFault::kNone;
  Json::Value root_;
  int ret_ = 0;
  int errcode_ = 0;
  std::string msg_;
};

}  // namespace webapi
