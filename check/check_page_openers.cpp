/*
 * Builds the default table behind GetCheckPageOpeners. Each member wraps a real modal window
 * (message box, copy prompt, popup menu or comment window), so tests can swap in their own
 * functions; ResetCheckPageOpeners rebuilds the defaults.
 */
#include "check/check_page_openers.h"

#include "check/synchronous_prompt_wnd.h"
#include "platform/toolkit/ui.h"
#include "ui/comments_wnd.h"
#include "ui/menu.h"
#include "ui/message_box.h"

namespace {

// A popup with a caption, a system menu and the minimise box, clipped.
constexpr DWORD kCommentsStyle = 0x96C80000;
constexpr int kCommentsShadowSize = 6;

UINT RunComments(HWND parent, CommentsWnd& window) {
  // Created hidden so it can be centred and given its shadow before ShowModal shows it. A failed
  // create returns 0, which is not the sent result.
  if (!window.Create(parent, "", kCommentsStyle & ~WS_VISIBLE, 0)) return 0;
  window.CenterWindow();
  window.AttachImageShadow(CPaintManagerUI::GetResourcePath() + "homework/commentwnd_glassbk.png",
                           kCommentsShadowSize);
  return window.ShowModal();
}

CheckPageOpeners MakeDefaults() {
  CheckPageOpeners open;
  open.messageBox = [](HWND parent, const std::string& title, const std::string& text, UINT flags, UINT ms) {
    ZMessageBoxDlg box;
    // A non-zero ms both turns on self-closing and sets its delay.
    return box.ShowMessage(parent, title, text, flags, ms != 0, ms);
  };
  open.prompt = [](HWND parent, int mode) {
    CSynchronousPromptWnd prompt(mode);
    return prompt.Run(parent);
  };
  open.menu = [](HWND resultWindow, ZMenuUI& menu, POINT at) { menu.Popup(resultWindow, at.x, at.y, true); };
  open.comments = RunComments;
  return open;
}

}  // namespace

CheckPageOpeners& GetCheckPageOpeners() {
  static CheckPageOpeners openers = MakeDefaults();
  return openers;
}

void ResetCheckPageOpeners() { GetCheckPageOpeners() = MakeDefaults(); }
