// The benchmark's conditions; see peer_conditions.h.
#include "vezezevora/tests/cardgen/peer_conditions.h"

#include <cstdio>
#include <utility>

#include "vezezevora/tests/cardgen/card_sets.h"

namespace cardgen {

namespace {

// Geometry stays within what keeps the discs on the image (skew 0.3 degrees,
// perspective 0.006, print scale down to 0.8).
const std::vector<PeerCondition> kConditions = {
    {"clean", [](CardRequest&) {}},
    {"turn90", [](CardRequest& r) { r.degrade.rotate = 90; }},
    {"turn180", [](CardRequest& r) { r.degrade.rotate = 180; }},
    {"skew-mild", [](CardRequest& r) { r.degrade.skewDegrees = 0.15; }},
    {"skew-strong", [](CardRequest& r) { r.degrade.skewDegrees = -0.3; }},
    {"persp-mild", [](CardRequest& r) { r.degrade.perspective = 0.003; }},
    {"persp-strong", [](CardRequest& r) { r.degrade.perspective = 0.006; }},
    {"scale-mild", [](CardRequest& r) { r.degrade.scale = 0.92; }},
    {"scale-strong", [](CardRequest& r) { r.degrade.scale = 0.8; }},
    {"blur-mild", [](CardRequest& r) { r.degrade.blurSigma = 1; }},
    {"blur-strong", [](CardRequest& r) { r.degrade.blurSigma = 2; }},
    {"noise-mild", [](CardRequest& r) { r.degrade.noiseSigma = 6; }},
    {"noise-strong", [](CardRequest& r) { r.degrade.noiseSigma = 12; }},
    {"light-mild", [](CardRequest& r) { r.degrade.lighting = 0.2; }},
    {"light-strong", [](CardRequest& r) { r.degrade.lighting = 0.5; }},
    {"streaks-mild", [](CardRequest& r) { r.degrade.streaks = 3; }},
    {"streaks-strong", [](CardRequest& r) { r.degrade.streaks = 8; }},
    {"dither", [](CardRequest& r) { r.degrade.dither = true; }},
    {"pencil-mild", [](CardRequest& r) { r.degrade.lightPencil = 0.2; }},
    {"pencil-strong", [](CardRequest& r) { r.degrade.lightPencil = 0.6; }},
    {"ticks-mild", [](CardRequest& r) { r.degrade.ticks = 0.15; }},
    {"ticks-strong", [](CardRequest& r) { r.degrade.ticks = 0.3; }},
    {"erasures-mild", [](CardRequest& r) { r.degrade.erasures = 2; }},
    {"erasures-strong", [](CardRequest& r) { r.degrade.erasures = 6; }},
    {"partial-mild", [](CardRequest& r) { r.degrade.partialFills = 0.15; }},
    {"partial-strong", [](CardRequest& r) { r.degrade.partialFills = 0.5; }},
    {"double-marks",
     [](CardRequest& r) { r.answers = DoubleMarkedAnswers(r.seed, MakeCardLayout(r.version, r.family)->QuestionCount()); }},
    // No student number written, under the two lights above and under a
    // quarter's fall of light with the blur and JPEG of a cheap scanner,
    // where the empty boxes' printed digits come close to a faint mark.
    {"blank-code-light-mild", [](CardRequest& r) { r.answerCode = "---------"; r.degrade.lighting = 0.2; }},
    {"blank-code-light-strong", [](CardRequest& r) { r.answerCode = "---------"; r.degrade.lighting = 0.5; }},
    {"blank-code-light-blur",
     [](CardRequest& r) {
       // Nine dashes, one per code column, leave every digit box of the student number empty.
       r.answerCode = "---------";
       r.degrade.lighting = 0.25;
       r.degrade.blurSigma = 1.5;
       // This light noise and the JPEG quality of 60 below replace the defaults, because
       // PeerCardRequest applies the condition after setting quality 90.
       r.degrade.noiseSigma = 2;
       r.jpegQuality = 60;
     }},
};

// Seven kinds, cycled by k modulo 7. Version "5" appears only with family B, so over any seven
// consecutive cards each kind occurs once.
const std::pair<const char*, const char*> kCardKinds[] = {{"1", "A"}, {"1", "B"}, {"1", "C"}, {"3", "A"},
                                                           {"3", "B"}, {"3", "C"}, {"5", "B"}};

}  // namespace

// Returns the one shared table, so its order is the order in which callers list or run the
// conditions.
const std::vector<PeerCondition>& PeerConditions() { return kConditions; }

// Linear search by exact name. It returns nullptr for an unknown name and a pointer into the
// static table otherwise, valid for the program's life.
const PeerCondition* FindPeerCondition(const std::string& name) {
  for (const PeerCondition& condition : kConditions)
    if (name == condition.name) return &condition;
  return nullptr;
}

CardRequest PeerCardRequest(const PeerCondition& condition, int dpi, int k) {
  CardRequest request;
  // For example, k = 10 gives 10 % 7 = 3, so version "3" family "A", with seed 7010.
  const auto& [version, family] = kCardKinds[k % 7];
  request.version = version;
  request.family = family;
  request.dpi = dpi;
  // The seed depends only on k, so card k differs between conditions only by what each condition
  // changes.
  request.seed = 7000 + static_cast<uint64_t>(k);
  request.format = ImageFormat::kJpeg;
  request.jpegQuality = 90;
  request.peerDiscs = true;
  // Applied last, so a condition can override any default above. "double-marks" depends on this
  // order, since it reads the seed, version and family already set here.
  condition.apply(request);
  return request;
}

std::string PeerCardName(const CardRequest& request, int k) {
  char name[32];
  // %03d pads k to at least three digits. For example, k = 10 on version "3" family "A" gives
  // "010-v3A".
  std::snprintf(name, sizeof name, "%03d-v%s%s", k, request.version.c_str(), request.family.c_str());
  return name;
}

}  // namespace cardgen
