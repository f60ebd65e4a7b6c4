// Unpacking with progress posted to a window. Kept apart from unzip.cpp so
// code that reports progress by callback does not pull in the window layer.
#include "platform/win/message.h"
#include "shell/unzip.h"

UnzipResult UnzipFileToFolder(const std::string& zipPath, const std::string& folder, HWND wnd) {
  if (!wnd) return UnzipFileToFolder(zipPath, folder, UnzipProgress());
  return UnzipFileToFolder(zipPath, folder, [wnd](std::int32_t index, std::int32_t count) {
    win::PostMessage(wnd, WM_UNZIP_PROGRESS, static_cast<WPARAM>(index), static_cast<LPARAM>(count));
  });
}
