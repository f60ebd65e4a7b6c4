// Sidecars read back exactly what was written, and anything else gets an
// error that names the member at fault.
#include "vezezevora/tests/cardgen/sidecar.h"

#include <gtest/gtest.h>

#include "testing/test_env.h"
#include "vezezevora/tests/cardgen/json_value.h"

namespace cardgen {
namespace {

// Uses 60 dpi and seed 31 so every run sees the same card; on failure it records the error and
// returns an empty card, so the calling test still runs and reports its own expectations.
GeneratedCard Generate(const std::string& version, const Degradation& degrade = {}) {
  CardRequest request;
  request.version = version;
  request.dpi = 60;
  request.seed = 31;
  request.degrade = degrade;
  std::string error;
  std::optional<GeneratedCard> card = GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  return card ? std::move(*card) : GeneratedCard{};
}

// The busy degradation gives several members non-zero values, so those values are actually written
// and read back. Writing the parsed sidecar again must then reproduce the original text exactly.
TEST(CardgenSidecar, RoundTripsEveryVersion) {
  Degradation busy;
  busy.rotate = 270;
  busy.skewDegrees = -1.25;
  busy.perspective = 0.015;
  busy.ticks = 0.5;
  busy.erasures = 3;
  busy.lightPencil = 0.5;
  for (const char* version : {"1", "2", "2.1", "3", "5"}) {
    SCOPED_TRACE(version);
    const GeneratedCard card = Generate(version, busy);
    const std::string json = SidecarJson(card.request, card.truth, "card.png");
    std::string error;
    const std::optional<Sidecar> back = ParseSidecar(json, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->imageFile, "card.png");
    EXPECT_EQ(back->request, card.request);
    EXPECT_EQ(back->truth, card.truth);
    EXPECT_EQ(SidecarJson(back->request, back->truth, back->imageFile), json);
  }
}

// Parsing must keep every parameter the generator uses: regenerating from the parsed request has
// to produce identical image bytes.
TEST(CardgenSidecar, RegeneratingFromItsParametersGivesTheSameCard) {
  const GeneratedCard card = Generate("5", Degradation{.rotate = 90, .noiseSigma = 5, .erasures = 2});
  std::string error;
  const std::optional<Sidecar> back = ParseSidecar(SidecarJson(card.request, card.truth, "a.png"), &error);
  ASSERT_TRUE(back) << error;
  const std::optional<GeneratedCard> again = GenerateCard(back->request, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->bytes, card.bytes);
}

// Edits one member of a written sidecar (by textual replacement) and expects
// the parser to name the member.
TEST(CardgenSidecar, MalformedSidecarsAreRefusedWithTheMemberNamed) {
  const GeneratedCard card = Generate("1");
  const std::string good = SidecarJson(card.request, card.truth, "card.png");
  // Only the first occurrence is replaced, so each case edits whichever matching member comes
  // first in the written text. The search strings follow WriteJson's own spacing, and a string
  // that is not found is reported while the text is returned unchanged.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // Each case pairs a broken text with a fragment its error must contain; the first three break
  // the JSON or its top level rather than a single member.
  const std::pair<std::string, const char*> cases[] = {
      {"", "JSON"},
      {"[]", "sidecar: an object"},
      {good.substr(0, good.size() / 2), "JSON"},
      {replaced("\"generator\": \"cardgen\"", "\"generator\": \"other\""), "sidecar:"},
      {replaced("\"format\": 1", "\"format\": 2"), "sidecar:"},
      {replaced("\"image\": \"card.png\"", "\"image\": \"../card.png\""), "sidecar.image"},
      {replaced("\"image\": \"card.png\"", "\"image\": 5"), "sidecar.image"},
      {replaced("\"dpi\": 60", "\"dpi\": \"60\""), "parameters.dpi"},
      {replaced("\"dpi\": 60", "\"dpi\": 20"), "dpi"},
      {replaced("\"seed\": 31", "\"seed\": -31"), "parameters.seed"},
      {replaced("\"format\": \"png\"", "\"format\": \"gif\""), "parameters.format"},
      {replaced("\"rotate\": 0", "\"rotate\": 1e400"), "parameters.rotate"},
      {replaced("\"skew\": 0", "\"skew\": 12"), "skew"},
      {replaced("\"dither\": false", "\"dither\": 0"), "parameters.dither"},
      {replaced("\"truth\": {", "\"truth\": [], \"x\": {"), "truth"},
      {replaced("\"corners\": [", "\"corners\": [[1, 2], "), "truth.corners"},
      {replaced("\"image_size\": [", "\"image_size\": [0, "), "truth.image_size"},
      {replaced("\"card_to_image\": [", "\"card_to_image\": [1, "), "truth.card_to_image"},
      {replaced("\"answers\": {\n      \"1\"", "\"answers\": {\n      \"01\""), "answers.01"},
      {replaced("\"marks\": [", "\"marks\": [{\"field\": \"answer\"}, "), "truth.marks[0]"},
      {replaced("\"style\": \"fill\"", "\"style\": \"smudge\""), "truth.marks["},
      {replaced("\"written_areas\": []", "\"written_areas\": {}"), "truth.written_areas"},
      {replaced("\"version_bars\": [", "\"version_bars\": [[1, 2], "), "truth.version_bars[0]"},
  };
  for (const auto& [text, where] : cases) {
    std::string error;
    EXPECT_FALSE(ParseSidecar(text, &error)) << where;
    EXPECT_NE(error.find(where), std::string::npos) << "wanted " << where << ", got: " << error;
  }
}

// 17 << 20 bytes is one MiB over the 16 << 20 limit, so the huge file must be refused; a sidecar
// written to disk must then read back with the same truth.
TEST(CardgenSidecar, ReadingAFileChecksItExistsAndIsNotHuge) {
  std::string error;
  EXPECT_FALSE(ReadSidecar(testenv::Root() + "/missing.json", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  const std::string huge = testenv::Root() + "/huge.json";
  testenv::WriteFile(huge, std::string(17 << 20, ' '));
  EXPECT_FALSE(ReadSidecar(huge, &error));
  EXPECT_NE(error.find("larger"), std::string::npos);
  const GeneratedCard card = Generate("2");
  const std::string path = testenv::Root() + "/card.json";
  testenv::WriteFile(path, SidecarJson(card.request, card.truth, "card.png"));
  const std::optional<Sidecar> back = ReadSidecar(path, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->truth, card.truth);
}

}  // namespace
}  // namespace cardgen
