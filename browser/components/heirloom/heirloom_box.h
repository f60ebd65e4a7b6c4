// The one box the service object needs shown: the web process draws no
// windows of its own, so it asks the browser side, which shows the box and
// then ends its message loop, as a broken parameter file leaves nothing for
// the correcting pages to do. Both sides include this header; the browser
// side links brelo_heirloom_browser for HandleBrowserMessage.
#pragma once

#include <functional>
#include <string>

#include "platform/web/render/process_message.h"

namespace heirloom {

inline constexpr char kMessageBoxMessage[] = "Heirloom.MessageBox";
// The box's text when the correcting program's parameter file is not JSON.
inline constexpr char kParameterFileBrokenText[] = "解析json文件失败!";

struct MessageBoxRequest {
  std::string text;
  bool quitAfter = false;  // end the browser side's message loop once closed
};

// Arguments: the text, then the quit flag.
inline web::ProcessMessage MakeMessageBoxMessage(const MessageBoxRequest& request) {
  web::ProcessMessage message;
  message.name = kMessageBoxMessage;
  message.arguments.SetString(0, request.text);
  message.arguments.SetBool(1, request.quitAfter);
  return message;
}

// False when the message is not ours or not of our shape (it comes from
// another process: checked, never trusted).
inline bool ReadMessageBoxMessage(const web::ProcessMessage& message, MessageBoxRequest& request) {
  if (message.name != kMessageBoxMessage || message.arguments.GetSize() != 2 ||
      message.arguments.GetType(0) != web::ValueType::kString ||
      message.arguments.GetType(1) != web::ValueType::kBool) {
    return false;
  }
  request.text = message.arguments.GetString(0);
  request.quitAfter = message.arguments.GetBool(1);
  return true;
}

// Browser side: for our message, shows the box (modal, without owner, the
// system's caption, an OK button) and, when asked, posts WM_QUIT to the
// calling thread. True when the message was ours.
bool HandleBrowserMessage(const web::ProcessMessage& message);

// Replaces the modal box (tests, which cannot press OK); empty restores it.
void SetMessageBoxShower(std::function<void(const std::string& text)> shower);

}  // namespace heirloom
