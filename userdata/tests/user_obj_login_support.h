// What the sign-in tests share: the brand linked in, the stand-in started
// for the test with a fresh web client, a window of the test's thread
// registered with the process-wide user object, and a sign-in run to its
// outcome (1124 or 1125) while that thread pumps its messages.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/web_api_obj.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"

namespace signin_test {

inline void LoadLinkedBrand() {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource())
      << "the test must be built with brelo_embed_brand";
}

// Run whole, each case has a data home of its own, but the work root below
// it and the sign-in and user logs the sign-in opens there are kept for the
// run: a case lets go of an earlier case's before it signs in, or it would
// read and write that case's files.
inline void LeaveEarlierCasesFolders() {
  ForgetWorkRootForTesting();
  SignInLog().CloseForTesting();
  UserLog().CloseForTesting();
}

// The user object's workers are stopped first: a sign-in leaves queries of
// the classes running on them, and those call the client being replaced.
inline ZWebApiObj& FreshClient() {
  GetUserObj().StopWorkThread();
  ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
  return *ZWebApiObj::GetInstance();
}

// A fresh client holding the demo teacher's token, and the teacher as the
// user object's signed-in user; null (with a failure) when the grant fails.
inline ZWebApiObj* DemoTeacherClient() {
  ZWebApiObj& client = FreshClient();
  TokenRecord token;
  const std::string granted =
      client.RequestToken(standin::demo::kTeacherAccount, standin::demo::kTeacherPassword, token);
  EXPECT_EQ(granted, "success");
  if (granted != "success") return nullptr;
  sUserInfo info;
  info.userId = standin::demo::kTeacherUserId;
  GetUserObj().SetUserInfo(info);
  return &client;
}

// The outcome of one sign-in as the registered window saw it.
struct Outcome {
  UINT msg = 0;
  LPARAM lParam = 0;
  bool operator==(const Outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{" << o.msg << ", " << o.lParam << "}";
}

// Signs in through the user object's job queue and waits for 1124 or 1125
// at a window registered for this one sign-in; nothing when neither came.
// typedAccount: what the sign-in window hands on as typed (a phone number).
inline std::optional<Outcome> SignIn(const std::string& account, const std::string& password,
                                     const std::string& authText = {}, const std::string& typedAccount = {}) {
  userdata_test::RecordingWindow window;
  ZUserObj& user = GetUserObj();
  user.AddRegisteredWindow(window.hwnd);
  user.Login(account, password, authText, typedAccount);
  auto outcomes = [&] {
    auto ok = window.Got(ZUserObj::kMsgLoginSucceeded);
    auto ended = window.Got(ZUserObj::kMsgLoginEnded);
    ok.insert(ok.end(), ended.begin(), ended.end());
    return ok;
  };
  const bool arrived = userdata_test::PumpUntil([&] { return !outcomes().empty(); }, std::chrono::seconds(60));
  user.RemoveRegisteredWindow(window.hwnd);
  if (!arrived) return std::nullopt;
  auto got = outcomes();
  EXPECT_EQ(got.size(), 1u) << "one sign-in, one outcome";
  EXPECT_EQ(got.front().wParam, 0u);
  return Outcome{got.front().msg, got.front().lParam};
}

inline std::string UserDataFolder(std::int32_t userId) {
  return CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(userId);
}

// The demo classes the teacher teaches, as the service lists them (the
// teacher role bit set); the demo world also lends the teacher to a class
// another teacher runs.
inline std::vector<standin::demo::DemoClass> DemoTeacherClasses(ZWebApiObj& client) {
  std::vector<ClassRecord> listed;
  EXPECT_EQ(client.GetMyClasses(listed), 1);
  std::vector<standin::demo::DemoClass> classes;
  for (const auto& c : standin::demo::kClasses)
    for (const ClassRecord& r : listed)
      if (r.classId == c.classId && (r.userRole & 2)) classes.push_back(c);
  return classes;
}

// Ends the user object's workers when the test ends, however it ends:
// threads must not be joined after main returns.
struct StopWorkersAtEnd {
  StopWorkersAtEnd() = default;
  StopWorkersAtEnd(const StopWorkersAtEnd&) = delete;
  StopWorkersAtEnd& operator=(const StopWorkersAtEnd&) = delete;
  ~StopWorkersAtEnd() { GetUserObj().StopWorkThread(); }
};

}  // namespace signin_test
