// The small JSON text builder behind the result and template JSON. The main
// program and the stored templates depend on its output byte for byte, so
// it writes exactly what it is told: no blanks, no reformatting, no
// re-encoding of bytes above 127.
#pragma once

#include <string>

enum class JsonKind { Object = 1, Array = 2, Member = 3 };

struct JsonText {
  std::string text;
  JsonKind kind = JsonKind::Object;
};

JsonText EmptyJsonObject();
JsonText EmptyJsonArray();

// Items. With an empty key the item is a bare value (Object kind for a
// number or string, Member kind for a raw text).
JsonText MakeIntItem(const std::string& key, int value);
JsonText MakeStringItem(const std::string& key, const std::string& value);
JsonText MakeRawItem(const std::string& key, const std::string& valueText);

// Escapes '"', '\\', TAB, LF and CR; every other byte is kept.
std::string EscapeJsonString(const std::string& text);

// Puts item before the container's closing bracket, with a comma when the
// container already held something.
void AppendJsonItem(JsonText& container, const JsonText& item);

// Make an item and append it when the container's kind takes it: 0 when
// appended, -1 for a Member container, -2 for a non-member put into an
// Object.
int AddIntMember(JsonText& container, const std::string& key, int value);
int AddInt(JsonText& container, int value);
int AddStringMember(JsonText& container, const std::string& key, const std::string& text);
int AddEmptyStringMember(JsonText& container, const std::string& key);
int AddRawMember(JsonText& container, const std::string& key, const JsonText& itemContainer);

// Takes a bracketed text as an Object ("{...}") or Array ("[...]") without
// looking inside; anything else throws TextException "str is unvalid json".
JsonText ParseJsonText(const std::string& text);
