#include "browser/host/weblog_keeper.h"

#include <cerrno>

#include "browser/components/public/helper.h"
#include "platform/win/shell_folders.h"
#include "platform/win/types.h"

namespace {

std::string Named(const char* prefix) { return std::string(prefix) + WebLogKeeper::kKeeperId; }

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string LogFolderPath() { return Helper::GetAppDataDirectoryCreate() + WebLogKeeper::kLogFolder; }

}  // namespace

WebLogKeeper& WebLogKeeper::Instance() {
  static WebLogKeeper keeper;
  return keeper;
}

WebLogKeeper::KeeperMutex WebLogKeeper::AcquireKeeperMutex(const std::string& name, bool create, bool take) {
  KeeperMutex keeper;
  if (name.empty() || !create) return keeper;
  keeper.handle = win::NamedMutex::Create(name, false);
  // A mutex we may not create may still be there for us to open.
  if (!keeper.handle.IsValid() && keeper.handle.Error() == EACCES) keeper.handle = win::NamedMutex::Open(name);
  if (keeper.handle.IsValid() && take) keeper.owned = keeper.handle.Lock(0) == WAIT_OBJECT_0;
  return keeper;
}

bool WebLogKeeper::IsUploaderName(const std::string& fileName) { return EqualIgnoringCase(fileName, kUploaderName); }

// In this order: the folder, the log mutex and event, then the keepers.
WebLogKeeper::WebLogKeeper()
    : uploader_(IsUploaderName(Helper::GetExeFileName())),
      logFolder_(LogFolderPath()),
      hasLogFolder_(win::MakeFolders(logFolder_)),
      logMutex_(Named(kLogMutexPrefix)),
      logEvent_(Helper::CreateNamedEvent(Named(kLogEventPrefix))),
      businessKeeper_(AcquireKeeperMutex(Named(kBusinessKeeperPrefix), !uploader_, false)),
      uploadKeeper_(AcquireKeeperMutex(Named(kUploadKeeperPrefix), uploader_, true)) {}

// The members close in reverse order: upload keeper, business keeper, event,
// log mutex. Only the upload keeper can be owned, and is released first.
WebLogKeeper::~WebLogKeeper() {
  if (uploadKeeper_.owned) uploadKeeper_.handle.Unlock();
}
