// The date field and its popup on the offscreen host, worked with real
// clicks and the wheel: the month shown on opening, the arrows, the wheel,
// a grey day of the next month followed by OK, cancel, OK without a
// selected day, the clamp of a day past its month, the popup under the
// field or above it near the bottom of the field's monitor, and a field
// whose window goes while its popup is open.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "shell/helpers_text.h"
#include "ui/calendar_ui.h"
#include "ui/calendar_wnd.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

SYSTEMTIME CalendarDate(int year, int month, int day) {
  SYSTEMTIME date;
  date.wYear = static_cast<std::uint16_t>(year);
  date.wMonth = static_cast<std::uint16_t>(month);
  date.wDay = static_cast<std::uint16_t>(day);
  return date;
}

std::string Text(const SYSTEMTIME& date) {
  return std::to_string(date.wYear) + "-" + std::to_string(date.wMonth) + "-" + std::to_string(date.wDay);
}

// A window with one date field, 40 pixels in from the left and `top` down.
class FieldWindow {
 public:
  FieldWindow(const SYSTEMTIME& date, int top = 40)
      : window_([this, date, top](CPaintManagerUI&) {
          auto* root = new ZVerticalBox;
          root->SetBkColor(0xffffffff);
          AddFixedHeightSpace(root, top);
          auto* row = new ZHorizontalBox;
          row->SetFixedHeight(CCalendarUI::kHeight);
          AddFixedWidthSpace(row, 40);
          field_ = new CCalendarUI(date);
          field_->SetName("dateField");
          row->Add(field_);
          root->Add(row);
          return root;
        }) {}

  bool Create(int width = 400, int height = 300) {
    if (!window_.CreateSized(width, height)) return false;
    driver_ = std::make_unique<WindowDriver>(window_);
    return true;
  }

  // Clicks the field; the popup it opened, or null.
  CCalendarWnd* Open() {
    EXPECT_TRUE(driver_->Click("dateField"));
    return field_->GetPopup();
  }

  TestWindow& Window() { return window_; }
  WindowDriver& Driver() { return *driver_; }
  CCalendarUI* Field() const { return field_; }

 private:
  CCalendarUI* field_ = nullptr;
  TestWindow window_;
  std::unique_ptr<WindowDriver> driver_;
};

// "day/kind" of the selected cell, "none" without one.
std::string Selected(const CCalendarWnd& popup) {
  const int index = popup.GetSelectedCell();
  if (index < 0) return "none";
  CCalendarDayUI* cell = popup.GetDayCell(index);
  return cell->GetText() + "/" + cell->GetUserData();
}

// The index of the first cell with this text and kind.
int CellOf(const CCalendarWnd& popup, const std::string& text, const std::string& kind) {
  for (int i = 0; i < kCalendarCells; ++i)
    if (popup.GetDayCell(i)->GetText() == text && popup.GetDayCell(i)->GetUserData() == kind) return i;
  return -1;
}

POINT CentreOfCell(const CCalendarWnd& popup, int index) {
  const RECT rc = popup.GetDayCell(index)->GetPos();
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

TEST(CalendarField, InitClampsTheDayAndShowsTheDateWithItsSize) {
  FieldWindow w(CalendarDate(2024, 4, 31));
  ASSERT_TRUE(w.Create());
  EXPECT_EQ(w.Field()->GetTime().wDay, 30);
  EXPECT_EQ(w.Field()->GetText(), "2024-4-30");
  w.Driver().Render();
  EXPECT_EQ(w.Field()->GetPos().Width(), CCalendarUI::kWidth);
  EXPECT_EQ(w.Field()->GetPos().Height(), CCalendarUI::kHeight);
  EXPECT_EQ(w.Field()->GetInterface("DateTime"), w.Field());

  w.Field()->SetTime(CalendarDate(2025, 1, 2));
  EXPECT_EQ(w.Field()->GetText(), "2025-1-2");
}

TEST(CalendarField, OpensOnTheFieldsMonthWithItsDaySelectedAndTheWeekdayHeader) {
  FieldWindow w(CalendarDate(2024, 5, 20));
  ASSERT_TRUE(w.Create());
  CCalendarWnd* popup = w.Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetHWND(), nullptr);
  EXPECT_EQ(popup->GetOwner(), w.Field());
  EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年5月");
  EXPECT_EQ(Selected(*popup), "20/cur");
  // 28 to 30 April lead May 2024.
  EXPECT_EQ(popup->GetDayCell(0)->GetText(), "28");
  EXPECT_EQ(popup->GetDayCell(0)->GetUserData(), "prev");
  EXPECT_EQ(popup->GetDayCell(3)->GetText(), "1");

  std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  EXPECT_EQ(popup->GetTodayLabel()->GetText(), "当前日期: " + std::to_string(today.tm_year + 1900) + "年" +
                                                   std::to_string(today.tm_mon + 1) + "月" +
                                                   std::to_string(today.tm_mday) + "日");

  // The header reads the process-wide one-character names, Sunday first.
  WindowDriver driver(*popup);
  std::string header;
  for (int i = 0; i < 7; ++i) header += g_weekDayOneCharNames[i];
  EXPECT_EQ(header, "日一二三四五六");
  CControlUI* sunday = driver.Manager().FindControl(POINT{10 + 17, 50 + 17});
  ASSERT_NE(sunday, nullptr);
  EXPECT_EQ(sunday->GetText(), "日");
  const RECT rc = popup->GetWindowRect();
  EXPECT_EQ(rc.Width(), CCalendarWnd::kWidth);
  EXPECT_EQ(rc.Height(), CCalendarWnd::kHeight);
}

TEST(CalendarField, ArrowsAndTheWheelChangeTheMonth) {
  FieldWindow w(CalendarDate(2024, 5, 20));
  ASSERT_TRUE(w.Create());
  CCalendarWnd* popup = w.Open();
  ASSERT_NE(popup, nullptr);
  WindowDriver driver(*popup);

  ASSERT_TRUE(driver.Click("calLeftBtn"));
  EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年4月");
  EXPECT_EQ(Selected(*popup), "1/cur");

  // Towards the user: the month after.
  driver.Wheel(CentreOfCell(*popup, 20), -1);
  EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年5月");
  EXPECT_EQ(Selected(*popup), "20/cur");
  driver.Wheel(CentreOfCell(*popup, 20), -1);
  EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年6月");
  driver.Wheel(CentreOfCell(*popup, 20), 1);
  EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年5月");

  for (int i = 0; i < 7; ++i) ASSERT_TRUE(driver.Click("calRightBtn"));
  EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年12月");
  ASSERT_TRUE(driver.Click("calRightBtn"));
  EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2025年1月");
  ASSERT_TRUE(driver.Click("calLeftBtn"));
  EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年12月");
  EXPECT_EQ(Text(w.Field()->GetTime()), "2024-5-20");
}

TEST(CalendarField, AGreyNextDayMovesOnAndOkWritesThatDate) {
  FieldWindow w(CalendarDate(2024, 5, 20));
  ASSERT_TRUE(w.Create());
  CCalendarWnd* popup = w.Open();
  ASSERT_NE(popup, nullptr);
  {
    WindowDriver driver(*popup);
    ASSERT_TRUE(driver.Click("calRightBtn"));  // June
    const int three = CellOf(*popup, "3", "next");
    ASSERT_GE(three, 0);
    ASSERT_TRUE(driver.Click(CentreOfCell(*popup, three)));
    EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年7月3日");
    EXPECT_EQ(Selected(*popup), "3/cur");
    EXPECT_EQ(popup->GetDayCell(popup->GetSelectedCell())->GetBkColor(), 0xffececec);

    // A day of the shown month only names it.
    ASSERT_TRUE(driver.Click(CentreOfCell(*popup, CellOf(*popup, "9", "cur"))));
    EXPECT_EQ(popup->GetMonthLabel()->GetText(), "2024年7月9日");
    ASSERT_TRUE(driver.Click(CentreOfCell(*popup, CellOf(*popup, "3", "cur"))));

    ASSERT_TRUE(driver.Click("calOkBtn"));
  }
  w.Driver().Pump();
  EXPECT_EQ(Text(w.Field()->GetTime()), "2024-7-3");
  EXPECT_EQ(w.Field()->GetText(), "2024-7-3");
  EXPECT_EQ(w.Field()->GetPopup(), nullptr);

  // The field still has the focus: a second click opens on the new date.
  CCalendarWnd* again = w.Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetMonthLabel()->GetText(), "2024年7月");
  EXPECT_EQ(Selected(*again), "3/cur");
}

TEST(CalendarField, CancelAndOkWithoutASelectedDayKeepTheDate) {
  FieldWindow w(CalendarDate(2024, 5, 20));
  ASSERT_TRUE(w.Create());
  CCalendarWnd* popup = w.Open();
  ASSERT_NE(popup, nullptr);
  {
    WindowDriver driver(*popup);
    ASSERT_TRUE(driver.Click(CentreOfCell(*popup, CellOf(*popup, "9", "cur"))));
    ASSERT_TRUE(driver.Click("calCancleBtn"));
  }
  w.Driver().Pump();
  EXPECT_EQ(w.Field()->GetPopup(), nullptr);
  EXPECT_EQ(Text(w.Field()->GetTime()), "2024-5-20");

  // A date set after Init whose day February lacks: nothing is selected,
  // and OK leaves the date alone instead of writing day 0.
  w.Field()->SetTime(CalendarDate(2024, 2, 30));
  popup = w.Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Selected(*popup), "none");
  {
    WindowDriver driver(*popup);
    ASSERT_TRUE(driver.Click("calOkBtn"));
  }
  w.Driver().Pump();
  EXPECT_EQ(Text(w.Field()->GetTime()), "2024-2-30");
}

TEST(CalendarField, LosingTheFocusClosesThePopup) {
  FieldWindow w(CalendarDate(2024, 5, 20));
  ASSERT_TRUE(w.Create());
  CCalendarWnd* popup = w.Open();
  ASSERT_NE(popup, nullptr);
  HWND hwnd = popup->GetHWND();
  win::SendMessage(hwnd, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(w.Field()->GetPopup(), nullptr);
  w.Driver().Pump();
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_EQ(Text(w.Field()->GetTime()), "2024-5-20");
}

TEST(CalendarField, ThePopupOpensUnderTheFieldOrAboveItNearTheBottomOfTheMonitor) {
  OffscreenHost::SetScreen({0, 0, 1280, 800}, 1.0);
  {
    FieldWindow w(CalendarDate(2024, 5, 20), 40);
    ASSERT_TRUE(w.Create(400, 300));
    CCalendarWnd* popup = w.Open();
    ASSERT_NE(popup, nullptr);
    const RECT field = w.Field()->GetPos();
    const RECT window = w.Window().GetWindowRect();
    const RECT rc = popup->GetWindowRect();
    EXPECT_EQ(rc.top, window.top + field.bottom + CCalendarWnd::kGapBelowField);
    EXPECT_EQ((rc.left + rc.right) / 2, window.left + (field.left + field.right) / 2);
  }
  {
    // The field sits 600 down a 700-high window: no room below on 800.
    FieldWindow w(CalendarDate(2024, 5, 20), 600);
    ASSERT_TRUE(w.Create(400, 700));
    CCalendarWnd* popup = w.Open();
    ASSERT_NE(popup, nullptr);
    const RECT field = w.Field()->GetPos();
    const RECT window = w.Window().GetWindowRect();
    const RECT rc = popup->GetWindowRect();
    EXPECT_EQ(rc.bottom, window.top + field.top - CCalendarWnd::kGapBelowField);
    EXPECT_EQ(rc.Height(), CCalendarWnd::kHeight);
  }
  OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0);
}

TEST(CalendarField, AFieldWhoseWindowGoesTakesItsOpenPopupAlong) {
  auto w = std::make_unique<FieldWindow>(CalendarDate(2024, 5, 20));
  ASSERT_TRUE(w->Create());
  CCalendarWnd* popup = w->Open();
  ASSERT_NE(popup, nullptr);
  HWND popupWindow = popup->GetHWND();
  w.reset();  // the owner window, its field and the owned popup go
  EXPECT_FALSE(win::IsWindow(popupWindow));
}

}  // namespace
