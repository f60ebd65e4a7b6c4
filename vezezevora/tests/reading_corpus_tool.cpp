// Writes or checks the reading corpus's golden file, on every core.
//
//   reading_corpus_tool --write FILE    reads every card and writes FILE
//   reading_corpus_tool --check FILE    reads every card, prints each that differs; exit 1 when any does
//   [--only=TEXT]                       only the cards whose id holds TEXT (--check only)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/tests/reading_corpus.h"

namespace {

// The readings of the cards, in corpus order; "" for a card that could not be made.
std::vector<std::string> ReadAll(const std::vector<reading_corpus::CorpusCard>& cards) {
  // The result is sized up front, so each worker writes only the indices the atomic counter hands
  // it and no lock is needed.
  std::vector<std::string> readings(cards.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    // Each worker gets its own folder, because ReadCard writes a fixed card file name and its
    // crops there. mkdtemp replaces XXXXXX in place in the string's buffer.
    std::string folder = "/tmp/reading-corpus-XXXXXX";
    // A worker that cannot make its folder reads nothing, and the other workers take its share. If
    // every worker fails, every reading stays "".
    if (!mkdtemp(folder.data())) return;
    // next++ is an atomic fetch-and-add, so each index goes to exactly one worker.
    for (size_t k = next++; k < cards.size(); k = next++) {
      std::string error;
      const auto reading = reading_corpus::ReadCard(cards[k].request, folder, &error);
      if (!reading) std::fprintf(stderr, "%s: %s\n", cards[k].id.c_str(), error.c_str());
      // An empty reading marks a card that failed: Write refuses the whole run, and Check counts
      // the card as differing.
      readings[k] = reading.value_or("");
    }
    rmdir(folder.c_str());
  };
  std::vector<std::thread> workers;
  // hardware_concurrency may return 0, hence the floor of one worker.
  for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  return readings;
}

int Write(const std::string& path) {
  const std::vector<reading_corpus::CorpusCard> cards = reading_corpus::Cards();
  const std::vector<std::string> readings = ReadAll(cards);
  // One unmade card stops the run before path is touched, so the golden file never holds an empty
  // reading.
  if (std::any_of(readings.begin(), readings.end(), [](const std::string& r) { return r.empty(); })) return 1;
  // The file is written beside path and then renamed over it, so a write that stops partway leaves
  // the old file whole.
  const std::string temporary = path + ".new";
  std::ofstream out(temporary, std::ios::trunc);
  out << "# id\tresult\tversion\tis7s5float\tcode\tanswers\tanswers7s5\tcrops\tstraightened\n";
  for (size_t k = 0; k < cards.size(); ++k) out << cards[k].id << '\t' << readings[k] << '\n';
  if (!out.flush() || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%zu cards written to %s\n", cards.size(), path.c_str());
  return 0;
}

int Check(const std::string& path, const std::string& only) {
  std::string error;
  const auto golden = reading_corpus::LoadGolden(path, &error);
  if (!golden) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<reading_corpus::CorpusCard> cards = reading_corpus::Cards();
  // An empty only matches every id, so without --only all cards are checked.
  std::erase_if(cards, [&](const reading_corpus::CorpusCard& c) { return c.id.find(only) == std::string::npos; });
  const std::vector<std::string> readings = ReadAll(cards);
  int differing = 0;
  for (size_t k = 0; k < cards.size(); ++k) {
    const auto expected = golden->find(cards[k].id);
    // A card absent from the golden file is compared with "", so it is reported as differing.
    const std::string was = expected == golden->end() ? "" : expected->second;
    if (was == readings[k]) continue;
    ++differing;
    std::printf("%s: %s\n", cards[k].id.c_str(), reading_corpus::DescribeDifference(was, readings[k]).c_str());
  }
  std::printf("%zu cards read, %d differ from %s\n", cards.size(), differing, path.c_str());
  return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode, path, only;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    // A mode flag with no file after it, or any unknown argument, clears mode and leads to the
    // usage text.
    if ((arg == "--write" || arg == "--check") && k + 1 < argc) {
      mode = arg;
      path = argv[++k];
    } else if (arg.rfind("--only=", 0) == 0) {
      // 7 is the length of "--only=".
      only = arg.substr(7);
    } else {
      mode.clear();
      break;
    }
  }
  if (mode.empty()) {
    std::fprintf(stderr, "usage: reading_corpus_tool --write FILE | --check FILE [--only=TEXT]\n");
    return 2;
  }
  // OpenCV's own threading is cut to one thread, since ReadAll already runs one worker per core.
  cv::setNumThreads(1);
  return mode == "--write" ? Write(path) : Check(path, only);
}
