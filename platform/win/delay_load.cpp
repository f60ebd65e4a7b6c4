#include "platform/win/delay_load.h"

#include <dlfcn.h>

namespace win {

void* DelayLoadedLibrary::Symbol(const char* symbol) {
  std::lock_guard guard(lock_);
  if (!tried_) {
    tried_ = true;
    // Lazy and local, as a library the program linked would be bound: only
    // the functions called are resolved, and nothing of the library's
    // leaks into what later libraries see.
    handle_ = dlopen(name_.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle_) error_ = dlerror();
  }
  if (!handle_) return nullptr;
  dlerror();
  void* found = dlsym(handle_, symbol);
  if (!found) {
    const char* why = dlerror();
    error_ = why ? why : name_ + ": no " + symbol;
  }
  return found;
}

std::string DelayLoadedLibrary::LastError() const {
  std::lock_guard guard(lock_);
  return error_;
}

}  // namespace win
