// What the correction engine needs to know of the teacher it corrects for,
// handed in by whoever drives it (the user object in the program, tests
// directly), so the engine never reaches up for the signed-in user.
#pragma once

#include <cstdint>
#include <functional>

struct ZLockedDbObj;

struct CorrectContext {
  // Names the teacher's folders: student work, work versions, drawings.
  std::int32_t teacherId = 0;
  // Asked each time the service would be called, as a sign-in may fall back
  // to the local data while a pass runs; unset means online.
  std::function<bool()> isOffline;
  // The teacher's open "AnswerItemV3.db" for the exam rows of unit tests;
  // null keeps no rows.
  ZLockedDbObj* answerItemDb = nullptr;

  bool IsOffline() const { return isOffline && isOffline(); }
};
