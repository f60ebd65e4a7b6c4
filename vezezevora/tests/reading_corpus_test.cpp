// Every card of the reading corpus reads as the golden file says, field for
// field. A difference is a fault of whatever changed the library since the
// file was written, never a new truth: the file is rewritten only when a
// reading is meant to change (reading_corpus_tool --write).
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <set>
#include <string>

#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "vezezevora/tests/reading_corpus.h"

namespace {

// g++ tells a sanitized build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define READING_CORPUS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define READING_CORPUS_SANITIZED 1
#endif
#endif

#ifdef READING_CORPUS_SANITIZED
// A slice: one card of each group, none at 300 dpi.
constexpr int kCardsPerGroup = 1;
constexpr int kLargestDpi = 200;
#else
constexpr int kCardsPerGroup = std::numeric_limits<int>::max();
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
  for (const reading_corpus::CorpusCard& card : cards) {
    if (read == kCardsPerGroup) break;
    if (reading_corpus::GroupOf(card.id) != GetParam() || card.request.dpi > kLargestDpi) continue;
    const auto expected = golden->find(card.id);
    ASSERT_NE(expected, golden->end()) << card.id << " is not in the golden file";
    const std::optional<std::string> now = reading_corpus::ReadCard(card.request, folder, &error);
    ASSERT_TRUE(now) << card.id << ": " << error;
    EXPECT_EQ(*now, expected->second) << card.id << ": "
                                      << reading_corpus::DescribeDifference(expected->second, *now);
    ++read;
  }
  EXPECT_GT(read, 0) << "no card of the group was read";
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
