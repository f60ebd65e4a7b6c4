// A re-sign-in rewrites the authentication query while workers put it into
// their URLs: every worker call must carry a whole query, old or new, and
// succeed. Run under ThreadSanitizer with the "threads" label.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "service/service_url.h"
#include "service/tests/service_test_support.h"

namespace {

using service_test::StandinTest;
namespace demo = standin::demo;

constexpr int kWorkers = 4;
constexpr int kCallsPerWorker = 12;
constexpr int kReSignIns = 10;

TEST_F(StandinTest, ReSignInWhileWorkersListClassesNeverTearsTheQuery) {
  ASSERT_EQ(service_test::SignInDemoTeacher(*client_), "success");
  std::atomic<int> failures{0};
  std::atomic<int> wrongCounts{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (int call = 0; call < kCallsPerWorker; ++call) {
        std::vector<ClassRecord> classes;
        if (ZWebApiObj::GetInstance()->GetMyClasses(classes) != 1) ++failures;
        if (classes.size() != demo::kClasses.size()) ++wrongCounts;
      }
    });
  }
  TokenRecord last;
  for (int i = 0; i < kReSignIns; ++i) {
    TokenRecord token;
    ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "success");
    last = token;
  }
  for (std::thread& worker : workers) worker.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(wrongCounts.load(), 0);
  EXPECT_EQ(client_->GetAuthQuery(), webapi::BuildAuthQuery("100115", last.access_token, last.openid));
  EXPECT_EQ(service_.RequestsTo("/v4/relation/class/get_my_classes").size(),
            static_cast<std::size_t>(kWorkers * kCallsPerWorker));
}

}  // namespace
