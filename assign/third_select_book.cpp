// Page 3's layout, its notifications and messages, and the book list half.
#include "assign/third_select_book.h"

#include <algorithm>

#include "assign/homework_selection.h"
#include "assign/section_chooser.h"
#include "assign/third_select_book_parts.h"
#include "assign/wizard_controls.h"
#include "assign/wizard_step_header.h"
#include "assign/z_state_option.h"
#include "records/school_record.h"
#include "service/web_api_obj.h"
#include "ui/blank_page_display.h"
#include "ui/blocking_call.h"
#include "ui/loading_page.h"
#include "ui/net_img_ui.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/user_obj.h"

using namespace third_select_book;
using wizard_controls::kGreen;
using wizard_controls::NewBackButton;
using wizard_controls::NewForwardButton;

namespace {

// Border colour of the grade filter row.
constexpr DWORD kGreyLine = 0xFFE8E8E8;
// Background of whichever grade option is selected.
constexpr DWORD kGradeSelectedBk = 0xFFECECEC;

// One row of the static grade tables: the text shown on the option, and the id that becomes the
// option's tag and is passed to LoadServiceBooks as the grade filter.
struct Grade {
  const char* text;
  std::int32_t id;
};

}  // namespace

// ---- the grade table -----------------------------------------------------------

std::vector<GradeChoice> third_select_book::GradesOfPeriod(std::string_view period) {
  static const Grade kPrimary[] = {{"一年级", 1101}, {"二年级", 1102}, {"三年级", 1103},
                                   {"四年级", 1104}, {"五年级", 1105}, {"六年级", 1106}};
  static const Grade kJunior[] = {{"七年级", 1107}, {"八年级", 1108}, {"九年级", 1109}};
  // 1110 is not a grade id the service uses.
  static const Grade kSenior[] = {{"高一", 1111}, {"高二", 1112}, {"高三", 1113}};
  // The tables are static and built once; every call copies the matching table into a fresh
  // vector.
  std::vector<GradeChoice> grades;
  auto take = [&](const auto& table) {
    for (const Grade& g : table) grades.push_back({g.text, g.id});
  };
  // The three tests are independent, and each compares the whole string. An empty or unknown
  // period matches none of them and gives an empty vector, so the filter row then shows only the
  // "全部" option.
  if (period == "小学") take(kPrimary);
  if (period == "初中") take(kJunior);
  if (period == "高中") take(kSenior);
  return grades;
}

// ---- construction --------------------------------------------------------------

ThirdSelectBook::ThirdSelectBook() : m_sSkin(CPaintManagerUI::GetResourcePath()) {
  // The queue is told its owner before anything can post to it; PostResourceLoad starts its worker
  // only when a chapter is clicked.
  m_queue.SetOwner(this);
  // The order of these two Adds fixes the inner tab indices: 0 for the book list and 1 for the
  // chapter view, which ShowInnerTab and GetInnerTab callers rely on.
  m_pInnerTab = new CTabLayoutUI;
  m_pInnerTab->Add(BuildBookList());
  m_pInnerTab->Add(BuildChapterView());
  Add(m_pInnerTab);
}

ThirdSelectBook::~ThirdSelectBook() {
  // The worker uses the page's members: it goes first.
  m_queue.StopWorkThread();
  // Removal happens only if DoInit registered the page, and it uses the manager recorded then, not
  // whatever m_pManager holds now.
  if (m_pRegistered) {
    m_pRegistered->RemoveNotifier(this);
    m_pRegistered->RemoveMessageFilter(this);
  }
}

CControlUI* ThirdSelectBook::BuildBookList() {
  auto* half = new ZVerticalBox;
  half->SetBkColor(0xFFF8F8F8);

  WizardStepHeader header = BuildWizardStepHeader(1, m_sSkin);
  // EnterFromTargets later writes the targets' summary and tooltip into this label.
  m_pSummary = header.summaries[0];
  half->Add(header.box);

  auto* area = new ZVerticalBox;
  area->SetFixedHeight(430);
  area->SetInset({25, 0, 25, 0});
  area->Add(BuildFilterRow());
  // Cards and flexible spaces go here; ShowBooksPage empties and refills it for every page.
  m_pBookGrid = new ZHorizontalBox;
  m_pBookGrid->SetFixedHeight(315);
  m_pBookGrid->SetBkColor(0xFFFFFFFF);
  m_pBookGrid->SetInset({0, 40, 0, 0});
  area->Add(m_pBookGrid);
  // The page bar calls back OnPageChanged. It stays hidden until LoadServiceBooks learns there is
  // more than one page.
  m_pPageBar = new ZPageControlUI(this);
  m_pPageBar->SetFixedHeight(45);
  m_pPageBar->SetBkColor(0xFFFFFFFF);
  m_pPageBar->SetPadding({0, 0, 0, 10});
  m_pPageBar->SetVisible(false);
  area->Add(m_pPageBar);
  half->Add(area);

  auto* bottom = new ZHorizontalBox;
  bottom->SetFixedHeight(40);
  AddFlexibleSpace(bottom);
  // This button carries no page tag, and Notify has no branch for its name, so this page does
  // nothing with its clicks.
  CButtonUI* prev = NewBackButton(kPrevButton, "上一步", 4, m_sSkin);
  bottom->Add(prev);
  AddFlexibleSpace(bottom);
  half->Add(bottom);
  AddFlexibleSpace(half);
  return half;
}

CControlUI* ThirdSelectBook::BuildFilterRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(50);
  row->SetInset({20, 0, 20, 0});
  row->SetBorderSize(1);
  row->SetBorderColor(kGreyLine);
  row->SetBkColor(0xFFFFFFFF);

  // Children are as high as they ask to be: each is given the row's
  // height, the options a band in its middle.
  auto* grade = NewLabel("年级:", 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xFF6D6D6D, 60);
  grade->SetFixedHeight(50);
  row->Add(grade);
  // Shares group kGradeGroup with the grade options, so selecting it clears any selected grade.
  // Its tag is the page, and Notify also checks the pointer itself.
  m_pAllGrades = MakeGradeOption("全部", 70);
  m_pAllGrades->SetName(kAllGradesOption);
  m_pAllGrades->Selected(true);
  m_pAllGrades->SetTag(reinterpret_cast<UINT_PTR>(this));
  row->Add(m_pAllGrades);
  m_pGradeBox = new ZHorizontalBox;
  // Zero until BuildGradeFilter adds options and sets 80 per option, so a period with no grades
  // takes no room in the row.
  m_pGradeBox->SetFixedWidth(0);
  m_pGradeBox->SetFixedHeight(50);
  row->Add(m_pGradeBox);
  AddFlexibleSpace(row);
  auto* none = NewLabel("没有合适的书籍?", 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xFF6D6D6D, 115);
  none->SetFixedHeight(50);
  row->Add(none);
  auto* change = new CButtonUI;
  change->SetName(kSwitchServiceButton);
  change->SetText("切换服务");
  change->SetFixedWidth(70);
  change->SetFont(3);
  change->SetTextColor(kGreen);
  change->SetHotTextColor(0xFFFF0000);
  // The page tag lets Notify ignore a button of the same name that belongs to another instance.
  change->SetTag(reinterpret_cast<UINT_PTR>(this));
  change->SetFixedHeight(50);
  row->Add(change);
  return row;
}

CControlUI* ThirdSelectBook::BuildChapterView() {
  auto* half = new ZHorizontalBox;
  half->SetBkColor(0xFFFFFFFF);
  half->Add(BuildChapterColumn());
  half->Add(BuildResourceColumn());
  return half;
}

CControlUI* ThirdSelectBook::BuildChapterColumn() {
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(220);
  column->SetBkColor(0xFFF6F6F6);
  auto* title = NewLabel("目录", 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kGreen);
  title->SetFixedHeight(40);
  column->Add(title);

  auto* box = new ZVerticalBox;
  box->SetInset({15, 10, 2, 20});
  m_pTree = new CTreeViewUI;
  // A list's header row takes room even without columns; the tree has none.
  m_pTree->GetHeader()->SetVisible(false);
  // Only a vertical scroll bar is enabled; the chapter names are expected to fit the 220-wide
  // column.
  m_pTree->EnableScrollBar(true, false);
  if (CScrollBarUI* bar = m_pTree->GetVerticalScrollBar()) {
    SkinVScrollBar(bar);
    bar->SetFixedWidth(15);
  }
  // Zero colours leave the item images below as the only visible row state.
  m_pTree->SetSelectedItemBkColor(0);
  m_pTree->SetHotItemBkColor(0);
  // All four item states are 56-pixel-high slices of one picture, chosen by source rect. Normal
  // and disabled share the first slice, hot uses the second, and selected uses the third.
  const std::string item = "file='" + m_sSkin + "homework/listitem_bk.png' source='";
  m_pTree->SetItemBkImage(item + "0,0,1,56' corner='0,10,0,10'");
  m_pTree->SetDisabledItemImage(item + "0,0,1,56' corner='0,10,0,10'");
  m_pTree->SetHotItemImage(item + "0,56,1,112' corner='0,10,0,10'");
  m_pTree->SetSelectedItemImage(item + "0,112,1,168' corner='0,10,0,10'");
  box->Add(m_pTree);
  column->Add(box);
  return column;
}

CControlUI* ThirdSelectBook::BuildResourceColumn() {
  auto* column = new ZVerticalBox;

  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(40);
  bar->SetBkColor(0xFFFFFEE8);
  bar->SetBorderColor(0xFFFCEFA9);
  AddFixedWidthSpace(bar, 15);
  bar->Add(NewLabel("*", 3, DT_VCENTER | DT_SINGLELINE, 0xFFFF0000, 20));
  bar->Add(NewLabel("当前查看内容:", 3, DT_VCENTER | DT_SINGLELINE, 0xFF333333, 100));
  // Stays empty until PostResourceLoad writes the chapter's name; long names end in an ellipsis.
  m_pChapterLabel = NewLabel("", 3, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kGreen);
  bar->Add(m_pChapterLabel);
  column->Add(bar);
  AddHLine(column, 0xFFFCEFA9);

  m_pResourceArea = new ZVerticalBox;
  m_pResourceArea->EnableScrollBar(true, false);
  SkinVScrollBar(m_pResourceArea->GetVerticalScrollBar());
  m_pResourceArea->SetInset({0, 0, 30, 10});
  column->Add(m_pResourceArea);

  // Floats over the resource area and stays hidden until StartWaiting. While it is visible,
  // MessageHandler resizes it on each WM_SIZE.
  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetFloat(true);
  m_pLoading->SetFixedXY({0, 41});
  m_pLoading->SetBkColor(0xFFF1F1F1);
  m_pLoading->SetVisible(false);
  column->Add(m_pLoading);

  auto* bottom = new ZHorizontalBox;
  bottom->SetFixedHeight(80);
  bottom->SetInset({0, 20, 0, 20});
  AddFlexibleSpace(bottom);
  CButtonUI* ret = NewBackButton(kReturnButton, "上一步", 4, m_sSkin);
  // Both footer buttons carry the page tag, because Notify acts on these names only when ownButton
  // is true.
  ret->SetTag(reinterpret_cast<UINT_PTR>(this));
  bottom->Add(ret);
  AddFixedWidthSpace(bottom, 10);
  CButtonUI* forward = NewForwardButton(kNextButton, "下一步", 119, 4, m_sSkin);
  forward->SetTag(reinterpret_cast<UINT_PTR>(this));
  bottom->Add(forward);
  AddFlexibleSpace(bottom);

  auto* foot = new ZVerticalBox;
  foot->SetFixedHeight(81);
  AddHLine(foot, 0xFFD5D5D5);
  foot->Add(bottom);
  column->Add(foot);
  return column;
}

// ---- registration, notifications, messages ----------------------------------------

void ThirdSelectBook::DoInit() {
  ZVerticalBox::DoInit();
  // DoInit can run again. The guard registers the page only once and records the manager and its
  // window; RunBlocking and the worker's PostMessage use that window.
  if (m_pManager && !m_pRegistered) {
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_pRegistered = m_pManager;
    m_hMainWnd = m_pManager->GetPaintWindow();
  }
  // Runs on every DoInit, so the options follow the service current at that moment.
  BuildGradeFilter();
}

void ThirdSelectBook::EnterFromTargets(const std::string& summary) {
  // Stored in the shared selection first so later wizard steps see it, then shown in the header.
  HomeworkSelection::Get().targetSummary = summary;
  m_pSummary->SetText(summary);
  m_pSummary->SetToolTip(summary);
  // Selects "全部" quietly so no selection-change load starts beside the explicit load below.
  SelectAllGradesQuietly();
  LoadServiceBooks(0);
  // Rebuilding the grade options reselects "全部" quietly again, so the grade filter stays at 0.
  BuildGradeFilter();
}

void ThirdSelectBook::SelectAllGradesQuietly() {
  // Notify drops every selection change it receives while this flag is set.
  m_bQuietSelect = true;
  m_pAllGrades->Selected(true);
  m_bQuietSelect = false;
}

void ThirdSelectBook::ShowInnerTab(int index) { m_pInnerTab->SelectItem(index); }

int ThirdSelectBook::GetInnerTab() const { return m_pInnerTab->GetCurSel(); }

void ThirdSelectBook::Notify(TNotifyUI& msg) {
  if (!msg.pSender) return;
  const std::string name = msg.pSender->GetName();
  // The page's own buttons carry the page as their tag.
  const bool ownButton = msg.pSender->GetTag() == reinterpret_cast<UINT_PTR>(this);
  if (msg.sType == UI_NOTIFY_CLICK) {
    // Book buttons carry their record's address as the tag, not the page, so OnBookChosen's range
    // check decides whether the click is this page's.
    if (name == kBookButton) {
      OnBookChosen(msg.pSender);
    } else if (name == kReturnButton && ownButton) {
      section_chooser::EndTasklane();
      ShowInnerTab(0);
    } else if (name == kNextButton && ownButton) {
      section_chooser::EndTasklane();
      ApplyReadingSettings();
    } else if (name == kSelectButton) {
      // Select buttons are recognised by sitting inside the resource area.
      if (!IsInside(msg.pSender, m_pResourceArea)) return;
      const BookResourceRecord* resource = ResourceOfSelectButton(msg.pSender);
      if (!resource) return;
      // Kept so a later WM_COPYDATA answer from the section chooser is applied to this resource.
      m_lastSelect = *resource;
      // A copy: opening the chooser may run a nested loop in which the
      // rows are rebuilt.
      const BookResourceRecord chosen = *resource;
      section_chooser::OpenSectionChooser(chosen, msg.pSender->GetUserData(),
                                          static_cast<CButtonUI*>(msg.pSender->GetInterface("Button")));
    } else if (name == kSwitchServiceButton && ownButton) {
      // Sent, not posted: the frame has changed the service in use when
      // this returns, and the books below are those of the new one.
      if (m_pManager) m_pManager->SendNotify(this, kSwitchServiceNotify);
      BuildGradeFilter();
      LoadServiceBooks(0);
    }
    return;
  }
  if (msg.sType == UI_NOTIFY_SELECTCHANGED) {
    if (m_bQuietSelect) return;
    // The pointer comparison ignores a same-named option elsewhere. A load runs only when the
    // option becomes selected, not when the group deselects it.
    if (name == kAllGradesOption && msg.pSender == m_pAllGrades) {
      if (m_pAllGrades->IsSelected()) LoadServiceBooks(0);
    } else if (name == kGradeOption && IsInside(msg.pSender, m_pGradeBox)) {
      auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"));
      if (option && option->IsSelected()) LoadServiceBooks(static_cast<std::int32_t>(msg.pSender->GetTag()));
    } else if (name == kTickOption) {
      if (auto* option = static_cast<COptionUI*>(msg.pSender->GetInterface("Option"))) OnResourceToggled(option);
    }
    return;
  }
  // Fired by leaf clicks, and also sent by BuildChapterTree for the first loadable leaf.
  if (msg.sType == UI_NOTIFY_ITEMCLICK && name == kChapterNode) OnChapterClicked(msg.pSender);
}

LRESULT ThirdSelectBook::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  if (uMsg == WM_SIZE) {
    // Resized only while it is visible. For example, a 1000x600 client area gives 670x407; smaller
    // windows are floored at zero.
    if (m_pLoading->IsVisible() && m_pManager) {
      const SIZE size = m_pManager->GetClientSize();
      m_pLoading->SetFixedWidth(std::max(0L, static_cast<long>(size.cx) - 330));
      m_pLoading->SetFixedHeight(std::max(0L, static_cast<long>(size.cy) - 193));
    }
  } else if (uMsg == kMsgResourcesLoaded) {
    OnResourcesLoaded();
  } else if (uMsg == WM_COPYDATA && wParam == section_chooser::kSectionsCopyData && IsVisible()) {
    section_chooser::OnCopyData(m_lastSelect, lParam);
  }
  return 0;
}

// Called by the page bar when the user turns to another page.
void ThirdSelectBook::OnPageChanged(int page) { LoadServiceBooksPage(page); }

// ---- the book list -------------------------------------------------------------

void ThirdSelectBook::BuildGradeFilter() {
  m_pGradeBox->RemoveAll();
  const std::int32_t serviceId = GetUserObj().GetCurrentService().id;
  std::string period;
  // Looks up the current service's period. If the id is not in the list, the period stays empty
  // and no grade options are made.
  for (const VpaneServiceRecord& service : GetUserObj().GetServices()) {
    if (service.id == serviceId) {
      period = service.period;
      break;
    }
  }
  int width = 0;
  for (const GradeChoice& grade : GradesOfPeriod(period)) {
    COptionUI* option = MakeGradeOption(grade.text, 80);
    option->SetName(kGradeOption);
    // Notify reads this tag back as the grade filter.
    option->SetTag(static_cast<UINT_PTR>(grade.id));
    m_pGradeBox->Add(option);
    width += 80;
  }
  m_pGradeBox->SetFixedWidth(width);
  // New options start unselected. Reselecting "全部" quietly keeps the group consistent; callers
  // start their own load where one is needed.
  SelectAllGradesQuietly();
}

// The same look is used for "全部" at width 70 and for grades at width 80; the shared group makes
// them mutually exclusive.
COptionUI* third_select_book::MakeGradeOption(const std::string& text, int width) {
  auto* option = new ZStateOptionUI;
  option->SetText(text);
  option->SetFixedWidth(width);
  option->SetFixedHeight(30);
  option->SetPadding({0, 10, 0, 10});
  option->SetGroup(ThirdSelectBook::kGradeGroup);
  option->SetSelectedBkColor(kGradeSelectedBk);
  option->SetSelectedTextColor(kGreen);
  option->SetFont(3);
  option->SetTextColor(0xFF333333);
  option->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  return option;
}

void ThirdSelectBook::LoadServiceBooks(std::int32_t gradeFilter) {
  // Stored before the fetch: ShowBooksPage reads it, and later page-bar requests reuse it.
  m_nGradeFilter = gradeFilter;
  std::int32_t pageCount = 0;
  // If the fetch fails, pageCount stays 0 and the bar is hidden. For example, 3 pages show a
  // three-page bar, while 1 page hides it.
  ShowBooksPage(1, true, &pageCount);
  m_nPageCount = pageCount;
  if (m_nPageCount > 1) {
    m_pPageBar->SetPageCount(m_nPageCount);
    m_pPageBar->SetVisible(true);
  } else {
    m_pPageBar->SetVisible(false);
  }
}

void ThirdSelectBook::LoadServiceBooksPage(int page) {
  // Keeps the page in range. With 3 pages, a request for page 5 becomes 3; with 0 pages, any
  // request becomes page 1.
  page = std::clamp(page, 1, std::max(1, m_nPageCount));
  ShowBooksPage(page, false, nullptr);
}

bool ThirdSelectBook::ShowBooksPage(int page, bool blankWhenEmpty, std::int32_t* pageCount) {
  // Cleared before the fetch, so a failure leaves an empty grid. The card buttons whose tags point
  // into the old list go with it.
  m_pBookGrid->RemoveAll();
  m_books.clear();
  const std::int32_t serviceId = GetUserObj().GetCurrentService().id;
  const std::int32_t grade = m_nGradeFilter;
  std::vector<ServiceProductPage> pages;
  // Blocks while the window waits. ok is false when there is no school, no client, or the call
  // fails.
  const bool ok = ui::RunBlocking(m_hMainWnd, [&] {
    std::vector<SchoolRecord> schools;
    GetUserObj().GetSchoolList(schools);
    // Without a school there is nothing to ask for.
    if (schools.empty()) return false;
    ZWebApiObj* client = ZWebApiObj::GetInstance();
    // Only the first school of the list is asked for.
    return client && client->GetMyServiceProducts(pages, serviceId, schools.front().schoolId, page, grade);
  });
  if (!ok || pages.empty()) return false;
  // Only the first returned page entry is used. Card buttons hold addresses into m_books, so it is
  // replaced only here, after the grid has been emptied.
  m_books = pages.front().products;
  // Written only on success, so the caller's zero survives a failure.
  if (pageCount) *pageCount = pages.front().pageCount;
  if (m_books.empty()) {
    // The blank picture appears only for page-1 loads; an empty later page is left blank.
    if (blankWhenEmpty) m_pBookGrid->Add(new CBlankPageDisplay("file='" + m_sSkin + ThirdSelectBook::kNoDataImage + "' corner='2,2,2,2'"));
    return true;
  }
  // Flexible spaces go before, between and after the cards, spreading them evenly; for example, 4
  // cards get 5 spaces.
  AddFlexibleSpace(m_pBookGrid);
  for (std::size_t i = 0; i < m_books.size(); ++i) {
    m_pBookGrid->Add(MakeBookCard(i));
    AddFlexibleSpace(m_pBookGrid);
  }
  return true;
}

CControlUI* ThirdSelectBook::MakeBookCard(std::size_t index) {
  const ServiceProductRecord& book = m_books[index];
  auto* card = new ZVerticalBox;
  card->SetFixedWidth(220);
  card->SetFixedHeight(240);
  card->SetTag(static_cast<UINT_PTR>(book.subjectId));

  const std::string cover = m_sSkin + "tasklane/cover.png";
  auto place = [card](CControlUI* control, int x, int y, int width, int height) {
    control->SetFloat(true);
    control->SetFixedXY({x, y});
    control->SetFixedWidth(width);
    control->SetFixedHeight(height);
    card->Add(control);
  };
  // A frame label shows the placeholder cover. The network image in the same rectangle draws
  // book.cover over it and uses the same placeholder until then.
  auto* frame = new CLabelUI;
  frame->SetBkImage("file='" + cover + "'");
  place(frame, 45, 4, 140, 200);
  place(new ZNetImgUI("file='" + cover + "'", book.cover), 45, 4, 140, 200);

  auto* button = new CButtonUI;
  button->SetName(kBookButton);
  button->SetUserData(book.packageId);
  // This address stays valid while m_books is unchanged; OnBookChosen checks that it lies inside
  // m_books.
  button->SetTag(reinterpret_cast<UINT_PTR>(&m_books[index]));
  button->SetHotImage("file='" + m_sSkin + "tasklane/bookhot.png'");
  // The button reaches 4 pixels beyond the cover on every side (41 vs 45, 148 vs 140, and 0 to 208
  // vs 4 to 204), so its hot image frames the cover and it takes the clicks.
  place(button, 41, 0, 148, 208);

  auto* name = NewLabel(book.productName, 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, 0xFF333333);
  name->SetToolTip(book.productName);
  // The name sits below the cover at y 210, shortened with an ellipsis, and the tooltip shows it
  // in full.
  place(name, 10, 210, 200, 30);
  return card;
}
