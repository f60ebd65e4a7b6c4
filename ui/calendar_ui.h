// CCalendarUI: a date field. A 100 x 26 label showing its date as
// "%d-%d-%d" with a small calendar icon at the right; focusing or clicking
// it opens its month popup (CCalendarWnd), whose OK writes a new date back
// through SetTime. The owner page reads the date with GetTime.
#pragma once

#include <string>

#include "platform/toolkit/label.h"
#include "ui/calendar_dates.h"

class CCalendarWnd;

class CCalendarUI : public CLabelUI {
 public:
  static constexpr int kWidth = 100;
  static constexpr int kHeight = 26;

  explicit CCalendarUI(const SYSTEMTIME& date);
  ~CCalendarUI() override;

  std::string GetClass() const override;  // "CalendarUI"
  void* GetInterface(const std::string& name) override;  // "DateTime"
  UINT GetControlFlags() const override;

  // Stores the date and shows it as "%d-%d-%d".
  void SetTime(const SYSTEMTIME& date);
  const SYSTEMTIME& GetTime() const { return m_date; }

  // Clamps a day past the end of its month, takes the field's size, icon
  // and text.
  void Init() override;
  void DoEvent(TEventUI& event) override;

  // The open popup, null when none is; the popup clears it when it goes.
  CCalendarWnd* GetPopup() const { return m_pPopup; }
  void ForgetPopup() { m_pPopup = nullptr; }

 private:
  void OpenPopup();

  SYSTEMTIME m_date;
  CCalendarWnd* m_pPopup = nullptr;
};
