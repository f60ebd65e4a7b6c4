// Checked reading and writing of the members of the correction records.
// jsoncpp's own conversions throw on a member of the wrong kind; these mark
// the reading failed instead, so a damaged stored text is an error and never
// an exception. Used by the record files of this folder only.
//
// Conversions follow jsoncpp's where they do not throw: null reads as 0,
// false or empty text, a truth value as 0/1, a fractional number is cut
// towards zero, a non-zero number reads as a set flag. Texts that are not
// valid UTF-8 read as empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <json/value.h>

namespace correct_json {

// Reads the members of one object. A missing or null member gives the
// default; a member of the wrong kind, or a value that is neither an object
// nor null, makes ok() false for good.
class Reader {
 public:
  // Keeps a reference: the value must outlive the reading.
  Reader(const Json::Value& object, const std::string& workRoot);
  Reader(Json::Value&&, const std::string&) = delete;

  std::int32_t Int(std::string_view key);
  float Float(std::string_view key);
  std::int32_t Flag(std::string_view key);  // 0 or 1
  std::string Text(std::string_view key);
  // A stored path under the work root; an empty text stays empty.
  std::string Path(std::string_view key);
  // The member as an object (null when missing or null); nullptr when it is
  // of another kind, which fails the reading.
  const Json::Value* Object(std::string_view key);
  // The member as an array; nullptr (an empty list) when missing or null, and
  // also when it is of another kind, which fails the reading.
  const Json::Value* Array(std::string_view key);

  const std::string& workRoot() const { return workRoot_; }
  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }

 private:
  const Json::Value* Member(std::string_view key);

  const Json::Value& object_;
  const std::string& workRoot_;
  bool ok_;
};

// Text for writing: invalid UTF-8 becomes empty text, as on reading, so
// whatever is written reads back the same.
std::string TextValue(const std::string& text);
// A path for storing: every occurrence of the work root removed.
std::string StoredPath(const std::string& path, const std::string& workRoot);
// A stored path read back: the work root in front; empty stays empty.
std::string FullPath(const std::string& stored, const std::string& workRoot);

// Empties out when it already is an array or an object, then makes it an
// object.
void StartObject(Json::Value& out);

}  // namespace correct_json
