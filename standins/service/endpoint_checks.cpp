// Shared checks of the stand-in's endpoints; see endpoint_checks.h.
#include "standins/service/endpoint_checks.h"

#include <json/json.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace standin {
namespace {

// Added to the seconds before gmtime_r in ServiceTimeText, so the UTC breakdown reads as UTC+8: 0
// becomes "1970-01-01 08:00:00".
constexpr std::int64_t kChinaOffsetSeconds = 8 * 3600;

// Unlike DecimalOf, std::from_chars takes a leading '-', so "-3" parses to -3. Trailing
// characters, a "+", an empty text and values beyond int64 all give nothing. For example, "12x"
// stops before the end and is rejected.
std::optional<std::int64_t> ParseDecimal(std::string_view text) {
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

void RefuseMissing(Call& call, std::string_view key) {
  call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数" + std::string(key));
}

void RefuseMalformed(Call& call, std::string_view key) {
  call.AnswerRefusal(kRefusedRet, kBadParameterCode, "参数" + std::string(key) + "格式错误");
}

}  // namespace

// Eighteen digits at most keep the value below the int64 limit without any overflow check:
// 999999999999999999 still fits. There is no sign, and "0042" gives 42.
std::optional<std::int64_t> DecimalOf(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A missing key is refused as missing. A key that is present but empty or not a number reaches
// ParseDecimal and is refused as malformed.
std::optional<std::int64_t> RequireIntParam(Call& call, std::string_view key) {
  if (!call.HasParam(key)) {
    RefuseMissing(call, key);
    return std::nullopt;
  }
  std::optional<std::int64_t> number = ParseDecimal(call.Param(key));
  if (!number) RefuseMalformed(call, key);
  return number;
}

// Does not consult HasParam: a key that is present with an empty value is refused as missing, the
// same as an absent key.
std::optional<std::string> RequireTextParam(Call& call, std::string_view key) {
  std::string text = call.Param(key);
  if (text.empty()) {
    RefuseMissing(call, key);
    return std::nullopt;
  }
  return text;
}

// Empty items are skipped, so "3,,5," gives {3, 5}. A value of only commas, such as ",,", yields
// no ids and is refused as malformed. Any item ParseDecimal rejects refuses the whole list.
std::optional<std::vector<std::int64_t>> RequireIdListParam(Call& call, std::string_view key) {
  std::optional<std::string> text = RequireTextParam(call, key);
  if (!text) return std::nullopt;
  std::vector<std::int64_t> ids;
  std::string_view rest = *text;
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    // Without a further comma the rest is emptied, so the loop ends after the last item.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (item.empty()) continue;
    std::optional<std::int64_t> id = ParseDecimal(item);
    if (!id) {
      RefuseMalformed(call, key);
      return std::nullopt;
    }
    ids.push_back(*id);
  }
  if (ids.empty()) {
    RefuseMalformed(call, key);
    return std::nullopt;
  }
  return ids;
}

bool RequireOwnBrand(Call& call, std::string_view key) {
  std::optional<std::int64_t> brandId = RequireIntParam(call, key);
  if (!brandId) return false;
  if (*brandId != call.brand().brandId) {
    call.AnswerRefusal(kRefusedRet, kWrongBrandCode, "品牌不存在");
    return false;
  }
  return true;
}

// The class must first belong to the call's brand. A class of another brand is refused as not
// found before membership is looked at. A user_role of 2 counts as teacher; kMember accepts any
// stored role.
bool RequireClassAccess(Call& call, std::int64_t classId, ClassRole role) {
  StandinStore& store = call.store();
  if (!store.QueryOne("SELECT 1 FROM classes WHERE class_id = ? AND brand_id = ?",
                      {classId, std::int64_t{call.brand().brandId}})) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "班级不存在");
    return false;
  }
  std::optional<SqlRow> member = store.QueryOne("SELECT user_role FROM class_members WHERE class_id = ? AND user_id = ?",
                                                {classId, call.userId()});
  bool allowed = member && (role == ClassRole::kMember || member->Int(0) == 2);
  if (!allowed) call.AnswerRefusal(kRefusedRet, kNoPermissionCode, "无权操作该班级");
  return allowed;
}

bool RequireTeacher(Call& call) {
  // Role 2 in users marks a teacher. A user without a row is refused the same way as a
  // non-teacher.
  std::optional<SqlRow> user = call.store().QueryOne("SELECT role FROM users WHERE user_id = ?", {call.userId()});
  bool teacher = user && user->Int(0) == 2;
  if (!teacher) call.AnswerRefusal(kRefusedRet, kNoPermissionCode, "只有老师可以进行此操作");
  return teacher;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "老师" is 6 bytes and counts
// 2.
std::size_t CountCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string ServiceTimeText(std::int64_t secondsSince1970) {
  std::time_t shifted = static_cast<std::time_t>(secondsSince1970 + kChinaOffsetSeconds);
  std::tm parts{};
  gmtime_r(&shifted, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// The name must end with suffix and leave 1 to 12 digits. With suffix "-qr.png", "42-qr.png" draws
// 42, while "-qr.png" alone or "4a-qr.png" answers 404.
void AnswerNumberedPng(Call& call, std::string_view name, std::string_view suffix,
                       const std::function<std::string(std::int64_t)>& draw) {
  std::string_view digits = name.ends_with(suffix) ? name.substr(0, name.size() - suffix.size()) : std::string_view();
  bool number = !digits.empty() && digits.size() <= 12;
  for (char c : digits) number = number && c >= '0' && c <= '9';
  if (!number) {
    call.AnswerBytes(404, "", "text/plain");
    return;
  }
  // Twelve digits at most, all checked above, so std::stoll can neither throw nor overflow here.
  std::string png = draw(std::stoll(std::string(digits)));
  if (png.empty()) {
    call.AnswerBytes(500, "the picture could not be made", "text/plain");
    return;
  }
  call.AnswerBytes(200, png, "image/png");
}

// Uses the CharReaderBuilder's default settings. The parser's error text is discarded, so a caller
// only learns that the text was not JSON.
std::optional<Json::Value> ParseJsonText(std::string_view text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return std::nullopt;
  return value;
}

}  // namespace standin
