// The background uploader; see up_loader.h.
#include "platform/transferd/up_loader.h"

#include <sys/stat.h>

#include "platform/http/http_url.h"
#include "platform/transferd/curl_fetch.h"
#include "platform/transferd/transfer_engine.h"

using transferd::detail::TaskView;
using transferd::detail::TransferEngine;

namespace {

// Uploads are small files sent one after another by their callers; a few
// workers keep one slow upload from holding up the rest.
constexpr int kUploadWorkers = 3;

// stat follows symbolic links, so a link to a regular file passes; a missing path, a directory or
// a device fails. The check holds only at call time.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// The engine gets two callbacks: one that performs a task's upload and one that turns its outcome
// into a listener notice. The cancel flag goes to UploadFile so that the engine can cut a running
// transfer short; the task counts as finished only when UploadFile returns FetchError::kNone.
IUpLoader::IUpLoader()
    : engine_(std::make_unique<TransferEngine>(
          [](const TaskView& task, const std::atomic<bool>& cancel, std::string& answer, std::string& error) {
            return transferd::UploadFile(task.url, task.path, &cancel, {}, &answer, &error) ==
                   transferd::FetchError::kNone;
          },
          [](void* listener, std::int64_t id, bool finished) {
            // Listeners reach the engine only through RegisterNotify, so the opaque pointer is
            // always a ZUpLoadNotify.
            auto* notify = static_cast<ZUpLoadNotify*>(listener);
            if (finished) {
              notify->OnUpLoadFinish(id);
            } else {
              notify->OnUpLoadFail(id);
            }
          })) {}

IUpLoader::~IUpLoader() = default;

int IUpLoader::RegisterNotify(ZUpLoadNotify* notify) {
  engine_->Register(notify);
  return 0;
}

void IUpLoader::UnRegisterNotify(ZUpLoadNotify* notify) { engine_->Unregister(notify); }

void IUpLoader::StartWork() { engine_->StartWork(kUploadWorkers); }

std::int64_t IUpLoader::UploadFileToURL(const std::string& url, const std::string& filePath) {
  // Rejected before queuing, so no task exists and no notice follows; 0 is the failure id.
  if (url.empty() || !http::SplitHttpUrl(url) || !IsRegularFile(filePath)) return 0;
  return engine_->Add(url, filePath);
}

int IUpLoader::GetRespond(std::int64_t id, std::string& respond) const {
  TaskView task;
  // Find copies the task into a view, so the answer is read after the engine's own lookup.
  if (!engine_->Find(id, task)) {
    respond.clear();
    return -1;
  }
  respond = task.answer;
  return 0;
}

int IUpLoader::Stop(std::int64_t id) { return engine_->Forget(id) ? 0 : -1; }
