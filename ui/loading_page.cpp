#include "ui/loading_page.h"

#include "ui/z_layout_helpers.h"

namespace {

std::string FrameImage(const std::string& resourcePath, int frame) {
  const int left = ZLoadingPage::kFrameSize * frame;
  return "file='" + resourcePath + ZLoadingPage::kStripImage + "' source='" + std::to_string(left) + ",0," +
         std::to_string(left + ZLoadingPage::kFrameSize) + "," + std::to_string(ZLoadingPage::kFrameSize) + "'";
}

}  // namespace

ZLoadingPage::ZLoadingPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  auto* column = new ZVerticalBox;
  Add(column);
  auto* row = new ZHorizontalBox;
  column->Add(row);
  AddFlexibleSpace(row);
  auto* middle = new ZVerticalBox;
  middle->SetFixedWidth(kFrameSize);
  row->Add(middle);
  AddFlexibleSpace(row);
  AddFlexibleSpace(middle);
  m_pImage = new CControlUI;
  m_pImage->SetName(kImageName);
  m_pImage->SetFixedWidth(kFrameSize);
  m_pImage->SetFixedHeight(kFrameSize);
  m_pImage->SetBkImage(FrameImage(m_sResourcePath, 0));
  middle->Add(m_pImage);
  AddFlexibleSpace(middle);
}

// The tree is being torn down: only the timer has to go, nothing is shown.
ZLoadingPage::~ZLoadingPage() {
  if (m_Timer.nTimerId) m_Timer.KillTimer();
}

void* ZLoadingPage::GetInterface(const std::string& name) {
  return name == "LoadingPage" ? this : CContainerUI::GetInterface(name);
}

void ZLoadingPage::Start(const RECT& rc) {
  m_nFrame = 0;
  // A floating page keeps the rectangle through its parent's next layouts:
  // it becomes the page's place relative to the parent and its fixed size.
  if (IsFloat() && GetParent()) {
    const RECT parent = GetParent()->GetPos();
    SetFixedXY({rc.left - parent.left, rc.top - parent.top});
    SetFixedWidth(rc.Width());
    SetFixedHeight(rc.Height());
  }
  SetPos(rc);
  SetVisible(true);
  if (!m_Timer.nTimerId) {
    m_Timer.pOwner = this;  // a kill clears the owner
    m_Timer.SetTimer(kFrameMs);
  }
  ShowFrame(0);
}

void ZLoadingPage::Stop() {
  SetVisible(false);
  // KillTimer also takes the entry out of the shared table and clears the id.
  if (m_Timer.nTimerId) m_Timer.KillTimer();
}

void ZLoadingPage::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId == 0 || timerId != m_Timer.nTimerId) return;
  if (m_nFrame >= kFrameCount) m_nFrame = 0;
  ShowFrame(m_nFrame);
  ++m_nFrame;
}

void ZLoadingPage::ShowFrame(int frame) {
  if (m_pImage) m_pImage->SetBkImage(FrameImage(m_sResourcePath, frame));
}
