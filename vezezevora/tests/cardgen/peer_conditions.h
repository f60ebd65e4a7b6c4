// The conditions of the readers' benchmark beside the public OMR detector,
// shared with the reading corpus so that both read the same cards: versions
// "1", "3" (families A, B, C) and "5" with the page-corner discs, one
// condition applied to each, JPEG at quality 90 unless the condition sets
// another.
#pragma once

#include <string>
#include <vector>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace cardgen {

struct PeerCondition {
  const char* name;
  void (*apply)(CardRequest&);
};

// clean, turned, skewed, perspective, scaled, then each degradation of the
// generator at two strengths, partial fills, double marks and blank answer
// codes under uneven light.
const std::vector<PeerCondition>& PeerConditions();
const PeerCondition* FindPeerCondition(const std::string& name);

// Card k of a condition at a resolution: the kind is k modulo the seven
// versions and families, the seed 7000 + k.
CardRequest PeerCardRequest(const PeerCondition& condition, int dpi, int k);

// "<k, three digits>-v<version><family>", the card's file name without extension.
std::string PeerCardName(const CardRequest& request, int k);

}  // namespace cardgen
