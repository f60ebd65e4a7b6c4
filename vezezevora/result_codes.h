// Result codes shared by every operation of the answer-card library. The
// main program compares against these numbers, so they never change.
#pragma once

enum MarksightResult : int {
  kResultOk = 0,
  kResultFailed = -1,           // no version mark, standard exception, no row changed
  kResultOtherException = -2,   // an exception not derived from std::exception
  kResultDatabaseError = -3,    // the SQLite wrapper raised (database routines only)
  kResultImageNotLoaded = 1000,
  kResultNoCorners = 1001,
  kResultNoStraightImage = 1002,
  kResultBlockUnread = 1003,    // a block of a built-in layout did not give its boxes
  kResultCodeGridMissing = 1004,
  kResultCropsNotWritten = 30001,
};
