// Named sets of cards for tests, inspection and benchmarks, written into a
// folder as image + sidecar pairs with an index.json listing them.
//
//   clean        every version, and families A and C, at 150 and 300 dpi
//   rotations    every version turned by 0, 90, 180 and 270 degrees
//   degradations one card per degradation, each alone, on a version "1" card
//   degraded     40 cards of every version and family, seeded mixes of degradations
//   bench        200 cards of all versions and families, 200 dpi JPEG, mild seeded scans
//   peer         versions 1, 3 (families A, B, C) and 5 with page-corner discs,
//                mild and strong scans, partial fills and double marks
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace cardgen {

struct SetEntry {
  std::string fileName;  // image file name inside the set's folder
  CardRequest request;
};

std::vector<std::string> SetNames();
// The cards of a named set; seed shifts every card's seed, and a dpi other
// than 0 replaces every card's resolution. Nothing for an unknown name.
std::optional<std::vector<SetEntry>> NamedSet(const std::string& name, uint64_t seed = 1, int dpi = 0);

// Answers with more double marks than a class gives (about one question in
// seven; a blank on one in ten), for a detector that reports every marked box.
std::map<int, std::vector<int>> DoubleMarkedAnswers(uint64_t seed, int questions);

// Degradations drawn from a seed: "mild" as an office scanner gives them,
// "strong" up to the generator's limits.
Degradation RandomDegradation(uint64_t seed, bool strong);

// Writes every card of the set into folder (created, with any missing parents)
// and index.json; returns the number of cards written.
std::optional<int> WriteNamedSet(const std::string& name, const std::string& folder, uint64_t seed, int dpi,
                                 std::string* error);

}  // namespace cardgen
