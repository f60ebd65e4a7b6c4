// What the tests of the rooms above the user object share when they run the
// service against the stand-in: the demo teacher signed in on the
// process-wide user object, which the service then asks about the teacher,
// the stand-in fixtures doing so, and a registered window living on a thread
// of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/message.h"
#include "service/tests/service_test_support.h"
#include "store/user_relation_db.h"
#include "userdata/user_obj.h"

namespace userdata_test {

// Makes a user the signed-in teacher of the user object, online, with the
// relation cache of that user open.
inline void BecomeSignedInUser(std::int32_t userId) {
  sUserInfo info;
  info.userId = userId;
  GetUserObj().SetUserInfo(info);
  GetUserObj().SetOfflineFlag(0);
  ASSERT_TRUE(OpenUserRelationDb(userId));
}

// A stand-in fixture of the service's whose teacher is the user object's.
template <class Fixture>
class UserObjSignedIn : public Fixture {
 protected:
  void SignInUser(std::int32_t userId) override { BecomeSignedInUser(userId); }
  void SetOffline(bool offline) override { GetUserObj().SetOfflineFlag(offline ? 1 : 0); }
};

using StandinTest = UserObjSignedIn<service_test::StandinTest>;
using SignedInTest = UserObjSignedIn<service_test::SignedInTest>;
using SignedInWorkTest = UserObjSignedIn<service_test::SignedInWorkTest>;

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

}  // namespace userdata_test
