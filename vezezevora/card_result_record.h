// What a recognition hands back to the main program besides its result
// code. The caller owns the record; the library fills some of its members.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CardResultRecord {
  // question number (from 1) -> option number -> 1 filled, 0 not
  std::map<int, std::map<int, int>> answers;
  // Names (no folder) of the written-answer crops: "_1.jpg" then "_2.jpg".
  std::vector<std::string> answerfilelist;
  // Leading digits of the version mark: "2.1" gives 2.
  int version = 0;
  // Seven-of-five block: row 1..5 -> column 1..7 -> 1 filled, 0 not.
  std::map<int, std::map<int, int>> answers_7s5;
  int is7s5float = 0;
};
