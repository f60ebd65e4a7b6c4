// Message patterns and component paths of the component lists.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace Dorvik {

// "{0}" .. "{9}" (one digit between braces) is replaced by that argument;
// an index without an argument inserts nothing. Everything else, braces
// that form no placeholder included, is copied.
std::string FormatMessageArgs(std::string_view pattern, std::initializer_list<std::string_view> args);

// A list entry's file text against a program folder: "\" and "/" both
// separate parts, leading ".." parts climb out of the folder, the rest is
// appended (an absolute text is appended too: lists name files beside the
// program). A last part "X.dll" names "libX.so". Only ".." parts: empty.
std::string ResolveComponentPath(std::string_view programFolder, std::string_view file);

// The same against Helper::GetModuleDirectory(); SystemException
// "获取当前程序路径失败" when the program folder cannot be found.
std::string ResolveComponentPath(std::string_view file);

}  // namespace Dorvik
