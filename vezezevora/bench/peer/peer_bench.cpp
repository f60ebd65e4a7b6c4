// Whole-card reading by this library beside a public OMR detector
// (AMC-detect, fetched by hand with fetch_peer.sh; never run by CI), on the
// same generated JPEG files: versions "1", "3" (families A, B, C) and "5"
// with the page-corner discs, at 150 and 300 dpi, one condition at a time:
// clean, each degradation of the generator at two strengths, partial fills
// and double marks. Single thread.
//
// Per condition, resolution and side it prints: exact-match rate per card
// (code and every box), cards accepted but wrong, rejections by stage
// (corners, version, code, boxes, other), share of boxes right, median and
// 95th percentile of the time per card and of the time beyond decoding
// (each card's time less its JPEG decode), and the decode time itself (the
// floor both sides pay). With --golden, every card the reading corpus's
// golden file holds is read again, untimed, and compared with it. A card is
// accepted when the read succeeds and its code gives a student: outer "-" dropped, no "-" left inside, a non-zero number.
// The detector's code: one ticked box in a column gives its digit, none a
// "-", more no student; a box is ticked when 0.15 <= black/total <= 1.
// The detector tells a half turn only by page-id marks these cards lack:
// turned cards are read as they are ("amc") and, labelled "amc+turn", with
// the disc order and page size matching the turn given.
// Its time runs inside the running process from `load` to the last answer;
// "+start" adds the time the process takes to start.
// Goals: >= 99.9 % of boxes right and no card accepted but wrong. The
// ratio of the detector's time to ours beyond decoding is printed as
// measured; no speed goal is set against it.
// Cards accepted but wrong are kept as PNG in OUT/wrong with the truth and
// both readings drawn.
//
//   peer_bench [--peer=PATH] [--cards=N] [--conditions=a,b,...] [--dpi=150,300] [--out=DIR]
//              [--golden=FILE] [--list]
//     --peer        AMC-detect (from fetch_peer.sh); without it only this library is measured
//     --cards       cards per condition and resolution (default 100)
//     --conditions  the conditions to run (default all; --list names them)
//     --out         where the cards, crops and wrong readings go (default /tmp/peer_bench)
//     --golden      the reading corpus's golden file (vezezevora/tests/golden/card_readings.txt)
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "vezezevora/bench/bench_timing.h"
#include "vezezevora/bench/peer/amc_driver.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_layout.h"
#include "vezezevora/tests/cardgen/card_sets.h"
#include "vezezevora/tests/cardgen/peer_conditions.h"
#include "vezezevora/tests/reading_corpus.h"
#include "vezezevora/vezezevora_h.h"

namespace {

using marksight_bench::AmcDetect;
using marksight_bench::Percentiles;
using marksight_bench::PeerBox;
using marksight_bench::PeerReading;

constexpr double kDiscDiameterMm = 4.5;  // the generator's disc as printed at scale 1
constexpr double kTickedFrom = 0.15;

using cardgen::PeerCondition;

struct Card {
  std::string name;
  std::string file;
  cardgen::CardTruth truth;
  int rotate = 0;
};

void MakeFolders(const std::string& folder) {
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    mkdir(folder.substr(0, end).c_str(), 0755);
    if (end == std::string::npos) break;
  }
}

// The cards of a condition, written as JPEG files (quality 90), generated on
// up to four threads; nothing is timed here.
std::vector<Card> MakeCards(const PeerCondition& condition, int dpi, int count, const std::string& folder) {
  MakeFolders(folder);
  std::vector<Card> cards(static_cast<size_t>(count));
  std::atomic<int> next{0};
  auto work = [&] {
    for (int k = next++; k < count; k = next++) {
      const cardgen::CardRequest request = cardgen::PeerCardRequest(condition, dpi, k);
      std::string error;
      auto generated = cardgen::GenerateCard(request, &error);
      if (!generated) {
        std::fprintf(stderr, "%s card %d: %s\n", condition.name, k, error.c_str());
        std::exit(1);
      }
      Card& card = cards[static_cast<size_t>(k)];
      card.name = cardgen::PeerCardName(request, k);
      card.file = folder + "/" + card.name + ".jpg";
      card.truth = generated->truth;
      card.rotate = request.degrade.rotate;
      std::ofstream(card.file, std::ios::binary)
          .write(reinterpret_cast<const char*>(generated->bytes.data()), static_cast<std::streamsize>(generated->bytes.size()));
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  return cards;
}

// What one side made of a card: a mark per page box, the code and how it ended.
struct Reading {
  std::vector<bool> marked;
  std::string code;
  int version = 0;      // 0 when the side does not read one
  std::string stage;    // "" accepted, else "corners", "version", "code", "boxes", "other"
  double ms = 0;
};

bool GivesStudent(const std::string& code) {
  const size_t first = code.find_first_not_of('-');
  if (first == std::string::npos) return false;
  const std::string inner = code.substr(first, code.find_last_not_of('-') - first + 1);
  if (inner.find_first_not_of("0123456789") != std::string::npos) return false;
  return inner.find_first_not_of('0') != std::string::npos;
}

Reading ReadOurs(CVezezeVoraH& reader, const Card& card) {
  Reading reading;
  CardResultRecord record;
  std::string code;
  const auto wallStart = std::chrono::steady_clock::now();
  const int result = reader.Recognize(card.file.c_str(), std::vector<cv::Point2f>(4, cv::Point2f(0, 0)), &record, &code);
  reading.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
  reading.code = code;
  reading.version = record.version;
  auto has = [](const std::map<int, std::map<int, int>>& map, int index, int option) {
    auto row = map.find(index);
    if (row == map.end()) return false;
    auto cell = row->second.find(option);
    return cell != row->second.end() && cell->second == 1;
  };
  for (const cardgen::PageBox& box : card.truth.page.boxes) {
    if (box.field == "code")
      reading.marked.push_back(box.index < static_cast<int>(code.size()) && code[static_cast<size_t>(box.index)] == '0' + box.option);
    else if (box.field == "answer") reading.marked.push_back(has(record.answers, box.index, box.option));
    else reading.marked.push_back(has(record.answers_7s5, box.index, box.option));
  }
  if (result == kResultImageNotLoaded || result == kResultNoCorners || result == kResultNoStraightImage)
    reading.stage = "corners";
  else if (result == kResultFailed) reading.stage = "version";
  else if (result == kResultCodeGridMissing) reading.stage = "code";
  else if (result == kResultBlockUnread) reading.stage = "boxes";
  else if (result != kResultOk) reading.stage = "other";
  else if (!GivesStudent(code)) reading.stage = "code";
  return reading;
}

// The discs in the order the detector should take them: as printed, or
// turned with the card so that its frame's top-left is the image's.
std::array<cv::Point2d, 4> DiscsFor(const Card& card, int turn) {
  std::array<cv::Point2d, 4> discs;
  const int quarter = turn / 90;
  for (int i = 0; i < 4; ++i) discs[static_cast<size_t>(i)] = card.truth.page.discs[static_cast<size_t>((i - quarter + 4) % 4)].centreMm;
  return discs;
}

Reading ReadPeer(AmcDetect& amc, const Card& card, int turn) {
  std::vector<PeerBox> boxes;
  for (const cardgen::PageBox& box : card.truth.page.boxes)
    boxes.push_back({box.mm.x, box.mm.x + box.mm.width, box.mm.y, box.mm.y + box.mm.height});
  const PeerReading peer = amc.ReadCard(card.file, DiscsFor(card, turn), boxes);
  Reading reading;
  reading.ms = peer.milliseconds;
  for (double share : peer.blackShare) reading.marked.push_back(share >= kTickedFrom && share <= 1.0);
  std::map<int, std::vector<int>> ticked;  // column -> digits
  for (size_t k = 0; k < boxes.size(); ++k) {
    const cardgen::PageBox& box = card.truth.page.boxes[k];
    if (box.field == "code" && reading.marked[k]) ticked[box.index].push_back(box.option);
  }
  if (!card.truth.answerCode.empty()) {
    reading.code.assign(9, '-');
    for (const auto& [column, digits] : ticked)
      reading.code[static_cast<size_t>(column)] = digits.size() == 1 ? static_cast<char>('0' + digits[0]) : '*';
  }
  if (peer.rejectedCorners) reading.stage = "corners";
  else if (peer.rejectedBoxes) reading.stage = "boxes";
  else if (!GivesStudent(reading.code)) reading.stage = "code";
  return reading;
}

int BoxesRight(const Card& card, const Reading& reading) {
  int right = 0;
  for (size_t k = 0; k < card.truth.page.boxes.size(); ++k) right += reading.marked[k] == card.truth.page.boxes[k].marked;
  return right;
}

bool Exact(const Card& card, const Reading& reading, bool checkVersion) {
  if (BoxesRight(card, reading) != static_cast<int>(card.truth.page.boxes.size())) return false;
  if (checkVersion && reading.version != std::atoi(card.truth.version.c_str())) return false;
  return reading.code == card.truth.answerCode;
}

cv::Point ToImage(const cardgen::PageTruth& page, double xMm, double yMm) {
  const double px = xMm * page.dpi / 25.4 - 0.5, py = yMm * page.dpi / 25.4 - 0.5;
  const cv::Vec3d p = page.pageToImage * cv::Vec3d(px, py, 1);
  return {cvRound(p[0] / p[2]), cvRound(p[1] / p[2])};
}

// The card with every box outlined (green marked, grey blank in the truth,
// red where either side is wrong), this library's reading as a red dot at
// the box's left and the detector's as a blue dot at its right.
void KeepWrong(const Card& card, const Reading& ours, const Reading* peer, const std::string& path) {
  cv::Mat grey = cv::imread(card.file, cv::IMREAD_GRAYSCALE), image;
  if (grey.empty()) return;
  cv::cvtColor(grey, image, cv::COLOR_GRAY2BGR);
  const cardgen::PageTruth& page = card.truth.page;
  for (size_t k = 0; k < page.boxes.size(); ++k) {
    const cardgen::PageBox& box = page.boxes[k];
    const cv::Point a = ToImage(page, box.mm.x, box.mm.y), b = ToImage(page, box.mm.x + box.mm.width, box.mm.y + box.mm.height);
    const bool wrong = ours.marked[k] != box.marked || (peer && peer->marked[k] != box.marked);
    cv::rectangle(image, a, b, wrong ? cv::Scalar(0, 0, 255) : box.marked ? cv::Scalar(0, 160, 0) : cv::Scalar(160, 160, 160), wrong ? 2 : 1);
    const int r = std::max(2, (b.y - a.y) / 4);
    if (ours.marked[k]) cv::circle(image, {a.x + r, (a.y + b.y) / 2}, r, cv::Scalar(0, 0, 255), cv::FILLED);
    if (peer && peer->marked[k]) cv::circle(image, {b.x - r, (a.y + b.y) / 2}, r, cv::Scalar(255, 0, 0), cv::FILLED);
  }
  cv::putText(image, "truth " + card.truth.answerCode + "  ours " + ours.code + (peer ? "  amc " + peer->code : ""),
              {20, 60}, cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(0, 0, 255), 2);
  cv::imwrite(path, image);
}

struct Tally {
  int cards = 0, exact = 0, acceptedWrong = 0;
  std::map<std::string, int> rejected;
  long boxesRight = 0, boxes = 0;
  std::vector<double> ms, msWithStart, beyondDecoding;
  void Add(const Card& card, const Reading& reading, bool checkVersion, double startMs, double decodeMs) {
    ++cards;
    const bool exactRead = Exact(card, reading, checkVersion);
    exact += exactRead;
    if (reading.stage.empty()) acceptedWrong += !exactRead;
    else ++rejected[reading.stage];
    boxesRight += BoxesRight(card, reading);
    boxes += static_cast<long>(card.truth.page.boxes.size());
    ms.push_back(reading.ms);
    msWithStart.push_back(reading.ms + startMs);
    beyondDecoding.push_back(reading.ms - decodeMs);
  }
};

std::vector<double> DecodeTimes(const std::vector<Card>& cards) {
  std::vector<double> times;
  for (const Card& card : cards) {
    std::ifstream in(card.file, std::ios::binary);
    const std::vector<uchar> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto start = std::chrono::steady_clock::now();
    const cv::Mat image = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE | cv::IMREAD_IGNORE_ORIENTATION);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (image.empty()) std::fprintf(stderr, "%s: not decoded\n", card.file.c_str());
  }
  return times;
}

void PrintRow(const std::string& condition, int dpi, const std::string& side, const Tally& t, bool withStart) {
  auto rej = [&t](const char* stage) {
    auto found = t.rejected.find(stage);
    return found == t.rejected.end() ? 0 : found->second;
  };
  const marksight_bench::Figures time = Percentiles(t.ms), started = Percentiles(t.msWithStart),
                                 beyond = Percentiles(t.beyondDecoding);
  std::printf("%-16s %4d %-9s %4d %6.1f%% %4d   %3d %3d %3d %3d %3d  %8.3f%%  %8.2f %8.2f  %8.2f %8.2f", condition.c_str(),
              dpi, side.c_str(), t.cards, 100.0 * t.exact / std::max(1, t.cards), t.acceptedWrong, rej("corners"),
              rej("version"), rej("code"), rej("boxes"), rej("other"), 100.0 * static_cast<double>(t.boxesRight) / std::max(1L, t.boxes),
              time.median, time.p95, beyond.median, beyond.p95);
  if (withStart) std::printf("   +start %8.2f", started.median);
  std::printf("\n");
}

struct Options {
  std::string peer;
  int cards = 100;
  std::vector<std::string> conditions;
  std::string golden;
  std::vector<int> dpis = {150, 300};
  std::string out = "/tmp/peer_bench";
};

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream stream(text);
  for (std::string item; std::getline(stream, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

struct Totals {
  Tally ours, peer;
  std::vector<double> floor;
  int goldenCompared = 0, goldenDiffering = 0;
};

// Reads again, untimed, every card the golden file of the reading corpus
// holds and prints each whose reading differs from it.
void CompareWithGolden(const std::map<std::string, std::string>& golden, const PeerCondition& condition, int dpi,
                       const std::vector<Card>& cards, const std::string& folder, Totals& totals) {
  for (const Card& card : cards) {
    const std::string id = reading_corpus::PeerCardId(condition.name, dpi, card.name);
    const auto expected = golden.find(id);
    if (expected == golden.end()) continue;
    const std::string now = reading_corpus::ReadImageFile(card.file, folder);
    ++totals.goldenCompared;
    if (now == expected->second) continue;
    ++totals.goldenDiffering;
    std::printf("  golden differs: %s: %s\n", id.c_str(), reading_corpus::DescribeDifference(expected->second, now).c_str());
  }
}

void RunCondition(const PeerCondition& condition, int dpi, const Options& options,
                  const std::map<std::string, std::string>* golden, Totals& totals) {
  const std::string folder = options.out + "/" + condition.name + "/" + std::to_string(dpi);
  const std::vector<Card> cards = MakeCards(condition, dpi, options.cards, folder);
  const std::vector<double> floor = DecodeTimes(cards);
  totals.floor.insert(totals.floor.end(), floor.begin(), floor.end());
  CVezezeVoraH reader;
  reader.SetWorkDir((options.out + "/crops").c_str(), 0);
  Tally ours, peer, peerTurned;
  std::vector<Reading> ourReadings;
  for (size_t k = 0; k < cards.size(); ++k) {
    ourReadings.push_back(ReadOurs(reader, cards[k]));
    ours.Add(cards[k], ourReadings.back(), true, 0, floor[k]);
    totals.ours.Add(cards[k], ourReadings.back(), true, 0, floor[k]);
  }
  if (golden) CompareWithGolden(*golden, condition, dpi, cards, options.out + "/crops", totals);
  const marksight_bench::Figures decode = Percentiles(floor);
  std::printf("%-16s %4d %-9s %4zu %8s %4s   %3s %3s %3s %3s %3s  %9s  %8.2f %8.2f\n", condition.name, dpi, "decode",
              cards.size(), "", "", "", "", "", "", "", "", decode.median, decode.p95);
  PrintRow(condition.name, dpi, "ours", ours, false);
  if (options.peer.empty()) return;
  // One detector per page size: the versions' pages differ.
  std::map<std::pair<double, double>, std::unique_ptr<AmcDetect>> detectors, turnedDetectors;
  auto detectorFor = [&](const Card& card, bool turned) -> AmcDetect& {
    const bool sideways = turned && card.rotate % 180 != 0;
    const double w = sideways ? card.truth.page.heightMm : card.truth.page.widthMm;
    const double h = sideways ? card.truth.page.widthMm : card.truth.page.heightMm;
    auto& slot = (turned ? turnedDetectors : detectors)[{w, h}];
    if (!slot) slot = std::make_unique<AmcDetect>(options.peer, w, h, kDiscDiameterMm);
    return *slot;
  };
  for (size_t k = 0; k < cards.size(); ++k) {
    const Card& card = cards[k];
    AmcDetect& amc = detectorFor(card, false);
    const Reading reading = ReadPeer(amc, card, 0);
    peer.Add(card, reading, false, amc.StartMilliseconds(), floor[k]);
    totals.peer.Add(card, reading, false, amc.StartMilliseconds(), floor[k]);
    if (card.rotate != 0) {
      AmcDetect& turned = detectorFor(card, true);
      peerTurned.Add(card, ReadPeer(turned, card, card.rotate), false, turned.StartMilliseconds(), floor[k]);
    }
    const Reading& our = ourReadings[k];
    const bool oursWrong = our.stage.empty() && !Exact(card, our, true);
    const bool peerWrong = reading.stage.empty() && !Exact(card, reading, false);
    if (oursWrong || peerWrong) {
      MakeFolders(options.out + "/wrong");
      const std::string name = card.file.substr(card.file.rfind('/') + 1);
      KeepWrong(card, our, &reading,
                options.out + "/wrong/" + condition.name + "-" + std::to_string(dpi) + "-" + (oursWrong ? "ours-" : "") +
                    (peerWrong ? "amc-" : "") + name.substr(0, name.size() - 4) + ".png");
    }
  }
  PrintRow(condition.name, dpi, "amc", peer, true);
  if (peerTurned.cards > 0) PrintRow(condition.name, dpi, "amc+turn", peerTurned, true);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind("--peer=", 0) == 0) options.peer = arg.substr(7);
    else if (arg.rfind("--cards=", 0) == 0) options.cards = std::max(1, std::atoi(arg.c_str() + 8));
    else if (arg.rfind("--conditions=", 0) == 0) options.conditions = SplitList(arg.substr(13));
    else if (arg.rfind("--out=", 0) == 0) options.out = arg.substr(6);
    else if (arg.rfind("--golden=", 0) == 0) options.golden = arg.substr(9);
    else if (arg.rfind("--dpi=", 0) == 0) {
      options.dpis.clear();
      for (const std::string& dpi : SplitList(arg.substr(6))) options.dpis.push_back(std::atoi(dpi.c_str()));
    } else if (arg == "--list") {
      for (const PeerCondition& condition : cardgen::PeerConditions()) std::printf("%s\n", condition.name);
      return 0;
    } else {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  for (const std::string& name : options.conditions)
    if (!cardgen::FindPeerCondition(name)) {
      std::fprintf(stderr, "unknown condition %s (--list names them)\n", name.c_str());
      return 2;
    }
  std::optional<std::map<std::string, std::string>> golden;
  if (!options.golden.empty()) {
    std::string error;
    golden = reading_corpus::LoadGolden(options.golden, &error);
    if (!golden) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  cv::setNumThreads(1);
  std::printf("%-16s %4s %-9s %4s %7s %4s   %3s %3s %3s %3s %3s  %9s  %8s %8s  %8s %8s\n", "condition", "dpi", "side",
              "n", "exact", "accW", "cor", "ver", "cod", "box", "oth", "boxes", "med ms", "p95 ms", "-dec med", "-dec p95");
  Totals totals;
  for (const PeerCondition& condition : cardgen::PeerConditions()) {
    if (!options.conditions.empty() &&
        std::find(options.conditions.begin(), options.conditions.end(), condition.name) == options.conditions.end())
      continue;
    for (int dpi : options.dpis) {
      RunCondition(condition, dpi, options, golden ? &*golden : nullptr, totals);
      std::fflush(stdout);
    }
  }
  std::printf("\nover the set:\n");
  PrintRow("all", 0, "ours", totals.ours, false);
  if (!options.peer.empty()) PrintRow("all", 0, "amc", totals.peer, true);
  const double floor = Percentiles(totals.floor).median;
  const double oursBeyond = Percentiles(totals.ours.beyondDecoding).median;
  std::printf("decode floor median %.2f ms; ours beyond decoding %.2f ms", floor, oursBeyond);
  if (!options.peer.empty()) {
    const double peerBeyond = Percentiles(totals.peer.beyondDecoding).median;
    std::printf("; amc beyond decoding %.2f ms; ratio %.1fx", peerBeyond, peerBeyond / std::max(1e-6, oursBeyond));
  }
  if (golden)
    std::printf("\ngolden readings: %d cards compared, %d differ", totals.goldenCompared, totals.goldenDiffering);
  std::printf("\ngoals: boxes right %.3f%% (>= 99.9%%), accepted but wrong %d (0)\n",
              100.0 * static_cast<double>(totals.ours.boxesRight) / std::max(1L, totals.ours.boxes), totals.ours.acceptedWrong);
  return 0;
}
