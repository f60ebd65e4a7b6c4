/*
 * Sends wizard messages to a replaceable function, or to a self-closing message box when none is
 * set.
 */
#include "assign/wizard_message.h"

#include <utility>

#include "ui/message_box.h"

namespace {

// This is a function-local static built on first use; it stays empty until a ScopedWizardMessage
// installs a function.
WizardMessageFunction& Current() {
  static WizardMessageFunction function;
  return function;
}

}  // namespace

void ShowWizardMessage(HWND parent, const std::string& text, UINT flags) {
  if (Current()) {
    Current()(parent, text, flags);
    return;
  }
  ZMessageBoxDlg box;
  box.ShowMessage(parent, "提示", text, flags, true, kWizardMessageMs);
}

// Swaps in the replacement and keeps the old one, so nested scopes restore in reverse order.
ScopedWizardMessage::ScopedWizardMessage(WizardMessageFunction replacement)
    : m_previous(std::exchange(Current(), std::move(replacement))) {}

ScopedWizardMessage::~ScopedWizardMessage() { Current() = std::move(m_previous); }
