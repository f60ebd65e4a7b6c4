// Crop file names: the stamp's counter is shared by every object and thread,
// so two crops made at once never get the same name.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vezezevora/recognition_driver.h"

namespace {

TEST(CropStamp, CountsOnceForEveryStampAcrossThreads) {
  constexpr int kThreads = 8;
  constexpr int kEach = 500;
  std::vector<std::vector<std::string>> stamps(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) stamps[t].push_back(MakeCropStamp());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<unsigned long> counts;
  const std::regex form("([0-9]+)_([0-9]+)_([0-9]+)");
  for (const auto& list : stamps) {
    for (const std::string& stamp : list) {
      std::smatch match;
      ASSERT_TRUE(std::regex_match(stamp, match, form)) << stamp;
      counts.insert(std::stoul(match[2]));
    }
  }
  EXPECT_EQ(counts.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(*counts.rbegin() - *counts.begin() + 1, static_cast<unsigned long>(kThreads * kEach));
}

TEST(CropFileName, JobIdPrefixOnlyWhenSet) {
  EXPECT_EQ(CropFileName("", "1_2_3", "2", 1), "1_2_3_2_1.jpg");
  EXPECT_EQ(CropFileName("12", "1_2_3", "2.1", 2), "12_1_2_3_2.1_2.jpg");
}

}  // namespace
