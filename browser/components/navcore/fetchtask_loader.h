// The download-task component, loaded by file name for each download.
#pragma once

#include <string>

#include "browser/components/public/idownload_task.h"

namespace navcore {

// A counted object (the caller releases it) or null with *error set: no
// library, no export, or CreateObject refused. The library stays loaded:
// the object's downloads may outlive it.
Dorvik::IDownloadTask* LoadDownloadTask(const std::string& libraryPath, std::string* error);

}  // namespace navcore
