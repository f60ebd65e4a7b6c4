// A small JSON value with a strict parser and a writer, for the sidecar
// files. Numbers keep their text, so 64-bit integers and the shortest
// round-trip form of doubles come back exactly as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cardgen {

class JsonValue {
 public:
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };

  JsonValue() = default;
  static JsonValue Bool(bool value);
  static JsonValue Number(double value);
  static JsonValue Integer(int64_t value);
  static JsonValue Unsigned(uint64_t value);
  static JsonValue String(std::string value);
  static JsonValue Array();
  static JsonValue Object();
  // Only the parser uses this: text must be a valid JSON number.
  static JsonValue NumberText(std::string text);

  Type type() const { return type_; }
  bool IsNull() const { return type_ == Type::kNull; }
  bool IsBool() const { return type_ == Type::kBool; }
  bool IsNumber() const { return type_ == Type::kNumber; }
  bool IsString() const { return type_ == Type::kString; }
  bool IsArray() const { return type_ == Type::kArray; }
  bool IsObject() const { return type_ == Type::kObject; }

  bool AsBool() const { return boolean_; }
  const std::string& AsString() const { return text_; }
  // Number accessors; nothing when the number does not fit.
  std::optional<double> AsDouble() const;
  std::optional<int64_t> AsInt64() const;
  std::optional<uint64_t> AsUint64() const;

  const std::vector<JsonValue>& Items() const { return items_; }
  const std::vector<std::pair<std::string, JsonValue>>& Members() const { return members_; }
  const JsonValue* Find(std::string_view key) const;

  JsonValue& Push(JsonValue value);
  // Appends a member; the caller keeps names unique.
  JsonValue& Set(std::string key, JsonValue value);

 private:
  Type type_ = Type::kNull;
  bool boolean_ = false;
  std::string text_;  // string value, or the number's text
  std::vector<JsonValue> items_;
  std::vector<std::pair<std::string, JsonValue>> members_;
};

// Strict RFC 8259 JSON, nesting limited to 64 levels, duplicate keys refused.
std::optional<JsonValue> ParseJson(std::string_view text, std::string* error);
// Indented by two spaces; arrays holding only numbers stay on one line.
std::string WriteJson(const JsonValue& value);

}  // namespace cardgen
