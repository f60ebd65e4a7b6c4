// ZPageControlUI: the page-number bar of the paged lists (site messages,
// online homework, the wizard's book chooser): "首页", "上一页", five
// numbered options showing a sliding window of consecutive page numbers,
// "下一页", "末页" and the total "总共%d页", centred in whatever width the
// bar gets. The chosen page goes to the owner's IPageView::OnPageChanged;
// the bar loads nothing itself.
//
// How reports happen: "上一页" and "下一页" report at once. A page option,
// "首页" and "末页" arm the bar and report when an option becomes selected
// (the toolkit's synchronous "selectchanged"), so each click reports once.
// A click on the option that already shows the current page reports
// nothing and leaves the bar unarmed.
#pragma once

#include <array>
#include <string>

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

// The owner of a page bar: loads page `page` (counted from 1).
class IPageView {
 public:
  virtual void OnPageChanged(int page) = 0;

 protected:
  ~IPageView() = default;
};

class ZPageControlUI : public ZHorizontalBox, public INotifyUI {
 public:
  static constexpr int kOptionCount = 5;
  // Three 45 x 35 states stacked: normal, hot, pushed/selected.
  static constexpr const char* kButtonImage = "tasklane/pagebtn.png";
  // Height of the buttons, options and total, centred in the bar's height.
  static constexpr int kItemHeight = 30;

  // The owner must outlive the bar and must not be null.
  explicit ZPageControlUI(IPageView* owner);
  ~ZPageControlUI() override;
  ZPageControlUI(const ZPageControlUI&) = delete;
  ZPageControlUI& operator=(const ZPageControlUI&) = delete;

  std::string GetClass() const override { return "PageControlUI"; }
  void* GetInterface(const std::string& name) override;
  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;

  // Shows the bar for `count` pages with page 1 current (a negative count
  // counts as none).
  void SetPageCount(int count);
  void Notify(TNotifyUI& msg) override;

  int GetPageCount() const { return m_nPageCount; }
  // The page the current option shows; 0 before the first SetPageCount.
  int GetCurrentPage() const;
  // "PageControlUI(<address>):", the start of the options' names.
  const std::string& GetNamePrefix() const { return m_sNamePrefix; }
  COptionUI* GetOption(int index) const { return m_aOptions.at(index); }  // 0 .. 4
  CButtonUI* GetFirstButton() const { return m_pFirst; }
  CButtonUI* GetPreviousButton() const { return m_pPrevious; }
  CButtonUI* GetNextButton() const { return m_pNext; }
  CButtonUI* GetLastButton() const { return m_pLast; }
  CLabelUI* GetTotalLabel() const { return m_pTotal; }

 private:
  CButtonUI* MakeButton(const char* name, const char* text, int width);
  int OptionIndex(const CControlUI* control) const;  // -1 when not an option
  int OptionNumber(int index) const;
  void ShowWindowFrom(int first);  // texts first .. first+4
  void SelectOption(int index);    // selects it and makes it current
  void CentreOn(int page);

  void GoFirst();
  void GoPrevious();
  void GoNext();
  void GoLast();
  void OnOptionSelected(int index);
  void UpdateButtons();

  std::string m_sResourcePath;
  std::string m_sNamePrefix;
  std::string m_sGroup;
  IPageView* m_pOwner;
  CLabelUI* m_pTotal = nullptr;
  CButtonUI* m_pFirst = nullptr;
  CButtonUI* m_pPrevious = nullptr;
  CButtonUI* m_pNext = nullptr;
  CButtonUI* m_pLast = nullptr;
  std::array<COptionUI*, kOptionCount> m_aOptions{};
  int m_nPageCount = 0;
  int m_nCurrent = -1;  // index of the current option, -1 for none
  bool m_bArmed = false;
  int m_nTargetPage = 1;
  bool m_bNotifierAdded = false;
};
