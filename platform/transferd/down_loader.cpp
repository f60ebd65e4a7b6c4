// The background downloader; see down_loader.h.
#include "platform/transferd/down_loader.h"

#include "platform/http/http_url.h"
#include "platform/transferd/curl_fetch.h"
#include "platform/transferd/transfer_engine.h"

using transferd::detail::TaskState;
using transferd::detail::TaskView;
using transferd::detail::TransferEngine;

namespace {

// A value outside the four cases shown falls through to kFailed.
DownState StateOf(TaskState state) {
  switch (state) {
    case TaskState::kQueued: return DownState::kWaiting;
    case TaskState::kRunning: return DownState::kDownloading;
    case TaskState::kFinished: return DownState::kFinished;
    case TaskState::kFailed: return DownState::kFailed;
  }
  return DownState::kFailed;
}

}  // namespace

// The engine receives two callbacks. The first performs one task, with the engine's cancel flag,
// so that Delete or destruction can abandon a running download; it uses default limits, writes the
// failure text into error, and succeeds only on kNone. The second delivers one notice to one
// listener.
IDownLoader::IDownLoader()
    : engine_(std::make_unique<TransferEngine>(
          [](const TaskView& task, const std::atomic<bool>& cancel, std::string&, std::string& error) {
            return transferd::DownloadToFile(task.url, task.path, &cancel, {}, &error) ==
                   transferd::FetchError::kNone;
          },
          [](void* listener, std::int64_t id, bool finished) {
            // The listener arrives as void*. It is cast back to ZDownLoadNotify because Register
            // is only ever given ZDownLoadNotify pointers here.
            auto* notify = static_cast<ZDownLoadNotify*>(listener);
            if (finished) {
              notify->OnDownLoadFinish(id);
            } else {
              notify->OnDownLoadFail(id);
            }
          })) {}

IDownLoader::~IDownLoader() = default;

int IDownLoader::RegisterNotify(ZDownLoadNotify* notify) {
  // The result is always 0; the engine's Register returns nothing to pass on.
  engine_->Register(notify);
  return 0;
}

void IDownLoader::UnRegisterNotify(ZDownLoadNotify* notify) { engine_->Unregister(notify); }

bool IDownLoader::IsWorking() const { return engine_->IsWorking(); }

void IDownLoader::StartWork(int parallel) { engine_->StartWork(parallel); }

std::int64_t IDownLoader::StartDown(const std::string& url, const std::string& filePath, int flag) {
  // Unusable arguments are refused before the engine sees them, so no task is created and no
  // notice follows. A nonzero flag is refused the same way.
  if (flag != 0 || filePath.empty() || url.empty() || !http::SplitHttpUrl(url)) return 0;
  return engine_->Add(url, filePath);
}

bool IDownLoader::DownInfoByGUID(std::int64_t id, DownFileInfo& info) const {
  TaskView task;
  if (!engine_->Find(id, task)) return false;
  info.id = task.id;
  info.url = task.url;
  info.filePath = task.path;
  info.state = StateOf(task.state);
  info.error = task.error;
  return true;
}

bool IDownLoader::Delete(std::int64_t id) { return engine_->Forget(id); }
