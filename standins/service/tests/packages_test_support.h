// What the tests of the homework packages share: JSON texts, rows of the
// stand-in's own database read beside it, and archives unpacked with the
// program's ZIP reader.
#pragma once

#include <json/json.h>

#include <map>
#include <string>
#include <vector>

namespace packages_test {

// The parsed text, or a null value when it is not JSON.
Json::Value ParseJson(const std::string& text);

// Rows of the stand-in's database in folder, every value as text ("" for
// NULL); nothing when the database cannot be opened.
std::vector<std::vector<std::string>> Rows(const std::string& folder, const std::string& sql);

// Every file of an archive by name, read with the program's ZIP reader.
std::map<std::string, std::string> Unpack(const std::string& bytes);

}  // namespace packages_test
