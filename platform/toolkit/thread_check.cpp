/*
 * Checks that a control or paint manager is used on the thread that owns the manager.
 */
#include "platform/toolkit/thread_check.h"

#include <cstdio>
#include <cstdlib>

#include "platform/toolkit/paint_manager.h"

namespace toolkit {

bool IsUiThread(const CPaintManagerUI* manager) { return !manager || manager->IsOwnerThread(); }

void CheckUiThread([[maybe_unused]] const CPaintManagerUI* manager, [[maybe_unused]] const char* where) {
#ifndef NDEBUG
  // A null manager passes, since IsUiThread treats it as the UI thread.
  if (IsUiThread(manager)) return;
  std::fprintf(stderr, "toolkit: %s used off the UI thread\n", where ? where : "a control or paint manager");
  std::abort();
#endif
}

}  // namespace toolkit
