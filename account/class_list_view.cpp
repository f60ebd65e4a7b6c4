/*
 * Shows one selectable row per class of the class cache and remembers which class is selected
 * across rebuilds. ZClassCell wraps one option of the group "classgroup", with a 30 px icon that
 * the text padding leaves room for. ZClassListView is its own data source: the row count and each
 * row's name and tag come from the cache. Clicking a row stores its tag as the selected id.
 * CellForRow selects the row with that id again when the list is rebuilt.
 */
#include "account/class_list_view.h"

#include "ui/z_layout_helpers.h"
#include "userdata/class_cache.h"

ZClassCell::ZClassCell(const std::string& skinPath) {
  SetFixedHeight(kRowHeight);
  auto* box = new ZHorizontalBox;
  box->SetInset({8, 5, 8, 5});
  m_pOption = new COptionUI;
  m_pOption->SetName(kOptionName);
  m_pOption->SetFixedHeight(42);
  m_pOption->SetGroup("classgroup");
  // 46 px keeps the text clear of the 30 px icon drawn from x 10 to 40.
  m_pOption->SetTextPadding({46, 10, 0, 0});
  m_pOption->SetTextColor(0xff444444);
  m_pOption->SetSelectedTextColor(0xff19b200);
  m_pOption->SetTextStyle(DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
  m_pOption->SetFont(3);
  const std::string pic = skinPath + "ClassMgr/classpic.png";
  m_pOption->SetNormalImage("file='" + pic + "' source='0,0,30,30' dest='10,5,40,35'");
  m_pOption->SetForeImage("file='" + pic + "' source='0,30,30,60' dest='10,5,40,35'");
  m_pOption->SetSelectedImage("file='" + skinPath + "ClassMgr/selectbk.png' corner='4,4,4,4'");
  box->Add(m_pOption);
  Add(box);
}

ZClassListView::ZClassListView() {
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  BuildLayout();
}

ZClassListView::~ZClassListView() {
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void ZClassListView::DoInit() {
  ZListView::DoInit();
  SkinScrollBar();
  // Registered only if AddNotifier reports success.
  if (m_pManager && !m_bRegistered) m_bRegistered = m_pManager->AddNotifier(this);
}

int ZClassListView::NumberOfRowsInSection(int) { return static_cast<int>(GetCachedClassCount()); }

ZListCell* ZClassListView::CellForRow(int, int row) {
  auto* cell = new ZClassCell(m_sSkinPath);
  ClassRecord record;
  // A row that is no longer in the cache is returned blank.
  if (!GetCachedClassAt(static_cast<std::size_t>(row), record)) return cell;
  COptionUI* option = cell->GetOption();
  if (row == 0 && m_nSelectedClassId == 0) m_nSelectedClassId = record.classId;
  option->SetText(record.className);
  option->SetToolTip(record.className);
  // The tag carries the class id, read back in Notify here and in ZClassPage::Notify.
  option->SetTag(static_cast<UINT_PTR>(static_cast<std::uint32_t>(record.classId)));
  // Selected before it joins the tree: no "selectchanged" goes out for a
  // row that is only being rebuilt.
  if (record.classId == m_nSelectedClassId) option->Selected(true);
  return cell;
}

void ZClassListView::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender || msg.pSender->GetName() != ZClassCell::kOptionName) return;
  // Only rows of this list: the name is shared by every class row.
  for (CControlUI* parent = msg.pSender->GetParent(); parent; parent = parent->GetParent()) {
    if (parent == this) {
      // Kept so that the next CellForRow pass selects the same class.
      m_nSelectedClassId = static_cast<std::int32_t>(msg.pSender->GetTag());
      return;
    }
  }
}
