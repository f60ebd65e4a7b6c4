// The reader and writer of the service client's JSON; see json_text.h.
//
// The reader is our own: jsoncpp reads fractions through a stream made with
// the global C++ locale, so under a comma-decimal locale "1.5" stops being a
// number. This one reads numbers with std::from_chars and otherwise keeps
// the lenient rules the client always had: any value at the root, comments,
// trailing commas in objects and arrays, a leading byte-order mark, the last
// of repeated keys, and nothing checked after the root value.
#include "service/json_text.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace webapi {
namespace {

// Deep enough for any answer the service sends, shallow enough that a
// hostile one cannot exhaust the stack of a worker thread.
constexpr int kNestingLimit = 256;

const Json::StreamWriterBuilder& WriterSettings() {
  static const Json::StreamWriterBuilder builder = [] {
    Json::StreamWriterBuilder settings;
    settings["indentation"] = "";
    settings["emitUTF8"] = true;
    return settings;
  }();
  return builder;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {
    if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
        static_cast<unsigned char>(p_[2]) == 0xBF)
      p_ += 3;
  }

  bool ReadRoot(Json::Value& root) { return SkipBlanks() && ReadValue(root, 1); }

 private:
  // Blanks and comments; false on a comment left open.
  bool SkipBlanks() {
    while (p_ < end_) {
      const char c = *p_;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++p_;
      } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '/') {
        while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
      } else if (c == '/' && end_ - p_ >= 2 && p_[1] == '*') {
        p_ += 2;
        while (p_ < end_ && !(*p_ == '*' && end_ - p_ >= 2 && p_[1] == '/')) ++p_;
        if (p_ >= end_) return false;
        p_ += 2;
      } else {
        return true;
      }
    }
    return true;
  }

  bool Take(char c) {
    if (p_ < end_ && *p_ == c) {
      ++p_;
      return true;
    }
    return false;
  }

  bool TakeWord(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool ReadValue(Json::Value& value, int depth) {
    if (depth > kNestingLimit || p_ >= end_) return false;
    switch (*p_) {
      case '{':
        return ReadObject(value, depth);
      case '[':
        return ReadArray(value, depth);
      case '"': {
        std::string text;
        if (!ReadString(text)) return false;
        value = Json::Value(text);
        return true;
      }
      case 't':
        value = Json::Value(true);
        return TakeWord("true");
      case 'f':
        value = Json::Value(false);
        return TakeWord("false");
      case 'n':
        value = Json::Value(Json::nullValue);
        return TakeWord("null");
      default:
        return ReadNumber(value);
    }
  }

  bool ReadObject(Json::Value& value, int depth) {
    ++p_;
    value = Json::Value(Json::objectValue);
    while (true) {
      if (!SkipBlanks()) return false;
      if (Take('}')) return true;  // also after a trailing comma
      std::string key;
      if (p_ >= end_ || *p_ != '"' || !ReadString(key)) return false;
      if (!SkipBlanks() || !Take(':') || !SkipBlanks()) return false;
      Json::Value member;
      if (!ReadValue(member, depth + 1)) return false;
      value[key] = std::move(member);
      if (!SkipBlanks()) return false;
      if (Take('}')) return true;
      if (!Take(',')) return false;
    }
  }

  bool ReadArray(Json::Value& value, int depth) {
    ++p_;
    value = Json::Value(Json::arrayValue);
    while (true) {
      if (!SkipBlanks()) return false;
      if (Take(']')) return true;  // also after a trailing comma
      Json::Value element;
      if (!ReadValue(element, depth + 1)) return false;
      value.append(std::move(element));
      if (!SkipBlanks()) return false;
      if (Take(']')) return true;
      if (!Take(',')) return false;
    }
  }

  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four hex digits after "\u".
  bool ReadHex4(unsigned& unit) {
    if (end_ - p_ < 4) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexValue(*p_++);
      if (digit < 0) return false;
      unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  static void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool ReadString(std::string& out) {
    ++p_;  // the opening quote
    while (p_ < end_) {
      const char c = *p_++;
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (p_ >= end_) return false;
      switch (*p_++) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!ReadHex4(cp)) return false;
          // A low half on its own has no character to stand for.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate needs its low half right after it.
            unsigned low = 0;
            if (!Take('\\') || !Take('u') || !ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp & 0x3FF) << 10) + (low & 0x3FF);
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
    return false;  // no closing quote
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  bool ReadNumber(Json::Value& value) {
    const char* start = p_;
    if (p_ < end_ && *p_ == '-') ++p_;
    const char* digits = p_;
    while (p_ < end_ && IsDigit(*p_)) ++p_;
    if (p_ == digits) return false;
    bool integral = true;
    if (p_ < end_ && *p_ == '.') {
      integral = false;
      ++p_;
      while (p_ < end_ && IsDigit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      integral = false;
      ++p_;
      if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      const char* exponent = p_;
      while (p_ < end_ && IsDigit(*p_)) ++p_;
      if (p_ == exponent) return false;
    }
    if (integral) {
      const bool negative = *start == '-';
      std::uint64_t magnitude = 0;
      const auto [end, error] = std::from_chars(digits, p_, magnitude);
      if (error == std::errc() && end == p_) {
        constexpr std::uint64_t kInt64Max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (!negative && magnitude <= kInt64Max) {
          value = Json::Value(static_cast<Json::Int64>(magnitude));
          return true;
        }
        if (!negative) {
          value = Json::Value(static_cast<Json::UInt64>(magnitude));
          return true;
        }
        if (magnitude <= kInt64Max + 1) {
          value = Json::Value(magnitude == kInt64Max + 1 ? std::numeric_limits<Json::Int64>::min()
                                                         : -static_cast<Json::Int64>(magnitude));
          return true;
        }
      }
      // Too large for 64 bits: read as a fraction, as the service's own
      // writers do.
    }
    double number = 0.0;
    const auto [end, error] = std::from_chars(start, p_, number);
    if (error != std::errc() || end != p_) return false;
    value = Json::Value(number);
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

std::optional<Json::Value> ParseJsonText(std::string_view text) {
  Json::Value root;
  Reader reader(text);
  if (!reader.ReadRoot(root)) return std::nullopt;
  return root;
}

std::string CompactJson(const Json::Value& value) { return Json::writeString(WriterSettings(), value); }

}  // namespace webapi
