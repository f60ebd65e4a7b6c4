// The self-study page's book shelf: CResourceImageView, a virtual grid of
// covers that is its own data source, and CImageElement, one cover cell.
//
// Cells come and go as they scroll into and out of sight, so the shelf
// keeps the books and the selected product itself; a cell only shows them.
// A click on a cover selects it and sends kBookChosenNotify asynchronously
// from the view: wParam the product id, lParam the id under which the
// book's class ids were stored with SaveCopyDataString (the receiver takes
// them back with TakeCopyDataString).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/button.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/ui_event.h"
#include "service/service_product_record.h"
#include "ui/z_flow_view.h"

class ZNetImgUI;

// A self-study book as the book list call delivers it.
using SelfStudyBook = ServiceProductRecord;

class CImageElement : public CContainerUI {
 public:
  static constexpr int kWidth = 140;
  static constexpr int kHeight = 230;
  static constexpr int kCoverHeight = 200;

  // coverFolder holds "cover.png", the picture shown until (or unless) a
  // book's own cover loads, and "bookhot.png", the hot and selected frame.
  explicit CImageElement(const std::string& coverFolder);

  std::string GetClass() const override { return "CImageElement"; }

  ZNetImgUI* GetCover() const { return m_pCover; }
  CLabelUI* GetTitle() const { return m_pTitle; }
  COptionUI* GetOverlay() const { return m_pOverlay; }

 private:
  ZNetImgUI* m_pCover = nullptr;
  CLabelUI* m_pTitle = nullptr;
  COptionUI* m_pOverlay = nullptr;
};

class CResourceImageView : public ZFlowView, public ZFlowViewDataSource, public INotifyUI {
 public:
  static constexpr char kBookOverlay[] = "CButtonUI_CAutoLearningElement_BookImg";
  static constexpr char kBookChosenNotify[] = "ZAutonomousLearningPage_书本被选中";

  CResourceImageView();
  ~CResourceImageView() override;

  std::string GetClass() const override { return "CResourceImageView"; }

  // A page of books. A list with books selects its first; an empty one
  // keeps the selection. The visible cells are made again.
  void SetBooks(const std::vector<SelfStudyBook>& books);
  const std::vector<SelfStudyBook>& GetBooks() const { return m_books; }
  // 0 when none.
  std::int32_t GetSelectedProductId() const { return m_nSelectedProductId; }

  int NumberOfCells() override;
  SIZE CellSize() override;
  CControlUI* CellAt(int index) override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

 private:
  void SelectBook(COptionUI* overlay);

  std::string m_sCoverFolder;
  std::vector<SelfStudyBook> m_books;
  std::int32_t m_nSelectedProductId = 0;
  CPaintManagerUI* m_pRegisteredWith = nullptr;
};
