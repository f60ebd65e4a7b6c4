// CNoticeBoxUI: the small modal box in which the web-logic component shows a
// page's alert, confirm and prompt. It is a toolkit window built from its
// own skin archive "noticebox.zip" (layout "noticebox.xml", found under the
// toolkit's resource path), captioned with the page's origin, and closed by
// one of its buttons or its close button. It answers the tag of the button
// that closed it (0 when none did) and, for a prompt, the text typed.
//
// While it is open the process's resource source is its archive; closing
// gives back the source that was current when it opened. A skin that cannot
// be built gives no window (the reason is logged and kept): the box then
// answers 0 at once.
//
// UI thread only. Not for: other script dialogs (before-unload is left to
// the browser).
#pragma once

#include <string>

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/resource_source.h"
#include "platform/toolkit/window.h"

namespace noticebox {

inline constexpr int kModeAlert = 0;
inline constexpr int kModeConfirm = 1;
inline constexpr int kModePrompt = 8192;

inline constexpr char kSkinArchive[] = "noticebox.zip";
inline constexpr char kSkinFile[] = "noticebox.xml";

// The caption: the origin followed by " 上的网页显示:".
std::string CaptionFor(const std::string& origin);

// The window a box for `window` is owned by: its top-level ancestor when it
// is a child window, else itself.
HWND OwnerFor(HWND window);

// Shows one box over `owner` and waits for it to close: what the web-logic
// component's dialog handler calls. Returns the box's result; `typed`
// receives the text typed into a prompt (empty otherwise).
unsigned RunNoticeBox(std::string& typed, HWND owner, const std::string& text, const std::string& origin, int mode,
                      const std::string& defaultPrompt);

}  // namespace noticebox

class CNoticeBoxUI : public CWindowWnd, public INotifyUI {
 public:
  explicit CNoticeBoxUI(std::string defaultPrompt = {});
  ~CNoticeBoxUI() override;

  std::string GetWindowClassName() const override { return "NoticeBoxUI"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }

  // Only clicks: "Btn_First" (keeping a prompt's text), "Btn_Second" and
  // "Btn_Third" set the result to their tag, "closebtn" leaves it; each of
  // these closes the box. Other senders leave it open.
  void Notify(TNotifyUI& msg) override;

  // Creates `box` over `owner` (its top-level window when it is a child),
  // fills it for the mode (0 alert, 1 confirm, 8192 prompt; any other shows
  // no button) and runs it modally. `typed` receives the text typed into the
  // prompt; the result is the box's.
  static UINT ShowNoticeBox(std::string& typed, HWND owner, CNoticeBoxUI& box, const std::string& text,
                            const std::string& origin, int mode);

  CPaintManagerUI& GetPaintManager() { return m_pm; }
  UINT GetResult() const { return m_uResult; }
  const std::string& GetTypedText() const { return m_sTyped; }
  // Why the last creation gave no window; empty when it gave one.
  const std::string& GetSkinError() const { return m_sSkinError; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND) override {}

 private:
  LRESULT OnCreate();
  LRESULT OnNcHitTest(LPARAM lParam);
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam);
  void FindControls();
  void Fill(const std::string& text, const std::string& origin, int mode);
  void ShowButton(CControlUI* button, const char* text, UINT_PTR tag);
  void RestoreResourceSource();
  LRESULT Fail(const std::string& reason);  // logs, gives the source back, refuses the window

  CPaintManagerUI m_pm;
  CControlUI* m_pIcon = nullptr;
  CControlUI* m_pTitle = nullptr;
  CControlUI* m_pText = nullptr;
  CControlUI* m_pFirst = nullptr;
  CControlUI* m_pSecond = nullptr;
  CControlUI* m_pThird = nullptr;
  CControlUI* m_pEdit = nullptr;
  std::string m_sTyped;
  UINT m_uResult = 0;
  std::string m_sDefaultPrompt;

  // The process's source when the box took over, given back when it closes.
  toolkit::ResourceSourcePtr m_savedSource;
  bool m_bSourceSwitched = false;
  std::string m_sSkinError;
};
