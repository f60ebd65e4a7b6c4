// The bar chart of the report page's analysis and mastery panels: a rate
// per question as a vertical bar on a 0-100 axis, bars growing from the x
// axis in a short animation, the bar row scrolling sideways under fixed
// axes. Both panels build the same frame; only the caption and the suffix
// of the control names differ.
//
// A bar column is a box whose bar area carries the bar's target height in
// its tag; the bar itself carries its current height in its tag, so a
// panel (and a test) reads both off the tree.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "shell/ztimer.h"

// The bar of a rate of 1 (100 on the axis); the axis' rows are 38 high.
inline constexpr int kRateBarFullHeight = 381;
inline constexpr int kRateColumnWidth = 40;
inline constexpr int kRateChartHeight = 470;
inline constexpr UINT kRateBarTimerMs = 1;

// trunc(fraction × 381): the pixel height of a bar for a rate of 0 to 1
// (a 25 % bar ends at 25 on the axis).
int RateBarTarget(float fraction);
// One animation tick: a bar grows by a twentieth of its target, at least a
// pixel (a target below 20 would never grow), and stops at the target.
int GrowRateBar(int current, int target);
// Columns × 40 plus the bar row's insets.
int RateChartContentWidth(int columns);

// A bar: a button that paints another background colour under the pointer.
class CRateBarUI : public CButtonUI {
 public:
  static constexpr DWORD kColor = 0xff31bd0c;
  static constexpr DWORD kHotColor = 0xfffefe00;

  CRateBarUI();
  std::string GetClass() const override { return "RateBarUI"; }
  void PaintBkColor(cairo_t* hDC) override;

  // The height the animation grows it to (its bar area's tag).
  int GetTargetHeight() const;
  int GetCurrentHeight() const { return static_cast<int>(GetTag()); }
};

class RateBarChart final : public ITimer {
 public:
  // The bar row and the three spacers: the grid's, the x caption's and the
  // y axis' (10 px each, shown while the bar row's scroll bar shows, so the
  // axes stay level with the bars above it).
  static constexpr char kBarRowName[] = "ui_horbox_pshowhorlayer_showdetail";
  static constexpr char kGridSpacerName[] = "ui_con_pconspace";
  static constexpr char kCaptionSpacerName[] = "ui_con_pconspace_1";
  static constexpr char kAxisSpacerName[] = "ui_con_pconspace_2";

  RateBarChart();
  ~RateBarChart();
  RateBarChart(const RateBarChart&) = delete;
  RateBarChart& operator=(const RateBarChart&) = delete;

  // Adds the caption label ("错误率", "掌握率") and the 470-high chart box
  // to `parent`; the names get `nameSuffix` ("" or "_knowrate").
  void Build(CContainerUI* parent, const std::string& caption, const std::string& nameSuffix);

  // Bars' mouse enter and leave become the notifications "btn_MOUSEENTER"
  // and "btn_MOUSELEAVE" of `sender`, sent asynchronously with the bar in
  // wParam. Without a sender the bars only change colour.
  void SetHoverSender(CControlUI* sender) { m_pHoverSender = sender; }

  // Removes every column; the animation list is emptied (a running timer
  // stops at its next tick unless bars are added).
  void Clear();
  // A column at the end of the row: the bar for `fraction` (0 to 1) over
  // `label`; the bar's user data is `userData`. Starts the animation.
  CRateBarUI* AddBar(const std::string& label, float fraction, const std::string& userData = {});

  // Sets the bar row's horizontal scroll range (the panels' own rules),
  // shows the bar while there is something to scroll and the spacers with
  // it.
  void SetScrollRange(int range);

  // One animation step; the timer ends when every bar stands at its target.
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;
  void Step();

  bool IsAnimating() const { return m_timer.nTimerId != 0; }
  UINT_PTR GetTimerId() const { return m_timer.nTimerId; }
  CHorizontalLayoutUI* GetBarRow() const { return m_pBarRow; }
  CLabelUI* GetCaption() const { return m_pCaption; }
  const std::array<CControlUI*, 3>& GetSpacers() const { return m_spacers; }
  const std::vector<CRateBarUI*>& GetBars() const { return m_bars; }

 private:
  CControlUI* BuildAxisColumn(const std::string& suffix);
  CControlUI* BuildPlot(const std::string& suffix);
  CControlUI* BuildCaptionColumn(const std::string& suffix);
  bool OnBarEvent(void* param);
  void SyncSpacers();

  std::string m_sSkinPath;
  CLabelUI* m_pCaption = nullptr;
  CHorizontalLayoutUI* m_pBarRow = nullptr;
  std::array<CControlUI*, 3> m_spacers{};
  std::vector<CRateBarUI*> m_bars;
  CControlUI* m_pHoverSender = nullptr;
  ZTimer m_timer{this};
};
