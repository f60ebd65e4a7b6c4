// The JSON text builder: items, escaping, appending by kind.
#include "vezezevora/json_text.h"

#include "vezezevora/text_exception.h"

JsonText EmptyJsonObject() { return {"{}", JsonKind::Object}; }

JsonText EmptyJsonArray() { return {"[]", JsonKind::Array}; }

// With a key the item is a Member, e.g. key "n" and 7 give "n":7; the key goes in as given, and
// only string values pass through EscapeJsonString.
JsonText MakeIntItem(const std::string& key, int value) {
  if (key.empty()) return {std::to_string(value), JsonKind::Object};
  return {"\"" + key + "\":" + std::to_string(value), JsonKind::Member};
}

JsonText MakeStringItem(const std::string& key, const std::string& value) {
  const std::string quoted = "\"" + EscapeJsonString(value) + "\"";
  if (key.empty()) return {quoted, JsonKind::Object};
  return {"\"" + key + "\":" + quoted, JsonKind::Member};
}

// valueText is embedded unchanged, so a container built elsewhere nests exactly as its text
// stands.
JsonText MakeRawItem(const std::string& key, const std::string& valueText) {
  if (key.empty()) return {valueText, JsonKind::Member};
  return {"\"" + key + "\":" + valueText, JsonKind::Member};
}

std::string EscapeJsonString(const std::string& text) {
  std::string escaped;
  // Escaping only lengthens the text, so its own size is the least room needed.
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': escaped += "\\\""; break;
      case '\\': escaped += "\\\\"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\r': escaped += "\\r"; break;
      default: escaped += c; break;
    }
  }
  return escaped;
}

void AppendJsonItem(JsonText& container, const JsonText& item) {
  // An empty text has no closing bracket to insert before, so the item becomes the whole text.
  if (container.text.empty()) {
    container.text = item.text;
    return;
  }
  // Only a bare "{}" or "[]" is shorter than three bytes: "[]" with item 1 gives "[1]", then item
  // 2 gives "[1,2]". The last byte is always taken as the closing bracket.
  const bool heldSomething = container.text.size() >= 3;
  const char closing = container.text.back();
  container.text.pop_back();
  if (heldSomething) container.text += ',';
  container.text += item.text;
  container.text += closing;
}

namespace {

int AddItem(JsonText& container, const JsonText& item) {
  // Arrays take every kind, while an Object takes only Member items: a keyed item goes into
  // either, but a bare value put into an Object returns -2 and changes nothing.
  if (container.kind == JsonKind::Member) return -1;
  if (container.kind == JsonKind::Object && item.kind != JsonKind::Member) return -2;
  AppendJsonItem(container, item);
  return 0;
}

}  // namespace

int AddIntMember(JsonText& container, const std::string& key, int value) {
  return AddItem(container, MakeIntItem(key, value));
}

int AddInt(JsonText& container, int value) { return AddItem(container, MakeIntItem("", value)); }

int AddStringMember(JsonText& container, const std::string& key, const std::string& text) {
  return AddItem(container, MakeStringItem(key, text));
}

int AddEmptyStringMember(JsonText& container, const std::string& key) {
  return AddItem(container, MakeStringItem(key, ""));
}

int AddRawMember(JsonText& container, const std::string& key, const JsonText& itemContainer) {
  return AddItem(container, MakeRawItem(key, itemContainer.text));
}

JsonText ParseJsonText(const std::string& text) {
  // Only the first and last bytes are checked; an empty text fails before either is read.
  if (!text.empty()) {
    if (text.front() == '{' && text.back() == '}') return {text, JsonKind::Object};
    if (text.front() == '[' && text.back() == ']') return {text, JsonKind::Array};
  }
  throw TextException{"str is unvalid json"};
}
