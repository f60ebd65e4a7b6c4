// The toolkit's UI-thread rule: controls and paint managers are touched on
// the thread that made the manager only. Debug builds (no NDEBUG) stop the
// program at the first touch from another thread, naming it; release
// builds skip the check.
#pragma once

class CPaintManagerUI;

namespace toolkit {

// True on the thread that owns the manager (and for a null manager).
bool IsUiThread(const CPaintManagerUI* manager);

// Aborts with a message when called off the manager's thread in a debug
// build; does nothing otherwise.
void CheckUiThread(const CPaintManagerUI* manager, const char* where = nullptr);

}  // namespace toolkit
