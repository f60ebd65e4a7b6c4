// Per-card time and exact-read rate of the card readers that work on a
// straightened card: the answer code's second pass (versions "1" and "5"),
// its lattice branch on the first pass's band (version "1"), the
// fixed-layout answer reading (680 x 800 for version "1", 640 x 945 for
// version "5") and the option-box readers A, B and C (version "1"). The
// cards are the generator's single degradations, each on several seeds, at
// 150 and 300 dpi; locating, straightening and turning a card upright happen
// once, before anything is timed. Goal: each reader under 5 ms per card on
// one core.
//
//   readers_bench [--seeds=N] [--only=TEXT] [--repeat=N]
//     --seeds   cards per degradation and version (default 6)
//     --only    only the readers whose name holds TEXT ("fixed", "lattice")
//     --repeat  read every card N times and keep its fastest time (default 3)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/bench/bench_timing.h"
#include "vezezevora/boxes/answer_bubbles.h"
#include "vezezevora/card_readings.h"
#include "vezezevora/code/lattice_code.h"
#include "vezezevora/code/second_pass.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/fixed_layout_readers.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/layout/version_mark.h"
#include "vezezevora/recognition_driver.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_sets.h"

namespace {

using marksight_bench::CardTimer;
using marksight_bench::Timing;

struct Card {
  std::string degradation;
  std::string version;
  cv::Mat upright;  // straightened, 680 x 800, turned upright; empty when that failed
  int rowY = 0;
  std::string answerCode;
  std::map<int, std::vector<int>> answers;
};

// The driver's turn loop without the readings: the first turn whose
// version mark reads gives the upright card.
void Straighten(const cv::Mat& image, Card& card) {
  RecognitionContext context;
  std::vector<cv::Point2f> corners, ordered;
  FindCornerMarks(corners, context, image);
  OrderCornerPoints(corners, ordered);
  if (ordered.size() != 4) return;
  for (int angle : {0, 90}) {
    cv::Mat straight = StraightenCard(image, ordered[0], ordered[1], ordered[3], ordered[2], angle);
    cv::Mat resized = ResizeCardTo680x800(straight);
    std::string version;
    unsigned char flip = 0;
    int32_t rowY = 0, rowHeight = 0;
    if (ReadVersionMark(context, resized, version, flip, rowY, rowHeight) == card.version) {
      card.upright = resized;
      card.rowY = rowY;
      return;
    }
  }
}

std::vector<Card> MakeCards(int dpi, int seeds) {
  std::vector<std::pair<std::string, cardgen::CardRequest>> requests;
  for (int seed = 1; seed <= seeds; ++seed) {
    std::vector<cardgen::SetEntry> set = *cardgen::NamedSet("degradations", 100 + seed, dpi);
    // The same card without any degradation, as the baseline.
    cardgen::SetEntry clean = set.front();
    clean.request.degrade = cardgen::Degradation();
    clean.request.format = cardgen::ImageFormat::kPng;
    clean.fileName = "-clean.png";
    set.insert(set.begin(), clean);
    for (const cardgen::SetEntry& entry : set) {
      const std::string name = entry.fileName.substr(entry.fileName.rfind('-') + 1);
      for (const char* version : {"1", "5"}) {
        cardgen::CardRequest request = entry.request;
        request.version = version;
        requests.emplace_back(name.substr(0, name.find('.')), request);
      }
    }
  }
  std::vector<Card> cards(requests.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k = next++; k < requests.size(); k = next++) {
      std::string error;
      auto generated = cardgen::GenerateCard(requests[k].second, &error);
      if (!generated) {
        std::fprintf(stderr, "card %zu: %s\n", k, error.c_str());
        std::exit(1);
      }
      Card& card = cards[k];
      card.degradation = requests[k].first;
      card.version = requests[k].second.version;
      card.answerCode = generated->truth.answerCode;
      card.answers = generated->truth.answers;
      Straighten(generated->image, card);
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) workers.emplace_back(work);
  for (auto& worker : workers) worker.join();
  return cards;
}

bool SameAnswers(const CardResultRecord& record, const std::map<int, std::vector<int>>& truth) {
  if (record.answers.size() != truth.size()) return false;
  for (const auto& [question, options] : truth) {
    auto read = record.answers.find(question);
    if (read == record.answers.end()) return false;
    std::vector<int> filled;
    for (const auto& [option, mark] : read->second)
      if (mark == 1) filled.push_back(option);
    if (filled != options) return false;
  }
  return true;
}

struct Rate {
  int exact = 0;
  int cards = 0;
};

struct Reader {
  const char* name;
  const char* version;  // the cards it reads
  // Reads the card; true when what it read is the truth.
  bool (*read)(const Card& card);
};

bool SecondPass(const Card& card) {
  RecognitionContext context;
  std::string code;
  ReadAnswerCodeArea(context, card.upright, code);
  return code == card.answerCode;
}

bool Lattice(const Card& card) {
  std::string code;
  ReadAnswerCodeByLattice(CodeAreaOf(card.upright, card.rowY), code);
  return code == card.answerCode;
}

bool Fixed680(const Card& card) {
  RecognitionContext context;
  CardResultRecord record;
  ReadAnswers680x800(context, card.upright, record);
  return SameAnswers(record, card.answers);
}

bool Fixed945(const Card& card) {
  RecognitionContext context;
  CardResultRecord record;
  SheetLayout layout;
  InitSheetLayout640x945(layout);
  ReadAnswersWithLayout(context, ResizeToLayout(layout, card.upright), record, layout);
  return SameAnswers(record, card.answers);
}

// Readers A, B and C in turn on the answer area under the version row.
bool OptionBoxes(const Card& card) {
  CardResultRecord record;
  ReadAnswerBubbles(AnswerAreaOf(card.upright, card.rowY), record.answers, record.answers_7s5, &record.is7s5float);
  return SameAnswers(record, card.answers);
}

const Reader kReaders[] = {
    {"second pass v1", "1", SecondPass}, {"second pass v5", "5", SecondPass}, {"lattice v1", "1", Lattice},
    {"fixed 680x800", "1", Fixed680},    {"fixed 640x945", "5", Fixed945},    {"option boxes v1", "1", OptionBoxes},
};

struct Options {
  int seeds = 6;
  std::string only;
  int repeat = 3;
};

void Measure(int dpi, const Options& options) {
  const std::vector<Card> cards = MakeCards(dpi, options.seeds);
  int unstraightened = 0;
  for (const Card& card : cards) unstraightened += card.upright.empty() ? 1 : 0;
  std::map<std::string, std::map<std::string, Rate>> rates;  // degradation -> reader -> rate
  std::printf("\n%d dpi: %zu cards, %d not straightened (left out)\n", dpi, cards.size(), unstraightened);
  std::printf("%-16s %-24s %-24s\n", "reader", "wall median / p95", "cpu median / p95");
  for (const Reader& reader : kReaders) {
    if (std::string(reader.name).find(options.only) == std::string::npos) continue;
    CardTimer timer;
    for (const Card& card : cards) {
      if (card.version != reader.version || card.upright.empty()) continue;
      bool exact = false;
      timer.TimeBest(options.repeat, [&] { exact = reader.read(card); });
      Rate& rate = rates[card.degradation][reader.name];
      rate.exact += exact ? 1 : 0;
      ++rate.cards;
    }
    const Timing t = timer.Result();
    std::printf("%-16s %7.2f / %7.2f ms       %7.2f / %7.2f ms\n", reader.name, t.wall.median, t.wall.p95,
                t.cpu.median, t.cpu.p95);
  }
  std::printf("\nexact reads per degradation (%d dpi)\n%-12s", dpi, "");
  for (const Reader& reader : kReaders) std::printf(" %15s", reader.name);
  std::printf("\n");
  for (const auto& [degradation, byReader] : rates) {
    std::printf("%-12s", degradation.c_str());
    for (const Reader& reader : kReaders) {
      auto found = byReader.find(reader.name);
      if (found == byReader.end()) {
        std::printf(" %15s", "-");
        continue;
      }
      std::printf("        %3d/%-3d", found->second.exact, found->second.cards);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int k = 1; k < argc; ++k) {
    if (std::strncmp(argv[k], "--seeds=", 8) == 0) options.seeds = std::max(1, std::atoi(argv[k] + 8));
    if (std::strncmp(argv[k], "--only=", 7) == 0) options.only = argv[k] + 7;
    if (std::strncmp(argv[k], "--repeat=", 9) == 0) options.repeat = std::max(1, std::atoi(argv[k] + 9));
  }
  // One core: the goal is per card on one core, and OpenCV would spread
  // the filters over every thread it has.
  cv::setNumThreads(1);
  for (int dpi : {150, 300}) Measure(dpi, options);
  return 0;
}
