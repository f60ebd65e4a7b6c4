/*
 * Keeps one lazily opened module table per path in a process-wide slot guarded by a mutex.
 * PictureCModule takes the current path, creates the table for it on first use and asks it for the
 * bound functions after releasing the lock. SetPictureCModulePath changes only which path later
 * calls open; tables already made stay.
 */
#include "correct/picture_c_library.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/win/delay_load.h"
#include "platform/win/shell_folders.h"

namespace {

bool BindPictureC(win::DelayLoadedLibrary& library, PictureCFunctions& f) {
  // Binds the one exported function into the table.
  return BRELO_DELAY_BIND(library, f, brelo_picture_c_shrink);
}

struct ModuleSlot {
  std::mutex lock;
  std::string path;
  // Per path, kept for the process: a test may name another file, and the
  // module once opened stays, like any library the program links.
  std::map<std::string, std::unique_ptr<win::DelayLoadedTable<PictureCFunctions>>> modules;
};

ModuleSlot& PictureCSlot() {
  static ModuleSlot slot;
  return slot;
}

std::string ModulePathLocked(const ModuleSlot& slot) {
  // An empty path, the default, means the module file in the program folder.
  return slot.path.empty() ? win::ProgramFolder() + "/" + kPictureCModuleName : slot.path;
}

}  // namespace

const PictureCFunctions* PictureCModule(std::string* why) {
  win::DelayLoadedTable<PictureCFunctions>* module = nullptr;
  {
    ModuleSlot& slot = PictureCSlot();
    std::lock_guard guard(slot.lock);
    const std::string path = ModulePathLocked(slot);
    auto& entry = slot.modules[path];
    // Created once per path and never erased, so the pointer taken below stays valid after the
    // lock is released.
    if (!entry) entry = std::make_unique<win::DelayLoadedTable<PictureCFunctions>>(path, BindPictureC);
    module = entry.get();
  }
  // Called outside the slot lock, so opening the module does not block path queries or other
  // paths.
  return module->Get(why);
}

std::string PictureCModulePath() {
  ModuleSlot& slot = PictureCSlot();
  std::lock_guard guard(slot.lock);
  return ModulePathLocked(slot);
}

void SetPictureCModulePath(const std::string& path) {
  ModuleSlot& slot = PictureCSlot();
  std::lock_guard guard(slot.lock);
  slot.path = path;
}
