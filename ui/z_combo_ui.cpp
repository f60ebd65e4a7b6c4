/*
 * Styles a combo box's drop-down scroll bar on each button press, after the base combo has handled
 * the press. It makes sure the drop list has a vertical bar, then gives it the fixed width, one
 * thumb image for every state, and no arrow buttons.
 */
#include "ui/z_combo_ui.h"

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/scroll_bar.h"

ZComboUI::ZComboUI() : m_sThumbImage(CPaintManagerUI::GetResourcePath() + "App/ScrollBar/滚动条_for.png") {}

void ZComboUI::DoEvent(TEventUI& event) {
  CComboUI::DoEvent(event);
  if (event.Type != UIEVENT_BUTTONDOWN) return;
  CComboWnd* drop = GetDropWindow();
  if (!drop || !drop->GetLayout()) return;
  CVerticalLayoutUI* layout = drop->GetLayout();
  // A drop-down list always scrolls when its rows do not fit.
  if (!layout->GetScrollBarControl(true)) layout->EnableScrollBar(true, layout->IsHScrollEnabled());
  // The layout returns a general control, so only a real scroll bar gets styled.
  auto* bar = dynamic_cast<CScrollBarUI*>(layout->GetScrollBarControl(true));
  if (!bar) return;
  bar->SetFixedWidth(kDropScrollBarWidth);
  // The same picture for normal, hot and pushed keeps the thumb unchanged under hover and press.
  std::string thumb = "file='" + m_sThumbImage + "' corner='2,5,2,5'";
  bar->SetThumbNormalImage(thumb);
  bar->SetThumbHotImage(thumb);
  bar->SetThumbPushedImage(thumb);
  bar->SetShowButton1(false);
  bar->SetShowButton2(false);
}
