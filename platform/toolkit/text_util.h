// Small text helpers of the toolkit: comparing names without regard to
// case, and walking UTF-8 by code point (typed text travels as one code
// point per WM_CHAR).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// Case folding of the whole of Unicode, so "ButtonUI" and "buttonui" (and
// Latin letters beyond ASCII) compare equal.
std::string FoldCase(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Code points of valid UTF-8; an invalid byte becomes U+FFFD.
std::vector<char32_t> CodePoints(std::string_view utf8);
std::string ToUtf8(char32_t codePoint);

}  // namespace toolkit
