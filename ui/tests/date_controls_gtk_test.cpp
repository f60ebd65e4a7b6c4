// The date field with its popup open and the address picker with a
// province, city and district chosen (then with the district list dropped
// down), shown by the GTK host on the test display (Xvfb in CI). The
// pictures are kept as ui_calendar_popup.png, ui_address_picker.png and
// ui_address_picker_dropdown.png under $BRELO_TEST_ARTIFACTS; a few pixels
// are checked so that a blank window fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "testing/tree_paths.h"
#include "ui/address_control.h"
#include "ui/address_db.h"
#include "ui/calendar_ui.h"
#include "ui/calendar_wnd.h"
#include "ui/tests/gtk_snapshot.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::TestWindow;

// Returns the smallest rectangle covering both, so that one screenshot holds the host window and
// the popup or drop-down list that opens below it.
RECT Union(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Keeps what the screen shows in rc as <name>.png and checks it.
std::string Keep(const RECT& rc, const std::string& name, const std::function<std::string(GdkPixbuf*)>& check) {
  // Lets pending drawing reach the display before the screen is captured.
  xinput::Settle();
  GdkPixbuf* shot = xinput::Screenshot(rc);
  // With no screenshot, `check` is never called. Each failure is a phrase ending in "; ", so
  // callers compare the joined result with "".
  if (!shot) return name + ": no screenshot; ";
  std::string failure;
  if (!xinput::SavePng(shot, toolkit::testing::ArtifactPath(name + ".png"))) failure += name + ": not saved; ";
  failure += check(shot);
  // Released only after `check` has read its pixels.
  g_object_unref(shot);
  return failure;
}

// Settles up to 250 times while the condition is false. It then asks once more, so a condition
// that first holds after the last settle still counts.
bool Waits(const std::function<bool()>& done) {
  for (int i = 0; i < 250 && !done(); ++i) xinput::Settle();
  return done();
}

// Compares the three 8-bit channels separately. For example, 0x20A810 is near 0x19B200 at the
// default 24: red differs by 7, green by 10 and blue by 16.
bool Near(unsigned rgb, unsigned expected, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    const int a = (rgb >> shift) & 0xFF, b = (expected >> shift) & 0xFF;
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

TEST(DateControlsOnScreen, TheCalendarFieldWithItsPopupOpen) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  CCalendarUI* field = nullptr;
  TestWindow window([&field](CPaintManagerUI&) {
    auto* root = new ZVerticalBox;
    root->SetBkColor(0xffffffff);
    // The date field sits 20 pixels below the top and 20 pixels in from the left of the white
    // page.
    AddFixedHeightSpace(root, 20);
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(CCalendarUI::kHeight);
    AddFixedWidthSpace(row, 20);
    SYSTEMTIME date;
    date.wYear = 2024;
    date.wMonth = 5;
    date.wDay = 20;
    field = new CCalendarUI(date);
    field->SetName("dateField");
    row->Add(field);
    root->Add(row);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(310, 66));
  // SWP_NOSIZE keeps the 310x66 size while the window moves to 60,60.
  window.SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE);
  window.ShowWindow(true, true);
  ASSERT_TRUE(Waits([&] { return xinput::Viewable(window); }));

  // Lays the controls out so that GetPos is current. The click then goes to the field's centre in
  // screen coordinates: the window's origin plus the field's position inside it.
  field->GetManager()->UpdateLayout();
  const RECT rc = window.GetWindowRect();
  const RECT pos = field->GetPos();
  xinput::Click({rc.left + (pos.left + pos.right) / 2, rc.top + (pos.top + pos.bottom) / 2});
  ASSERT_TRUE(Waits([&] { return field->GetPopup() && xinput::Viewable(*field->GetPopup()); }));
  CCalendarWnd* popup = field->GetPopup();
  const RECT shown = popup->GetWindowRect();
  // The popup must open directly under the field on screen, lower by exactly the popup's gap.
  EXPECT_EQ(shown.top, rc.top + pos.bottom + CCalendarWnd::kGapBelowField);

  const RECT all = Union(rc, shown);
  const int selected = popup->GetSelectedCell();
  // A negative index stops the test before GetDayCell is asked for it.
  ASSERT_GE(selected, 0);
  const RECT cell = popup->GetDayCell(selected)->GetPos();
  std::string failure = Keep(all, "ui_calendar_popup", [&](GdkPixbuf* shot) {
    std::string bad;
    // Offset of the popup inside the combined shot; day cell positions are relative to the popup.
    const int dx = shown.left - all.left, dy = shown.top - all.top;
    // The selected day (20) in green, an unselected day of May light grey,
    // the OK button blue, the page white.
    if (!Near(uitest::PixelAt(shot, dx + cell.left + 3, dy + cell.top + 3), 0x19B200)) bad += "no green day; ";
    // Uses cell 10, or cell 11 when 10 is the selected one, so the grey check never lands on the
    // green day.
    const RECT other = popup->GetDayCell(selected == 10 ? 11 : 10)->GetPos();
    if (!Near(uitest::PixelAt(shot, dx + other.left + 3, dy + other.top + 3), 0xECECEC, 6)) bad += "no grey day; ";
    if (!Near(uitest::PixelAt(shot, dx + 75 + 4, dy + 366 + 10 + 12), 0x2F7CF6)) bad += "no blue OK; ";
    // The white page is held to a tolerance of 6 instead of the default 24.
    if (!Near(uitest::PixelAt(shot, dx + 135, dy + 400), 0xFFFFFF, 6)) bad += "no white page; ";
    return bad;
  });
  EXPECT_EQ(failure, "");
  window.Close(0);
  xinput::Settle();
}

class PickerOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    // Each picker test needs the region lists loaded here, because the builder hands them to the
    // picker.
    ASSERT_TRUE(LoadRegionLists(testenv::BuildPath(BRELO_ADDRESS_DB), regions_));
  }

  // Items are matched with two leading spaces before the name. The first match is selected and
  // SelectItem's result is returned; no match gives false.
  static bool Choose(ZComboUI* combo, const std::string& name) {
    for (int i = 0; i < combo->GetCount(); ++i)
      if (combo->GetItemAt(i)->GetText() == "  " + name) return combo->SelectItem(i);
    return false;
  }

  // Keeps the built picker in picker_, so tests and checks can reach its combos after the window
  // is built.
  TestWindow::Builder Build() {
    return [this](CPaintManagerUI& pm) {
      pm.AddFont("微软雅黑", 12, false, false, false);
      pm.AddFont("微软雅黑", 13, false, false, false);
      auto* root = new ZVerticalBox;
      root->SetBkColor(0xffffffff);
      root->SetInset({20, 20, 20, 20});
      picker_ = new AddressControl;
      picker_->UseRegions(regions_);
      picker_->SetComboWidth(130);
      picker_->SetFixedHeight(35);
      root->Add(picker_);
      return root;
    };
  }

  sRegionLists regions_;
  AddressControl* picker_ = nullptr;
};

TEST_F(PickerOnScreen, AProvinceCityAndDistrictChosen) {
  std::string failure = uitest::SnapshotWindow(
      "ui_address_picker", 470, 75, Build(),
      [this](TestWindow&) {
        EXPECT_TRUE(Choose(picker_->GetProvinceCombo(), "广东省"));
        EXPECT_TRUE(Choose(picker_->GetCityCombo(), "广州市"));
        EXPECT_TRUE(Choose(picker_->GetDistrictCombo(), "天河区"));
        // The area code the picker reports for these three choices.
        EXPECT_EQ(picker_->GetAreaCode(), 440106);
      },
      [this](GdkPixbuf* shot) {
        std::string bad;
        const RECT district = picker_->GetDistrictCombo()->GetPos();
        // Each combo's face: a grey border on white.
        if (uitest::PixelAt(shot, district.left + 40, district.top + 17) != 0xFFFFFF) bad += "no white combo; ";
        if (Near(uitest::PixelAt(shot, district.left, district.top + 17), 0xFFFFFF, 8)) bad += "no border; ";
        return bad;
      });
  EXPECT_EQ(failure, "");
}

TEST_F(PickerOnScreen, TheDistrictListDroppedDown) {
  TestWindow window(Build(), "SnapshotWindow");
  ASSERT_TRUE(window.CreateSized(470, 75));
  window.SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE);
  window.ShowWindow(true, true);
  ASSERT_TRUE(Waits([&] { return xinput::Viewable(window); }));
  ASSERT_TRUE(Choose(picker_->GetProvinceCombo(), "广东省"));
  ASSERT_TRUE(Choose(picker_->GetCityCombo(), "广州市"));
  ASSERT_TRUE(Choose(picker_->GetDistrictCombo(), "天河区"));
  xinput::Settle();

  ZComboUI* district = picker_->GetDistrictCombo();
  district->GetManager()->UpdateLayout();
  const RECT rc = window.GetWindowRect();
  const RECT pos = district->GetPos();
  // A click on the district combo's centre opens its drop-down window, which is awaited next.
  xinput::Click({rc.left + (pos.left + pos.right) / 2, rc.top + (pos.top + pos.bottom) / 2});
  ASSERT_TRUE(Waits([&] { return district->GetDropWindow() && xinput::Viewable(*district->GetDropWindow()); }));
  const RECT list = district->GetDropWindow()->GetWindowRect();
  const RECT all = Union(rc, list);
  std::string failure = Keep(all, "ui_address_picker_dropdown", [&](GdkPixbuf* shot) {
    std::string bad;
    // The chosen row is tinted; the list below the combo is white.
    CControlUI* chosen = district->GetItemAt(district->GetCurSel());
    const RECT row = chosen->GetPos();
    const int dx = list.left - all.left, dy = list.top - all.top;
    if (!Near(uitest::PixelAt(shot, dx + row.left + 3, dy + row.top + 3), 0xF3F3F3, 4)) bad += "chosen row plain; ";
    // The list may start at most one pixel above the combo's bottom edge.
    if (list.top < rc.top + pos.bottom - 1) bad += "list not below the combo; ";
    return bad;
  });
  EXPECT_EQ(failure, "");
  // Closes with 0 and settles, so the window is gone from the display before the next test opens
  // its own.
  window.Close(0);
  xinput::Settle();
}

}  // namespace
