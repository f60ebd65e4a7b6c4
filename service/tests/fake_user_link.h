// The signed-in teacher as the service's tests and benchmarks give it: they
// link no user object, so a fake answers the service's questions (see
// service/service_user_link.h). It counts the refused-token notices and
// keeps the thread of the last one, so a test sees that the service
// announced a refusal once and on the thread of the refused call.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "service/service_user_link.h"

namespace service_test {

class FakeUserLink final : public webapi::ServiceUserLink {
 public:
  FakeUserLink() = default;
  ~FakeUserLink() override { webapi::RemoveServiceUserLink(this); }
  FakeUserLink(const FakeUserLink&) = delete;
  FakeUserLink& operator=(const FakeUserLink&) = delete;

  bool IsOffline() const override { return offline_.load(); }
  void NotifyTokenInvalid() override {
    noticeThread_.store(std::this_thread::get_id());
    ++tokenNotices_;
  }
  std::int32_t SignedInUserId() const override { return userId_.load(); }
  void SetBoundMobile(const std::string& mobile) override {
    std::lock_guard lock(mobileLock_);
    boundMobile_ = mobile;
  }

  void SetOffline(bool offline) { offline_.store(offline); }
  void SetUserId(std::int32_t userId) { userId_.store(userId); }
  std::string BoundMobile() const {
    std::lock_guard lock(mobileLock_);
    return boundMobile_;
  }
  int TokenNotices() const { return tokenNotices_.load(); }
  std::thread::id LastNoticeThread() const { return noticeThread_.load(); }

 private:
  std::atomic<bool> offline_{false};
  std::atomic<std::int32_t> userId_{0};
  std::atomic<int> tokenNotices_{0};
  std::atomic<std::thread::id> noticeThread_{};
  mutable std::mutex mobileLock_;
  std::string boundMobile_;
};

// The process's fake, installed whenever it is asked for: state lasts from
// test to test of one executable, as the user object's did.
inline FakeUserLink& FakeUser() {
  static FakeUserLink link;
  webapi::SetServiceUserLink(&link);
  return link;
}

}  // namespace service_test
