// Hands a worker's result to a window of the UI thread with a message: the
// message's lParam points at the result while the window handles it, and
// the result is freed afterwards, also when the window has gone meanwhile
// (a pointer posted bare would leak then). Nothing stays shared with the
// worker once it has called this.
#pragma once

#include <memory>

#include "platform/win/message.h"

template <typename Result>
bool PostResultMessage(HWND window, UINT message, WPARAM wParam, std::unique_ptr<Result> result) {
  std::shared_ptr<Result> owned(std::move(result));
  return win::PostTask(window, [window, message, wParam, owned] {
    if (win::IsWindow(window)) win::SendMessage(window, message, wParam, reinterpret_cast<LPARAM>(owned.get()));
  });
}
