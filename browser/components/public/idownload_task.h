// The download-task component's interface: the web-logic component hands it
// every download the page starts. The library is loaded by file name for
// each download; CreateObject answers only IID_IDownloadTask.
#pragma once

#include <cstdint>
#include <string>

#include "browser/components/public/dorvik.h"
#include "platform/win/types.h"

// {28A875C8-027F-4984-9BB6-E4DE37E854D5}
inline constexpr Dorvik::GUID IID_IDownloadTask = {0x28A875C8, 0x027F, 0x4984,
                                                   {0x9B, 0xB6, 0xE4, 0xDE, 0x37, 0xE8, 0x54, 0xD5}};

// The library's file name as the handler asks for it (ResolveComponentPath
// maps it to the shared library beside the components).
inline constexpr const char* kDownloadTaskLibrary = "Fetchtask.dll";

namespace Dorvik {

class IDownloadTask : public IUnknown {
 public:
  // True when the component takes the download: it then fills savePath
  // (UTF-8, absolute) and flag. totalBytes is the low 32 bits, -1 or 0
  // when unknown.
  virtual bool StartDownload(HWND hostWindow, const std::string& url, std::string& savePath,
                             std::string suggestedName, bool& flag, std::int32_t totalBytes) = 0;

 protected:
  ~IDownloadTask() = default;
};

}  // namespace Dorvik
