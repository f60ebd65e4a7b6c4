#include "app/down_menu.h"

#include "shell/project_module_controller.h"

namespace {

constexpr DWORD kMenuBorderColor = 0xffaaaaaa;
constexpr int kDefaultFontSize = 13;

}  // namespace

std::vector<CDownMenu::Row> CDownMenu::Rows() {
  return {{"常见问题", "comQs.png", kCommonProblemsId},
          {"我的教育顾问", "gw.png", kAdviserId},
          {CProjectModuleController::GetInstance()->GetAboutTitle(), "ab.png", kAboutId},
          {"退出", "quit.png", kExitId}};
}

CControlUI* CDownMenu::BuildUI() {
  imageFolder = CPaintManagerUI::GetResourcePath() + "about/";
  // The base frames its list; here the frame and the picture belong to the
  // box around the list, and the list keeps only the 1-px inset.
  CControlUI* list = ZMenuUI::BuildUI();
  list->SetBorderSize(0);
  list->SetBkColor(0);
  list->SetBkImage("");
  GetRoot()->SetInset({1, 1, 1, 1});

  auto* root = new ZHorizontalBox;
  root->SetBkImage(imageFolder + "menuBg.png");
  root->SetBorderSize(1);
  root->SetBorderColor(kMenuBorderColor);
  root->Add(list);
  return root;
}

void CDownMenu::InitPaintManager() {
  SetWidth(kMenuWidth);
  SetMenuId(kMenuId);
  SetHoverColor(kRowHoverColor);
  for (const Row& row : Rows()) AddMenuItem(row.text, imageFolder + row.iconFile, row.id, kRowHeight, kIconSize, kIconSize);
  // Four rows of 35 and the border: 160 x 142.
  m_PaintManager.SetInitSize(GetWidth(), GetHeight());
  m_PaintManager.SetDefaultFont("Microsoft YaHei", kDefaultFontSize, false, false, false);
}

void CDownMenu::InitWindow() {
  // The icons sit closer to the left edge than in other menus.
  if (ZVerticalBox* list = GetRoot()) {
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* row = dynamic_cast<CContainerUI*>(list->GetItemAt(i));
      if (!row || row->GetCount() == 0) continue;
      if (auto* content = dynamic_cast<CContainerUI*>(row->GetItemAt(0))) content->SetInset({3, 0, 10, 0});
    }
  }
  ZMenuUI::InitWindow();
}
