// CAccountFormWnd: what the registration / phone-binding window and the
// password recovery window have in common. Both are 1024 x 700 forms with
// a 70-pixel title bar, edits that show their prompt as text while empty
// and unfocused, a four-digit check code shown on a button to copy, an SMS
// button with a 60-second countdown, toasts for every refusal, and service
// calls that run on a worker while the window waits with its input blocked.
//
// Not here: the pages themselves and what their buttons do (the two
// windows), the toast window (ui/auto_msg_box.h).
#pragma once

#include <map>
#include <string>

#include "platform/toolkit/ui.h"
#include "shell/ztimer.h"
#include "ui/base_dialog.h"
#include "ui/blocking_call.h"

// Four decimal digits from the C library's generator (never seeded here).
std::string MakeCheckCode();

class CAccountFormWnd : public ZBaseDialog, public ITimer {
 public:
  static constexpr int kTitleBarHeight = 70;
  static constexpr int kInitialWidth = 1024;
  static constexpr int kInitialHeight = 700;
  static constexpr UINT kToastMs = 1000;
  static constexpr int kSmsCountdownSeconds = 60;
  static constexpr UINT kSmsTickMs = 1000;
  // Text colours of an unfocused edit: while it shows its prompt, and once
  // it holds a typed text.
  static constexpr DWORD kPromptColor = 0xFFA7A6AA;
  static constexpr DWORD kTypedColor = 0xFF000000;
  static constexpr char kSmsButtonText[] = "获取短信验证码";

  CAccountFormWnd();
  ~CAccountFormWnd() override;

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitPaintManager() override;
  // A tool window without a resizing frame, dragged by its title bar. The
  // windows call it first from their own InitWindow.
  void InitWindow() override;
  // The prompts' focus changes, then the dialog's own handling. The windows
  // handle their clicks and then call it.
  void Notify(TNotifyUI& msg) override;

  // Shows a refusal over the window for kToastMs; returns once it closed.
  virtual void ShowToast(const std::string& text);

  // The seconds left on the SMS button; 0 when it can be used.
  int GetCountdown() const { return m_nCountdown; }
  bool IsSmsTimerRunning() const { return m_SmsTimer.nTimerId != 0; }

  // A control that only takes room in a form; 0 leaves that side free.
  static CControlUI* Space(int width, int height);

 protected:
  // How an edit shows its prompt.
  struct PromptEdit {
    std::string prompt;
    bool password = false;
    // False for an edit whose typed text keeps the prompt's grey while it
    // is unfocused.
    bool darkenTypedText = true;
  };

  // ---- building ----
  std::string Image(const std::string& file, const char* source, const char* corner = nullptr,
                    const char* dest = nullptr) const;
  // Height 70 with a bottom border of 2: logo, title, what comes after
  // the title, then "btnClose" at the right.
  CVerticalLayoutUI* BuildTitleBar(const std::string& titleName, const std::string& titleText,
                                   CControlUI* afterTitle);
  CEditUI* MakeEdit(const std::string& name, int width, const std::string& prompt, int maxChars, bool digitsOnly,
                    bool password = false, bool darkenTypedText = true);
  CLabelUI* MakeFormLabel(const std::string& text, int width);
  // A form row of height 45: label, a space of 15, then the caller adds.
  CHorizontalLayoutUI* MakeFormRow(const std::string& label, int labelWidth);
  // The blue button of the forms ("btn_bkg_3.png"), white text; 45 high
  // in the form rows.
  CButtonUI* MakeBlueButton(const std::string& name, const std::string& text, int width, int height, int font);
  // The blue SMS button of a form row, greyed text while it counts down.
  CButtonUI* MakeSmsButton(const std::string& name, int width);
  // The 48 x 48 success icon of a last page.
  CControlUI* MakeSuccessIcon() const;
  // The grey button that shows the check code to copy (a new one at once).
  CButtonUI* MakeCheckCodeButton(const std::string& name);
  // A horizontally centred column of the given width.
  static CVerticalLayoutUI* AddCentredColumn(CContainerUI* parent, int width, int childPadding);

  // ---- prompts ----
  void OnEditSetFocus(CControlUI* control);
  void OnEditKillFocus(CControlUI* control);
  // The text of the named edit; a prompt still shown counts as empty.
  std::string FieldText(const std::string& name) const;

  // ---- checks: each shows its refusal as a toast and answers false ----
  // A field that must not be empty.
  bool Required(const std::string& text, const std::string& refusal);
  // A new password typed twice the same: reads both edits into `password`.
  bool ReadNewPassword(const std::string& passwordEdit, const std::string& confirmEdit, std::string& password);
  // The typed check code against the one the button shows.
  bool AcceptCheckCode(const std::string& typed, const CControlUI* shownOn);

  // ---- check code ----
  void RefreshCheckCode(CControlUI* button);
  // The typed code against the shown one, without regard to case.
  static bool SameCheckCode(const std::string& typed, const std::string& shown);

  // ---- SMS countdown ----
  // After a code was sent: 60 on the button, which is disabled until the
  // countdown has run out.
  void StartSmsCountdown(CControlUI* button);
  // Asks the service to text a code to the number; the countdown starts on
  // the button once it did, a refusal is shown as it came.
  void SendSmsCode(const std::string& mobile, int templateId, CControlUI* button);
  // One tick for the named button; true while the countdown goes on.
  void TickSmsCountdown(UINT_PTR timerId, const std::string& buttonName);

  // A service call on a worker; the window takes no input meanwhile.
  template <typename Work>
  auto CallService(Work&& work) {
    return ui::RunBlocking(GetHWND(), std::forward<Work>(work));
  }

  // Every "Error:" taken out of a service's refusal.
  static std::string WithoutErrorPrefix(std::string text);

  std::string m_sSkinPath;
  ZTimer m_SmsTimer{this};
  int m_nCountdown = 0;
  std::map<CControlUI*, PromptEdit> m_PromptEdits;
};
