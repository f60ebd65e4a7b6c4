/*
 * Reads and writes the service object's texts with no shared state. ParseCommandText walks the
 * keys of one form in a fixed order through TakeValue, each call consuming the text up to the key
 * that ends the current value. The JSON readers (BuildScoreRecord, ShowContentValues,
 * RefAnswerFileOf) go through ParseJson and jsoncpp, so type mismatches surface as the library's
 * exceptions to the caller.
 */
#include "browser/components/heirloom/heirloom_text.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

namespace heirloom {

namespace {

// The value between `key` and `nextKey` in `rest`, less the one separating
// character before `nextKey`; `rest` moves past `nextKey`. False when
// `nextKey` is missing: the value and all later ones stay empty.
bool TakeValue(std::string& rest, const std::string& nextKey, std::string& value) {
  std::size_t at = rest.find(nextKey);
  if (at == std::string::npos) return false;
  value = at == 0 ? std::string() : rest.substr(0, at - 1);
  // Later searches start past this key, so keys are only found in their fixed order.
  rest.erase(0, at + nextKey.size());
  return true;
}

std::string TypeCharacterOf(const std::string& rest) { return rest.empty() ? std::string() : rest.substr(0, 1); }

bool ParseJson(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

// Strings as they are, numbers and booleans in the library's text form,
// missing and null as empty; objects and arrays throw.
std::string TextOf(const Json::Value& root, const char* key) {
  if (!root.isObject()) return {};
  const Json::Value& value = root[key];
  return value.isNull() ? std::string() : value.asString();
}

}  // namespace

CommandFields ParseCommandText(std::string commandText) {
  // Quotes are removed everywhere, inside values too: "\"P\"" becomes P.
  commandText.erase(std::remove(commandText.begin(), commandText.end(), '"'), commandText.end());
  CommandFields fields;
  static const std::string kResUrl = "resurl=";
  static const std::string kParamFile = "paramfile=";
  // The host form is tried first, so a text holding both "resurl=" and "paramfile=" is read as the
  // host form. The key is searched anywhere, so a leading program path is skipped.
  if (std::size_t at = commandText.find(kResUrl); at != std::string::npos) {
    std::string rest = commandText.substr(at + kResUrl.size());
    // Each call fills the value that its key ends, and && stops at the first missing key. With
    // "sectedsection=" absent, even resourceAddress stays empty.
    if (TakeValue(rest, "sectedsection=", fields.resourceAddress) &&
        TakeValue(rest, "projname=", fields.selectedSections) && TakeValue(rest, "settype=", fields.projectName)) {
      // Only the first character is kept: "settype=12" gives "1".
      fields.typeCharacter = TypeCharacterOf(rest);
    }
  } else if (std::size_t at = commandText.find(kParamFile); at != std::string::npos) {
    std::string rest = commandText.substr(at + kParamFile.size());
    if (TakeValue(rest, "projname=", fields.parameterFile) && TakeValue(rest, "correcttype=", fields.projectName)) {
      fields.typeCharacter = TypeCharacterOf(rest);
    }
  }
  return fields;
}

int ModeOf(const std::string& typeCharacter) { return typeCharacter == "1" ? 4 : 0; }

std::string BuildScoreRecord(const std::string& first, const std::string& json, const std::string& taskText5) {
  Json::Value root;
  // Text that is not JSON becomes null, and a non-object root is caught in TextOf, so every value
  // comes out empty.
  if (!ParseJson(json, root)) root = Json::Value();
  const std::string versionId = TextOf(root, "versionId");
  const std::string assess = TextOf(root, "assess");
  const std::string score = TextOf(root, "score");
  const std::string moduleId = TextOf(root, "moduleId");
  // Values are joined unescaped, and "&&&" leaves fields 4 and 5 empty. A value holding '&'
  // therefore shifts the fields after it.
  return first + "&" + assess + "&" + score + "&&&" + versionId + "&" + moduleId + "&" + taskText5;
}

std::string AnswerTextOf(long status, const std::string& body) {
  // 3xx means 300 to 309. Without a NUL, find gives npos and the whole body is kept.
  if (status == 200 || (status >= 300 && status < 310)) return body.substr(0, body.find('\0'));
  if (status == 401) return "Token失效";
  return {};
}

std::optional<std::vector<std::string>> ShowContentValues(const std::string& answer,
                                                          const std::string& selectedSections) {
  Json::Value root;
  if (!ParseJson(answer, root) || !root.isObject()) return std::nullopt;
  for (const char* key : {"ret", "errcode", "msg", "data"}) {
    if (!root.isMember(key)) return std::nullopt;
  }
  // asInt throws when "ret" or "errcode" is a string, such as "0".
  const int ret = root["ret"].asInt();
  const int errcode = root["errcode"].asInt();
  // A null msg becomes empty and so fails the "success" check.
  const std::string msg = root["msg"].isNull() ? std::string() : root["msg"].asString();
  if (ret != 0 || errcode != 0 || msg != "success") return std::nullopt;
  std::vector<std::string> values{answer};
  for (std::string& section : SplitSections(selectedSections)) values.push_back(std::move(section));
  return values;
}

// Empty input gives one empty piece. "a,,b," gives a, "", b, "".
std::vector<std::string> SplitSections(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return pieces;
    start = comma + 1;
  }
}

std::optional<std::string> RefAnswerFileOf(const std::string& parameterFileContent) {
  Json::Value root;
  // Empty content is refused before parsing.
  if (parameterFileContent.empty() || !ParseJson(parameterFileContent, root)) return std::nullopt;
  std::string file;
  // Valid JSON that is not an array gives an empty path, not nothing.
  if (!root.isArray()) return file;
  for (const Json::Value& element : root) {
    // Later elements overwrite earlier ones. An object or array value makes asString throw.
    if (element.isObject() && element.isMember("refanswerjsonfile")) file = element["refanswerjsonfile"].asString();
  }
  return file;
}

}  // namespace heirloom
