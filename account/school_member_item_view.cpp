/*
 * Builds the school buttons of the create-class list from a copy of the school records and turns a
 * click on one into the list's chosen school. CellAt makes a new element for each index, gives it
 * the view's name and tags it with the school id. Notify is registered with the window's paint
 * manager in DoInit. It finds the element under the mouse, checks its name and button, and looks
 * the tag up in the stored records before calling the owner. SetSchools replaces the records and
 * reloads the cells.
 */
#include "account/school_member_item_view.h"

#include "account/add_class_wnd.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/layouts.h"
#include "platform/toolkit/paint_manager.h"

ZSchoolElement::ZSchoolElement() {
  auto* box = new CVerticalLayoutUI;
  m_pButton = new CButtonUI;
  m_pButton->SetName(kButtonName);
  m_pButton->SetFixedHeight(CSchoolMemberItemView::kCellHeight);
  m_pButton->SetTextStyle(DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  box->Add(m_pButton);
  Add(box);
}

CSchoolMemberItemView::CSchoolMemberItemView(CAddClassWnd* owner) : m_pOwner(owner) {
  SetDataSource(this);
  SetHorizontalGap(kGapAcross);
  SetVerticalGap(kGapDown);
  SetLayoutMode(kFlowCentred);
}

CSchoolMemberItemView::~CSchoolMemberItemView() {
  if (m_pNotifyManager) m_pNotifyManager->RemoveNotifier(this);
}

void CSchoolMemberItemView::DoInit() {
  ZFlowView::DoInit();
  // The view registers only when its manager differs from the one it already listens to, so a
  // repeated DoInit adds no second notifier. A move to another manager first unregisters from the
  // old one.
  if (m_pManager && m_pNotifyManager != m_pManager) {
    if (m_pNotifyManager) m_pNotifyManager->RemoveNotifier(this);
    m_pManager->AddNotifier(this);
    m_pNotifyManager = m_pManager;
  }
}

CControlUI* CSchoolMemberItemView::CellAt(int index) {
  auto* cell = new ZSchoolElement;
  cell->SetName(GetName());
  // An index out of range still gets an element with the view's name, but with no text and no tag.
  if (index >= 0 && index < NumberOfCells()) {
    const SchoolRecord& school = m_Schools[static_cast<std::size_t>(index)];
    CButtonUI* button = cell->GetButton();
    button->SetText(school.schoolName);
    button->SetToolTip(school.schoolName);
    button->SetFont(1);
    button->SetHotTextColor(0xFF19B200);
    cell->SetText(school.schoolName);
    // The id goes through uint32 so a negative id survives the round trip. For example, -1 becomes
    // tag 0xFFFFFFFF, and Notify's reverse casts give -1 again.
    cell->SetTag(static_cast<UINT_PTR>(static_cast<std::uint32_t>(school.schoolId)));
  }
  return cell;
}

void CSchoolMemberItemView::Notify(TNotifyUI& msg) {
  if (msg.sType != UI_NOTIFY_CLICK || !msg.pSender) return;
  // Every list in the window receives the same notifications. The name check drops clicks whose
  // cell belongs to another list, and the sender check drops clicks that did not land on the
  // element's own button.
  CControlUI* cell = HitTestCell(msg.ptMouse.x, msg.ptMouse.y);
  auto* element = dynamic_cast<ZSchoolElement*>(cell);
  if (!element || element->GetName() != GetName() || msg.pSender != element->GetButton()) return;
  const auto schoolId = static_cast<std::int32_t>(static_cast<std::uint32_t>(element->GetTag()));
  // The first record with the tag's id wins. If no record has it, for example because the list was
  // replaced, the click changes nothing.
  for (const SchoolRecord& school : m_Schools) {
    if (school.schoolId != schoolId) continue;
    m_Chosen = school;
    if (m_pOwner) m_pOwner->OnSchoolChosen();
    return;
  }
}

void CSchoolMemberItemView::SetSchools(const std::vector<SchoolRecord>& schools) {
  m_Schools = schools;
  ReloadData();
  Invalidate();
}
