// Every card of the reading corpus reads as the golden file says, field for
// field. A difference is a fault of whatever changed the library since the
// file was written, never a new truth: the file is rewritten only when a
// reading is meant to change (reading_corpus_tool --write).
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "vezezevora/tests/reading_corpus.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A slice: the sanitized generator and library take a minute for a card at
// 300 dpi.
constexpr size_t kStride = 12;
constexpr int kLargestDpi = 150;
#else
constexpr size_t kStride = 1;
constexpr int kLargestDpi = 1200;
#endif

std::vector<std::string> Groups() {
  std::set<std::string> seen;
  std::vector<std::string> groups;
  for (const reading_corpus::CorpusCard& card : reading_corpus::Cards()) {
    const std::string group = reading_corpus::GroupOf(card.id);
    if (seen.insert(group).second) groups.push_back(group);
  }
  return groups;
}

class ReadingCorpus : public testing::TestWithParam<std::string> {};

TEST_P(ReadingCorpus, EveryCardReadsAsTheGoldenFileSays) {
  std::string error;
  const auto golden = reading_corpus::LoadGolden(testenv::SourcePath(READING_CORPUS_GOLDEN), &error);
  ASSERT_TRUE(golden) << error;
  const std::string folder = testenv::MakeTempDir("corpus");
  const std::vector<reading_corpus::CorpusCard> cards = reading_corpus::Cards();
  int read = 0;
  for (size_t k = 0; k < cards.size(); k += kStride) {
    const reading_corpus::CorpusCard& card = cards[k];
    if (reading_corpus::GroupOf(card.id) != GetParam() || card.request.dpi > kLargestDpi) continue;
    const auto expected = golden->find(card.id);
    ASSERT_NE(expected, golden->end()) << card.id << " is not in the golden file";
    const std::optional<std::string> now = reading_corpus::ReadCard(card.request, folder, &error);
    ASSERT_TRUE(now) << card.id << ": " << error;
    EXPECT_EQ(*now, expected->second) << card.id << ": "
                                      << reading_corpus::DescribeDifference(expected->second, *now);
    ++read;
  }
  if (read == 0) GTEST_SKIP() << "no card of the group in the sanitizers' slice";
}

std::string GroupName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Groups, ReadingCorpus, testing::ValuesIn(Groups()), GroupName);

// The corpus reads every card of its groups, and the golden file holds a
// line for each of them and for nothing else: a card dropped from either
// would go unchecked.
TEST(ReadingCorpusFile, HoldsExactlyTheCorpusCards) {
  std::string error;
  const auto golden = reading_corpus::LoadGolden(testenv::SourcePath(READING_CORPUS_GOLDEN), &error);
  ASSERT_TRUE(golden) << error;
  std::set<std::string> ids;
  for (const reading_corpus::CorpusCard& card : reading_corpus::Cards()) {
    EXPECT_TRUE(ids.insert(card.id).second) << card.id << " twice";
    EXPECT_TRUE(golden->count(card.id)) << card.id << " has no golden reading";
  }
  for (const auto& [id, reading] : *golden) EXPECT_TRUE(ids.count(id)) << id << " is no corpus card";
  EXPECT_GE(ids.size(), 400u);
}

}  // namespace
