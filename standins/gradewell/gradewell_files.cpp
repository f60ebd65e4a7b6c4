/*
 * Turns the bytes of the teacher program's check file, a student's answer file and a reference
 * file into plain structs, and builds the text records sent back. Every parser goes through
 * ParseJson after WithoutBom drops a leading UTF-8 byte order mark. Per-field type checks go
 * through Reader, which writes a reason naming the field's location into the caller's error
 * string. The readers fill a local vector and move it into the output only on success, so a
 * failure leaves the output cleared. Reference files have no fixed shape, so they are walked
 * recursively by LinesFrom, CollectFrom and PartsByVersion.
 */
#include "standins/gradewell/gradewell_files.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <set>

namespace gradewell {

namespace {

std::string_view WithoutBom(std::string_view bytes) {
  // Only the exact three-byte UTF-8 byte order mark is dropped; any other start is returned
  // unchanged.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return bytes;
}

// Empty or all-blank text gives an empty view; otherwise the span runs from the first to the last
// non-blank, so "  7 \n" gives "7".
std::string_view Trimmed(std::string_view text) {
  const char* blanks = " \t\r\n";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool ParseJson(std::string_view text, Json::Value& root, std::string& error) {
  Json::CharReaderBuilder builder;
  // Strict mode refuses comments and trailing content, so a truncated or concatenated file fails
  // instead of half-parsing; it also accepts only an array or object as the root.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  builder["rejectDupKeys"] = false;  // writers differ; the last value counts
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string why;
  bool parsed = false;
  try {
    // A reported failure and an exception both leave parsed false, so callers get one generic
    // reason and the detail in why is not passed on.
    parsed = reader->parse(text.data(), text.data() + text.size(), &root, &why);
  } catch (const std::exception&) {
    // The reader throws, rather than reports, nesting beyond its limit.
  }
  if (!parsed) error = "不是有效的JSON";
  return parsed;
}

// Checked accessors: a member of another type than wanted is an error
// naming it; a missing member leaves the default.
class Reader {
 public:
  // Holds references to the object and to the caller's error string, so a Reader must not outlive
  // either; where_ begins every message.
  Reader(const Json::Value& object, std::string where, std::string& error)
      : object_(object), where_(std::move(where)), error_(error) {}

  bool Text(const char* key, std::string& out) {
    const Json::Value& v = object_[key];
    // Null covers both a missing key and an explicit JSON null; either one leaves out untouched.
    if (v.isNull()) return true;
    if (!v.isString()) return Fail(key, "不是文本");
    out = v.asString();
    return true;
  }
  bool Int(const char* key, int& out) {
    const Json::Value& v = object_[key];
    if (v.isNull()) return true;
    // isInt refuses fractional numbers and values outside int range, so 2.5 or 3000000000 is an
    // error rather than being truncated.
    if (!v.isInt()) return Fail(key, "不是整数");
    out = v.asInt();
    return true;
  }
  bool Int64(const char* key, std::int64_t& out) {
    const Json::Value& v = object_[key];
    if (v.isNull()) return true;
    if (!v.isInt64()) return Fail(key, "不是整数");
    out = v.asInt64();
    return true;
  }
  // present is set only when a value is read, so for a missing key the caller's flag keeps its
  // prior value; booleans and non-finite values are refused.
  bool Number(const char* key, double& out, bool* present = nullptr) {
    const Json::Value& v = object_[key];
    if (v.isNull()) return true;
    if (!v.isNumeric() || v.isBool() || !std::isfinite(v.asDouble())) return Fail(key, "不是数字");
    out = v.asDouble();
    if (present) *present = true;
    return true;
  }
  // Text as written, or a number written as text.
  bool TextOrNumber(const char* key, std::string& out) {
    const Json::Value& v = object_[key];
    // A numeric value is normalised through FormatScore, so 12.5 becomes "12.5" and 70.0 becomes
    // "70"; anything else falls to Text, which refuses non-strings.
    if (v.isNumeric() && !v.isBool()) {
      if (!std::isfinite(v.asDouble())) return Fail(key, "不是数字");
      out = FormatScore(v.asDouble());
      return true;
    }
    return Text(key, out);
  }
  // The array under key (null when missing); false when another type.
  bool Array(const char* key, const Json::Value*& out) {
    const Json::Value& v = object_[key];
    out = nullptr;
    if (v.isNull()) return true;
    if (!v.isArray()) return Fail(key, "不是数组");
    // out points into object_, so it stays valid only while the parsed root lives.
    out = &v;
    return true;
  }

 private:
  bool Fail(const char* key, const char* what) {
    error_ = where_ + "的\"" + key + "\"" + what;
    return false;
  }
  const Json::Value& object_;
  std::string where_;
  std::string& error_;
};

// Turns a zero-based index into a one-based position label, so index 0 is reported as item 1.
std::string Ordinal(Json::ArrayIndex i) { return "第" + std::to_string(i + 1) + "项"; }

// The fields are read in order and && stops at the first failure, so error names that field and
// only the earlier fields have been filled in.
bool ReadPart(const Json::Value& value, const std::string& where, AnswerPart& part, std::string& error) {
  if (!value.isObject()) {
    error = where + "不是对象";
    return false;
  }
  Reader r(value, where, error);
  return r.Text("content", part.content) && r.Int("answerType", part.answerType) && r.Int("assess", part.assess) &&
         r.Number("score", part.score, &part.scored) && r.Text("word", part.word) &&
         r.Text("audioUrl", part.audioUrl);
}

bool ReadItem(const Json::Value& value, Json::ArrayIndex index, AnswerItem& item, std::string& error) {
  const std::string where = Ordinal(index);
  if (!value.isObject()) {
    error = where + "不是对象";
    return false;
  }
  Reader r(value, where, error);
  const Json::Value* answers = nullptr;
  const Json::Value* records = nullptr;
  if (!r.Text("versionId", item.versionId) || !r.Number("score", item.score) || !r.Int("assess", item.assess) ||
      !r.Array("answers", answers) || !r.Int("masteredStatus", item.masteredStatus) ||
      !r.Int("learnCount", item.learnCount) || !r.Array("learnRecods", records))
    return false;
  // isMember tests presence, not type, so either video key marks the item as a video explanation,
  // even when its value is null.
  item.video = value.isMember("masteredStatus") || value.isMember("learnRecods");
  if (answers) {
    for (Json::ArrayIndex i = 0; i < answers->size(); ++i) {
      AnswerPart part;
      // The part's location nests inside the item's label, for example the first item's second
      // answer; one bad part fails the whole item.
      if (!ReadPart((*answers)[i], where + "的第" + std::to_string(i + 1) + "个作答", part, error)) return false;
      item.answers.push_back(std::move(part));
    }
  }
  if (records) {
    for (Json::ArrayIndex i = 0; i < records->size(); ++i) {
      const Json::Value& record = (*records)[i];
      std::string at = where + "的第" + std::to_string(i + 1) + "条学习记录";
      if (!record.isObject()) {
        error = at + "不是对象";
        return false;
      }
      LearnRecord learn;
      Reader rr(record, at, error);
      // A learn record reads only count and type; any other members are ignored.
      if (!rr.Int("count", learn.count) || !rr.Int("type", learn.type)) return false;
      item.learnRecords.push_back(learn);
    }
  }
  return true;
}

bool IsAddress(const std::string& text) {
  // rfind with a start of 0 tests for a prefix; only lowercase schemes match.
  return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0 || text.rfind("file://", 0) == 0;
}

// Depth-first over the whole tree, appending an address only the first time seen holds it. A
// "file_url" string is taken by its key whatever its scheme, while any other string needs an http,
// https or file prefix. Members are visited in the order getMemberNames gives.
void CollectFrom(const Json::Value& value, std::vector<std::string>& out, std::set<std::string>& seen) {
  auto take = [&](const std::string& address) {
    if (!address.empty() && seen.insert(address).second) out.push_back(address);
  };
  if (value.isObject()) {
    for (const std::string& name : value.getMemberNames()) {
      const Json::Value& member = value[name];
      if (name == "file_url" && member.isString()) take(member.asString());
      // The file_url member is still recursed into; as a string it reaches the IsAddress branch,
      // and seen drops the repeat.
      CollectFrom(member, out, seen);
    }
  } else if (value.isArray()) {
    for (const Json::Value& element : value) CollectFrom(element, out, seen);
  } else if (value.isString() && IsAddress(value.asString())) {
    take(value.asString());
  }
}

// Flattens an answer into one text: a string as it is, a number through FormatScore, an array
// joined with " / " (objects in it by their "content"), and any other type as empty. For example,
// ["A", {"content":"B"}, 3] gives "A / B / 3"; empty texts and addresses are skipped.
std::string JoinTexts(const Json::Value& value) {
  if (value.isString()) return value.asString();
  if (value.isNumeric() && !value.isBool()) return FormatScore(value.asDouble());
  std::string joined;
  if (value.isArray()) {
    for (const Json::Value& element : value) {
      std::string text = element.isObject() ? JoinTexts(element["content"]) : JoinTexts(element);
      if (text.empty() || IsAddress(text)) continue;
      if (!joined.empty()) joined += " / ";
      joined += text;
    }
  }
  return joined;
}

// The readable line of an object that asks something or answers it.
std::string LineOf(const Json::Value& object) {
  std::string line;
  const Json::Value& content = object["content"];
  // Content that is an address is media rather than readable text, so it is left out of the line.
  if (content.isString() && !IsAddress(content.asString())) line = content.asString();
  std::string answer = JoinTexts(object["answer"]);
  // "answers" is tried only when "answer" yields nothing.
  if (answer.empty()) answer = JoinTexts(object["answers"]);
  // The panel's heading already says what a bare answer is; the label only
  // tells an answer from the question it follows.
  if (!answer.empty()) line = line.empty() ? answer : line + "  参考答案：" + answer;
  const Json::Value& score = object["score"];
  // A finite score is appended only to a non-empty line. For example, content "Q1", answer
  // ["B","C"] and score 2.5 give "Q1", the label, "B / C", and then "2.5" inside the bracketed
  // suffix.
  if (!line.empty() && score.isNumeric() && !score.isBool() && std::isfinite(score.asDouble()))
    line += "（" + FormatScore(score.asDouble()) + "分）";
  return line;
}

void LinesFrom(const Json::Value& value, std::vector<std::string>& lines, std::size_t limit) {
  // Each call adds at most one line and checks the limit first, so the count never passes limit.
  if (lines.size() >= limit) return;
  if (value.isObject()) {
    std::string line = LineOf(value);
    if (!line.empty()) {
      lines.push_back(std::move(line));
      return;  // its answers are in the line already
    }
    // An object with no line of its own is searched member by member.
    for (const std::string& name : value.getMemberNames()) LinesFrom(value[name], lines, limit);
  } else if (value.isArray()) {
    for (const Json::Value& element : value) LinesFrom(element, lines, limit);
  }
}

// Each object with a non-empty string versionId gets the lines (up to 50) and media of its whole
// subtree. The first object with a given id wins, but an id whose subtree yields neither lines nor
// media is not stored, so a later object with that id can still claim it.
void PartsByVersion(const Json::Value& value, std::map<std::string, ReferencePart>& byVersion) {
  if (value.isObject()) {
    const Json::Value& id = value["versionId"];
    if (id.isString() && !id.asString().empty() && !byVersion.count(id.asString())) {
      ReferencePart part;
      LinesFrom(value, part.lines, 50);
      std::set<std::string> seen;
      CollectFrom(value, part.media, seen);
      if (!part.lines.empty() || !part.media.empty()) byVersion.emplace(id.asString(), std::move(part));
    }
    // Recursion continues below a stored object, so a nested versionId gets an entry of its own as
    // well.
    for (const std::string& name : value.getMemberNames()) PartsByVersion(value[name], byVersion);
  } else if (value.isArray()) {
    for (const Json::Value& element : value) PartsByVersion(element, byVersion);
  }
}

}  // namespace

bool ParseCheckFile(std::string_view bytes, std::vector<CheckEntry>& entries, std::string& error) {
  entries.clear();
  Json::Value root;
  if (!ParseJson(WithoutBom(bytes), root, error)) {
    error = "批改文件" + error;
    return false;
  }
  if (!root.isArray()) {
    error = "批改文件不是学生列表";
    return false;
  }
  // Entries are collected here and moved out only after every one passes, so any failure leaves
  // entries empty.
  std::vector<CheckEntry> read;
  for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
    const Json::Value& value = root[i];
    const std::string where = "批改文件" + Ordinal(i);
    if (!value.isObject()) {
      error = where + "不是对象";
      return false;
    }
    CheckEntry entry;
    // The flags arrive as integers; any nonzero value sets the bool, and a missing key leaves 0,
    // which gives false.
    int allow = 0;
    int current = 0;
    Reader r(value, where, error);
    if (!r.Int64("userid", entry.userId) || !r.Text("username", entry.userName) ||
        !r.Text("refanswerjsonfile", entry.refAnswerFile) || !r.Text("useranswerjsonfile", entry.userAnswerFile) ||
        !r.Text("mediadir", entry.mediaDir) || !r.Text("doworkid", entry.doWorkId) ||
        !r.Text("checkedresource", entry.checkedResource) || !r.Text("ResourceName", entry.resourceName) ||
        !r.Int("ballowmarking", allow) || !r.TextOrNumber("score", entry.score) ||
        !r.Int("bcurrentcheckitem", current))
      return false;
    entry.allowMarking = allow != 0;
    entry.current = current != 0;
    read.push_back(std::move(entry));
  }
  entries = std::move(read);
  return true;
}

bool ParseAnswerFile(std::string_view bytes, std::vector<AnswerItem>& items, std::string& error) {
  items.clear();
  std::string_view text = WithoutBom(bytes);
  // The teacher program ends what it writes back with NUL bytes.
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  // Any NUL still present after the tail is trimmed lies inside the text, so the file is refused
  // before parsing.
  if (text.find('\0') != std::string_view::npos) {
    error = "作答文件中间有空字节";
    return false;
  }
  // Checked before ParseJson because strict mode would refuse a bare null root; blanks around it
  // are allowed.
  if (Trimmed(text) == "null") return true;  // written back with no item
  Json::Value root;
  if (!ParseJson(text, root, error)) {
    error = "作答文件" + error;
    return false;
  }
  if (!root.isArray()) {
    error = "作答文件不是题目列表";
    return false;
  }
  std::vector<AnswerItem> read;
  std::set<std::string> seen;
  for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
    AnswerItem item;
    if (!ReadItem(root[i], i, item, error)) {
      error = "作答文件" + error;
      return false;
    }
    // A later item with a version id already seen is still read and validated, so a malformed
    // duplicate still fails the file, but only the first item is kept.
    if (seen.insert(item.versionId).second) read.push_back(std::move(item));
  }
  items = std::move(read);
  return true;
}

// Only malformed JSON fails; any valid root, whatever its shape, yields lines and media, which may
// be empty.
bool ParseReferenceFile(std::string_view bytes, ReferenceInfo& info, std::string& error) {
  info = ReferenceInfo();
  Json::Value root;
  if (!ParseJson(WithoutBom(bytes), root, error)) {
    error = "参考答案" + error;
    return false;
  }
  ReferenceInfo read;
  // The whole-file view is capped at 200 lines.
  LinesFrom(root, read.whole.lines, 200);
  std::set<std::string> seen;
  CollectFrom(root, read.whole.media, seen);
  PartsByVersion(root, read.byVersion);
  info = std::move(read);
  return true;
}

std::vector<std::string> CollectMediaAddresses(std::string_view bytes) {
  std::vector<std::string> out;
  Json::Value root;
  std::string error;
  // Unparseable text gives an empty list, not an error.
  if (!ParseJson(WithoutBom(bytes), root, error)) return out;
  std::set<std::string> seen;
  CollectFrom(root, out, seen);
  return out;
}

std::string LocalMediaPath(const std::string& address, const std::string& mediaDir) {
  std::string path;
  if (address.rfind("file://", 0) == 0) {
    path = address.substr(7);
    if (path.rfind("localhost/", 0) == 0) path = path.substr(9);
    // "file:///C:/..." style addresses keep one slash before the path.
    if (path.empty() || path[0] != '/') return {};
  } else if (address.find("://") != std::string::npos || address.empty()) {
    // Any other scheme, or an empty address, names no local file.
    return {};
  } else {
    path = address;
    // Backslashes become slashes so that Windows-style relative names join like the others:
    // "rec\1.mp3" in mediaDir "D:\m" gives "D:/m/rec/1.mp3".
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path[0] != '/') {
      if (mediaDir.empty()) return {};
      std::string dir = mediaDir;
      std::replace(dir.begin(), dir.end(), '\\', '/');
      path = dir + (dir.back() == '/' ? "" : "/") + path;
    }
  }
  if (path.find('\0') != std::string::npos) return {};
  // Checks each slash-separated segment, including the last one and an empty one after a trailing
  // slash, and refuses any segment that is exactly "..". Names like "..a" pass.
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t next = path.find('/', at);
    if (next == std::string::npos) next = path.size();
    if (path.compare(at, next - at, "..") == 0) return {};
    at = next + 1;
  }
  return path;
}

bool IsSoundFile(const std::string& name) {
  std::size_t dot = name.rfind('.');
  // The extension is the text after the last dot, and only when no slash follows it, so "a.b/c"
  // has none; it is compared in lowercase, so "X.MP3" matches.
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  static const std::set<std::string> kSound = {"wav", "mp3", "ogg", "oga", "m4a", "aac", "amr", "flac", "opus", "spx"};
  return kSound.count(ext) != 0;
}

int ModuleOfCheckFileName(const std::string& path) {
  // Keeps the text after the last slash or backslash; the names are matched case-sensitively.
  std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  if (name == "listeningspeaking.json") return kModuleListenSpeak;
  if (name == "VideoExplanation.json") return kModuleVideoExplain;
  if (name == "OnlineAnswer.json") return kModuleOnlineAnswer;
  return 0;
}

int ModuleOfPackageHead(std::string_view bytes) {
  Json::Value root;
  std::string error;
  if (!ParseJson(WithoutBom(bytes), root, error) || !root.isObject()) return 0;
  const Json::Value& id = root["moduleId"];
  // A moduleId of another type, or outside int range, gives 0 just like a missing one.
  return id.isInt() ? id.asInt() : 0;
}

bool ParseScoreText(const std::string& text, double& score) {
  std::string_view t = Trimmed(text);
  // At most 12 characters remain after trimming, which also keeps the input to stod short.
  if (t.empty() || t.size() > 12) return false;
  std::size_t dot = t.find('.');
  std::string_view whole = t.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
  auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  // Only digits, optionally followed by a dot and one or two digits, are accepted: "5", "5.5" and
  // "05.25" pass, while "5.", ".5", "-1", "1e3" and "5.123" fail.
  if (whole.empty() || !digits(whole) || !digits(fraction) || fraction.size() > 2 ||
      (dot != std::string_view::npos && fraction.empty()))
    return false;
  // stod cannot fail here, since only digits and at most one dot reach it.
  double value = std::stod(std::string(t));
  // The bound includes 1000 itself: "1000.00" passes and "1000.01" fails.
  if (value > 1000) return false;
  score = value;
  return true;
}

std::string FormatScore(double score) {
  char text[64];
  // Rounds to two decimals first, so 3.456 gives "3.46".
  std::snprintf(text, sizeof text, "%.2f", score);
  std::string s = text;
  // Trailing zeros are removed, then a bare dot: "3.50" gives "3.5" and "70.00" gives "70".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative rounds to "-0.00", which trims to "-0" and is then shown as "0".
  if (s == "-0") s = "0";
  return s;
}

std::string MakeAnswerRecord(std::int64_t userId, int assess, double score, const std::string& versionId,
                             int moduleId, const std::string& doWorkId) {
  auto safe = [](const std::string& field) {
    // The three-character string holds "&", "|" and a NUL, which a plain literal would cut short
    // at the NUL; an id that contains any of these, or is empty, is refused.
    return !field.empty() && field.find_first_of(std::string("&|\0", 3)) == std::string::npos;
  };
  if (!safe(versionId) || !safe(doWorkId)) return {};
  // The three "&" in a row leave two empty fields between the score and versionId; 7, 2, 3.5,
  // "v1", 15, "w9" give "7&2&3.5&&&v1&15&w9".
  return std::to_string(userId) + "&" + std::to_string(assess) + "&" + FormatScore(score) + "&&&" + versionId + "&" +
         std::to_string(moduleId) + "&" + doWorkId;
}

std::string MakeBatchNotice(const std::vector<std::pair<std::int64_t, double>>& totals) {
  std::string notice;
  // The pairs keep their input order: {(7, 10), (8, 9.5)} gives "7&10|8&9.5", and an empty list
  // gives an empty notice.
  for (const auto& [userId, total] : totals) {
    if (!notice.empty()) notice += "|";
    notice += std::to_string(userId) + "&" + FormatScore(total);
  }
  return notice;
}

}  // namespace gradewell
