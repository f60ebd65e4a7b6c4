// ZNetImgDownLoadCenter: the one downloader of the network-image controls.
// It downloads a picture into "<cache file>.temp", moves it onto the cache
// file when it is whole, and posts to the notify window (the window of the
// most recently initialised ZNetImgUI):
//   1324 (0x52C) wParam = low 32 bits of the task id: the file is in place;
//   1325 (0x52D) wParam = low 32 bits of the task id: the download failed.
// The notices arrive on the download library's thread; they touch only the
// task map (under its lock), the file system and PostMessage. Everything
// else is the UI thread's.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/transferd/down_loader.h"
#include "platform/win/types.h"

class ZNetImgDownLoadCenter : public ZDownLoadNotify {
 public:
  static constexpr UINT kMsgDownFinished = 0x52C;
  static constexpr UINT kMsgDownFailed = 0x52D;

  // The process-wide centre.
  static ZNetImgDownLoadCenter& Get();

  // Program start: makes the downloader and registers with it. StartDown
  // does it too when the program has not.
  void Init();
  // Program exit: unregisters, abandons running downloads and forgets the
  // finished ones.
  void Term();

  void SetNotifyWindow(HWND window) { notifyWindow_.store(window); }
  HWND GetNotifyWindow() const { return notifyWindow_.load(); }

  // Starts the worker (one download at a time) when it does not run and
  // queues the download of the address into localPath + ".temp".
  void StartDown(const std::string& url, const std::string& localPath);
  // The address of the finished task whose id has this low half and a zero
  // high half; empty when unknown.
  std::string UrlOfDown(std::uint32_t lowId) const;

  // ZDownLoadNotify, on the library's thread.
  void OnDownLoadFinish(std::int64_t id) override;
  void OnDownLoadFail(std::int64_t id) override;

 private:
  ZNetImgDownLoadCenter() = default;

  std::atomic<HWND> notifyWindow_{nullptr};
  mutable std::mutex lock_;  // over tasks_
  std::map<std::int64_t, std::string> tasks_;
  // Made by Init, ended by Term, on the UI thread.
  std::unique_ptr<IDownLoader> downLoader_;
};
