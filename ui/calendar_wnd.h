// CCalendarWnd: the month popup of a date field (CCalendarUI). A borderless
// 270 x 420 window owned by the field's window, placed under the field (or
// above it when the field's monitor has no room below): a title with the
// month and arrows, the weekday header, 6 x 7 day cells, today's date, OK
// and cancel. OK writes the selected day into the field; losing the focus
// closes the popup, which then deletes itself.
//
// Which cells show which days, which one is selected and where the arrows,
// the wheel and a grey day lead is CalendarPage's rule (calendar_dates.h);
// this window mirrors the page onto its controls.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "ui/base_dialog.h"
#include "ui/calendar_dates.h"

class CCalendarUI;

// A day cell: an option of the group "CalGRP" whose background turns to the
// selected colour while it is selected.
class CCalendarDayUI : public COptionUI {
 public:
  void SetSelectedBkColor(DWORD color) { m_dwSelectedBkColor = color; }
  DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
  void PaintBkColor(cairo_t* hDC) override;

 private:
  DWORD m_dwSelectedBkColor = 0;
};

class CCalendarWnd : public ZBaseDialog {
 public:
  static constexpr int kWidth = 270;
  static constexpr int kHeight = 420;
  static constexpr int kGapBelowField = 5;
  static constexpr int kBottomMargin = 20;
  static constexpr DWORD kTextColor = 0xff19b200;

  CCalendarWnd();
  ~CCalendarWnd() override;

  std::string GetWindowClassName() const override { return "CalendarWnd"; }

  // Opens the popup for the field, or shows it again with the field's date.
  void Popup(CCalendarUI* field);

  // Where the popup's top-left corner goes: centred under the field (its
  // rectangle inside its window, the window's screen origin), or above it
  // when the bottom would come within kBottomMargin of the work area's
  // bottom.
  static POINT PlacePopup(const RECT& field, POINT windowOrigin, const RECT& workArea);

  // ---- what the field and tests look at ----
  CCalendarUI* GetOwner() const { return m_pOwner; }
  void DropOwner() { m_pOwner = nullptr; }
  const CalendarPage& GetPage() const { return m_page; }
  CLabelUI* GetMonthLabel() const { return m_pMonthLabel; }
  CLabelUI* GetTodayLabel() const { return m_pTodayLabel; }
  CCalendarDayUI* GetDayCell(int index) const;
  // The index of the selected day cell, -1 when none is.
  int GetSelectedCell() const;

  // ---- dialog base ----
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

 private:
  CControlUI* BuildTitleRow();
  CControlUI* BuildWeekDayRow();
  CControlUI* BuildGrid();
  CControlUI* BuildButtonRow();
  CButtonUI* MakeArrow(const std::string& name, const std::string& file);

  // Shows the page on the cells: texts, colours, user data, the selection.
  void FillMonth();
  void PrevMonth();
  void NextMonth();
  void OnDaySelected(int cell);
  void Accept();
  void DetachFromOwner();

  SYSTEMTIME m_date;
  CCalendarUI* m_pOwner = nullptr;
  CalendarPage m_page{SYSTEMTIME{}};
  CLabelUI* m_pMonthLabel = nullptr;
  CLabelUI* m_pTodayLabel = nullptr;
  std::string m_sResourcePath;
  std::vector<CCalendarDayUI*> m_cells;
  bool m_bFilling = false;  // selections made by FillMonth are not the user's
};
