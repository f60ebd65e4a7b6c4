// DeleteTask: one local deletion of a collected homework's or unit test's
// folder, listed by the user object while it waits, runs and after it
// ended, until the page that started it clears it; a cancel before it began
// takes it off the list.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct DeleteTask {
  static constexpr std::int32_t kStateWaiting = 0;
  static constexpr std::int32_t kStateDeleting = 1;
  static constexpr std::int32_t kStateDone = 2;

  // Every record takes the next task id, also the empty ones pages make to
  // receive copies; ids start at 1981 and are shared by the whole process.
  DeleteTask() : nTaskId(NextTaskId()) {}

  std::string strWorkId;      // published homework
  std::int32_t nClassID = 0;  // unit test
  std::int32_t nCodeID = 0;   // unit test
  std::int32_t nState = kStateWaiting;
  std::int32_t nPercent = 0;  // files deleted of those counted, while deleting
  std::string strFolder;  // the folder to delete, also the task's key
  std::int32_t nTag = 0;  // published homework: the page's tag
  std::int32_t nTaskId;

 private:
  static std::int32_t NextTaskId() {
    static std::atomic<std::int32_t> next{1981};
    return next.fetch_add(1);
  }
};
