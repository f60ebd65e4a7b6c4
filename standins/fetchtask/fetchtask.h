// Stand-in for the outside download-task component (libFetchtask.so): it
// takes every download the web-logic component offers and names the file it
// goes to, in the user's download folder under the page's suggested name made
// safe. It moves no bytes itself: the browser writes the file there.
#pragma once

#include <string>

#include "browser/components/public/idownload_task.h"

namespace fetchtask {

// The environment variable that makes StartDownload refuse ("1"), for tests
// of the refused path.
inline constexpr const char* kRefuseVariable = "BRELO_FETCHTASK_REFUSE";

// A file name that stays in the folder it is joined to: only the last part
// of a path ('/' or '\\' separated), control characters (C0, C1) and
// direction marks as '_', no leading dots or spaces, runs of dots as one
// dot, at most 200 bytes of UTF-8 (the extension kept); invalid UTF-8 bytes
// become '_'. Empty → "download".
std::string SafeFileName(const std::string& suggested);

// folder + "/" + name, or "stem (2).ext", "stem (3).ext", ... when a file
// of that name exists. Empty when no free name is found.
std::string FreeFilePath(const std::string& folder, const std::string& name);

class Fetchtask : public Dorvik::IDownloadTask {
 public:
  Fetchtask() = default;
  virtual ~Fetchtask() = default;
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object);

  // Takes the download into win::DownloadFolder() (created when missing):
  // savePath and flag are set and true returned. Refuses (false, nothing
  // written, savePath and flag untouched) for an empty address, a folder
  // that cannot be made, or when BRELO_FETCHTASK_REFUSE is "1".
  bool StartDownload(HWND hostWindow, const std::string& url, std::string& savePath, std::string suggestedName,
                     bool& flag, std::int32_t totalBytes) override;

  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override = 0;
  long AddRef() override = 0;
  long Release() override = 0;
};

}  // namespace fetchtask

// The library's export, callable in-process by tests that link the core.
Dorvik::HRESULT FetchtaskCreateObject(const Dorvik::GUID* iid, void** object);
