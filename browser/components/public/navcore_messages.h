// Window messages between the web-logic component, the window it serves (a
// page window of the page manager) and the download manager window. The
// numbers are shared with the browser host's own protocol.
#pragma once

#include <mutex>

#include "platform/win/message.h"
#include "platform/win/types.h"

namespace navcore {

inline constexpr UINT kMsgCloseItem = 11025;        // post on close; send after a download ended or was refused
inline constexpr UINT kMsgBrowserCreated = 11029;   // post
inline constexpr UINT kMsgTitleChanged = 11031;     // post, lParam: new char[] UTF-8 title, the receiver deletes[]
inline constexpr UINT kMsgCanGoForward = 11032;     // post, lParam 0/1
inline constexpr UINT kMsgCanGoBack = 11034;        // post, lParam 0/1
inline constexpr UINT kMsgLoadState = 11035;        // post, lParam 1 started, 0 ended
inline constexpr UINT kMsgShowDevTools = 11037;     // post on F12 released
inline constexpr UINT kMsgDevToolsAddress = 11038;  // send, lParam: const char* valid during the send
inline constexpr UINT kMsgDownloadHandOff = 11040;  // see download_records.h
inline constexpr UINT kMsgBrowserReady = 11042;     // send
inline constexpr UINT kMsgDownloadStarting = 11043; // send before a download; post after each 11031
inline constexpr UINT kMsgReload = 11044;           // post on F5
inline constexpr UINT kMsgDownloadTaken = 11046;    // post

// To the download manager window.
inline constexpr UINT kMsgDownloadProgress = 2047;  // WM_COPYDATA record, see download_records.h
inline constexpr UINT kMsgDownloadDone = 2048;      // wParam received bytes, lParam start time

// From the browser host to a page window.
inline constexpr UINT kMsgBeforeHostResize = 2025;
inline constexpr UINT kMsgAfterHostResize = 2026;   // lParam 1: fit the container's client area
inline constexpr UINT kMsgShowPage = 2027;
inline constexpr int kCommandAddressForPage = 10015;  // a host command block in WM_COPYDATA

inline constexpr const char* kDownloadManagerClass = "DKDownloadMain";
inline constexpr const char* kDownloadManagerTitle = "Pelionet下载管理器";

// The numbers whose lParam is a pointer into this process: another process
// must not be able to make a window read one.
inline void DeclarePointerMessages() {
  static std::once_flag declared;
  std::call_once(declared, [] {
    win::DeclarePointerMessage(kMsgTitleChanged);
    win::DeclarePointerMessage(kMsgDevToolsAddress);
    win::DeclarePointerMessage(kMsgDownloadHandOff);
  });
}

}  // namespace navcore
