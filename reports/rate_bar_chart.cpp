/*
 * Builds the rate chart's controls, animates its bars and keeps the fixed axes level with a
 * scrollable bar row. AddBar stores each bar's target height in its area's tag and starts the
 * timer. Step grows every listed bar toward its target and stops the timer once all bars are
 * there. After each layout of the bar row, and after SetScrollRange, SyncSpacers shows the three
 * spacers exactly when the row's scroll bar shows.
 */
#include "reports/rate_bar_chart.h"

#include <algorithm>
#include <functional>

#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"

namespace {

constexpr DWORD kChartTextColor = 0xff333333;
constexpr DWORD kChartAxisColor = 0xffaaaaaa;
constexpr int kChartAxisRows = 11;
constexpr int kChartAxisRowHeight = 38;
constexpr int kChartAxisColumnWidth = 30;
constexpr int kChartSpacerHeight = 10;

// The bar row tells the chart after each layout, as only the layout knows
// whether its scroll bar shows.
class CRateBarRowUI : public CHorizontalLayoutUI {
 public:
  void SetPos(RECT rc, bool needInvalidate = true) override {
    CHorizontalLayoutUI::SetPos(rc, needInvalidate);
    // Runs after the base layout, so the callback sees the scroll bar's visibility from this
    // layout.
    if (afterLayout) afterLayout();
  }
  std::function<void()> afterLayout;
};

CControlUI* NewChartSpacer(const std::string& name) {
  auto* spacer = new CControlUI;
  spacer->SetName(name);
  spacer->SetFixedHeight(kChartSpacerHeight);
  spacer->SetVisible(false);
  return spacer;
}

}  // namespace

int RateBarTarget(float fraction) {
  const float height = fraction * static_cast<float>(kRateBarFullHeight);
  // Zero, negative and NaN heights all give 0, since NaN fails the comparison. Example: 0.25 × 381
  // = 95.25, truncated to 95. A fraction above 1 is clamped to 381.
  if (!(height > 0.0f)) return 0;
  return std::min(kRateBarFullHeight, static_cast<int>(height));
}

int GrowRateBar(int current, int target) {
  // A bar at or above its target is set straight to it, so a lowered target takes effect in one
  // step.
  if (current >= target) return target;
  // Example: target 95 grows by 4 per tick (0, 4, 8, … 92, 95); target 10 grows by 1.
  return std::min(target, current + std::max(1, target / 20));
}

// E.g. 12 columns: 12 × 40 + 20 = 500.
int RateChartContentWidth(int columns) { return columns * kRateColumnWidth + 20; }

// ---- the bar -------------------------------------------------------------

CRateBarUI::CRateBarUI() {
  SetFixedWidth(15);
  SetFixedHeight(1);
  SetBkColor(kColor);
}

void CRateBarUI::PaintBkColor(cairo_t* hDC) {
  // Under the pointer the hot colour fills the paint rect instead of the normal background.
  if (GetButtonState() & UISTATE_HOT)
    CRenderEngine::DrawColor(hDC, m_rcPaint, kHotColor);
  else
    CButtonUI::PaintBkColor(hDC);
}

int CRateBarUI::GetTargetHeight() const {
  // Reads the tag of the bar area AddBar put the bar in; a bar without a parent has target 0.
  return GetParent() ? static_cast<int>(GetParent()->GetTag()) : 0;
}

// ---- the chart -----------------------------------------------------------

RateBarChart::RateBarChart() : m_sSkinPath(CPaintManagerUI::GetResourcePath()) {}

RateBarChart::~RateBarChart() = default;

void RateBarChart::Build(CContainerUI* parent, const std::string& caption, const std::string& nameSuffix) {
  m_pCaption = NewLabel(caption, 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kChartTextColor, 60);
  m_pCaption->SetFixedHeight(20);
  parent->Add(m_pCaption);

  auto* box = new ZHorizontalBox;
  box->SetFixedHeight(kRateChartHeight);
  box->Add(BuildAxisColumn(nameSuffix));
  box->Add(BuildPlot(nameSuffix));
  AddFixedWidthSpace(box, 3);
  box->Add(BuildCaptionColumn(nameSuffix));
  parent->Add(box);
}

CControlUI* RateBarChart::BuildAxisColumn(const std::string& suffix) {
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(kChartAxisColumnWidth);
  AddFlexibleSpace(column);
  // Labels count down from 100 in the top row to 0 in the bottom row (100 − 10 × row).
  for (int row = 0; row < kChartAxisRows; ++row) {
    auto* line = new ZHorizontalBox;
    line->SetFixedHeight(kChartAxisRowHeight);
    // Bottom-aligned: a value sits on its grid line.
    CLabelUI* value = NewLabel(std::to_string(100 - 10 * row), 3, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, kChartTextColor);
    value->SetFixedHeight(kChartAxisRowHeight);
    line->Add(value);
    AddFixedWidthSpace(line, 5);
    AddVLine(line, kChartAxisColor);
    column->Add(line);
  }
  AddFixedHeightSpace(column, 40);
  m_spacers[2] = NewChartSpacer(kAxisSpacerName + suffix);
  column->Add(m_spacers[2]);
  return column;
}

CControlUI* RateBarChart::BuildPlot(const std::string& suffix) {
  auto* overlay = new CContainerUI;

  auto* grid = new ZVerticalBox;
  AddFlexibleSpace(grid);
  for (int row = 0; row < kChartAxisRows; ++row) {
    auto* cell = new ZVerticalBox;
    cell->SetFixedHeight(kChartAxisRowHeight);
    AddFlexibleSpace(cell);
    // Every grid row but the last gets a 3-px tick at its bottom; the last row gets a full line,
    // the x axis.
    if (row + 1 < kChartAxisRows) {
      auto* tick = new CControlUI;
      tick->SetFixedWidth(3);
      tick->SetFixedHeight(1);
      tick->SetBkColor(kChartAxisColor);
      cell->Add(tick);
    } else {
      AddHLine(cell, kChartAxisColor);
    }
    grid->Add(cell);
  }
  AddFixedHeightSpace(grid, 40);
  m_spacers[0] = NewChartSpacer(kGridSpacerName + suffix);
  grid->Add(m_spacers[0]);
  overlay->Add(grid);

  auto* row = new CRateBarRowUI;
  row->SetName(kBarRowName + suffix);
  row->SetInset({10, 0, 5, 0});
  row->EnableScrollBar(false, true);
  // 10 high, as the spacers that keep the axes level with the bars.
  SkinReportScrollBar(row->GetHorizontalScrollBar());
  row->afterLayout = [this] { SyncSpacers(); };
  m_pBarRow = row;
  overlay->Add(row);
  return overlay;
}

CControlUI* RateBarChart::BuildCaptionColumn(const std::string& suffix) {
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(kChartAxisColumnWidth);
  AddFlexibleSpace(column);
  CLabelUI* caption = NewLabel("题号", 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kChartTextColor);
  caption->SetFixedHeight(20);
  column->Add(caption);
  AddFixedHeightSpace(column, 35);
  m_spacers[1] = NewChartSpacer(kCaptionSpacerName + suffix);
  column->Add(m_spacers[1]);
  return column;
}

void RateBarChart::Clear() {
  // The bar pointers are dropped along with the controls, so Step never touches removed bars.
  m_bars.clear();
  if (m_pBarRow) m_pBarRow->RemoveAll();
}

CRateBarUI* RateBarChart::AddBar(const std::string& label, float fraction, const std::string& userData) {
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(kRateColumnWidth);
  // 15 px of left inset plus the 15-wide bar leaves the column's other 10 px empty.
  column->SetInset({15, 0, 0, 0});

  auto* area = new ZVerticalBox;
  // Flexible space above keeps the bar at the area's bottom, so raising its fixed height grows it
  // upward from the x axis.
  AddFlexibleSpace(area);
  auto* bar = new CRateBarUI;
  bar->SetBkImage(m_sSkinPath + "report/vState.png");
  bar->SetHotImage("file='" + m_sSkinPath + "report/vHot.png' corner='2,2,2,2'");
  bar->SetUserData(userData);
  // The current height starts at 0, while the fixed height stays 1 from the constructor until the
  // first Step sets both.
  bar->SetTag(0);
  int target = RateBarTarget(fraction);
  // A zero bar would never stand at its target; hidden, it takes a pixel.
  if (target == 0) {
    bar->SetVisible(false);
    target = 1;
  }
  area->SetTag(static_cast<UINT_PTR>(target));
  bar->OnEvent += MakeDelegate(this, &RateBarChart::OnBarEvent);
  area->Add(bar);
  column->Add(area);

  AddFixedHeightSpace(column, 5);
  CLabelUI* text = NewLabel(label, 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kChartTextColor);
  text->SetFixedHeight(26);
  // The tooltip carries the full label in case the text is wider than its 40-px column.
  text->SetToolTip(label);
  column->Add(text);
  AddFixedHeightSpace(column, 10);
  if (m_pBarRow) m_pBarRow->Add(column);

  m_bars.push_back(bar);
  // A running timer is left alone, so adding several bars starts one animation that grows them
  // all.
  if (!m_timer.nTimerId) {
    m_timer.pOwner = this;  // KillTimer clears it
    m_timer.SetTimer(kRateBarTimerMs);
  }
  return bar;
}

void RateBarChart::SetScrollRange(int range) {
  if (!m_pBarRow) return;
  m_pBarRow->SetScrollRange({range, 0});
  // The scroll bar shows only for a positive range. SyncSpacers is called here as well as after
  // layout, so the spacers follow at once.
  if (CScrollBarUI* bar = m_pBarRow->GetHorizontalScrollBar()) bar->SetVisible(range > 0);
  SyncSpacers();
}

void RateBarChart::SyncSpacers() {
  CScrollBarUI* bar = m_pBarRow ? m_pBarRow->GetHorizontalScrollBar() : nullptr;
  const bool shown = bar && bar->IsVisible();
  // Only spacers whose visibility differs are changed; null entries before Build are skipped.
  for (CControlUI* spacer : m_spacers)
    if (spacer && spacer->IsVisible() != shown) spacer->SetVisible(shown);
}

void RateBarChart::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId != m_timer.nTimerId) return;
  Step();
}

void RateBarChart::Step() {
  bool allAtTarget = true;
  for (CRateBarUI* bar : m_bars) {
    const int target = bar->GetTargetHeight();
    const int height = GrowRateBar(bar->GetCurrentHeight(), target);
    // Tag and fixed height are set together, so GetCurrentHeight matches the height that is drawn.
    if (height != bar->GetCurrentHeight()) {
      bar->SetTag(static_cast<UINT_PTR>(height));
      bar->SetFixedHeight(height);
    }
    if (height < target) allAtTarget = false;
  }
  if (allAtTarget && m_timer.nTimerId) m_timer.KillTimer();
}

bool RateBarChart::OnBarEvent(void* param) {
  auto* event = static_cast<TEventUI*>(param);
  // Always returns true. Only mouse enter and leave become notifications; other events return
  // early.
  if (!m_pHoverSender || !event) return true;
  const char* type = nullptr;
  if (event->Type == UIEVENT_MOUSEENTER) type = "btn_MOUSEENTER";
  if (event->Type == UIEVENT_MOUSELEAVE) type = "btn_MOUSELEAVE";
  if (!type || !m_pHoverSender->GetManager()) return true;
  // The bar goes in wParam as a pointer value.
  m_pHoverSender->GetManager()->SendNotify(m_pHoverSender, type, reinterpret_cast<WPARAM>(event->pSender), 0, true);
  return true;
}
