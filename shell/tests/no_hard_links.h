// For tests: while one of these lives, the old bytes of replaced files are
// kept as on FAT, where a hard link fails with EPERM (shell/keep_old_bytes.h).
// Refused() counts the links refused, so a test can tell the copies ran.
#pragma once

#include <cerrno>

#include <atomic>

#include "shell/keep_old_bytes.h"

namespace testlinks {

inline std::atomic<int> g_refusedLinks{0};

inline int RefuseLikeFat(const char*, const char*) {
  g_refusedLinks.fetch_add(1);
  errno = EPERM;
  return -1;
}

class NoHardLinks {
 public:
  NoHardLinks() {
    g_refusedLinks.store(0);
    SetHardLinkCallForTesting(&RefuseLikeFat);
  }
  ~NoHardLinks() { SetHardLinkCallForTesting(nullptr); }
  NoHardLinks(const NoHardLinks&) = delete;
  NoHardLinks& operator=(const NoHardLinks&) = delete;

  static int Refused() { return g_refusedLinks.load(); }
};

}  // namespace testlinks
