// Checked reading of service answers. jsoncpp's own conversions throw on a
// member of the wrong kind (an object read as text, a text read as a number,
// a number out of range); these give "no value" instead, so an answer of an
// unexpected shape is a malformed answer and never an exception.
//
// The conversions otherwise follow jsoncpp's: null reads as 0, false or the
// empty text; a truth value reads as 0/1; a fractional number is cut towards
// zero; a number read as text gives its decimal form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <json/json.h>

namespace webapi {

std::optional<std::int32_t> ToInt32(const Json::Value& value);
std::optional<std::int64_t> ToInt64(const Json::Value& value);
std::optional<double> ToDouble(const Json::Value& value);
std::optional<bool> ToBool(const Json::Value& value);
// Texts come back as valid UTF-8 (malformed bytes become U+FFFD).
std::optional<std::string> ToText(const Json::Value& value);

// The member of an object; null when the value is no object or lacks it.
const Json::Value* FindMember(const Json::Value& object, std::string_view key);

// Reads the members of one answer object. A missing member gives the default
// (0, false, empty); a member that cannot be converted, or a value that is no
// object at all, makes ok() false for good and gives the default too, so an
// operation reads all its fields and then asks once.
class JsonFields {
 public:
  // Keeps a reference: the value must outlive the reading.
  explicit JsonFields(const Json::Value& object);
  explicit JsonFields(Json::Value&&) = delete;

  std::int32_t Int(std::string_view key);
  std::int64_t Int64(std::string_view key);
  double Double(std::string_view key);
  bool Bool(std::string_view key);
  std::string Text(std::string_view key);

  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  const Json::Value* Find(std::string_view key) const;
  bool ok() const { return ok_; }

 private:
  template <typename T>
  T Read(std::string_view key, std::optional<T> (*convert)(const Json::Value&));

  const Json::Value& object_;
  bool ok_;
};

}  // namespace webapi
