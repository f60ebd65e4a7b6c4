// ZPaginationCtrlUI: the page strip of the self-study page: "上一页", up to
// seven numbered options with an ellipsis on either side, "下一页", the
// total ("共" n "页"), a page-number edit and "GO". A change of page goes
// out as the notification "ZPaginationCtrlUI_CurPageChanged" (wParam the
// new page); the control does not move its own numbers: the owner loads the
// page and calls SetPageInfo again.
//
// Which numbers show is a pure function (LayOutPagination), so the rule is
// tested without a window.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/toolkit/ui.h"

// What the strip shows for current page c of t.
struct PaginationView {
  static constexpr int kSlots = 7;
  std::array<int, kSlots> pages{};  // page shown by each option, 0 when hidden
  int selected = -1;                // option showing c, -1 for none
  bool leftEllipsis = false;
  bool rightEllipsis = false;
  bool previousEnabled = false;
  bool nextEnabled = false;
};

// Nothing (the strip stays as it is) when c > t.
std::optional<PaginationView> LayOutPagination(int current, int total);

// The page a typed text asks for: its leading decimal digits, 0 when there
// are none (a number too large to hold counts as 0, which no page has).
int ParsePageNumber(const std::string& text);

class ZPaginationCtrlUI : public CContainerUI, public INotifyUI {
 public:
  static constexpr const char* kNotification = "ZPaginationCtrlUI_CurPageChanged";
  static constexpr const char* kNamePrefix = "autolearningpagepage";
  // Three 45 x 40 states stacked: normal, hot, selected.
  static constexpr const char* kOptionImage = "homework/option_bk.png";
  static constexpr const char* kEditImage = "homework/edit_bk2.png";
  // Four 50 x 25 states stacked: normal, hot, pushed, disabled.
  static constexpr const char* kButtonImage = "App/SysButton/btn_bkg_3.png";

  ZPaginationCtrlUI();
  ~ZPaginationCtrlUI() override;
  ZPaginationCtrlUI(const ZPaginationCtrlUI&) = delete;
  ZPaginationCtrlUI& operator=(const ZPaginationCtrlUI&) = delete;

  std::string GetClass() const override { return "PaginationCtrlUI"; }
  void* GetInterface(const std::string& name) override;
  void DoInit() override;

  void SetPageInfo(int current, int total);
  void Notify(TNotifyUI& msg) override;

  int GetCurrentPage() const { return m_nCurrentPage; }
  int GetTotalPages() const { return m_nTotalPages; }
  COptionUI* GetOption(int index) const { return m_aOptions.at(index); }  // 0 .. 6
  CLabelUI* GetLeftEllipsis() const { return m_pLeftEllipsis; }
  CLabelUI* GetRightEllipsis() const { return m_pRightEllipsis; }
  CButtonUI* GetPreviousButton() const { return m_pPrevious; }
  CButtonUI* GetNextButton() const { return m_pNext; }
  CButtonUI* GetJumpButton() const { return m_pJump; }
  CLabelUI* GetTotalLabel() const { return m_pTotal; }
  CRichEditUI* GetPageEdit() const { return m_pEdit; }

 private:
  CButtonUI* MakeButton(const char* name, const char* text, int width);
  CLabelUI* MakeLabel(const char* name, const char* text, int width);
  void ChangePage(int page);  // stores it and sends the notification

  std::string m_sResourcePath;
  int m_nCurrentPage = 0;
  int m_nTotalPages = 0;
  int m_nNotifyValue = 0;
  std::array<COptionUI*, PaginationView::kSlots> m_aOptions{};
  CButtonUI* m_pPrevious = nullptr;
  CButtonUI* m_pNext = nullptr;
  CButtonUI* m_pJump = nullptr;
  CLabelUI* m_pLeftEllipsis = nullptr;
  CLabelUI* m_pRightEllipsis = nullptr;
  CLabelUI* m_pTotal = nullptr;
  CRichEditUI* m_pEdit = nullptr;
  bool m_bNotifierAdded = false;
};
