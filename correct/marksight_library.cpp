/*
 * Opens the answer-card library on demand and hands out its create and release entry points
 * through a factory. One process-wide slot, guarded by its mutex, holds the chosen path, the path
 * last opened and that library's entry points, and every function here goes through it. A failed
 * open stores nothing, so each later create tries again, while a successful one is reused until
 * the path changes.
 */
#include "correct/marksight_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/win/shell_folders.h"
#include "shell/log_file.h"

namespace {

using CreateFunction = CVezezeVoraI* (*)();
using ReleaseFunction = int (*)(void*);

struct EntryPoints {
  CreateFunction create = nullptr;
  ReleaseFunction release = nullptr;
};

struct LibrarySlot {
  std::mutex lock;
  std::string path;
  // Per path: a test may name another file; a library once opened stays.
  std::string openedPath;
  EntryPoints entries;
};

LibrarySlot& Slot() {
  static LibrarySlot slot;
  return slot;
}

std::string PathLocked(const LibrarySlot& slot) {
  return slot.path.empty() ? win::ProgramFolder() + "/" + kMarksightLibraryName : slot.path;
}

// The entry points, opening the library when it is not open yet.
EntryPoints OpenLibrary(std::string& why) {
  LibrarySlot& slot = Slot();
  std::lock_guard guard(slot.lock);
  const std::string path = PathLocked(slot);
  // Reused only while the configured path is the one opened; after SetMarksightLibraryPath names
  // another file, the next call opens that file.
  if (slot.entries.create && slot.openedPath == path) return slot.entries;
  // RTLD_NOW resolves every symbol here, so a library with unmet dependencies fails at open rather
  // than at its first call.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    why = dlerror();
    return {};
  }
  EntryPoints entries{reinterpret_cast<CreateFunction>(dlsym(library, "CreateAnswerCdObject")),
                      reinterpret_cast<ReleaseFunction>(dlsym(library, "ReleaseAnswerCdObject"))};
  // A file that opens but lacks either symbol is closed again and leaves the slot as it was.
  if (!entries.create || !entries.release) {
    why = path + ": not the answer-card library";
    dlclose(library);
    return {};
  }
  // Never closed: objects made by it may outlive any caller's scope.
  slot.openedPath = path;
  slot.entries = entries;
  return entries;
}

// Only called for objects the open library made.
EntryPoints OpenedEntries() {
  LibrarySlot& slot = Slot();
  std::lock_guard guard(slot.lock);
  return slot.entries;
}

}  // namespace

CardRecognizerFactory MarksightLibraryFactory() {
  return {[]() -> CVezezeVoraI* {
            std::string why;
            const EntryPoints entries = OpenLibrary(why);
            if (!entries.create) {
              UserLog().WriteLog("答题卡识别库无法加载:" + why);
              return nullptr;
            }
            return entries.create();
          },
          [](CVezezeVoraI* object) {
            if (object) OpenedEntries().release(object);
          }};
}

std::string MarksightLibraryPath() {
  LibrarySlot& slot = Slot();
  std::lock_guard guard(slot.lock);
  return PathLocked(slot);
}

void SetMarksightLibraryPath(const std::string& path) {
  LibrarySlot& slot = Slot();
  std::lock_guard guard(slot.lock);
  slot.path = path;
}
