// The address picker: the generated config/address.db checked row by row
// (unique codes, every parent present, codes under their parents'), the
// loader on broken files, and the three combos in an offscreen window on
// the generated database and on a small one where one city name stands in
// two provinces: when the owner is told, which code it reads, which
// districts show, and the reset by the province placeholder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/sqlbox/db_obj.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/address_control.h"
#include "ui/address_db.h"
#include "ui/z_layout_helpers.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// The statics load the generated database once per process, but the EXPECT runs on every call, so
// each test that uses the lists fails if that one load failed; the lists are returned either way,
// possibly empty.
const sRegionLists& Generated() {
  static sRegionLists lists;
  static bool loaded = LoadRegionLists(testenv::BuildPath(BRELO_ADDRESS_DB), lists);
  EXPECT_TRUE(loaded) << testenv::BuildPath(BRELO_ADDRESS_DB);
  return lists;
}

// rfind from position 0 can only match at the very start, so this is a prefix test; an empty
// prefix is always true.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(AddressDb, TheGeneratedDatabaseHoldsEveryLevelWithUniqueCodesUnderTheirParents) {
  const sRegionLists& lists = Generated();
  ASSERT_EQ(lists.provinces.size(), 34u);
  ASSERT_GT(lists.cities.size(), 300u);
  ASSERT_GT(lists.districts.size(), 2500u);

  // One set holds the codes of all three levels, so a code repeated across levels fails as well as
  // one repeated within a level.
  std::set<std::string> codes;
  std::map<int, std::string> provinces, cities;
  for (const sRegionRecord& p : lists.provinces) {
    EXPECT_EQ(p.code.size(), 2u) << p.code;
    EXPECT_TRUE(codes.insert(p.code).second) << p.code;
    // Keyed by numeric code because a city's parent field is an int, e.g. 44 for province code
    // "44".
    provinces[std::stoi(p.code)] = p.name;
  }
  // A sample of province codes that must be present, among them the four in direct below.
  for (int code : {11, 12, 31, 44, 50, 71, 81, 82}) EXPECT_TRUE(provinces.count(code)) << code;

  // Provinces whose cities are expected to have six-digit codes instead of four.
  const std::set<int> direct{11, 12, 31, 50};
  for (const sRegionRecord& c : lists.cities) {
    EXPECT_TRUE(codes.insert(c.code).second) << c.code;
    ASSERT_TRUE(provinces.count(c.parent)) << c.code << " under " << c.parent;
    // The parent printed as text must begin the code: parent 44 accepts city "4401".
    EXPECT_TRUE(StartsWith(c.code, std::to_string(c.parent))) << c.code;
    // The municipalities' districts are their second level; "市辖区" and
    // "县" are no rows.
    EXPECT_EQ(c.code.size(), direct.count(c.parent) ? 6u : 4u) << c.code;
    EXPECT_NE(c.name, "市辖区");
    EXPECT_NE(c.name, "县");
    cities[std::stoi(c.code)] = c.name;
  }
  for (const sRegionRecord& d : lists.districts) {
    EXPECT_TRUE(codes.insert(d.code).second) << d.code;
    // Districts must hang under a city read above, not under a province, and must carry six
    // digits.
    ASSERT_TRUE(cities.count(d.parent)) << d.code << " under " << d.parent;
    EXPECT_EQ(d.code.size(), 6u) << d.code;
    EXPECT_TRUE(StartsWith(d.code, std::to_string(d.parent))) << d.code;
  }
  for (const auto& [code, name] : cities) EXPECT_NE(std::to_string(code).substr(0, 2), "00");
}

// ---- small databases ----------------------------------------------------------

struct RegionRow {
  // Only these five fields are written; MakeDb puts them in columns 0, 1, 3, 4 and 8.
  std::string code, name, province, city, level;
};

// A "ptregion" of `columns` columns (0 code, 1 name, 3 province, 4 city,
// 8 level when there are nine).
std::string MakeDb(const std::string& name, const std::vector<RegionRow>& rows, int columns = 9) {
  // A fresh temporary directory per call, so databases with the same name do not collide.
  const std::string path = testenv::MakeTempDir("addr") + "/" + name;
  ZDbObj db;
  EXPECT_EQ(db.Open(path), 0);
  std::string definition;
  // Gives "c0 TEXT, c1 TEXT, ..." with one entry per column; columns = 3 yields "c0 TEXT, c1 TEXT,
  // c2 TEXT".
  for (int i = 0; i < columns; ++i) definition += (i ? ", c" : "c") + std::to_string(i) + " TEXT";
  EXPECT_TRUE(ZDbObj::IsOk(db.CreateTable("ptregion", definition)));
  for (const RegionRow& row : rows) {
    // Nine values in column order, with columns 2, 5, 6 and 7 left empty.
    SqlParams values{row.code, row.name, std::string(), row.province, row.city, std::string(), std::string(),
                     std::string(), row.level};
    // With fewer than nine columns the tail is dropped; at 8 the level column goes, which is what
    // the broken-file cases rely on.
    values.resize(columns);
    EXPECT_TRUE(ZDbObj::IsOk(db.InsertValue("ptregion", values)));
  }
  // Closed before the path is returned, so the loader opens a finished file.
  db.Close();
  return path;
}

// Two provinces, each with a city named "省直辖县级行政区划" of its own
// districts, listed first for 41 so that a lookup by name finds 41's.
std::vector<RegionRow> TwinCityRows() {
  // The two last rows have a level of "x" and of "4", which the loader must skip; only levels 1, 2
  // and 3 count.
  return {
      {"41", "甲省", "", "", "1"},
      {"42", "乙省", "", "", "1"},
      {"4101", "甲市", "41", "", "2"},
      {"4190", "省直辖县级行政区划", "41", "", "2"},
      {"4290", "省直辖县级行政区划", "42", "", "2"},
      {"410101", "甲区", "41", "4101", "3"},
      {"419001", "济源市", "41", "4190", "3"},
      {"429004", "仙桃市", "42", "4290", "3"},
      {"429005", "潜江市", "42", "4290", "3"},
      {"99", "bad level", "", "", "x"},
      {"98", "level four", "", "", "4"},
  };
}

TEST(AddressDb, ReadsRowsByLevelInTableOrderAndSkipsOtherLevels) {
  sRegionLists lists;
  // Expected counts 2, 3 and 4 leave out the two odd-level rows; indexes follow table order, and
  // each parent code is read as an int (4290's parent is 42).
  ASSERT_TRUE(LoadRegionLists(MakeDb("twin.db", TwinCityRows()), lists));
  ASSERT_EQ(lists.provinces.size(), 2u);
  EXPECT_EQ(lists.provinces[1].name, "乙省");
  ASSERT_EQ(lists.cities.size(), 3u);
  EXPECT_EQ(lists.cities[2].code, "4290");
  EXPECT_EQ(lists.cities[2].parent, 42);
  ASSERT_EQ(lists.districts.size(), 4u);
  EXPECT_EQ(lists.districts[3].name, "潜江市");
  EXPECT_EQ(lists.districts[3].parent, 4290);
}

TEST(AddressDb, BrokenFilesLeaveTheListsEmpty) {
  const std::string dir = testenv::MakeTempDir("broken");
  // 4096 bytes of 'x' make a file that exists but is no database.
  testenv::WriteFile(dir + "/garbage.db", std::string(4096, 'x'));
  ZDbObj other;
  ASSERT_EQ(other.Open(dir + "/other.db"), 0);
  // A valid database whose only table is not "ptregion".
  ASSERT_TRUE(ZDbObj::IsOk(other.CreateTable("regions", "code TEXT")));
  other.Close();

  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"missing file", dir + "/absent.db"},
      {"not a database", dir + "/garbage.db"},
      {"no ptregion table", dir + "/other.db"},
      {"eight columns", MakeDb("eight.db", TwinCityRows(), 8)},
  };
  for (const Case& c : cases) {
    sRegionLists lists;
    // A stale entry shows that a failed load empties the lists instead of leaving their old
    // contents.
    lists.provinces.push_back({"11", "old", 1, 0});
    EXPECT_FALSE(LoadRegionLists(c.path, lists)) << c.what;
    EXPECT_TRUE(lists.provinces.empty() && lists.cities.empty() && lists.districts.empty()) << c.what;
  }
  // Looking is not creating.
  EXPECT_FALSE(std::filesystem::exists(dir + "/absent.db"));
}

// Uses process-wide state: it expects no earlier call in the process to have loaded a database, so
// the absent path fails and leaves the regions empty. After the first good load, later opens of
// other files still answer true but keep 34 provinces, not the twin database's 2.
TEST(AddressDb, OpenAddressDbLoadsOnceAndKeepsTheFirstGoodLoad) {
  const std::string absent = testenv::MakeTempDir("none") + "/address.db";
  EXPECT_FALSE(OpenAddressDbAt(absent));
  EXPECT_TRUE(GetAddressRegions().provinces.empty());
  ASSERT_TRUE(OpenAddressDbAt(testenv::BuildPath(BRELO_ADDRESS_DB)));
  const size_t provinces = GetAddressRegions().provinces.size();
  EXPECT_EQ(provinces, 34u);
  EXPECT_TRUE(OpenAddressDbAt(MakeDb("twin.db", TwinCityRows())));
  EXPECT_TRUE(AddressControl::OpenAddressDb());
  EXPECT_EQ(GetAddressRegions().provinces.size(), provinces);
}

// ---- the picker in a window ----------------------------------------------------------

class PickerWindow {
 public:
  // The builder captures this and regions by reference, so both must still be alive whenever
  // TestWindow calls it; it records the picker in picker_.
  explicit PickerWindow(const sRegionLists& regions)
      : window_([this, &regions](CPaintManagerUI&) {
          auto* root = new ZVerticalBox;
          picker_ = new AddressControl;
          picker_->SetName("picker");
          picker_->UseRegions(regions);
          picker_->SetComboWidth(130);
          picker_->SetFixedHeight(35);
          root->Add(picker_);
          return root;
        }) {}

  bool Create() {
    // The driver is made only after the window exists.
    if (!window_.CreateSized(500, 300)) return false;
    driver_ = std::make_unique<WindowDriver>(window_);
    return true;
  }

  // Chooses the row with this name (after the two blanks), as a click in
  // the drop-down would.
  bool Choose(ZComboUI* combo, const std::string& name) {
    // Rows carry a two-space prefix, so the name is matched with it; the first match is selected
    // and any notice it causes is counted by TakeNotices.
    for (int i = 0; i < combo->GetCount(); ++i)
      if (combo->GetItemAt(i)->GetText() == "  " + name) return combo->SelectItem(i);
    ADD_FAILURE() << "no row " << name << " in " << combo->GetName();
    return false;
  }

  // How often the owner was told, since the last call.
  int TakeNotices() {
    int count = 0;
    // Notifications are kept as "<type>:<name>" strings; only the picker's select-change counts,
    // and clearing makes the next call count only newer ones.
    for (const std::string& n : window_.notifications)
      if (n == std::string(kAddressSelectChange) + ":picker") ++count;
    window_.notifications.clear();
    return count;
  }

  AddressControl* Picker() const { return picker_; }
  TestWindow& Window() { return window_; }
  WindowDriver& Driver() { return *driver_; }

 private:
  AddressControl* picker_ = nullptr;
  TestWindow window_;
  std::unique_ptr<WindowDriver> driver_;
};

// Texts as shown, two-space prefix included, with the placeholder at index 0.
std::vector<std::string> Rows(ZComboUI* combo) {
  std::vector<std::string> rows;
  for (int i = 0; i < combo->GetCount(); ++i) rows.push_back(combo->GetItemAt(i)->GetText());
  return rows;
}

TEST(AddressPicker, StartsWithPlaceholdersTheDistrictComboHiddenAndNoCode) {
  PickerWindow w(Generated());
  ASSERT_TRUE(w.Create());
  AddressControl* picker = w.Picker();
  EXPECT_EQ(picker->GetProvinceCombo()->GetText(), "  学校所在城市");
  // 35 is the placeholder plus the 34 provinces.
  EXPECT_EQ(picker->GetProvinceCombo()->GetCount(), 35);
  EXPECT_EQ(picker->GetCityCombo()->GetText(), "  所在区");
  // The city combo stays disabled until a province is chosen.
  EXPECT_FALSE(picker->GetCityCombo()->IsEnabled());
  EXPECT_FALSE(picker->GetDistrictCombo()->IsVisible());
  EXPECT_EQ(picker->GetProvinceCombo()->GetFixedWidth(), 130);
  EXPECT_EQ(picker->GetAreaCode(), 0);
  EXPECT_EQ(w.TakeNotices(), 0);
}

TEST(AddressPicker, AMunicipalityIsCompleteAtItsDistrictInTheCityCombo) {
  PickerWindow w(Generated());
  ASSERT_TRUE(w.Create());
  AddressControl* picker = w.Picker();
  ASSERT_TRUE(w.Choose(picker->GetProvinceCombo(), "北京市"));
  EXPECT_FALSE(picker->GetDistrictCombo()->IsVisible());
  EXPECT_TRUE(picker->GetCityCombo()->IsEnabled());
  EXPECT_EQ(picker->GetCityCombo()->GetText(), "  所在区");
  EXPECT_EQ(Rows(picker->GetCityCombo()).size(), 17u);  // the placeholder and Beijing's 16 districts
  // Choosing a province alone is not a complete address, so the owner is not told and no code is
  // set.
  EXPECT_EQ(w.TakeNotices(), 0);
  EXPECT_EQ(picker->GetAreaCode(), 0);

  ASSERT_TRUE(w.Choose(picker->GetCityCombo(), "海淀区"));
  EXPECT_EQ(w.TakeNotices(), 1);
  // Choosing the district completes it: one notice, and the area code is the district's code.
  EXPECT_EQ(picker->GetAreaCode(), 110108);
}

TEST(AddressPicker, AProvinceWithDistrictsIsCompleteAtTheDistrict) {
  PickerWindow w(Generated());
  ASSERT_TRUE(w.Create());
  AddressControl* picker = w.Picker();
  ASSERT_TRUE(w.Choose(picker->GetProvinceCombo(), "广东省"));
  EXPECT_TRUE(picker->GetDistrictCombo()->IsVisible());
  EXPECT_TRUE(picker->GetCityCombo()->IsEnabled());
  EXPECT_EQ(picker->GetCityCombo()->GetText(), "  所在区");
  // For a province with districts the district combo shows but stays disabled until a city is
  // chosen.
  EXPECT_FALSE(picker->GetDistrictCombo()->IsEnabled());
  EXPECT_EQ(picker->GetDistrictCombo()->GetText(), "  所在地");

  ASSERT_TRUE(w.Choose(picker->GetCityCombo(), "广州市"));
  // A city is not complete here either; only the district choice notifies.
  EXPECT_EQ(w.TakeNotices(), 0);
  EXPECT_TRUE(picker->GetDistrictCombo()->IsEnabled());
  EXPECT_EQ(picker->GetAreaCode(), 0);
  ZComboUI* districts = picker->GetDistrictCombo();
  ASSERT_EQ(districts->GetCount(), 12);  // the placeholder and Guangzhou's 11
  // Each district row's tag holds its code, which must begin with Guangzhou's city code 4401.
  for (int i = 1; i < districts->GetCount(); ++i)
    EXPECT_EQ(std::to_string(districts->GetItemAt(i)->GetTag()).substr(0, 4), "4401");

  ASSERT_TRUE(w.Choose(districts, "天河区"));
  EXPECT_EQ(w.TakeNotices(), 1);
  EXPECT_EQ(picker->GetAreaCode(), 440106);

  // The province placeholder again resets and disables both.
  ASSERT_TRUE(picker->GetProvinceCombo()->SelectItem(0));
  EXPECT_FALSE(picker->GetCityCombo()->IsEnabled());
  // Selection 0 is the placeholder row in both combos.
  EXPECT_EQ(picker->GetCityCombo()->GetCurSel(), 0);
  EXPECT_FALSE(picker->GetDistrictCombo()->IsEnabled());
  EXPECT_EQ(picker->GetDistrictCombo()->GetCurSel(), 0);
  EXPECT_EQ(picker->GetAreaCode(), 0);
  // The reset clears the code without telling the owner.
  EXPECT_EQ(w.TakeNotices(), 0);
}

TEST(AddressPicker, OneCityNameInTwoProvincesShowsEachProvincesOwnDistricts) {
  sRegionLists twin;
  // In the twin database province 41's city of that name comes first, so the districts shown must
  // depend on the chosen province and not on the city name alone.
  ASSERT_TRUE(LoadRegionLists(MakeDb("twin.db", TwinCityRows()), twin));
  PickerWindow w(twin);
  ASSERT_TRUE(w.Create());
  AddressControl* picker = w.Picker();
  ASSERT_TRUE(w.Choose(picker->GetProvinceCombo(), "乙省"));
  ASSERT_TRUE(w.Choose(picker->GetCityCombo(), "省直辖县级行政区划"));
  // The placeholder heads the list, followed by only 42's two districts.
  EXPECT_EQ(Rows(picker->GetDistrictCombo()), (std::vector<std::string>{"  所在地", "  仙桃市", "  潜江市"}));
  ASSERT_TRUE(w.Choose(picker->GetDistrictCombo(), "潜江市"));
  EXPECT_EQ(picker->GetAreaCode(), 429005);

  // Choosing the other province refills the city list, which is why the city is chosen again.
  ASSERT_TRUE(w.Choose(picker->GetProvinceCombo(), "甲省"));
  ASSERT_TRUE(w.Choose(picker->GetCityCombo(), "省直辖县级行政区划"));
  // Only 41's one district, none of 42's.
  EXPECT_EQ(Rows(picker->GetDistrictCombo()), (std::vector<std::string>{"  所在地", "  济源市"}));

  // The same on the generated data: Hubei's list, not Henan's.
  PickerWindow real(Generated());
  ASSERT_TRUE(real.Create());
  ASSERT_TRUE(real.Choose(real.Picker()->GetProvinceCombo(), "湖北省"));
  ASSERT_TRUE(real.Choose(real.Picker()->GetCityCombo(), "省直辖县级行政区划"));
  ZComboUI* districts = real.Picker()->GetDistrictCombo();
  ASSERT_GT(districts->GetCount(), 1);
  // Every row must begin with 4290, the city of that name under 42.
  for (int i = 1; i < districts->GetCount(); ++i)
    EXPECT_EQ(std::to_string(districts->GetItemAt(i)->GetTag()).substr(0, 4), "4290");
}

TEST(AddressPicker, WithoutRegionsOnlyThePlaceholdersShow) {
  sRegionLists none;
  // Eight columns make the load fail and leave the lists empty; the picker is still built on them.
  EXPECT_FALSE(LoadRegionLists(MakeDb("eight.db", TwinCityRows(), 8), none));
  PickerWindow w(none);
  ASSERT_TRUE(w.Create());
  // No region rows at all, only the placeholders.
  EXPECT_EQ(Rows(w.Picker()->GetProvinceCombo()), std::vector<std::string>{"  学校所在城市"});
  EXPECT_EQ(Rows(w.Picker()->GetCityCombo()), std::vector<std::string>{"  所在区"});
  EXPECT_EQ(w.Picker()->GetAreaCode(), 0);
}

TEST(AddressPicker, AChoiceClickedInTheDropDownFillsTheCities) {
  PickerWindow w(Generated());
  ASSERT_TRUE(w.Create());
  ZComboUI* provinces = w.Picker()->GetProvinceCombo();
  // Clicking the province combo by its name opens its drop-down window.
  ASSERT_TRUE(w.Driver().Click(std::string(AddressControl::kProvinceComboName)));
  CComboWnd* drop = provinces->GetDropWindow();
  ASSERT_NE(drop, nullptr);
  WindowDriver list(*drop);
  list.Render();  // lays the rows out in the drop-down
  // Index 0 is the placeholder, so index 2 is the second province; the ASSERT checks it is 天津市.
  CControlUI* tianjin = provinces->GetItemAt(2);
  ASSERT_EQ(tianjin->GetText(), "  天津市");
  // After the drop-down's render, the row's position is in the drop-down's coordinates, and the
  // click lands at the row's centre.
  const RECT row = tianjin->GetPos();
  ASSERT_TRUE(list.Click(POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2}));
  // Runs the owner window's pending messages so the click's selection has taken effect before the
  // checks.
  w.Driver().Pump();
  EXPECT_EQ(provinces->GetText(), "  天津市");
  EXPECT_FALSE(w.Picker()->GetDistrictCombo()->IsVisible());
  ASSERT_GT(w.Picker()->GetCityCombo()->GetCount(), 1);
  // Tianjin is completed in its city combo, so the district combo stays hidden, and its first city
  // row must carry a code beginning with its province code 12.
  EXPECT_EQ(std::to_string(w.Picker()->GetCityCombo()->GetItemAt(1)->GetTag()).substr(0, 2), "12");
}

}  // namespace
