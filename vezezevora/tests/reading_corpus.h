// The reading corpus: generated cards whose readings by the library are
// kept in a golden file, so that work on the library's speed can show that
// every card still reads exactly as before: code, answers, seven-of-five
// answers, result code, crops and the straightened card itself.
//
// A line of the golden file: the card's id, then tab-separated fields
//   result  version  is7s5float  code  answers  answers7s5  crops  straightened
// where the answer maps read "1:1000 2:0100" (question: options 1.. as 0/1),
// crops is a digest per crop file and straightened the digest of the
// straightened card's pixels ("-" for none).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace reading_corpus {

struct CorpusCard {
  std::string id;  // "set/<set>/<file>" or "peer/<condition>/<dpi>/<card>"
  cardgen::CardRequest request;
};

// The named sets clean, rotations, degradations and degraded, then cards 0
// to 6 (each version and family once) of every peer condition at 150 and
// 300 dpi.
std::vector<CorpusCard> Cards();

// "peer/<condition>/<dpi>/<card>", the id of a card of the peer benchmark.
std::string PeerCardId(const std::string& condition, int dpi, const std::string& card);

// The part of an id before its second '/': "set/degraded", "peer/clean".
std::string GroupOf(const std::string& id);

// Generates the card, reads it through the recognition driver in folder
// (which must exist; the card's files are removed again) and gives its
// reading as a golden line without the id. nullopt when the card cannot be
// generated or written.
std::optional<std::string> ReadCard(const cardgen::CardRequest& request, const std::string& folder,
                                     std::string* error);

// Reads an already generated image file the same way.
std::string ReadImageFile(const std::string& path, const std::string& folder);

// id -> reading. nullopt (error set) when the file cannot be read or a line
// has no tab.
std::optional<std::map<std::string, std::string>> LoadGolden(const std::string& path, std::string* error);

// The differing fields of two readings, named: "answers: 1:1000 ... != ...".
std::string DescribeDifference(const std::string& golden, const std::string& now);

}  // namespace reading_corpus
