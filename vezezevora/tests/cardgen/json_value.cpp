// Recursive-descent JSON parser and writer. Number text goes through
// std::from_chars / std::to_chars, which ignore the locale and round-trip.
#include "vezezevora/tests/cardgen/json_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace cardgen {
namespace {

// Depth is 0 for the top value and rises by one per container, so 65 nested arrays parse and a
// 66th fails with "nesting too deep", which bounds the recursion.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  // Holds a view, so the text must outlive the parser; error may be null.
  Parser(std::string_view text, std::string* error) : text_(text), error_(error) {}

  // The whole text must be one value with only whitespace around it, so "1 2" fails at offset 2.
  std::optional<JsonValue> ParseDocument() {
    SkipSpace();
    std::optional<JsonValue> value = ParseValue(0);
    if (!value) return std::nullopt;
    SkipSpace();
    if (pos_ != text_.size()) return Fail("unexpected text after the value");
    return value;
  }

 private:
  // Returning std::nullopt_t lets one helper serve every optional return type; the offset is pos_
  // where the failure was found.
  std::nullopt_t Fail(const std::string& what) {
    if (error_) *error_ = "JSON at offset " + std::to_string(pos_) + ": " + what;
    return std::nullopt;
  }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // Consumes the word only on a full match; substr clamps at the end, so short text just fails.
  // "truex" takes "true" and the x fails afterwards.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::optional<JsonValue> ParseValue(int depth) {
    if (depth > kMaxDepth) return Fail("nesting too deep");
    if (pos_ >= text_.size()) return Fail("value expected");
    const char c = text_[pos_];
    if (c == '{') return ParseObject(depth);
    if (c == '[') return ParseArray(depth);
    if (c == '"') {
      std::optional<std::string> s = ParseString();
      if (!s) return std::nullopt;
      return JsonValue::String(std::move(*s));
    }
    if (Literal("true")) return JsonValue::Bool(true);
    if (Literal("false")) return JsonValue::Bool(false);
    if (Literal("null")) return JsonValue();
    // Anything else is tried as a number, which reports "value expected" when no number starts
    // here.
    return ParseNumber();
  }

  // Called with pos_ on '{'. Members keep their written order, a repeated name is refused, and a
  // trailing comma fails because a name must follow each ','.
  std::optional<JsonValue> ParseObject(int depth) {
    ++pos_;
    JsonValue object = JsonValue::Object();
    std::unordered_set<std::string> names;
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      ++pos_;
      return object;
    }
    while (true) {
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("member name expected");
      std::optional<std::string> key = ParseString();
      if (!key) return std::nullopt;
      if (!names.insert(*key).second) return Fail("duplicate member \"" + *key + "\"");
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("':' expected");
      ++pos_;
      SkipSpace();
      std::optional<JsonValue> value = ParseValue(depth + 1);
      if (!value) return std::nullopt;
      object.Set(std::move(*key), std::move(*value));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return object;
      }
      return Fail("',' or '}' expected");
    }
  }

  // "[1,]" fails: after ',' the ']' reaches ParseValue and then ParseNumber, which reports "value
  // expected".
  std::optional<JsonValue> ParseArray(int depth) {
    ++pos_;
    JsonValue array = JsonValue::Array();
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      ++pos_;
      return array;
    }
    while (true) {
      SkipSpace();
      std::optional<JsonValue> value = ParseValue(depth + 1);
      if (!value) return std::nullopt;
      array.Push(std::move(*value));
      SkipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return array;
      }
      return Fail("',' or ']' expected");
    }
  }

  // Reads exactly four hex digits of either case, so "00e9" gives 0xE9; pos_ advances even on
  // failure, but every failure ends the parse.
  std::optional<unsigned> HexQuad() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      value <<= 4;
      if (c >= '0' && c <= '9') value |= c - '0';
      else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
      else return std::nullopt;
    }
    return value;
  }

  // Encodes one code point as 1 to 4 UTF-8 bytes; 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
  // 0xA9.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Called with pos_ on the opening quote; bytes from 0x20 up are copied as they are, so non-ASCII
  // bytes pass through unchecked.
  std::optional<std::string> ParseString() {
    ++pos_;
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character falls out of the loop and is reported as an unterminated
      // string.
      if (pos_ >= text_.size()) break;
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::optional<unsigned> code = HexQuad();
          if (!code) return Fail("bad \\u escape");
          if (*code >= 0xD800 && *code < 0xDC00) {
            if (!Literal("\\u")) return Fail("unpaired surrogate");
            std::optional<unsigned> low = HexQuad();
            if (!low || *low < 0xDC00 || *low >= 0xE000) return Fail("unpaired surrogate");
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          } else if (*code >= 0xDC00 && *code < 0xE000) {
            return Fail("unpaired surrogate");
          }
          AppendUtf8(out, *code);
          break;
        }
        default: return Fail("bad escape");
      }
    }
    return Fail("unterminated string");
  }

  // Follows the JSON number grammar: optional '-', a single 0 or a run of digits, then an optional
  // fraction and exponent; "01" stops after the 0, and the 1 then fails as unexpected text. The
  // text is kept verbatim and converted only by the As methods, so large integers keep every
  // digit.
  std::optional<JsonValue> ParseNumber() {
    const size_t start = pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      // Rewinding makes the error offset point at the start of the token, e.g. at '-' when "-"
      // stands alone.
      pos_ = start;
      return Fail("value expected");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return Fail("digits expected after '.'");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return Fail("digits expected in the exponent");
    }
    return JsonValue::NumberText(std::string(text_.substr(start, pos_ - start)));
  }

  std::string_view text_;
  std::string* error_;
  size_t pos_ = 0;
};

void WriteString(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

bool IsFlat(const JsonValue& value) {
  if (!value.IsArray()) return false;
  for (const JsonValue& item : value.Items())
    if (item.IsArray() || item.IsObject()) return false;
  return true;
}

// indent is the column of the line holding the value, and children go two spaces deeper; objects
// always take one member per line.
void Write(std::string& out, const JsonValue& value, int indent) {
  const std::string pad(indent + 2, ' ');
  switch (value.type()) {
    case JsonValue::Type::kNull: out += "null"; break;
    case JsonValue::Type::kBool: out += value.AsBool() ? "true" : "false"; break;
    case JsonValue::Type::kNumber: out += value.AsString(); break;
    case JsonValue::Type::kString: WriteString(out, value.AsString()); break;
    case JsonValue::Type::kArray: {
      if (value.Items().empty()) {
        out += "[]";
        break;
      }
      // Arrays of up to 16 scalars go on one line as [1, 2, 3]; a 17th item or any nested
      // container switches to one item per line.
      const bool flat = IsFlat(value) && value.Items().size() <= 16;
      out += '[';
      for (size_t i = 0; i < value.Items().size(); ++i) {
        if (i) out += flat ? ", " : ",";
        if (!flat) out += '\n' + pad;
        Write(out, value.Items()[i], indent + 2);
      }
      if (!flat) out += '\n' + std::string(indent, ' ');
      out += ']';
      break;
    }
    case JsonValue::Type::kObject: {
      if (value.Members().empty()) {
        out += "{}";
        break;
      }
      out += '{';
      for (size_t i = 0; i < value.Members().size(); ++i) {
        out += i ? ",\n" : "\n";
        out += pad;
        WriteString(out, value.Members()[i].first);
        out += ": ";
        Write(out, value.Members()[i].second, indent + 2);
      }
      out += '\n' + std::string(indent, ' ') + '}';
      break;
    }
  }
}

}  // namespace

JsonValue JsonValue::Bool(bool value) {
  JsonValue v;
  v.type_ = Type::kBool;
  v.boolean_ = value;
  return v;
}

// JSON has no NaN or infinity, so those become null; to_chars without a precision writes the
// shortest text that reads back to the same double, so 0.1 stays "0.1".
JsonValue JsonValue::Number(double value) {
  if (!std::isfinite(value)) return JsonValue();
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return NumberText(std::string(buffer, result.ptr));
}

// Integers are stored as decimal text, like every number, so no precision is lost to a double.
JsonValue JsonValue::Integer(int64_t value) { return NumberText(std::to_string(value)); }

JsonValue JsonValue::Unsigned(uint64_t value) { return NumberText(std::to_string(value)); }

JsonValue JsonValue::String(std::string value) {
  JsonValue v;
  v.type_ = Type::kString;
  v.text_ = std::move(value);
  return v;
}

JsonValue JsonValue::Array() {
  JsonValue v;
  v.type_ = Type::kArray;
  return v;
}

JsonValue JsonValue::Object() {
  JsonValue v;
  v.type_ = Type::kObject;
  return v;
}

JsonValue JsonValue::NumberText(std::string text) {
  JsonValue v;
  v.type_ = Type::kNumber;
  v.text_ = std::move(text);
  return v;
}

std::optional<double> JsonValue::AsDouble() const {
  if (type_ != Type::kNumber) return std::nullopt;
  double value = 0;
  // The whole text must be consumed and the value finite; "1e400" is out of range, so the result
  // is nullopt.
  const auto result = std::from_chars(text_.data(), text_.data() + text_.size(), value);
  if (result.ec != std::errc() || result.ptr != text_.data() + text_.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int64_t> JsonValue::AsInt64() const {
  if (type_ != Type::kNumber) return std::nullopt;
  int64_t value = 0;
  // "1.5" and "1e3" stop before the end of the text, so they give nullopt even though 1e3 is
  // whole; values beyond int64 range fail too.
  const auto result = std::from_chars(text_.data(), text_.data() + text_.size(), value);
  if (result.ec != std::errc() || result.ptr != text_.data() + text_.size()) return std::nullopt;
  return value;
}

std::optional<uint64_t> JsonValue::AsUint64() const {
  if (type_ != Type::kNumber) return std::nullopt;
  uint64_t value = 0;
  // from_chars for an unsigned type does not accept '-', so "-1" gives nullopt.
  const auto result = std::from_chars(text_.data(), text_.data() + text_.size(), value);
  if (result.ec != std::errc() || result.ptr != text_.data() + text_.size()) return std::nullopt;
  return value;
}

// Linear search returning the first match; parsed objects never repeat a name, but Set does not
// check, so a built object might.
const JsonValue* JsonValue::Find(std::string_view key) const {
  for (const auto& [name, value] : members_)
    if (name == key) return &value;
  return nullptr;
}

JsonValue& JsonValue::Push(JsonValue value) {
  items_.push_back(std::move(value));
  // The returned reference can dangle after a later Push, since the vector may reallocate.
  return items_.back();
}

JsonValue& JsonValue::Set(std::string key, JsonValue value) {
  members_.emplace_back(std::move(key), std::move(value));
  return members_.back().second;
}

// A null error is allowed; Fail only writes through a pointer it was given.
std::optional<JsonValue> ParseJson(std::string_view text, std::string* error) {
  return Parser(text, error).ParseDocument();
}

std::string WriteJson(const JsonValue& value) {
  std::string out;
  Write(out, value, 0);
  // The document always ends with a newline after the last value.
  out += '\n';
  return out;
}

}  // namespace cardgen
