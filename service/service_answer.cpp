// The answer convention; see service_answer.h.
#include "service/service_answer.h"

#include <optional>

#include "service/json_fields.h"
#include "service/json_text.h"

namespace webapi {

// An empty body is tested before parsing, so it reports kNoAnswer instead of kNotJson; on both
// faults root_ stays null.
ServiceAnswer ServiceAnswer::Read(std::string_view body, SuccessRule rule) {
  ServiceAnswer answer;
  if (body.empty()) return answer.Fail(AnswerFault::kNoAnswer);
  std::optional<Json::Value> root = ParseJsonText(body);
  if (!root) return answer.Fail(AnswerFault::kNotJson);
  answer.root_ = std::move(*root);
  answer.CheckConvention(rule);
  return answer;
}

ServiceAnswer& ServiceAnswer::Fail(AnswerFault fault) {
  fault_ = fault;
  return *this;
}

void ServiceAnswer::CheckConvention(SuccessRule rule) {
  JsonFields fields(root_);
  // Presence is checked first because Int and Text give 0 and empty for a missing member:
  // {"msg":"success"} alone would otherwise pass the full rule.
  if (!fields.Has("ret") || !fields.Has("errcode") || !fields.Has("msg")) {
    Fail(AnswerFault::kMalformed);
    return;
  }
  ret_ = fields.Int("ret");
  errcode_ = fields.Int("errcode");
  msg_ = fields.Text("msg");
  if (!fields.ok()) {
    Fail(AnswerFault::kMalformed);
    return;
  }
  bool codesSayYes = ret_ == 0 && errcode_ == 0;
  bool msgSaysYes = msg_ == kSuccessText;
  // With ret 0, errcode 0 and msg "ok", only kRetAndErrcode accepts; with ret 1 and msg "success",
  // only kMsgOnly does.
  bool accepted = rule == SuccessRule::kRetErrcodeAndMsg ? (codesSayYes && msgSaysYes)
                  : rule == SuccessRule::kRetAndErrcode  ? codesSayYes
                                                         : msgSaysYes;
  if (!accepted) Fail(AnswerFault::kRefused);
}

const Json::Value* ServiceAnswer::RequireData() {
  if (!Succeeded()) return nullptr;
  const Json::Value* data = FindMember(root_, "data");
  // A missing "data" turns a success into kMalformed, so ResultText then gives the malformed text
  // and not the msg.
  if (!data) Fail(AnswerFault::kMalformed);
  return data;
}

std::string ServiceAnswer::ResultText(const FailureTexts& texts) const {
  switch (fault_) {
    case AnswerFault::kNone:
    case AnswerFault::kRefused:
      return msg_;
    case AnswerFault::kNoAnswer:
      return std::string(texts.noAnswer);
    case AnswerFault::kNotJson:
      return std::string(texts.notJson);
    case AnswerFault::kMalformed:
      // kMalformed leaves the switch for the return below, and so does any value outside the
      // listed faults.
      break;
  }
  return std::string(texts.malformed);
}

}  // namespace webapi
