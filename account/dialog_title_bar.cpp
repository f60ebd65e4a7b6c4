/*
 * Builds the fixed-height title row holding one floating close button with its normal and hot
 * images, and adds the row to a container when one is given.
 */
#include "account/dialog_title_bar.h"

#include "platform/toolkit/ui.h"

CVerticalLayoutUI* CreateDialogTitleBar(const std::string& resourcePath, CContainerUI* container) {
  auto* row = new CVerticalLayoutUI;
  row->SetFixedHeight(kDialogTitleBarHeight);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFloat(true);
  // A negative x counts from the right edge of the row.
  close->SetFixedXY({-10, 2});
  close->SetFixedWidth(kDialogCloseButtonWidth);
  close->SetFixedHeight(kDialogCloseButtonHeight);
  close->SetToolTip("关闭");
  close->SetNormalImage("file='" + resourcePath + "login/btn_close1.png'");
  const std::string hot = "file='" + resourcePath + "login/btn_close_hot1.png'";
  close->SetHotImage(hot);
  close->SetPushedImage(hot);
  row->Add(close);
  // With a null container the row is only returned, and the caller must add it itself.
  if (container) container->Add(row);
  return row;
}
