// The wizard's checks and refusals go through this one function: the
// program's message box titled "提示", no cancel button, closing itself
// after 1,500 ms. Tests replace the function to see the texts without
// running the box's modal loop. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

inline constexpr UINT kWizardMessageMs = 1500;

using WizardMessageFunction = std::function<void(HWND parent, const std::string& text, UINT flags)>;

// flags: MB_FLAG_WARNING or MB_FLAG_ERROR (ui/message_box.h).
void ShowWizardMessage(HWND parent, const std::string& text, UINT flags);

// Replaces the box while the object lives (tests).
class ScopedWizardMessage {
 public:
  explicit ScopedWizardMessage(WizardMessageFunction replacement);
  ~ScopedWizardMessage();
  ScopedWizardMessage(const ScopedWizardMessage&) = delete;
  ScopedWizardMessage& operator=(const ScopedWizardMessage&) = delete;

 private:
  WizardMessageFunction m_previous;
};
