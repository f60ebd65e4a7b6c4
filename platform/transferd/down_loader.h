// IDownLoader: downloads of addresses to files in the background, each a
// task with a 64-bit id, and ZDownLoadNotify, the listener that learns when
// a task has finished or failed. The network-image control's download
// centre is its caller.
//
// A task's file is written under a temporary name and renamed onto the
// task's path when every byte arrived with a 2xx status; a failed task
// leaves no file. Nothing is resumed: a new task starts from the first byte.
// The notice promises are those of transfer_engine.h: one notice per task
// and listener, from the library's notice thread, also for a listener
// registered after the task ended, until the task is deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace transferd::detail {
class TransferEngine;
}

enum class DownState { kWaiting, kDownloading, kFinished, kFailed };

struct DownFileInfo {
  std::int64_t id = 0;
  std::string url;
  std::string filePath;
  DownState state = DownState::kWaiting;
  std::string error;  // why it failed
};

class ZDownLoadNotify {
 public:
  virtual ~ZDownLoadNotify() = default;
  // Bytes done of total so far (total 0xFFFFFFFF while the server gave no
  // length); this library's own tasks never call it.
  virtual void OnDownLoadProgress(std::int64_t /*id*/, std::int64_t /*done*/, std::int64_t /*total*/) {}
  // The file of the task is in place.
  virtual void OnDownLoadFinish(std::int64_t id) = 0;
  virtual void OnDownLoadFail(std::int64_t id) = 0;
};

class IDownLoader {
 public:
  IDownLoader();
  // Abandons running downloads; no notice is given afterwards.
  ~IDownLoader();
  IDownLoader(const IDownLoader&) = delete;
  IDownLoader& operator=(const IDownLoader&) = delete;

  // From then on the listener learns the end of every task of this
  // downloader, including tasks that ended before and are not deleted yet.
  int RegisterNotify(ZDownLoadNotify* notify);
  // No notice reaches the listener after this returns.
  void UnRegisterNotify(ZDownLoadNotify* notify);

  bool IsWorking() const;
  // Starts the workers with that many parallel downloads (1 to 16); tasks
  // queued before wait for it. Later calls change nothing.
  void StartWork(int parallel);

  // Queues the download of the address into the file; the task id, or 0
  // when the address or path cannot be used (no notice follows then). The
  // flag is kept for callers that pass it and must be 0.
  std::int64_t StartDown(const std::string& url, const std::string& filePath, int flag);
  // The task's address, path and state while the task exists.
  bool DownInfoByGUID(std::int64_t id, DownFileInfo& info) const;
  // Forgets the task (a running download is abandoned); false when unknown.
  bool Delete(std::int64_t id);

 private:
  std::unique_ptr<transferd::detail::TransferEngine> engine_;
};
