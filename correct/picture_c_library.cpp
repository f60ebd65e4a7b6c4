#include "correct/picture_c_library.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/win/delay_load.h"
#include "platform/win/shell_folders.h"

namespace {

struct BoundModule {
  explicit BoundModule(const std::string& path) : library(path) {}
  win::DelayLoadedLibrary library;
  std::optional<PictureCFunctions> table;
};

struct ModuleSlot {
  std::mutex lock;
  std::string path;
  // Per path, kept for the process: a test may name another file, and the
  // module once opened stays, like any library the program links.
  std::map<std::string, std::unique_ptr<BoundModule>> modules;
};

ModuleSlot& PictureCSlot() {
  static ModuleSlot slot;
  return slot;
}

std::string ModulePathLocked(const ModuleSlot& slot) {
  return slot.path.empty() ? win::ProgramFolder() + "/" + kPictureCModuleName : slot.path;
}

}  // namespace

const PictureCFunctions* PictureCModule(std::string* why) {
  ModuleSlot& slot = PictureCSlot();
  std::lock_guard guard(slot.lock);
  const std::string path = ModulePathLocked(slot);
  std::unique_ptr<BoundModule>& module = slot.modules[path];
  if (!module) {
    module = std::make_unique<BoundModule>(path);
    PictureCFunctions f{};
    if (BRELO_DELAY_BIND(module->library, f, brelo_picture_c_shrink)) module->table = f;
  }
  if (!module->table && why) *why = module->library.LastError();
  return module->table ? &*module->table : nullptr;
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
