// The cardgen command line:
//
//   cardgen --version 2 --dpi 200 --seed 7 --rotate 90 --skew 1.5 --out card.jpg
//   cardgen --set bench --dir cards/ [--seed 1] [--dpi 150]
//   cardgen --list-sets
//
// A card is written as the image and, beside it, its sidecar (card.json).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace cardgen {

struct CommandRequest {
  enum class Mode { kCard, kSet, kListSets, kHelp } mode = Mode::kCard;
  CardRequest card;
  std::string outPath;
  std::string setName;
  std::string folder;
  int setDpi = 0;  // --dpi given with --set: every card of the set at this resolution
};

std::optional<CommandRequest> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
// "1:A,2:BC,3:" -> {1: [1], 2: [2, 3], 3: []}; letters A to G or digits.
std::optional<std::map<int, std::vector<int>>> ParseAnswerList(const std::string& text, std::string* error);
// Runs the command; the exit code is 0 on success, 1 on a failure, 2 on a
// bad command line.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cardgen
