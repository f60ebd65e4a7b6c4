// The web-log keeper: while any process of the browser host lives (the
// host itself, its web process), it holds a few named objects by which the
// outside log uploader can tell that a host is running, and it makes sure
// the web-log folder exists. The host writes no web log and never starts
// the uploader. Run by a program named "logcourier" (any case), the keeper
// plays the uploader's side instead: it owns the upload keeper when no other
// uploader does, and leaves the host's business keeper alone.
//
// Built on the first call of Instance(): main and the web-process extension
// call it first thing, not static initialisation, so its folder and names
// follow the environment the program was given. Kept until the process
// exits; the kernel drops every handle of a process that dies.
#pragma once

#include <string>

#include "browser/components/public/sync.h"
#include "platform/win/named_mutex.h"

class WebLogKeeper {
 public:
  static constexpr const char* kKeeperId = "cefbrowser_{E1DE35C3-545E-4c39-8ED4-604CEC98B008}";
  static constexpr const char* kLogMutexPrefix = "weblog_mutex_";
  static constexpr const char* kLogEventPrefix = "weblog_event_";
  static constexpr const char* kBusinessKeeperPrefix = "weblog_mutex_business_keeper_";
  static constexpr const char* kUploadKeeperPrefix = "weblog_mutex_pusher_keeper_";
  // Below the user's data folder.
  static constexpr const char* kLogFolder = "/dorvik/log/VedeZezeDazEvarove";
  // The uploader's executable name, compared without regard to case.
  static constexpr const char* kUploaderName = "logcourier";

  static WebLogKeeper& Instance();

  // A keeper mutex and whether this process owns it.
  struct KeeperMutex {
    win::NamedMutex handle;
    bool owned = false;
  };
  // With a name and create: creates or opens the mutex, not owned (opening
  // only, when creating is refused); with take: owns it when it is free at
  // this moment. Nothing is opened without create. Failures leave the
  // handle empty.
  static KeeperMutex AcquireKeeperMutex(const std::string& name, bool create, bool take);
  // Whether a program of this file name plays the uploader's side.
  static bool IsUploaderName(const std::string& fileName);

  ~WebLogKeeper();
  WebLogKeeper(const WebLogKeeper&) = delete;
  WebLogKeeper& operator=(const WebLogKeeper&) = delete;

  bool IsUploader() const { return uploader_; }
  const std::string& LogFolder() const { return logFolder_; }
  // Whether the folder existed or could be made.
  bool HasLogFolder() const { return hasLogFolder_; }
  bool HoldsLogMutex() const { return logMutex_.IsValid(); }
  bool HoldsLogEvent() const { return logEvent_.IsValid(); }
  bool HoldsBusinessKeeper() const { return businessKeeper_.handle.IsValid(); }
  bool OwnsUploadKeeper() const { return uploadKeeper_.owned; }

 private:
  WebLogKeeper();

  bool uploader_ = false;
  std::string logFolder_;
  bool hasLogFolder_ = false;
  Sync::MutexLock logMutex_;
  Sync::EventObject logEvent_;
  KeeperMutex businessKeeper_;
  KeeperMutex uploadKeeper_;
};
