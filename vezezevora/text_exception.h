// A failure reported as a fixed text. It is deliberately not a
// std::exception: operations that sort what they catch into "standard"
// (-1) and "anything else" (-2) count it among the others.
#pragma once

struct TextException {
  const char* text;
};
