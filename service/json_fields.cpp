// Checked conversions of jsoncpp values; see json_fields.h.
#include "service/json_fields.h"

#include <cmath>
#include <limits>

#include "service/web_api_text.h"

namespace webapi {
namespace {

// A finite number cut towards zero, when it lies strictly inside [min, max + 1).
template <typename Int>
std::optional<Int> TruncatedInRange(double number) {
  // Infinity and NaN have no integer to cut to, so they give no value before any range test.
  if (!std::isfinite(number)) return std::nullopt;
  double cut = std::trunc(number);
  constexpr double kLowest = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double kPastHighest = -kLowest;  // 2^31 or 2^63, exact as a double
  // The test is done on the cut value: for 32 bits, 2147483647.9 cuts to 2147483647 and passes,
  // 2147483648.0 equals the bound and fails, and -2147483648.7 cuts to exactly the lowest value
  // and passes.
  if (cut < kLowest || cut >= kPastHighest) return std::nullopt;
  return static_cast<Int>(cut);
}

template <typename Int>
std::optional<Int> ToInteger(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return Int{0};
    case Json::booleanValue:
      return Int{value.asBool() ? 1 : 0};
    case Json::intValue: {
      Json::Int64 number = value.asInt64();
      // For 64 bits this test never fails. For 32 bits a stored 3000000000 has no value here,
      // though Int64 reads it.
      if (number < std::numeric_limits<Int>::min() || number > std::numeric_limits<Int>::max()) return std::nullopt;
      return static_cast<Int>(number);
    }
    case Json::uintValue: {
      Json::UInt64 number = value.asUInt64();
      // An unsigned value above the signed top has no value, so for 64 bits any value from 2^63 up
      // is refused rather than wrapped to a negative.
      if (number > static_cast<Json::UInt64>(std::numeric_limits<Int>::max())) return std::nullopt;
      return static_cast<Int>(number);
    }
    case Json::realValue:
      // A fraction is cut towards zero, so -2.7 reads as -2.
      return TruncatedInRange<Int>(value.asDouble());
    // Texts, arrays and objects are refused, so the text "12" is not read as the number 12.
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<std::int32_t> ToInt32(const Json::Value& value) { return ToInteger<std::int32_t>(value); }

std::optional<std::int64_t> ToInt64(const Json::Value& value) { return ToInteger<std::int64_t>(value); }

std::optional<double> ToDouble(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return 0.0;
    case Json::booleanValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      // Every number kind and a truth value convert, so this reading never fails on a number.
      return value.asDouble();
    default:
      return std::nullopt;
  }
}

std::optional<bool> ToBool(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return false;
    case Json::booleanValue:
      return value.asBool();
    case Json::intValue:
      return value.asInt64() != 0;
    case Json::uintValue:
      return value.asUInt64() != 0;
    case Json::realValue: {
      double number = value.asDouble();
      // NaN is not 0.0 but still reads as false.
      return number != 0.0 && !std::isnan(number);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> ToText(const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue:
      return std::string();
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // The text is taken as a begin/end pair, so bytes after an embedded zero are kept.
      value.getString(&begin, &end);
      return Utf8JsonToWString(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    }
    case Json::booleanValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
      // A number or truth value gives jsoncpp's own text of it, so true reads as "true".
      return value.asString();
    default:
      return std::nullopt;
  }
}

const Json::Value* FindMember(const Json::Value& object, std::string_view key) {
  if (!object.isObject()) return nullptr;
  // The key is passed as a byte range because a string_view need not end in a zero byte.
  return object.find(key.data(), key.data() + key.size());
}

// A value that is no object starts with ok_ false; each later read then finds nothing and gives
// its default.
JsonFields::JsonFields(const Json::Value& object) : object_(object), ok_(object.isObject()) {}

const Json::Value* JsonFields::Find(std::string_view key) const { return FindMember(object_, key); }

template <typename T>
T JsonFields::Read(std::string_view key, std::optional<T> (*convert)(const Json::Value&)) {
  const Json::Value* member = Find(key);
  if (!member) return T{};
  std::optional<T> value = convert(*member);
  if (!value) {
    ok_ = false;
    return T{};
  }
  return *value;
}

std::int32_t JsonFields::Int(std::string_view key) { return Read<std::int32_t>(key, &ToInt32); }
std::int64_t JsonFields::Int64(std::string_view key) { return Read<std::int64_t>(key, &ToInt64); }
double JsonFields::Double(std::string_view key) { return Read<double>(key, &ToDouble); }
bool JsonFields::Bool(std::string_view key) { return Read<bool>(key, &ToBool); }
std::string JsonFields::Text(std::string_view key) { return Read<std::string>(key, &ToText); }

}  // namespace webapi
