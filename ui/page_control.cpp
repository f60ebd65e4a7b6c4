/*
 * Builds a centred row of first and previous buttons, five grouped page options, next and last
 * buttons and a total label, and slides five consecutive page numbers across the options as the
 * user pages. The option texts are the page state: m_nCurrent indexes the current option and
 * GetCurrentPage reads its number. Notify accepts only children tagged with this bar, then reports
 * previous and next at once, or arms m_bArmed and m_nTargetPage so the following selectchanged
 * reports and OnOptionSelected re-centres the window. DoInit keeps the bar hidden until
 * SetPageCount runs.
 */
#include "ui/page_control.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr DWORD kWhite = 0xffffffff;
constexpr int kFont = 1;

// Writes into a 64-byte buffer, so longer results are cut; the pattern must take one long, as the
// %ld patterns here do.
std::string Format(const char* pattern, long value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string StateImage(const std::string& file, const char* source) {
  return "file='" + file + "' source='" + source + "' corner='10,10,20,20'";
}

}  // namespace

// The name prefix and group carry this object's address, so two bars in one window get distinct
// names and separate option groups.
ZPageControlUI::ZPageControlUI(IPageView* owner)
    : m_sResourcePath(CPaintManagerUI::GetResourcePath()),
      m_sNamePrefix(Format("PageControlUI(%ld):", reinterpret_cast<long>(this))),
      m_sGroup(Format("PageControlUI:%ld", reinterpret_cast<long>(this))),
      m_pOwner(owner) {
  const std::string file = m_sResourcePath + kButtonImage;
  const std::string normal = StateImage(file, "0,0,45,35");
  const std::string hot = StateImage(file, "0,35,45,70");
  const std::string pushed = StateImage(file, "0,70,45,105");

  AddFlexibleSpace(this);
  m_pFirst = MakeButton("first", "首页", 45);
  AddFixedWidthSpace(this, 5);
  m_pPrevious = MakeButton("previous", "上一页", 65);
  AddFixedWidthSpace(this, 5);
  for (int i = 0; i < kOptionCount; ++i) {
    auto* option = new COptionUI;
    option->SetName(m_sNamePrefix + std::to_string(i + 1));
    option->SetFixedWidth(35);
    option->SetFixedHeight(kItemHeight);
    option->SetFont(kFont);
    option->SetSelectedTextColor(kWhite);
    option->SetNormalImage(normal);
    option->SetHotImage(hot);
    option->SetSelectedImage(pushed);
    option->SetGroup(m_sGroup);
    // Every child is tagged with this, which Notify checks first, so notifications from other
    // controls of the window are dropped.
    option->SetTag(reinterpret_cast<UINT_PTR>(this));
    Add(option);
    m_aOptions[i] = option;
  }
  // Only option 0 has text until SetPageCount, and m_nCurrent stays -1, so GetCurrentPage answers
  // 0 although an option is selected.
  m_aOptions[0]->SetText("1");
  m_aOptions[0]->Selected(true);
  AddFixedWidthSpace(this, 5);
  m_pNext = MakeButton("next", "下一页", 65);
  AddFixedWidthSpace(this, 5);
  m_pLast = MakeButton("last", "末页", 45);
  AddFixedWidthSpace(this, 15);
  m_pTotal = new CLabelUI;
  m_pTotal->SetName(m_sNamePrefix + "total");
  m_pTotal->SetFixedWidth(80);
  m_pTotal->SetFixedHeight(kItemHeight);
  m_pTotal->SetFont(kFont);
  m_pTotal->SetTag(reinterpret_cast<UINT_PTR>(this));
  Add(m_pTotal);
  AddFlexibleSpace(this);

  for (CButtonUI* button : {m_pFirst, m_pPrevious, m_pNext, m_pLast}) {
    button->SetNormalImage(normal);
    button->SetHotImage(hot);
    button->SetPushedImage(pushed);
  }
}

ZPageControlUI::~ZPageControlUI() {
  if (m_bNotifierAdded && m_pManager) m_pManager->RemoveNotifier(this);
}

CButtonUI* ZPageControlUI::MakeButton(const char* name, const char* text, int width) {
  auto* button = new CButtonUI;
  button->SetName(m_sNamePrefix + name);
  button->SetText(text);
  button->SetFixedWidth(width);
  button->SetFixedHeight(kItemHeight);
  button->SetFont(kFont);
  button->SetPushedTextColor(kWhite);
  button->SetTag(reinterpret_cast<UINT_PTR>(this));
  Add(button);
  return button;
}

void* ZPageControlUI::GetInterface(const std::string& name) {
  return name == "PageControl" ? this : ZHorizontalBox::GetInterface(name);
}

void ZPageControlUI::DoInit() {
  ZHorizontalBox::DoInit();
  if (m_pManager && !m_bNotifierAdded) m_bNotifierAdded = m_pManager->AddNotifier(this);
  SetVisible(false);
}

void ZPageControlUI::SetPos(RECT rc, bool needInvalidate) {
  // The owner gives the bar its height (51 on the site-message page); the
  // row keeps its own height in the middle of it.
  const RECT inset = GetInset();
  const int room = rc.Height() - inset.top - inset.bottom;
  for (int i = 0; i < GetCount(); ++i) {
    CControlUI* child = GetItemAt(i);
    const int height = child->GetFixedHeight();
    if (height <= 0) continue;
    // E.g. a 40-high bar with no inset: (40 - 30) / 2 = 5; flexible spaces without a fixed height
    // are skipped, and a bar lower than the items gives 0.
    const int top = std::max(0, (room - height) / 2);
    if (child->GetPadding().top != top) child->SetPadding({0, top, 0, 0});
  }
  ZHorizontalBox::SetPos(rc, needInvalidate);
}

int ZPageControlUI::OptionIndex(const CControlUI* control) const {
  for (int i = 0; i < kOptionCount; ++i)
    if (m_aOptions[i] == control) return i;
  return -1;
}

int ZPageControlUI::OptionNumber(int index) const {
  // An empty option text reads as 0.
  return std::atoi(m_aOptions[index]->GetText().c_str());
}

int ZPageControlUI::GetCurrentPage() const { return m_nCurrent < 0 ? 0 : OptionNumber(m_nCurrent); }

void ZPageControlUI::ShowWindowFrom(int first) {
  for (int i = 0; i < kOptionCount; ++i) m_aOptions[i]->SetText(std::to_string(first + i));
}

void ZPageControlUI::SelectOption(int index) {
  m_aOptions[index]->Selected(true);
  m_nCurrent = index;
}

void ZPageControlUI::CentreOn(int page) {
  // E.g. page 7 shows 5 to 9 with the middle option current; every caller passes a page of at
  // least 3, so the window never starts below 1.
  ShowWindowFrom(page - 2);
  SelectOption(2);
}

void ZPageControlUI::SetPageCount(int count) {
  if (count < 0) count = 0;
  SetVisible(true);
  m_nPageCount = count;
  ShowWindowFrom(1);
  m_pTotal->SetText(Format("总共%ld页", count));
  // E.g. count 3 shows options 0 to 2 with 1 to 3 and hides the other two; with count 0 every
  // option is hidden and all four buttons end disabled.
  for (int i = 0; i < kOptionCount; ++i) m_aOptions[i]->SetVisible(i < count);
  SelectOption(0);
  UpdateButtons();
}

void ZPageControlUI::UpdateButtons() {
  const int page = GetCurrentPage();
  m_pFirst->SetEnabled(page > 1);
  m_pPrevious->SetEnabled(page > 1);
  m_pNext->SetEnabled(page < m_nPageCount);
  m_pLast->SetEnabled(page < m_nPageCount);
}

// Below, option indexes count from 0: index 2 is the middle option, the one
// the window slides under.

void ZPageControlUI::GoFirst() {
  ShowWindowFrom(1);
  SelectOption(0);
  UpdateButtons();
}

void ZPageControlUI::GoLast() {
  const int count = m_nPageCount;
  if (count <= 1) return;
  // E.g. 12 pages show 8 to 12 with option 4 current; with up to five pages the last page sits in
  // option count - 1.
  if (count <= kOptionCount) {
    ShowWindowFrom(1);
    SelectOption(count - 1);
  } else {
    ShowWindowFrom(count - 4);
    SelectOption(4);
  }
  UpdateButtons();
}

void ZPageControlUI::GoPrevious() {
  if (m_nPageCount <= 1 || m_nCurrent <= 0) return;
  const int page = GetCurrentPage();
  // Options 1, 3 and 4 move the selection one left; the middle option slides the window back
  // instead, except at page 3, where the window starts at 1 and cannot slide.
  switch (m_nCurrent) {
    case 1: SelectOption(0); break;
    case 3: SelectOption(2); break;
    case 4: SelectOption(3); break;
    case 2:
      if (page == 3) {
        SelectOption(1);
      } else {
        ShowWindowFrom(page - 3);  // option 3 stays current and shows page - 1
      }
      break;
  }
  UpdateButtons();
}

void ZPageControlUI::GoNext() {
  const int page = GetCurrentPage();
  if (m_nPageCount <= 0 || m_nCurrent < 0 || page >= m_nPageCount) return;
  switch (m_nCurrent) {
    case 0: SelectOption(1); break;
    case 1: SelectOption(2); break;
    case 3: SelectOption(4); break;
    case 2:
      // E.g. page 8 of 10 with 6 to 10 shown moves to option 3; sliding happens only further from
      // the end, so it never shows a page past the last.
      if (page == m_nPageCount - 2 || page == m_nPageCount - 1) {
        SelectOption(3);
      } else {
        ShowWindowFrom(page - 1);  // option 3 stays current and shows page + 1
      }
      break;
  }
  UpdateButtons();
}

void ZPageControlUI::OnOptionSelected(int index) {
  // Read before any text changes; this runs after the owner got the report and re-centres on the
  // picked page where pages exist on both sides.
  const int value = OptionNumber(index);
  const int count = m_nPageCount;
  switch (index) {
    case 0:
      if (value == 1) {
        m_nCurrent = 0;
      } else if (value == 2) {
        ShowWindowFrom(1);
        SelectOption(1);
      } else {
        CentreOn(value);
      }
      break;
    case 1:
      if (value > 2) {
        CentreOn(value);
      } else {
        m_nCurrent = 1;
      }
      break;
    case 2: m_nCurrent = 2; break;
    case 3:
      // E.g. 10 pages, option 3 showing 6: 6 < 9, so the window becomes 4 to 8 with 6 in the
      // middle; showing 9, it stays in option 3.
      if (value < count - 1) {
        CentreOn(value);
      } else {
        m_nCurrent = 3;
      }
      break;
    case 4:
      if (value < count - 1) {
        CentreOn(value);
      } else if (value == count - 1) {
        // The page before the last moves to option 3 so option 4 shows the last page, e.g. 9 of 10
        // gives 6 to 10.
        ShowWindowFrom(value - 3);
        SelectOption(3);
      } else {
        ShowWindowFrom(value - 4);
        SelectOption(4);
      }
      break;
  }
  UpdateButtons();
}

void ZPageControlUI::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  if (!sender || sender->GetTag() != reinterpret_cast<UINT_PTR>(this)) return;
  const int option = OptionIndex(sender);
  if (msg.sType == "click") {
    if (option >= 0) {
      // The option showing the current page gets no "selectchanged": arming
      // for it would make the next selection report this stale page.
      if (!m_aOptions[option]->IsSelected()) {
        m_bArmed = true;
        m_nTargetPage = OptionNumber(option);
      }
    } else if (sender == m_pFirst) {
      m_nTargetPage = 1;
      m_bArmed = true;
      GoFirst();
      m_bArmed = false;  // the report (if any) went out inside GoFirst
    } else if (sender == m_pPrevious) {
      // The sliding branches of GoPrevious and GoNext change no selection, so these two report
      // directly, and as the bar stays unarmed any selectchanged they raise reports nothing.
      const int page = GetCurrentPage();
      if (m_nCurrent >= 0 && page > 1) {
        GoPrevious();
        m_pOwner->OnPageChanged(page - 1);
      }
    } else if (sender == m_pNext) {
      const int page = GetCurrentPage();
      if (m_nCurrent >= 0 && page < m_nPageCount) {
        GoNext();
        m_pOwner->OnPageChanged(page + 1);
      }
    } else if (sender == m_pLast) {
      m_nTargetPage = m_nPageCount;
      m_bArmed = true;
      GoLast();
      m_bArmed = false;
    }
  } else if (msg.sType == "selectchanged" && m_bArmed) {
    // Disarmed before reporting, so the selectchanged raised when OnOptionSelected selects another
    // option finds the bar unarmed and reports nothing more.
    m_bArmed = false;
    if (option >= 0 && sender->GetName().find(m_sNamePrefix) != std::string::npos) {
      m_pOwner->OnPageChanged(m_nTargetPage);
      OnOptionSelected(option);
    }
  }
}
