/*
 * Opens a shared library by path, looks up its CreateObject export and asks it for an
 * IDownloadTask, reporting the step that failed through *error.
 */
#include "browser/components/navcore/fetchtask_loader.h"

#include <dlfcn.h>

namespace navcore {

Dorvik::IDownloadTask* LoadDownloadTask(const std::string& libraryPath, std::string* error) {
  // RTLD_NOW resolves every symbol at open, so a library with an unresolved symbol fails here and
  // not at a later call; RTLD_LOCAL keeps its symbols from binding libraries loaded afterwards.
  void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    *error = reason ? reason : "cannot load " + libraryPath;
    return nullptr;
  }
  auto create = reinterpret_cast<CreateObjectFunction>(dlsym(library, "CreateObject"));
  if (!create) {
    *error = "no CreateObject in " + libraryPath;
    return nullptr;
  }
  void* object = nullptr;
  Dorvik::HRESULT hr = create(&IID_IDownloadTask, &object);
  if (!Dorvik::Succeeded(hr) || !object) {
    *error = "CreateObject refused the download task: " + std::to_string(hr);
    return nullptr;
  }
  return static_cast<Dorvik::IDownloadTask*>(object);
}

}  // namespace navcore
