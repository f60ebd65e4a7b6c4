// RecvDetail: the state of one collection of submitted work (a published
// homework, a unit test of a class, or a self-study chapter), kept in the
// user object's receive map for as long as the program runs. Pages read
// copies of it; the collection job on the user object's worker changes it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

struct RecvDetail {
  // Kinds of collection.
  static constexpr std::int32_t kKindMyFixUpJob = 1;
  static constexpr std::int32_t kKindUnitTest = 2;
  static constexpr std::int32_t kKindAutoLearning = 3;
  // States.
  static constexpr std::int32_t kStateWaiting = 0;
  static constexpr std::int32_t kStateCollecting = 1;
  static constexpr std::int32_t kStateEnded = 2;  // finished or stopped
  static constexpr std::int32_t kStateFailed = 3;

  // Every record takes the next task id, also the empty ones pages make to
  // receive copies; ids start at 100 and are shared by the whole process.
  RecvDetail() : nTaskId(NextTaskId()) {}
  RecvDetail(std::int32_t classId, std::int32_t codeId, std::string key, std::int32_t kind)
      : nClassID(classId), nCodeID(codeId), strKey(std::move(key)), nKind(kind), nTaskId(NextTaskId()) {}

  std::int32_t nClassID = 0;  // unit test
  std::int32_t nCodeID = 0;   // unit test
  std::string strKey;         // the work id, or the self-study key; empty for a unit test
  std::int32_t nProgress = 0;  // correction progress, percent
  std::int32_t nState = kStateWaiting;
  std::int32_t nDetailCount = 0;   // unit test and self-study: details after the run
  std::int32_t nStudentCount = 0;  // unit test and self-study: students of the class
  std::int32_t nKind = 0;
  std::int32_t nTag = 0;  // published homework: the caller's tag (its row control)
  std::int32_t nTaskId;
  std::int32_t bCancel = 0;  // 1 once the teacher stopped it

 private:
  static std::int32_t NextTaskId() {
    static std::atomic<std::int32_t> next{100};
    return next.fetch_add(1);
  }
};

// The receive-map key of a unit test: "ClassID=%ld&CodeID=%ld".
inline std::string MakeRecvDetailKey(std::int32_t classId, std::int32_t codeId) {
  return "ClassID=" + std::to_string(classId) + "&CodeID=" + std::to_string(codeId);
}
