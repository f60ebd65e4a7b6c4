/*
 * Builds the self-study shelf's cover cells and answers the flow view's data-source calls from the
 * shelf's own list of books. CellAt makes a new CImageElement for each index it is asked for, tags
 * both the cell and its overlay with the product id, and puts every overlay of one view into a
 * shared option group. The view adds itself as a notifier to its paint manager in DoInit and, in
 * the destructor, removes itself from the manager it recorded then. A click on an overlay goes
 * through Notify to SelectBook, which stores the product id and sends kBookChosenNotify with the
 * book's class ids.
 */
#include "check/resource_image_view.h"

#include <cinttypes>
#include <cstdio>

#include "platform/toolkit/paint_manager.h"
#include "shell/helpers_path.h"
#include "shell/msg_store.h"
#include "ui/net_img_ui.h"
#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kCellColor = 0xffffffff;
constexpr DWORD kCoverBorderColor = 0xffaaaaaa;
constexpr int kTitleHeight = 20;
constexpr int kTitleGap = 10;

std::string FileImage(const std::string& path) { return "file='" + path + "'"; }

// The product id travels in the control's pointer-sized tag, and the two casts round-trip a 32-bit
// id through it.
UINT_PTR ProductTag(std::int32_t productId) { return static_cast<UINT_PTR>(productId); }
std::int32_t ProductOfTag(UINT_PTR tag) { return static_cast<std::int32_t>(tag); }

}  // namespace

CImageElement::CImageElement(const std::string& coverFolder) {
  SetFixedWidth(kWidth);
  SetFixedHeight(kHeight);
  auto* box = new ZVerticalBox;
  box->SetBkColor(kCellColor);
  const std::string cover = coverFolder + "cover.png";
  // Also under the cover: a cached file that cannot be decoded paints
  // nothing, and the default cover shows through.
  box->SetBkImage(FileImage(cover) + " dest='0,0,140,200'");
  Add(box);

  // The network image stretches a plain file, not an image string.
  m_pCover = new ZNetImgUI(cover);
  m_pCover->SetFixedWidth(kWidth);
  m_pCover->SetFixedHeight(kCoverHeight);
  box->Add(m_pCover);
  AddFixedHeightSpace(box, kTitleGap);
  m_pTitle = NewLabel("", 2, DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS, 0);
  m_pTitle->SetFixedHeight(kTitleHeight);
  box->Add(m_pTitle);

  // The overlay floats at 0,0 with the cover's size, so it lies over the picture and takes the
  // clicks there; Notify recognises it by the name set below.
  m_pOverlay = new COptionUI;
  m_pOverlay->SetName(CResourceImageView::kBookOverlay);
  m_pOverlay->SetFloat(true);
  m_pOverlay->SetFixedXY({0, 0});
  m_pOverlay->SetFixedWidth(kWidth);
  m_pOverlay->SetFixedHeight(kCoverHeight);
  const std::string frame = FileImage(coverFolder + "bookhot.png");
  m_pOverlay->SetHotImage(frame);
  m_pOverlay->SetPushedImage(frame);
  m_pOverlay->SetSelectedImage(frame);
  box->Add(m_pOverlay);
}

// Every cell is given this same folder, so all cells share one default cover and one hot/selected
// frame.
CResourceImageView::CResourceImageView() : m_sCoverFolder(GetModuleDirectory() + "/skin/Images1/tasklane/") {
  SetHorizontalGap(20);
  SetVerticalGap(0);
  SetDataSource(this);
}

CResourceImageView::~CResourceImageView() {
  // Removes itself from the manager recorded in DoInit; a view whose DoInit never ran with a
  // manager has nothing to remove.
  if (m_pRegisteredWith) m_pRegisteredWith->RemoveNotifier(this);
}

void CResourceImageView::DoInit() {
  ZFlowView::DoInit();
  // m_pRegisteredWith keeps a second DoInit from adding the notifier again.
  if (m_pManager && !m_pRegisteredWith) {
    m_pManager->AddNotifier(this);
    m_pRegisteredWith = m_pManager;
  }
}

void CResourceImageView::SetBooks(const std::vector<SelfStudyBook>& books) {
  m_books = books;
  // ReloadData remakes the cells, and CellAt reads the new selection while building them.
  if (!m_books.empty()) m_nSelectedProductId = m_books.front().productId;
  ReloadData();
}

int CResourceImageView::NumberOfCells() { return static_cast<int>(m_books.size()); }

SIZE CResourceImageView::CellSize() { return {CImageElement::kWidth, CImageElement::kHeight}; }

CControlUI* CResourceImageView::CellAt(int index) {
  auto* cell = new CImageElement(m_sCoverFolder);
  cell->SetName(GetName());
  // An index out of range still gets an untagged blank cell, so the view always has a control to
  // place.
  if (index < 0 || index >= NumberOfCells()) return cell;
  const SelfStudyBook& book = m_books[static_cast<std::size_t>(index)];
  cell->SetTag(ProductTag(book.productId));
  cell->GetCover()->LoadUrl(book.cover);
  cell->GetCover()->SetBorderSize(1);
  cell->GetCover()->SetBorderColor(kCoverBorderColor);
  cell->GetTitle()->SetText(book.productName);
  cell->GetTitle()->SetToolTip(book.productName);
  COptionUI* overlay = cell->GetOverlay();
  overlay->SetTag(ProductTag(book.productId));
  // One group per view, so selecting a cover clears the others of this shelf.
  char group[64];
  std::snprintf(group, sizeof group, "CResourceImageView:0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(this));
  overlay->SetGroup(group);
  // Not yet in the window: selecting sends no notification.
  overlay->Selected(book.productId == m_nSelectedProductId || (m_nSelectedProductId == 0 && index == 0));
  return cell;
}

void CResourceImageView::Notify(TNotifyUI& msg) {
  if (msg.sType != UI_NOTIFY_CLICK || !msg.pSender || msg.pSender->GetName() != kBookOverlay) return;
  if (auto* overlay = dynamic_cast<COptionUI*>(msg.pSender)) SelectBook(overlay);
}

void CResourceImageView::SelectBook(COptionUI* overlay) {
  overlay->Selected(true);
  m_nSelectedProductId = ProductOfTag(overlay->GetTag());
  // Without a manager the selection is kept, but nothing is sent.
  if (!m_pManager) return;
  // A tag whose product id is not among this shelf's books sends nothing.
  for (const SelfStudyBook& book : m_books) {
    if (book.productId != m_nSelectedProductId) continue;
    const std::int32_t stored = SaveCopyDataString(book.classIds);
    m_pManager->SendNotify(this, kBookChosenNotify, static_cast<WPARAM>(book.productId), static_cast<LPARAM>(stored),
                           true);
    return;
  }
}
