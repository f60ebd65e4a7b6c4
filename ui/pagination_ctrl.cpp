/*
 * Lays out and drives a page strip of seven options, two ellipses, previous, next, a total, a page
 * edit and GO. LayOutPagination decides which page each slot shows and which parts appear, and
 * SetPageInfo copies that onto the controls and stores the current and total page. Notify turns
 * previous, next, GO and option selections into ChangePage, which stores the page and sends
 * kNotification through the paint manager; the shown numbers change only when SetPageInfo is
 * called again. Because SetPageInfo stores the page before selecting its option, that selection
 * reports nothing.
 */
#include "ui/pagination_ctrl.h"

#include <climits>

#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kPaginationWhite = 0xffffffff;
constexpr DWORD kBlack = 0xff000000;
constexpr DWORD kGreen = 0xff19b200;
constexpr int kPaginationFont = 1;
constexpr UINT kLabelStyle = DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS;  // 0x8005
constexpr LONG kEditStyle = 0x400001;                                  // centred, one line
constexpr int kFirstWindowSlot = 2;  // options 3 .. 7 hold the sliding window

std::string Image(const std::string& file, const char* source) {
  return "file='" + file + "' source='" + source + "' corner='5,5,5,5'";
}

}  // namespace

std::optional<PaginationView> LayOutPagination(int current, int total) {
  // Only a current above total is refused; a current of 0 selects no slot, and a total of 0 shows
  // no option with both buttons off.
  if (current > total) return std::nullopt;
  PaginationView view;
  // Before any page (current 0) "上一页" would lead nowhere, so it is
  // enabled only above page 1; "下一页" then leads to page 1.
  if (total > 1) {
    view.previousEnabled = current > 1;
    view.nextEnabled = current != total;
  }
  // Records a slot's page and, when it is the current page, that slot as selected.
  auto show = [&](int slot, int page) {
    view.pages[slot] = page;
    if (page == current) view.selected = slot;
  };
  // E.g. total 4: slots 0 to 3 show 1 to 4, the other three stay 0 and hidden, with no ellipsis.
  if (total <= PaginationView::kSlots) {
    for (int slot = 0; slot < total; ++slot) show(slot, slot + 1);
  } else if (current <= 5) {
    for (int slot = 0; slot < PaginationView::kSlots; ++slot) show(slot, slot + 1);
    view.rightEllipsis = true;
  } else {
    view.leftEllipsis = true;
    show(0, 1);
    show(1, 2);
    // The five-page window normally centres current, e.g. 8 of 20 gives 1 2 ... 6 7 8 9 10 ...;
    // for the last two pages it ends at total, e.g. 19 of 20 gives 1 2 ... 16 to 20 with no right
    // ellipsis.
    const int start = current > total - 2 ? total - 4 : current - 2;
    for (int slot = kFirstWindowSlot; slot < PaginationView::kSlots; ++slot)
      show(slot, start + slot - kFirstWindowSlot);
    view.rightEllipsis = current < total - 2;
  }
  return view;
}

int ParsePageNumber(const std::string& text) {
  // Stops at the first non-digit, so "12a" gives 12 and a leading sign or space gives 0; the check
  // after each digit stops value long before long long could overflow.
  long long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') break;
    value = value * 10 + (ch - '0');
    if (value > INT_MAX) return 0;
  }
  return static_cast<int>(value);
}

ZPaginationCtrlUI::ZPaginationCtrlUI() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  // The column's flexible spaces centre the 25-high row vertically; the row's own flexible spaces
  // at both ends centre it horizontally.
  auto* column = new ZVerticalBox;
  Add(column);
  AddFlexibleSpace(column);
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(25);
  row->SetChildPadding(5);
  column->Add(row);
  AddFlexibleSpace(column);

  const std::string prefix = kNamePrefix;
  const std::string optionFile = m_sResourcePath + kOptionImage;
  // The tag is the page an option shows (n only until SetPageInfo) and Notify reads it on
  // selectchanged; all seven start hidden.
  auto addOption = [&](int n) {
    auto* option = new COptionUI;
    option->SetName(prefix + "ui_ctrl_option_paginationctrl_page" + std::to_string(n));
    option->SetTag(n);
    option->SetText(std::to_string(n));
    option->SetFixedWidth(25);
    option->SetFixedHeight(25);
    option->SetFont(kPaginationFont);
    option->SetTextColor(kBlack);
    option->SetHotTextColor(kGreen);
    option->SetSelectedTextColor(kPaginationWhite);
    option->SetGroup(prefix + "group_option_paginationctrl");
    option->SetNormalImage(Image(optionFile, "0,0,45,40"));
    option->SetHotImage(Image(optionFile, "0,40,45,80"));
    option->SetSelectedImage(Image(optionFile, "0,80,45,120"));
    option->SetVisible(false);
    row->Add(option);
    m_aOptions[n - 1] = option;
  };

  AddFlexibleSpace(row);
  m_pPrevious = MakeButton("ui_ctrl_btn_paginationctrl_previous", "上一页", 55);
  row->Add(m_pPrevious);
  addOption(1);
  addOption(2);
  // The left ellipsis sits between options 2 and 3, matching kFirstWindowSlot in LayOutPagination.
  m_pLeftEllipsis = MakeLabel("ui_ctrl_label_paginationctrl_ellipsis2", "...", 30);
  m_pLeftEllipsis->SetVisible(false);
  row->Add(m_pLeftEllipsis);
  for (int n = 3; n <= PaginationView::kSlots; ++n) addOption(n);
  m_pRightEllipsis = MakeLabel("ui_ctrl_label_paginationctrl_ellipsis6", "...", 30);
  m_pRightEllipsis->SetVisible(false);
  row->Add(m_pRightEllipsis);
  m_pNext = MakeButton("ui_ctrl_btn_paginationctrl_next", "下一页", 55);
  row->Add(m_pNext);
  AddFixedWidthSpace(row, 13);
  row->Add(MakeLabel("", "共", 15));
  m_pTotal = MakeLabel("ui_ctrl_label_paginationctrl_totalpage", "0", 25);
  m_pTotal->SetTextColor(kGreen);
  row->Add(m_pTotal);
  row->Add(MakeLabel("", "页", 15));

  auto* editBox = new ZVerticalBox;
  editBox->SetFixedWidth(35);
  editBox->SetFixedHeight(25);
  editBox->SetBkImage("file='" + m_sResourcePath + kEditImage + "' corner='10,10,10,10'");
  editBox->SetInset({2, 3, 2, 0});
  m_pEdit = new CRichEditUI;
  m_pEdit->SetName(prefix + "ui_ctrl_edit_paginationctrl_pagenum");
  m_pEdit->SetFixedWidth(30);
  m_pEdit->SetFixedHeight(22);
  m_pEdit->SetFont(kPaginationFont);
  m_pEdit->SetWinStyle(kEditStyle);
  m_pEdit->SetTag(reinterpret_cast<UINT_PTR>(this));
  editBox->Add(m_pEdit);
  row->Add(editBox);

  m_pJump = MakeButton("ui_ctrl_btn_paginationctrl_jumpto", "GO", 35);
  row->Add(m_pJump);
  AddFlexibleSpace(row);
}

ZPaginationCtrlUI::~ZPaginationCtrlUI() {
  if (m_bNotifierAdded && m_pManager) m_pManager->RemoveNotifier(this);
}

// Returns the button unattached for the caller to add; its disabled text colour equals the normal
// one, so only the disabled image marks that state.
CButtonUI* ZPaginationCtrlUI::MakeButton(const char* name, const char* text, int width) {
  const std::string file = m_sResourcePath + kButtonImage;
  auto* button = new CButtonUI;
  button->SetName(std::string(kNamePrefix) + name);
  button->SetText(text);
  button->SetFixedWidth(width);
  button->SetFixedHeight(25);
  button->SetFont(kPaginationFont);
  button->SetTextColor(kPaginationWhite);
  button->SetDisabledTextColor(kPaginationWhite);
  button->SetNormalImage(Image(file, "0,0,50,25"));
  button->SetHotImage(Image(file, "0,25,50,50"));
  button->SetPushedImage(Image(file, "0,50,50,75"));
  button->SetDisabledImage(Image(file, "0,75,50,100"));
  return button;
}

CLabelUI* ZPaginationCtrlUI::MakeLabel(const char* name, const char* text, int width) {
  auto* label = new CLabelUI;
  // An empty name leaves the label unnamed, as for the fixed "共" and "页" labels.
  if (*name) label->SetName(std::string(kNamePrefix) + name);
  label->SetText(text);
  label->SetFont(kPaginationFont);
  label->SetTextStyle(kLabelStyle);
  label->SetFixedWidth(width);
  return label;
}

void* ZPaginationCtrlUI::GetInterface(const std::string& name) {
  return name == "PaginationCtrl" ? this : CContainerUI::GetInterface(name);
}

void ZPaginationCtrlUI::DoInit() {
  CContainerUI::DoInit();
  if (m_pManager && !m_bNotifierAdded) m_bNotifierAdded = m_pManager->AddNotifier(this);
}

void ZPaginationCtrlUI::SetPageInfo(int current, int total) {
  std::optional<PaginationView> view = LayOutPagination(current, total);
  // A refused layout leaves every part and both stored pages unchanged.
  if (!view) return;
  m_nCurrentPage = current;
  m_nTotalPages = total;
  // Sent as the notification's last argument by ChangePage.
  m_nNotifyValue = 0;
  m_pLeftEllipsis->SetVisible(view->leftEllipsis);
  m_pRightEllipsis->SetVisible(view->rightEllipsis);
  m_pTotal->SetText(std::to_string(total));
  m_pEdit->SetText(std::to_string(current));
  m_pPrevious->SetEnabled(view->previousEnabled);
  m_pNext->SetEnabled(view->nextEnabled);
  for (int slot = 0; slot < PaginationView::kSlots; ++slot) {
    COptionUI* option = m_aOptions[slot];
    const int page = view->pages[slot];
    // Hidden slots get tag and text slot + 1, so none keeps a page from an earlier layout.
    option->SetTag(page ? page : slot + 1);
    option->SetText(std::to_string(page ? page : slot + 1));
    option->SetVisible(page != 0);
  }
  if (view->selected >= 0) {
    // The current page is stored already, so this selection reports nothing.
    m_aOptions[view->selected]->Selected(true);
  } else {
    // No option shows the current page: none may look selected.
    for (COptionUI* option : m_aOptions) option->Selected(false);
  }
}

void ZPaginationCtrlUI::ChangePage(int page) {
  // Stored before the owner answers with SetPageInfo, so e.g. two clicks on next from page 3
  // report 4 and then 5; without a paint manager the page is stored but nothing is sent.
  m_nCurrentPage = page;
  if (m_pManager) m_pManager->SendNotify(this, kNotification, page, m_nNotifyValue);
}

void ZPaginationCtrlUI::Notify(TNotifyUI& msg) {
  // Every strip names its children alike, so they are told apart by
  // identity: a click in another strip of the window reports nothing here.
  CControlUI* sender = msg.pSender;
  if (!sender) return;
  if (msg.sType == "click") {
    if (sender == m_pPrevious) {
      if (m_nCurrentPage > 1) ChangePage(m_nCurrentPage - 1);
    } else if (sender == m_pNext) {
      if (m_nCurrentPage < m_nTotalPages) ChangePage(m_nCurrentPage + 1);
    } else if (sender == m_pJump) {
      const std::string text = m_pEdit->GetText();
      // An empty edit is ignored; the 0 that ParsePageNumber gives for no digits or a too large
      // number fails the range check, as does any page past the total.
      if (text.empty()) return;
      const int page = ParsePageNumber(text);
      if (page >= 1 && page <= m_nTotalPages) ChangePage(page);
    }
  } else if (msg.sType == "selectchanged") {
    for (COptionUI* option : m_aOptions) {
      if (option != sender) continue;
      // The tag holds the page, so a selection of the option already showing the current page
      // sends nothing.
      const int page = static_cast<int>(option->GetTag());
      if (page != m_nCurrentPage) ChangePage(page);
      return;
    }
  }
}
