// The teacher the correction engine's tests correct for, handed to the
// engine as the program's user object would hand it: an id, an offline
// switch the test turns, and an "AnswerItemV3.db" of its own in the test's
// private folder, opened with the store's functions.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "correct/correct_context.h"
#include "store/answer_item_db.h"
#include "store/locked_db_obj.h"
#include "testing/test_env.h"

namespace correct_test {

class TeacherContext {
 public:
  explicit TeacherContext(std::int32_t teacherId) : teacherId_(teacherId) {}
  TeacherContext(const TeacherContext&) = delete;
  TeacherContext& operator=(const TeacherContext&) = delete;

  // Call from SetUp: a database that does not open fails the test.
  void OpenAnswerItemDb() {
    const std::string path = testenv::MakeTempDir("answer-item") + "/" + kAnswerItemDbFileName;
    ASSERT_EQ(OpenAnswerItemDbAt(answerItemDb_, path), 0) << path;
  }

  // Asks this object for the offline state, so it must outlive the context.
  CorrectContext Context() {
    CorrectContext context;
    context.teacherId = teacherId_;
    context.isOffline = [this] { return offline_.load(); };
    context.answerItemDb = &answerItemDb_;
    return context;
  }

  std::int32_t Id() const { return teacherId_; }
  void SetOffline(bool offline) { offline_.store(offline); }
  ZLockedDbObj& AnswerItemDb() { return answerItemDb_; }

 private:
  std::int32_t teacherId_;
  std::atomic<bool> offline_{false};
  ZLockedDbObj answerItemDb_;
};

}  // namespace correct_test
