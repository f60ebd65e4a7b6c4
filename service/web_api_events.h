// Answer readers and body builders of the operations that change published
// homework (the check event, answer-card assignments and rejections,
// comments and withdrawal), apart from the requests so that tests and the
// answer fuzzer can feed them any body.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace webapi {

// The "checkWork" event's body, compact with members in key order.
std::string WorkEventBody(std::string_view workId, const std::vector<std::string>& doWorkIds);
// The body that marks one answer-card submission unusable: [{"key","value"}].
std::string UnitTestWorkStatusBody(std::string_view key, std::string_view value);

// Answer-card assignment and rejection: a JSON object whose "data" reads as
// the integer 1. The convention's members are not asked for.
bool ReadDataIsOneAnswer(std::string_view answer);
// Whether the answer parses as JSON at all (the rejection logs a failure).
bool IsJsonAnswer(std::string_view answer);

// The comment's result text: "连接服务器失败" for no answer, "JSON解析失败" for
// one that does not parse, "服务器应答格式错误" when "ret", "errcode" or
// "msg" is missing or of the wrong kind, otherwise the service's "msg".
std::string ReadCommentWorkAnswer(std::string_view answer);

// Withdrawal is done only when "ret" and "errcode" are 0 and "data" reads
// as a non-zero integer; "msg" must be there but does not decide. A refused
// withdrawal must never count as done, or the caller deletes local work the
// service still holds.
bool ReadDelWorkAnswer(std::string_view answer);

}  // namespace webapi
