// IUpLoader: uploads of local files to addresses in the background, each a
// task with a 64-bit id, and ZUpLoadNotify, the listener that learns when
// an upload has ended. The score upload manager and the teacher's page use
// it.
//
// The file goes out as the part "file" of a multipart/form-data POST; an
// answer with a 2xx status is a finished upload, whose body GetRespond
// gives until the task is stopped. The notice promises are those of
// transfer_engine.h: one notice per task and listener, from the library's
// notice thread, also for a listener registered after the task ended.
// A notice may come before UploadFileToURL has returned its id to the
// caller: a caller that must know the id first holds its own lock across
// the call and takes it in the listener (the call never waits for a notice).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace transferd::detail {
class TransferEngine;
}

class ZUpLoadNotify {
 public:
  virtual ~ZUpLoadNotify() = default;
  // The upload has ended; GetRespond gives the answer.
  virtual void OnUpLoadFinish(std::int64_t id) = 0;
  virtual void OnUpLoadFail(std::int64_t id) = 0;
};

class IUpLoader {
 public:
  IUpLoader();
  // Abandons running uploads; no notice is given afterwards.
  ~IUpLoader();
  IUpLoader(const IUpLoader&) = delete;
  IUpLoader& operator=(const IUpLoader&) = delete;

  // Always 0.
  int RegisterNotify(ZUpLoadNotify* notify);
  // No notice reaches the listener after this returns.
  void UnRegisterNotify(ZUpLoadNotify* notify);

  // Starts the worker threads when they do not run; may be called again.
  void StartWork();

  // The task id, or 0 when the address is malformed or the file is not a
  // regular file (no notice follows then).
  std::int64_t UploadFileToURL(const std::string& url, const std::string& filePath);
  // The body of the server's answer to a finished or failed upload; empty
  // while it runs, when there was none, and for an unknown task. 0 when the
  // task is known, -1 otherwise.
  int GetRespond(std::int64_t id, std::string& respond) const;
  // Ends and forgets the task; no notice follows for it. 0 when it was
  // known, -1 otherwise.
  int Stop(std::int64_t id);

 private:
  std::unique_ptr<transferd::detail::TransferEngine> engine_;
};
