// The text conversion of service answers. Answers arrive as UTF-8 bytes from
// a server we do not control; text in memory must be valid UTF-8, so a
// malformed sequence is replaced rather than refused: one odd byte must not
// cost the teacher a whole class list.
#pragma once

#include <string>
#include <string_view>

namespace webapi {

// The bytes as valid UTF-8: every well-formed sequence is kept, each byte of
// a malformed one becomes U+FFFD. Empty gives empty.
std::string Utf8JsonToWString(std::string_view bytes);

}  // namespace webapi
