// What the service client's tests share: the brand linked into every test
// executable, a fresh client per test, the demo teacher signed in against
// the stand-in, the process-wide logs opened in the test's folder, and the
// fake user link that counts refused-token notices.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "service/service_url.h"
#include "service/tests/canned_answer_table.h"
#include "service/tests/fake_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"

namespace service_test {

inline void LoadLinkedBrand() {
  CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  ASSERT_TRUE(brand.LoadFromResource()) << "the test must be built with brelo_embed_brand";
  ASSERT_EQ(brand.producttype, 1) << "the tests expect the shipped record";
}

// The process-wide client, made anew so no state leaks between tests.
inline ZWebApiObj& FreshClient() {
  ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
  return *ZWebApiObj::GetInstance();
}

// Makes a user the signed-in teacher the fake link reports, online, with
// the relation cache of that user open.
inline void BecomeSignedInUser(std::int32_t userId) {
  FakeUser().SetUserId(userId);
  FakeUser().SetOffline(false);
  ASSERT_TRUE(OpenUserRelationDb(userId));
}

inline std::string SignInDemoTeacher(ZWebApiObj& client) {
  TokenRecord token;
  return client.RequestToken(standin::demo::kTeacherAccount, standin::demo::kTeacherPassword, token);
}

struct OpenedLogs {
  std::string signInPath;
  std::string userPath;
};

// The sign-in and per-user logs, opened in the test's folder. The logs are
// process-wide and stay open; a later case of a program run whole has a
// folder of its own, so they are opened anew there and it reads only what
// it wrote itself.
inline OpenedLogs OpenServiceLogs() {
  static std::string openedIn;
  const OpenedLogs paths{testenv::Root() + "/logs/loginlog.txt", testenv::Root() + "/logs/user.txt"};
  if (openedIn != testenv::Root()) {
    SignInLog().CloseForTesting();
    UserLog().CloseForTesting();
    SignInLog().Open(paths.signInPath);
    UserLog().Open(paths.userPath);
    openedIn = testenv::Root();
  }
  return paths;
}

// Counts the refused-token notices the service gives while it lives.
class TokenNotices {
 public:
  TokenNotices() : before_(FakeUser().TokenNotices()) {}

  int count() const { return FakeUser().TokenNotices() - before_; }
  // The thread the last notice was given on.
  std::thread::id lastThread() const { return FakeUser().LastNoticeThread(); }

 private:
  int before_;
};

// A test with the stand-in running and a fresh client pointed at it.
class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The client's caches lie below the work root; a case run after others
    // keeps them in its own folder, not in the first case's.
    ForgetWorkRootForTesting();
    LoadLinkedBrand();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    client_ = &FreshClient();
    SignInUser(standin::demo::kTeacherUserId);
  }

  // Where the service learns who is signed in and whether offline: the
  // fake link here; the tests of the rooms above the user object sign in
  // the user object instead.
  virtual void SignInUser(std::int32_t userId) { BecomeSignedInUser(userId); }
  virtual void SetOffline(bool offline) { FakeUser().SetOffline(offline); }

  // Its state stays inside the test's private folder.
  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  ZWebApiObj* client_ = nullptr;
};

// The demo teacher signed in at the service with a password grant.
class SignedInTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SignInDemoTeacher(*client_), "success");
  }
};

// A POST the tests of refused tokens send: the class creation, with the
// client's authentication query.
inline constexpr char kClassCreatePath[] = "/v4/relation/class/create";
inline std::string ClassCreateUrl(const ZWebApiObj& client) {
  std::string path = kClassCreatePath;
  path.push_back('?');
  return webapi::ServiceUrl(webapi::WorkHost(), path, client.GetAuthQuery()).str();
}

// The demo teacher signed in with the work-records cache open, as the work
// operations need; the stand-in's own tables are read with Standin().
class SignedInWorkTest : public SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(OpenWorkRecordsDb(standin::demo::kTeacherUserId));
  }
  void TearDown() override {
    SetOffline(false);
    CloseWorkRecordsDb();
  }

  std::vector<std::vector<std::string>> Standin(const std::string& sql) { return StandinRows(service_, sql); }
};

}  // namespace service_test
