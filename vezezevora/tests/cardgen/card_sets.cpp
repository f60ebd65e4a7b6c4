// Definitions of the named sets. Every card's request is fixed by the set name
// and seed, so a set written twice is the same files.
#include "vezezevora/tests/cardgen/card_sets.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vezezevora/tests/cardgen/card_files.h"
#include "vezezevora/tests/cardgen/json_value.h"
#include "vezezevora/tests/cardgen/seeded_random.h"

namespace cardgen {
namespace {

// The versions that CleanSet and RotationSet walk through, in this order; each string goes into
// the file name after "v", as in "v2.1".
const char* const kVersions[] = {"1", "2", "2.1", "3", "5"};

// Builds names like "003-v2.1-150dpi-clean" followed by the format's extension; JPEG always ends
// in "jpg" whatever FormatName gives, and an empty what drops the dash before it. NamedSet later
// finds and rewrites the "-NNNdpi" piece, so that piece must keep this form. snprintf cuts
// anything past 127 characters.
std::string FileName(int number, const CardRequest& request, const std::string& what) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%03d-v%s-%ddpi%s%s.%s", number, request.version.c_str(), request.dpi,
                what.empty() ? "" : "-", what.c_str(), request.format == ImageFormat::kJpeg ? "jpg" : FormatName(request.format));
  return buffer;
}

// Only version, dpi and seed are set; every other field keeps CardRequest's defaults.
CardRequest Base(const std::string& version, int dpi, uint64_t seed) {
  CardRequest request;
  request.version = version;
  request.dpi = dpi;
  request.seed = seed;
  return request;
}

// Per resolution there are five versions and then two family cards, so 14 cards in all. Each
// card's seed is seed plus its index, and its number is index + 1; the family A card at 150 dpi,
// for example, is index 5, so it gets seed + 5 and number 006.
std::vector<SetEntry> CleanSet(uint64_t seed) {
  std::vector<SetEntry> set;
  for (int dpi : {150, 300}) {
    for (const char* version : kVersions) {
      CardRequest request = Base(version, dpi, seed + set.size());
      set.push_back({FileName(static_cast<int>(set.size()) + 1, request, "clean"), request});
    }
    for (const char* family : {"A", "C"}) {
      CardRequest request = Base("3", dpi, seed + set.size());
      request.family = family;
      set.push_back({FileName(static_cast<int>(set.size()) + 1, request, std::string("family") + family), request});
    }
  }
  return set;
}

// Five versions times four turns gives 20 cards at 150 dpi; every card has its own seed, so the
// four turns of one version are not the same card turned.
std::vector<SetEntry> RotationSet(uint64_t seed) {
  std::vector<SetEntry> set;
  for (const char* version : kVersions)
    for (int rotate : {0, 90, 180, 270}) {
      CardRequest request = Base(version, 150, seed + set.size());
      request.degrade.rotate = rotate;
      set.push_back({FileName(static_cast<int>(set.size()) + 1, request, "rot" + std::to_string(rotate)), request});
    }
  return set;
}

// Every card starts from the same Base("1", 200, seed), so the requests differ only in the one
// field that each entry sets.
std::vector<SetEntry> DegradationSet(uint64_t seed) {
  struct Single {
    const char* name;
    void (*apply)(CardRequest&);
  };
  // The "jpeg" entry changes the format too, so FileName gives that card a .jpg extension.
  static const Single kSingles[] = {
      {"rotate90", [](CardRequest& s) { s.degrade.rotate = 90; }},
      {"rotate180", [](CardRequest& s) { s.degrade.rotate = 180; }},
      {"rotate270", [](CardRequest& s) { s.degrade.rotate = 270; }},
      {"skew", [](CardRequest& s) { s.degrade.skewDegrees = 2.5; }},
      {"perspective", [](CardRequest& s) { s.degrade.perspective = 0.025; }},
      {"scale", [](CardRequest& s) { s.degrade.scale = 0.85; }},
      {"blur", [](CardRequest& s) { s.degrade.blurSigma = 1.8; }},
      {"noise", [](CardRequest& s) { s.degrade.noiseSigma = 14; }},
      {"jpeg", [](CardRequest& s) { s.format = ImageFormat::kJpeg, s.jpegQuality = 25; }},
      {"lighting", [](CardRequest& s) { s.degrade.lighting = 0.45; }},
      {"streaks", [](CardRequest& s) { s.degrade.streaks = 8; }},
      {"dither", [](CardRequest& s) { s.degrade.dither = true; }},
      {"lightpencil", [](CardRequest& s) { s.degrade.lightPencil = 1; }},
      {"ticks", [](CardRequest& s) { s.degrade.ticks = 0.5; }},
      {"erasures", [](CardRequest& s) { s.degrade.erasures = 8; }},
  };
  std::vector<SetEntry> set;
  for (const Single& single : kSingles) {
    CardRequest request = Base("1", 200, seed);
    single.apply(request);
    set.push_back({FileName(static_cast<int>(set.size()) + 1, request, single.name), request});
  }
  return set;
}

// The draws from the "set card" stream come in a fixed order (version roll, family roll, JPEG
// quality), so reordering them changes every card of a set for the same seed. The degradations
// come from a separate stream that uses the same card seed.
std::vector<SetEntry> MixedSet(uint64_t seed, int count, bool strong, int dpi, ImageFormat format) {
  std::vector<SetEntry> set;
  for (int i = 0; i < count; ++i) {
    const uint64_t cardSeed = seed + static_cast<uint64_t>(i);
    SeededRandom random(cardSeed, "set card");
    const double roll = random.Uniform();
    // The roll picks "1" 30% of the time, "3" 30%, "5" 20%, "2" 10% and "2.1" 10%.
    const char* version = roll < 0.3 ? "1" : roll < 0.6 ? "3" : roll < 0.8 ? "5" : roll < 0.9 ? "2" : "2.1";
    CardRequest request = Base(version, dpi, cardSeed);
    const double family = random.Uniform();
    // Only versions "1" and "3" (roll below 0.6) get a family. A family roll below 0.15 gives "A",
    // one from 0.15 to 0.3 gives "C", and the rest keep the default.
    if (roll < 0.6 && family < 0.3) request.family = family < 0.15 ? "A" : "C";
    request.format = format;
    // A quality is drawn even when the format is PNG, which keeps the later draws in step across
    // formats.
    request.jpegQuality = random.Int(strong ? 30 : 70, 95);
    request.degrade = RandomDegradation(cardSeed, strong);
    set.push_back({FileName(i + 1, request, strong ? "mixed" : "scan"), request});
  }
  return set;
}

// Versions "1", "3" (every family) and "5" with the page-corner discs, each
// at two strengths of degradation kept mild enough in geometry that the
// discs stay on the image; partial fills and double marks on every card.
std::vector<SetEntry> PeerSet(uint64_t seed) {
  // Seven cards at two strengths give 14 entries. Version "5" is given family "B", and that family
  // is left out of its file name.
  const std::pair<const char*, const char*> kCards[] = {{"1", "A"}, {"1", "B"}, {"1", "C"}, {"3", "A"},
                                                        {"3", "B"}, {"3", "C"}, {"5", "B"}};
  std::vector<SetEntry> set;
  for (const auto& [version, family] : kCards)
    for (bool strong : {false, true}) {
      CardRequest request = Base(version, 200, seed + set.size());
      request.family = family;
      request.peerDiscs = true;
      request.degrade = RandomDegradation(request.seed, strong);
      // A strong draw can skew up to ±3 degrees; here that is cut to ±0.3, perspective is capped
      // at 0.006, and scale never goes above 1.
      request.degrade.skewDegrees = std::clamp(request.degrade.skewDegrees, -0.3, 0.3);
      request.degrade.perspective = std::min(request.degrade.perspective, 0.006);
      request.degrade.scale = std::min(request.degrade.scale, 1.0);
      request.degrade.partialFills = 0.15;
      // The question count comes from a layout built for the same version and family, so every
      // question of the card gets an entry.
      request.answers = DoubleMarkedAnswers(request.seed, MakeCardLayout(version, family)->QuestionCount());
      // This gives, for example, "peer-Amild" for a version "1" family A card, and "peer-strong"
      // for version "5".
      const std::string what = std::string("peer-") + (version[0] == '5' ? "" : family) + (strong ? "strong" : "mild");
      set.push_back({FileName(static_cast<int>(set.size()) + 1, request, what), request});
    }
  return set;
}

}  // namespace

// Answers with more doubles than a class gives, for a detector that reports
// every marked box.
std::map<int, std::vector<int>> DoubleMarkedAnswers(uint64_t seed, int questions) {
  SeededRandom random(seed, "peer answers");
  std::map<int, std::vector<int>> answers;
  for (int q = 1; q <= questions; ++q) {
    // The map entry is created before the blank check, so a blank question is present with an
    // empty list rather than missing.
    std::vector<int>& chosen = answers[q];
    const double roll = random.Uniform();
    // A roll below 0.1 leaves the question blank; one above 0.85 adds a second mark, so about 15%
    // of questions are double.
    if (roll < 0.1) continue;
    const int first = random.Int(1, 4);
    chosen.push_back(first);
    if (roll > 0.85) {
      const int second = random.Int(1, 3);
      // The second draw covers one fewer option and is shifted past the first, so the two always
      // differ: with first 2, a draw of 2 becomes 3 and a draw of 1 stays 1.
      chosen.push_back(second >= first ? second + 1 : second);
      std::sort(chosen.begin(), chosen.end());
    }
  }
  return answers;
}

// Each name here has a matching branch in NamedSet; --list-sets prints them in this order.
std::vector<std::string> SetNames() { return {"clean", "rotations", "degradations", "degraded", "bench", "peer"}; }

Degradation RandomDegradation(uint64_t seed, bool strong) {
  SeededRandom random(seed, "random degradation");
  Degradation d;
  const double turn = random.Uniform();
  // Mild scans stay upright 85% of the time, then give 180 8%, 90 4% and 270 3%; strong scans give
  // 55% upright and 15% for each of the three turns.
  d.rotate = turn < (strong ? 0.55 : 0.85) ? 0 : turn < (strong ? 0.7 : 0.93) ? 180 : turn < (strong ? 0.85 : 0.97) ? 90 : 270;
  // k scales skew and perspective: mild skew stays within ±1.2 degrees and mild perspective within
  // 0.012, while strong reaches ±3 degrees and 0.03.
  const double k = strong ? 1.0 : 0.4;
  // Fields are drawn in this order from one stream, so adding or reordering a field changes every
  // later value for the same seed.
  d.skewDegrees = random.Uniform(-3, 3) * k;
  d.perspective = random.Chance(strong ? 0.6 : 0.3) ? random.Uniform(0, 0.03) * k : 0;
  d.scale = random.Chance(0.4) ? random.Uniform(strong ? 0.8 : 0.92, 1.0) : 1;
  d.blurSigma = random.Uniform(0, strong ? 2.0 : 1.0);
  d.noiseSigma = random.Uniform(0, strong ? 12 : 6);
  d.lighting = random.Chance(0.5) ? random.Uniform(0, strong ? 0.5 : 0.2) : 0;
  d.streaks = random.Chance(strong ? 0.5 : 0.15) ? random.Int(1, strong ? 8 : 3) : 0;
  // With && a mild request never reaches the Chance draw for dither or ticks, and both stay off.
  d.dither = strong && random.Chance(0.15);
  d.lightPencil = random.Chance(strong ? 0.5 : 0.2) ? random.Uniform(0, strong ? 0.6 : 0.2) : 0;
  d.ticks = strong && random.Chance(0.3) ? random.Uniform(0, 0.3) : 0;
  d.erasures = random.Chance(strong ? 0.5 : 0.2) ? random.Int(1, strong ? 6 : 2) : 0;
  return d;
}

std::optional<std::vector<SetEntry>> NamedSet(const std::string& name, uint64_t seed, int dpi) {
  std::vector<SetEntry> set;
  if (name == "clean") set = CleanSet(seed);
  else if (name == "rotations") set = RotationSet(seed);
  else if (name == "degradations") set = DegradationSet(seed);
  else if (name == "degraded") set = MixedSet(seed, 40, true, 200, ImageFormat::kPng);
  else if (name == "bench") set = MixedSet(seed, 200, false, 200, ImageFormat::kJpeg);
  else if (name == "peer") set = PeerSet(seed);
  else return std::nullopt;
  // A positive dpi replaces the resolution in both the request and the name:
  // "001-v1-150dpi-rot0.png" becomes "001-v1-300dpi-rot0.png". Every name from FileName contains
  // the old "-NNNdpi" piece, so find succeeds.
  if (dpi > 0)
    for (SetEntry& entry : set) {
      const std::string old = "-" + std::to_string(entry.request.dpi) + "dpi";
      entry.fileName.replace(entry.fileName.find(old), old.size(), "-" + std::to_string(dpi) + "dpi");
      entry.request.dpi = dpi;
    }
  return set;
}

std::optional<int> WriteNamedSet(const std::string& name, const std::string& folder, uint64_t seed, int dpi,
                                 std::string* error) {
  const std::optional<std::vector<SetEntry>> set = NamedSet(name, seed, dpi);
  if (!set) {
    if (error) *error = "unknown set \"" + name + "\"";
    return std::nullopt;
  }
  // The folder and any missing folders above it.
  for (size_t end = folder.find('/', 1); ; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      if (error) *error = "cannot create " + part + ": " + std::strerror(errno);
      return std::nullopt;
    }
    if (end == std::string::npos) break;
  }
  JsonValue index = JsonValue::Object();
  index.Set("set", JsonValue::String(name));
  index.Set("seed", JsonValue::Unsigned(seed));
  JsonValue cards = JsonValue::Array();
  // Cards are generated and written one at a time; a failure stops there, and the files already
  // written stay on disk.
  for (const SetEntry& entry : *set) {
    const std::optional<GeneratedCard> card = GenerateCard(entry.request, error);
    if (!card) {
      // The card's file name is put in front of the generator's message, so the failing entry is
      // named.
      if (error) *error = entry.fileName + ": " + *error;
      return std::nullopt;
    }
    if (!WriteCardFiles(*card, folder + "/" + entry.fileName, error)) return std::nullopt;
    cards.Push(JsonValue::String(entry.fileName));
  }
  index.Set("cards", std::move(cards));
  const std::string text = WriteJson(index);
  // index.json ({"set", "seed", "cards"}) is written only after every card, so a run that fails
  // writes no new index.
  if (!WriteFileAtomically(folder + "/index.json", text.data(), text.size(), error)) return std::nullopt;
  return static_cast<int>(set->size());
}

}  // namespace cardgen
