/*
 * Implements the calendar popup as a self-deleting window whose control tree is built in code and
 * mirrors a CalendarPage. Popup takes the owner field and its date, creates the window once and
 * refills it on later calls, while InitWindow places the window by the field and fills the first
 * month. Notify and the wheel pass user actions to the page, then FillMonth copies the page's
 * grid, selection and title onto the 42 day cells. OK writes the accepted date back through the
 * owner's SetTime. Losing the focus closes the popup, and OnFinalMessage detaches it and deletes
 * the object.
 */
#include "ui/calendar_wnd.h"

#include <cstdio>
#include <ctime>

#include "platform/toolkit/render.h"
#include "shell/helpers_text.h"
#include "ui/calendar_ui.h"
#include "ui/z_layout_helpers.h"

namespace {

constexpr UINT kClosedResult = 1;
constexpr int kCellSize = 35;
constexpr int kDayFont = 4;
constexpr int kButtonFont = 2;

constexpr DWORD kCurTextColor = 0xff666666;
constexpr DWORD kCurBkColor = 0xffececec;
constexpr DWORD kGreyTextColor = 0xffc1c1c1;
constexpr DWORD kGreyBkColor = 0xfff7f7f7;
constexpr DWORD kSelectedBkColor = 0xff19b200;
constexpr DWORD kSelectedTextColor = 0xffffffff;
constexpr DWORD kHotDayTextColor = 0xffff0000;
constexpr DWORD kWhite = 0xffffffff;
constexpr DWORD kCancelTextColor = 0xff666666;

// Builds a toolkit image attribute string: the file part followed by the given dest, source or
// corner parts.
std::string ImageString(const std::string& file, const char* rest) {
  return "file='" + file + "' " + rest;
}

CLabelUI* MakeCentredLabel(int width, int height) {
  auto* label = new CLabelUI;
  label->SetFixedWidth(width);
  label->SetFixedHeight(height);
  label->SetFont(kDayFont);
  label->SetTextColor(CCalendarWnd::kTextColor);
  label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  return label;
}

}  // namespace

// ---- CCalendarDayUI --------------------------------------------------------

void CCalendarDayUI::PaintBkColor(cairo_t* hDC) {
  // A selected cell with a non-zero selected colour is filled with that colour over its paint
  // rectangle. Any other case paints as a plain option.
  if (IsSelected() && m_dwSelectedBkColor) {
    CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwSelectedBkColor);
    return;
  }
  COptionUI::PaintBkColor(hDC);
}

// ---- CCalendarWnd ----------------------------------------------------------

CCalendarWnd::CCalendarWnd() = default;

// Clears the owner's popup pointer if it still names this window.
CCalendarWnd::~CCalendarWnd() { DetachFromOwner(); }

POINT CCalendarWnd::PlacePopup(const RECT& field, POINT windowOrigin, const RECT& workArea) {
  POINT pos;
  // C++ division truncates toward zero, as the centring rule expects.
  pos.x = windowOrigin.x + field.left - (field.left - field.right + kWidth) / 2;
  pos.y = windowOrigin.y + field.bottom + kGapBelowField;
  // When the popup would pass the work area's bottom margin, it goes above the field instead, with
  // the same gap.
  if (pos.y + kHeight > workArea.bottom - kBottomMargin)
    pos.y = windowOrigin.y + field.top - kHeight - kGapBelowField;
  return pos;
}

void CCalendarWnd::Popup(CCalendarUI* field) {
  if (!field) return;
  // Moving to another field first clears the previous field's link to this popup.
  if (m_pOwner && m_pOwner != field) DetachFromOwner();
  m_pOwner = field;
  m_date = field->GetTime();
  // The page restarts from the field's current date on every call, dropping any month the user had
  // browsed to.
  m_page = CalendarPage(m_date);
  m_sResourcePath = CPaintManagerUI::GetResourcePath();
  if (!GetHWND()) {
    CPaintManagerUI* manager = field->GetManager();
    HWND ownerWindow = manager ? manager->GetPaintWindow() : nullptr;
    // On a failed creation it returns without showing. The field then sees no window handle and
    // deletes the popup.
    if (!Create(ownerWindow, "", 0, 0, RECT{})) return;
  } else {
    // A first creation fills through InitWindow; an existing window is refilled here.
    FillMonth();
  }
  ShowWindow(true, true);
}

CCalendarDayUI* CCalendarWnd::GetDayCell(int index) const {
  if (index < 0 || index >= static_cast<int>(m_cells.size())) return nullptr;
  return m_cells[index];
}

int CCalendarWnd::GetSelectedCell() const {
  for (size_t i = 0; i < m_cells.size(); ++i)
    if (m_cells[i]->IsSelected()) return static_cast<int>(i);
  return -1;
}

void CCalendarWnd::DetachFromOwner() {
  // The field's pointer is cleared only when it names this window, so an older popup cannot unlink
  // a newer one.
  if (m_pOwner && m_pOwner->GetPopup() == this) m_pOwner->ForgetPopup();
  m_pOwner = nullptr;
}

LRESULT CCalendarWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // Messages the shadow handles are answered with its result and go no further.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  // Nothing in the popup takes text: the pointer stays an arrow over it.
  if (uMsg == WM_MOUSEMOVE)
    if (IWindowHost* host = GetHost()) host->SetCursor(IDC_ARROW);
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void CCalendarWnd::OnFinalMessage(HWND hWnd) {
  // The base handling runs first. After the delete, no member may be touched.
  ZBaseDialog::OnFinalMessage(hWnd);
  DetachFromOwner();
  delete this;
}

void CCalendarWnd::InitWindow() {
  m_PaintManager.SetCaptionRect({0, 0, 0, 0});
  // With an owner, the popup is placed from the owner window's top-left corner plus the field's
  // position in it. The work area falls back to 1920 x 1080 when that window has no host.
  if (m_pOwner && m_pOwner->GetManager()) {
    CPaintManagerUI* manager = m_pOwner->GetManager();
    RECT origin{};
    RECT workArea{0, 0, 1920, 1080};
    if (CWindowWnd* window = CWindowWnd::FromHandle(manager->GetPaintWindow())) {
      origin = window->GetWindowRect();
      // The monitor the field's window is on, not a fixed screen.
      if (IWindowHost* host = window->GetHost()) workArea = host->GetWorkArea();
    }
    POINT pos = PlacePopup(m_pOwner->GetPos(), {origin.left, origin.top}, workArea);
    SetWindowPos(nullptr, pos.x, pos.y, kWidth, kHeight, 0);
  } else {
    ResizeClient(kWidth, kHeight);
  }

  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  char text[64];
  std::snprintf(text, sizeof text, "当前日期: %d年%d月%d日", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
  // The tree must already exist at this point, since m_pTodayLabel is used here and FillMonth
  // needs the cells.
  m_pTodayLabel->SetText(text);
  FillMonth();
}

LRESULT CCalendarWnd::OnMouseWheel(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
  const short distance = GET_WHEEL_DELTA_WPARAM(wParam);
  // A positive distance shows the earlier month and a negative one the later month; zero changes
  // nothing.
  if (distance > 0)
    PrevMonth();
  else if (distance < 0)
    NextMonth();
  bHandled = true;
  return 0;
}

LRESULT CCalendarWnd::OnKillFocus(UINT, WPARAM, LPARAM, bool& bHandled) {
  // Detaching first clears the field's pointer, so the field's next focus or click opens a new
  // popup.
  DetachFromOwner();
  Close(kClosedResult);
  bHandled = true;
  return 0;
}

// ---- the tree ---------------------------------------------------------------

CButtonUI* CCalendarWnd::MakeArrow(const std::string& name, const std::string& file) {
  // A 50 x 50 button that draws a 20 x 20 icon at 15,15 to 35,35. The normal state uses the top
  // half of the image; hot and pushed use the bottom half.
  auto* arrow = new CButtonUI;
  arrow->SetName(name);
  arrow->SetTag(reinterpret_cast<UINT_PTR>(this));
  arrow->SetFixedWidth(50);
  arrow->SetFixedHeight(50);
  const std::string path = m_sResourcePath + file;
  arrow->SetNormalImage(ImageString(path, "dest='15,15,35,35' source='0,0,20,20'"));
  arrow->SetHotImage(ImageString(path, "dest='15,15,35,35' source='0,20,20,40'"));
  arrow->SetPushedImage(ImageString(path, "dest='15,15,35,35' source='0,20,20,40'"));
  return arrow;
}

CControlUI* CCalendarWnd::BuildTitleRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(50);
  row->Add(MakeArrow("calLeftBtn", "calendar/lArrow.png"));
  m_pMonthLabel = MakeCentredLabel(170, 50);
  row->Add(m_pMonthLabel);
  row->Add(MakeArrow("calRightBtn", "calendar/rArrow.png"));
  return row;
}

CControlUI* CCalendarWnd::BuildWeekDayRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(46);
  // Uses the same 10-pixel lead and 35-pixel cells with 1-pixel gaps as the grid rows, so each
  // weekday name stands over its column.
  AddFixedWidthSpace(row, 10);
  for (const char* name : g_weekDayOneCharNames) {
    CLabelUI* label = MakeCentredLabel(kCellSize, kCellSize);
    label->SetText(name);
    row->Add(label);
    AddFixedWidthSpace(row, 1);
  }
  return row;
}

CControlUI* CCalendarWnd::BuildGrid() {
  auto* grid = new ZVerticalBox;
  grid->SetFixedHeight(270);
  // Cleared first so that a rebuilt tree does not keep pointers to old cells.
  m_cells.clear();
  for (int r = 0; r < kCalendarRows; ++r) {
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(kCellSize);
    AddFixedWidthSpace(row, 10);
    for (int c = 0; c < kCalendarColumns; ++c) {
      auto* cell = new CCalendarDayUI;
      // The names repeat at row boundaries; cells are reached through
      // m_cells, never by name.
      cell->SetName("cal_" + std::to_string(r * 6 + c));
      // One option group spans all the day cells, so selecting one day deselects the previous one.
      cell->SetGroup("CalGRP");
      cell->SetTag(reinterpret_cast<UINT_PTR>(this));
      cell->SetFixedWidth(kCellSize);
      cell->SetFixedHeight(kCellSize);
      cell->SetFont(kDayFont);
      cell->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      cell->SetTextColor(kTextColor);
      cell->SetBkColor(kGreyBkColor);
      cell->SetSelectedBkColor(kSelectedBkColor);
      cell->SetSelectedTextColor(kSelectedTextColor);
      cell->SetHotTextColor(kHotDayTextColor);
      row->Add(cell);
      AddFixedWidthSpace(row, 1);
      // Pushed in row-major order, so m_cells[i] matches cell i of the CalendarGrid (row i / 7,
      // column i % 7).
      m_cells.push_back(cell);
    }
    grid->Add(row);
    AddFixedHeightSpace(grid, 2);
  }
  AddFixedHeightSpace(grid, 10);
  m_pTodayLabel = MakeCentredLabel(kWidth, 25);
  m_pTodayLabel->SetFixedWidth(0);
  grid->Add(m_pTodayLabel);
  return grid;
}

CControlUI* CCalendarWnd::BuildButtonRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(45);
  // The row starts 75 pixels in from the left, then holds OK, a 20-pixel gap and Cancel, each 50 x
  // 25.
  row->SetInset({75, 10, 0, 0});

  auto* ok = new CButtonUI;
  ok->SetName("calOkBtn");
  ok->SetText("确定");
  ok->SetFont(kButtonFont);
  ok->SetTag(reinterpret_cast<UINT_PTR>(this));
  ok->SetFixedWidth(50);
  ok->SetFixedHeight(25);
  ok->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ok->SetTextColor(kWhite);
  ok->SetHotTextColor(kWhite);
  ok->SetPushedTextColor(kWhite);
  const std::string query = m_sResourcePath + "report/qryBtn.png";
  // The image holds three stacked 25-pixel states: normal, hot and pushed.
  ok->SetNormalImage(ImageString(query, "source='0,0,50,25' corner='5,10,10,15'"));
  // The same insets as the other states: taller ones would not fit the
  // 25-pixel state and leave the button blank under the pointer.
  ok->SetHotImage(ImageString(query, "source='0,25,50,50' corner='5,10,10,15'"));
  ok->SetPushedImage(ImageString(query, "source='0,50,50,75' corner='5,10,10,15'"));
  row->Add(ok);

  AddFixedWidthSpace(row, 20);

  auto* cancel = new CButtonUI;
  cancel->SetName("calCancleBtn");
  cancel->SetText("取消");
  cancel->SetFont(kButtonFont);
  cancel->SetTag(reinterpret_cast<UINT_PTR>(this));
  cancel->SetFixedWidth(50);
  cancel->SetFixedHeight(25);
  cancel->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  cancel->SetTextColor(kCancelTextColor);
  cancel->SetHotTextColor(kWhite);
  cancel->SetPushedTextColor(kWhite);
  // Cancel's image has the same three stacked states, drawn without corner insets.
  const std::string plain = m_sResourcePath + "App/SysButton/btn_bkg_2.png";
  cancel->SetNormalImage(ImageString(plain, "source='0,0,50,25'"));
  cancel->SetHotImage(ImageString(plain, "source='0,25,50,50'"));
  cancel->SetPushedImage(ImageString(plain, "source='0,50,50,75'"));
  row->Add(cancel);
  return row;
}

CControlUI* CCalendarWnd::BuildUI() {
  // Falls back to the current resource path when the tree is built before Popup stored one.
  if (m_sResourcePath.empty()) m_sResourcePath = CPaintManagerUI::GetResourcePath();
  auto* root = new ZVerticalBox;
  root->SetBkImage(m_sResourcePath + "calendar/calBg.png");
  root->Add(BuildTitleRow());
  root->Add(BuildWeekDayRow());
  root->Add(BuildGrid());
  root->Add(BuildButtonRow());
  return root;
}

void CCalendarWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  for (int size : {10, 12, 13, 14, 16, 18, 24, 30, 50}) m_PaintManager.AddFont("微软雅黑", size, false, false, false);
}

// ---- behaviour ----------------------------------------------------------------

void CCalendarWnd::FillMonth() {
  // Before the tree exists there are not 42 cells, so this does nothing.
  if (m_cells.size() != static_cast<size_t>(kCalendarCells)) return;
  // Selecting cells below raises selection-change notifications. The flag makes Notify ignore them
  // as user picks.
  m_bFilling = true;
  const CalendarGrid& grid = m_page.Cells();
  for (int i = 0; i < kCalendarCells; ++i) {
    CCalendarDayUI* cell = m_cells[i];
    const bool current = grid[i].kind == CalendarCellKind::kCur;
    cell->SetText(std::to_string(grid[i].day));
    cell->SetTextColor(current ? kCurTextColor : kGreyTextColor);
    cell->SetBkColor(current ? kCurBkColor : kGreyBkColor);
    cell->SetUserData(CalendarCellKindText(grid[i].kind));
  }
  const int selected = m_page.SelectedCell();
  if (selected >= 0) {
    m_cells[selected]->Selected(true);
  } else {
    // A day that the month lacks selects nothing; no cell keeps an old
    // month's selection.
    for (CCalendarDayUI* cell : m_cells) cell->Selected(false);
  }
  m_bFilling = false;
  m_pMonthLabel->SetText(m_page.Title());
}

void CCalendarWnd::PrevMonth() {
  m_page.PrevMonth();
  FillMonth();
}

void CCalendarWnd::NextMonth() {
  m_page.NextMonth();
  FillMonth();
}

void CCalendarWnd::OnDaySelected(int cell) {
  const int year = m_page.ShownYear();
  const int month = m_page.ShownMonth();
  m_page.OnDaySelected(cell);
  // Refilled only when a grey day moved the page to another month; otherwise the clicked current
  // day just stays selected.
  if (m_page.ShownYear() != year || m_page.ShownMonth() != month) FillMonth();
  m_pMonthLabel->SetText(m_page.Title());
}

void CCalendarWnd::Accept() {
  // Without a selected cell the field keeps its date.
  std::optional<SYSTEMTIME> date = m_page.Accept(GetSelectedCell());
  if (date && m_pOwner) m_pOwner->SetTime(*date);
}

void CCalendarWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender) {
    const std::string& name = msg.pSender->GetName();
    if (name == "calLeftBtn") {
      PrevMonth();
      return;
    }
    if (name == "calRightBtn") {
      NextMonth();
      return;
    }
    if (name == "calOkBtn") {
      // OK writes the date before closing; Cancel only closes.
      Accept();
      Close(kClosedResult);
      return;
    }
    if (name == "calCancleBtn") {
      Close(kClosedResult);
      return;
    }
  }
  if (msg.sType == UI_NOTIFY_SELECTCHANGED && !m_bFilling) {
    // The sender is matched by pointer, since cell names are not unique.
    for (int i = 0; i < static_cast<int>(m_cells.size()); ++i) {
      if (m_cells[i] == msg.pSender) {
        OnDaySelected(i);
        return;
      }
    }
  }
  ZBaseDialog::Notify(msg);
}
