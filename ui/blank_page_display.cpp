/*
 * Builds the "no data" picture and a helper that adds it to a page. The picture sits between
 * flexible spaces in a row and in a column, so it stays centred in whatever rectangle the owner
 * gives.
 */
#include "ui/blank_page_display.h"

#include "platform/toolkit/paint_manager.h"
#include "ui/z_layout_helpers.h"

CBlankPageDisplay::CBlankPageDisplay(const std::string& picture) : m_sPicture(picture) {
  // Spaces left and right of the fixed-width middle column centre it across. Spaces above and
  // below the picture centre it down.
  auto* column = new ZVerticalBox;
  Add(column);
  auto* row = new ZHorizontalBox;
  column->Add(row);
  AddFlexibleSpace(row);
  auto* middle = new ZVerticalBox;
  middle->SetFixedWidth(m_nPictureWidth);
  row->Add(middle);
  AddFlexibleSpace(row);
  AddFlexibleSpace(middle);
  m_pPicture = new CControlUI;
  m_pPicture->SetName(kPictureName);
  m_pPicture->SetFixedWidth(m_nPictureWidth);
  m_pPicture->SetFixedHeight(m_nPictureHeight);
  m_pPicture->SetBkImage(m_sPicture);
  middle->Add(m_pPicture);
  AddFlexibleSpace(middle);
}

void* CBlankPageDisplay::GetInterface(const std::string& name) {
  return name == "BlankPageDisplay" ? this : CContainerUI::GetInterface(name);
}

void AddNoDataBlankState(CContainerUI* page) {
  auto* blank = new CBlankPageDisplay("file='" + CPaintManagerUI::GetResourcePath() + "MainFrame/无数据.png'");
  blank->SetBkColor(0xffffffff);
  page->Add(blank);
}
