// The system's standard message box with its buttons (Retry/Cancel,
// Yes/No), answered synchronously like the file dialogs: GTK's message
// dialog, modal to the owner while the calling (UI) thread runs a nested
// loop. Without GTK, off its thread or while a MessageBoxScript is
// installed, the script answers (cancel or no when it has none left) and
// records what was asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace desktop {

// The button sets and answers, numbered as the calling code knows them.
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDRETRY = 4;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;
  std::string title;
  UINT type = MB_RETRYCANCEL;
};

// IDRETRY or IDCANCEL for MB_RETRYCANCEL, IDYES or IDNO for MB_YESNO.
int ShowStandardMessageBox(const MessageBoxRequest& request);

struct MessageBoxScriptState;  // message_box.cpp

// While one lives, every box of the process takes the next answer instead
// of showing itself (any thread) and its request is recorded. One at a time.
class MessageBoxScript {
 public:
  explicit MessageBoxScript(std::vector<int> answers = {});
  ~MessageBoxScript();
  MessageBoxScript(const MessageBoxScript&) = delete;
  MessageBoxScript& operator=(const MessageBoxScript&) = delete;

  void Add(int answer);
  std::vector<MessageBoxRequest> Requests() const;
  std::size_t AnswersLeft() const;

 private:
  std::shared_ptr<MessageBoxScriptState> state_;
};

}  // namespace desktop
