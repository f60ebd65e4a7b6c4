// For tests: while one of these lives, every mode set through
// win::SetModeOfNewFile is refused with EPERM, as a FAT drive mounted for
// another owner refuses the teacher's, on a file system taken as such a
// drive (kOnModelessDrive) or asked as usual (kOnThisFileSystem).
#pragma once

#include "platform/win/shell_folders.h"

namespace testmodes {

class RefusedModes {
 public:
  explicit RefusedModes(win::ModeRefusal where) { win::SetModeRefusalForTesting(where); }
  ~RefusedModes() { win::SetModeRefusalForTesting(win::ModeRefusal::kNone); }
  RefusedModes(const RefusedModes&) = delete;
  RefusedModes& operator=(const RefusedModes&) = delete;
};

// The two places a test runs its writes in, with a name for its trace.
struct Place {
  const char* name;
  win::ModeRefusal refusal;
  bool keepsModes;
};
inline constexpr Place kPlaces[] = {
    {"a FAT drive of another owner", win::ModeRefusal::kOnModelessDrive, false},
    {"a file system with modes that refuses one", win::ModeRefusal::kOnThisFileSystem, true},
};

}  // namespace testmodes
