// ZLockedDbObj: a database connection shared by several threads, with the
// critical section every user holds (through ZAutoLock) around each call
// and each loop over rows.
#pragma once

#include "platform/sqlbox/db_obj.h"
#include "store/auto_lock.h"

struct ZLockedDbObj {
  ZDbObj db;
  ZCriticalSection section;
};
