// Checked member reading shared by the correction records.
#include "records/record_json.h"

#include <cmath>
#include <limits>

#include "platform/win/codepage.h"

namespace correct_json {

// A null value counts as usable, so a missing nested object reads as all defaults; any other kind
// makes ok_ false from the start.
Reader::Reader(const Json::Value& object, const std::string& workRoot)
    : object_(object), workRoot_(workRoot), ok_(object.isObject() || object.isNull()) {}

const Json::Value* Reader::Member(std::string_view key) {
  if (!object_.isObject()) return nullptr;
  const Json::Value* found = object_.find(key.data(), key.data() + key.size());
  // A member holding null is treated like a missing one, so it gives the default and not an error.
  return found && !found->isNull() ? found : nullptr;
}

std::int32_t Reader::Int(std::string_view key) {
  const Json::Value* value = Member(key);
  if (!value) return 0;
  if (value->isBool()) return value->asBool() ? 1 : 0;
  if (value->isInt()) return value->asInt();
  // Only fractional doubles reach this point; they are cut towards zero when they lie in the int32
  // range: 3.9 gives 3 and -3.9 gives -3, while 4294967296 and 1e300 fail.
  if (value->isDouble() && !value->isIntegral()) {
    double number = value->asDouble();
    if (std::isfinite(number) && number > -2147483649.0 && number < 2147483648.0)
      return static_cast<std::int32_t>(number);
  }
  ok_ = false;
  return 0;
}

float Reader::Float(std::string_view key) {
  const Json::Value* value = Member(key);
  if (!value) return 0.0f;
  if (value->isBool()) return value->asBool() ? 1.0f : 0.0f;
  if (value->isNumeric()) {
    double number = value->asDouble();
    // A double beyond float's range would make the narrowing undefined.
    if (std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max())
      return static_cast<float>(number);
  }
  ok_ = false;
  return 0.0f;
}

std::int32_t Reader::Flag(std::string_view key) {
  const Json::Value* value = Member(key);
  if (!value) return 0;
  // A number is a flag when it is non-zero, so 2, -1 and 0.5 all read as 1.
  if (value->isBool() || value->isNumeric()) return value->asBool() ? 1 : 0;
  ok_ = false;
  return 0;
}

std::string Reader::Text(std::string_view key) {
  const Json::Value* value = Member(key);
  if (!value) return {};
  if (value->isString()) return TextValue(value->asString());
  // Truth values and numbers are taken as their jsoncpp text rather than failing the read.
  if (value->isBool() || value->isNumeric()) return value->asString();
  ok_ = false;
  return {};
}

std::string Reader::Path(std::string_view key) { return FullPath(Text(key), workRoot_); }

const Json::Value* Reader::Object(std::string_view key) {
  // A static null lets Object return a usable non-null value for a missing member, which keeps it
  // apart from nullptr, the wrong-kind case.
  static const Json::Value kNull;
  const Json::Value* value = Member(key);
  if (!value) return &kNull;
  if (value->isObject()) return value;
  ok_ = false;
  return nullptr;
}

const Json::Value* Reader::Array(std::string_view key) {
  const Json::Value* value = Member(key);
  if (!value) return nullptr;
  if (value->isArray()) return value;
  ok_ = false;
  return nullptr;
}

std::string TextValue(const std::string& text) { return win::IsValidUtf8(text) ? text : std::string(); }

std::string StoredPath(const std::string& path, const std::string& workRoot) {
  std::string stored = TextValue(path);
  // Without this check an empty root would match at position 0 on every pass and the loop would
  // never end.
  if (workRoot.empty()) return stored;
  for (std::size_t found; (found = stored.find(workRoot)) != std::string::npos;) stored.erase(found, workRoot.size());
  return stored;
}

std::string FullPath(const std::string& stored, const std::string& workRoot) {
  // There is no separator between the two parts, so a stored "/media" under "/home/x" becomes
  // "/home/x/media".
  return stored.empty() ? std::string() : workRoot + stored;
}

void StartObject(Json::Value& out) { out = Json::Value(Json::objectValue); }

}  // namespace correct_json
