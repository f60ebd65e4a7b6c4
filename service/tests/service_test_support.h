// What the service client's tests share: the brand linked into every test
// executable, a fresh client per test, the demo teacher signed in against
// the stand-in, the process-wide logs opened in the test's folder, and a
// registered window living on a thread of its own.
#pragma once

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/message.h"
#include "service/tests/canned_answer_table.h"
#include "service/web_api_obj.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "userdata/user_obj.h"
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

// Makes a user the signed-in teacher of the user object, online, with the
// relation cache of that user open.
inline void BecomeSignedInUser(std::int32_t userId) {
  sUserInfo info;
  info.userId = userId;
  GetUserObj().SetUserInfo(info);
  GetUserObj().SetOfflineFlag(0);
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

// The sign-in and per-user logs, opened once per process in its folder.
inline OpenedLogs OpenServiceLogs() {
  static const OpenedLogs logs = [] {
    OpenedLogs paths{testenv::Root() + "/logs/loginlog.txt", testenv::Root() + "/logs/user.txt"};
    SignInLog().Open(paths.signInPath);
    UserLog().Open(paths.userPath);
    return paths;
  }();
  return logs;
}

// A window registered with the user object and served by a thread of its
// own, as the main frame's is while a worker calls the service. It counts
// the refused-token notices and remembers the thread that answered them.
class RegisteredWindowThread {
 public:
  RegisteredWindowThread() {
    std::promise<HWND> made;
    std::future<HWND> window = made.get_future();
    thread_ = std::thread([this, &made] {
      HWND hwnd = win::CreateMessageWindow({"ServiceTestWindow", "", nullptr, 0, 0},
                                           [this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
                                             if (msg == ZUserObj::kMsgTokenInvalid) {
                                               answeredOn_.store(std::this_thread::get_id());
                                               ++tokenInvalidCount_;
                                             }
                                             return 0;
                                           });
      made.set_value(hwnd);
      win::RunMessageLoop();
      win::DestroyWindow(hwnd);
    });
    hwnd_ = window.get();
    GetUserObj().AddRegisteredWindow(hwnd_);
  }

  ~RegisteredWindowThread() {
    GetUserObj().RemoveRegisteredWindow(hwnd_);
    win::PostTask(hwnd_, [] { win::PostQuitMessage(0); });
    thread_.join();
  }

  int tokenInvalidCount() const { return tokenInvalidCount_.load(); }
  std::thread::id answeredOn() const { return answeredOn_.load(); }
  std::thread::id threadId() const { return thread_.get_id(); }

 private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  std::atomic<int> tokenInvalidCount_{0};
  std::atomic<std::thread::id> answeredOn_{};
};

// A test with the stand-in running and a fresh client pointed at it.
class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLinkedBrand();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    client_ = &FreshClient();
    BecomeSignedInUser(standin::demo::kTeacherUserId);
  }

  // Its state stays inside the test's private folder.
  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  ZWebApiObj* client_ = nullptr;
};

// The demo teacher signed in with the work-records cache open, as the work
// operations need; the stand-in's own tables are read with Standin().
class SignedInWorkTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SignInDemoTeacher(*client_), "success");
    ASSERT_TRUE(OpenWorkRecordsDb(standin::demo::kTeacherUserId));
  }
  void TearDown() override {
    GetUserObj().SetOfflineFlag(0);
    CloseWorkRecordsDb();
  }

  std::vector<std::vector<std::string>> Standin(const std::string& sql) { return StandinRows(service_, sql); }
};

}  // namespace service_test
