// Checks shared by the stand-in's class, school and service endpoints, each
// answering the service's refusal itself when it fails, so an endpoint
// reads as a list of checks followed by its work: required numbers, the
// brand a call names, and who may see or change a class; and the answer of
// the download host's pictures named by a number.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/service/standin_call.h"

namespace standin {

inline constexpr int kRefusedRet = 1;
// A parameter is present but its value is not acceptable.
inline constexpr int kBadParameterCode = 10006;
// The signed-in user may not see or change what the call names.
inline constexpr int kNoPermissionCode = 20003;
// The change asked for is already in place (a member twice, a name taken).
inline constexpr int kConflictCode = 20005;

// The digits of a path segment as a number (at most 18 of them, nothing
// else); nothing otherwise. Refuses nothing itself.
std::optional<std::int64_t> DecimalOf(std::string_view text);
// A decimal parameter; nothing, after refusing, when missing or not a number.
std::optional<std::int64_t> RequireIntParam(Call& call, std::string_view key);
// A parameter that must be there and not be empty.
std::optional<std::string> RequireTextParam(Call& call, std::string_view key);
// Decimal numbers joined by "," (empty items are ignored); nothing, after
// refusing, when missing, empty or malformed.
std::optional<std::vector<std::int64_t>> RequireIdListParam(Call& call, std::string_view key);
// The parameter names the brand the stand-in serves; refuses otherwise.
bool RequireOwnBrand(Call& call, std::string_view key);

enum class ClassRole { kMember, kTeacher };
// The class exists and the signed-in user belongs to it in the role asked
// (a teacher is also a member); refuses otherwise.
bool RequireClassAccess(Call& call, std::int64_t classId, ClassRole role);
// The signed-in user is a teacher.
bool RequireTeacher(Call& call);

// Answers a picture named "<number><suffix>" (1 to 12 decimal digits) with
// the PNG that draw makes for the number: 404 for any other name, 500 when
// the picture could not be made.
void AnswerNumberedPng(Call& call, std::string_view name, std::string_view suffix,
                       const std::function<std::string(std::int64_t)>& draw);

// Characters (code points) of a UTF-8 text, for length limits.
std::size_t CountCodePoints(std::string_view text);

// JSON from a request body or a stored column; nothing when it is not JSON.
std::optional<Json::Value> ParseJsonText(std::string_view text);

// A time as the service writes it, in China time: "2030-08-31 08:00:00".
std::string ServiceTimeText(std::int64_t secondsSince1970);

}  // namespace standin
