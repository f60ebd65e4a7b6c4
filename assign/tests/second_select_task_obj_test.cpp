// Page 2 of the assignment wizard on the offscreen host, worked with the
// mouse, with the demo teacher signed in against the stand-in service and
// the class cache loaded as the class page leaves it. Cases that need many
// classes (or classes named A, B, C) put their own classes into the user
// object and the cache, as a load would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "assign/homework_selection.h"
#include "assign/second_select_task_obj.h"
#include "assign/tests/wizard_fixture.h"
#include "assign/z_state_option.h"
#include "assign/z_task_class_grade_list_view.h"
#include "platform/toolkit/image_string.h"
#include "standins/service/demo_data.h"
#include "ui/message_box.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;
using wizard_testing::Centre;
using wizard_testing::Named;
using wizard_testing::TextsOf;

// The test's own classes take consecutive ids from 71001. Students take 4100001 + class index *
// 100 + student index, so the first student of the third class is 4100201.
constexpr std::int32_t kFirstOwnClassId = 71001;
constexpr std::int32_t kFirstOwnStudentId = 4100001;

// Drops the ids so selections can be compared by name alone.
std::vector<std::string> NamesOf(const std::vector<TargetEntry>& entries) {
  std::vector<std::string> names;
  for (const TargetEntry& e : entries) names.push_back(e.name);
  return names;
}

// The page alone in the frame's tab 0, the demo teacher signed in by the
// wizard's fixture with the class cache loaded.
class SecondSelectTaskObjTest : public wizard_testing::WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    // At least two cached classes are needed because the by-name cases choose class options 0 and
    // 1.
    ASSERT_GE(GetCachedClassCount(), 2u);
  }

  // Classes of the test's own in place of the teacher's: one per name, with
  // `students` students each (none: the user object has the class but no
  // students, as before its members are fetched).
  void UseOwnClasses(const std::vector<std::string>& names, int students = 2,
                     const std::vector<std::string>& withoutStudents = {}) {
    // Both the user object and the cache are emptied, so only the test's own classes can appear on
    // the page.
    GetUserObj().DeleteClassObjects();
    ClearClassCache();
    for (std::size_t i = 0; i < names.size(); ++i) {
      ClassRecord record;
      record.classId = kFirstOwnClassId + static_cast<std::int32_t>(i);
      record.className = names[i];
      record.userRole = 2;
      record.adminUserId = demo::kTeacherUserId;
      auto classObj = std::make_unique<ZClassObj>(record);
      // A name listed in withoutStudents gets a class with no students, whatever the value of
      // `students`.
      const bool empty = std::count(withoutStudents.begin(), withoutStudents.end(), names[i]) != 0;
      for (int s = 0; !empty && s < students; ++s) {
        ClassMemberRecord member;
        member.userId = kFirstOwnStudentId + static_cast<std::int32_t>(i) * 100 + s;
        member.userRole = 1;
        // Student names come out as, for example, "A学生1" or "班级20学生3", and later tests expect
        // exactly these texts.
        member.userName = names[i] + "学生" + std::to_string(s + 1);
        classObj->AppendStudent(member);
      }
      // Each class is put into both stores, as a load would. The page lists only classes that are
      // in the cache and known to the user object with students.
      GetUserObj().AddClassObj(std::move(classObj));
      AddCachedClass(MakeClassCacheEntry(record));
    }
  }

  // The frame's page area is 949 x 700; lower windows leave the grid fewer
  // rows in view.
  void OpenPage(int height = wizard_testing::kFrameHeight) {
    // page_ is set inside the callback, so it points at the page the frame actually shows.
    OpenWithPage(
        [this] {
          page_ = new SecondSelectTaskObj;
          return page_;
        },
        wizard_testing::kFrameWidth, height);
    // Reset, then render, so the grid lays out its cells before any test looks for them.
    page_->Reset();
    driver_->Render();
  }

  // The grid's cells alive now, in grid order (they exist once laid out).
  std::vector<COptionUI*> GridOptions() const {
    // Rendering first makes sure the cells exist. Cells scrolled out of view are missing from the
    // result, so its size can be below the class count.
    driver_->Render();
    std::vector<COptionUI*> options;
    for (CControlUI* c : Named(page_->GetClassGrid(), ZTaskClassGradeListView::kOptionName))
      options.push_back(static_cast<COptionUI*>(c));
    return options;
  }

  // Returns null both for a class that is scrolled out of view and for one that is not listed at
  // all.
  COptionUI* GridOption(const std::string& text) const {
    for (COptionUI* option : GridOptions())
      if (option->GetText() == text) return option;
    return nullptr;
  }

  void ClickGridOption(const std::string& text) {
    COptionUI* option = GridOption(text);
    ASSERT_NE(option, nullptr) << text << " is not in view";
    // Pump delivers the notifications the click raised, so the summary is up to date when the
    // caller reads it.
    ASSERT_TRUE(driver_->Click(Centre(option)));
    driver_->Pump();
  }

  // Turns the wheel over the grid until it can go no further.
  void ScrollGrid(bool down) {
    ZTaskClassGradeListView* grid = page_->GetClassGrid();
    // At most 100 wheel notches, stopping once a notch leaves the scroll position unchanged, which
    // means the end has been reached. -1 scrolls down.
    for (int i = 0; i < 100; ++i) {
      const int before = grid->GetScrollPos().cy;
      driver_->Wheel(Centre(grid), down ? -1 : 1);
      driver_->Render();
      if (grid->GetScrollPos().cy == before) break;
    }
  }

  // Renders first so the rows reflect the latest moves.
  std::vector<CControlUI*> Rows(CContainerUI* list) const {
    driver_->Render();
    std::vector<CControlUI*> rows;
    for (int i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetItemAt(i));
    return rows;
  }

  void Click(CControlUI* control) {
    driver_->Render();
    ASSERT_TRUE(driver_->Click(Centre(control)));
    driver_->Pump();
  }

  void ChooseClassByName(std::size_t index) {
    ASSERT_LT(index, page_->GetClassOptions().size());
    Click(page_->GetClassOptions()[index]);
  }

  std::string Summary() const { return page_->GetSummaryLabel()->GetText(); }

  // Move all right, move selected right, move selected left, move all left.
  std::vector<bool> ButtonStates() const {
    // Same order as the step table's buttons field in the moves test.
    return {page_->GetMoveAllRightButton()->IsEnabled(), page_->GetMoveRightButton()->IsEnabled(),
            page_->GetMoveLeftButton()->IsEnabled(), page_->GetMoveAllLeftButton()->IsEnabled()};
  }

  SecondSelectTaskObj* page_ = nullptr;
};

// ---- the class grid ---------------------------------------------------------------

TEST_F(SecondSelectTaskObjTest, TheFirstAndTheLastOfThirtyClassesChosenAcrossAScrollAreBothCollected) {
  std::vector<std::string> names;
  for (int i = 1; i <= 30; ++i) names.push_back("班级" + std::to_string(i));
  UseOwnClasses(names);
  // A window 560 pixels high leaves the grid too few rows for 30 classes, which forces a scroll.
  OpenPage(560);
  ASSERT_EQ(page_->GetClassGrid()->GetClasses().size(), 30u);
  ASSERT_LT(GridOptions().size(), 30u) << "the grid must not show every class at once";
  ASSERT_GT(page_->GetClassGrid()->GetScrollRange().cy, 0);

  ClickGridOption("班级1");
  ScrollGrid(true);
  // Once scrolled away, the first class has no cell, so its choice can only be kept outside the
  // cells.
  ASSERT_EQ(GridOption("班级1"), nullptr) << "the first class is out of view";
  ClickGridOption("班级30");
  // 班级30 is the last class in the list, so it takes no ';', while 班级1 does.
  EXPECT_EQ(Summary(), "班级1;班级30") << "the list's last class takes no separator";

  ScrollGrid(false);
  ASSERT_NE(GridOption("班级1"), nullptr);
  // The cell is recreated when it scrolls back into view, and it takes its selected state from the
  // grid's record of choices.
  EXPECT_TRUE(GridOption("班级1")->IsSelected()) << "a cell made again shows the choice";
  EXPECT_FALSE(GridOption("班级2")->IsSelected());

  // Next collects the choice into the shared HomeworkSelection.
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kNextButton));
  const HomeworkSelection& selection = HomeworkSelection::Get();
  EXPECT_EQ(selection.publishType, HomeworkSelection::kWholeClasses);
  const std::vector<TargetEntry> expected{{"班级1", std::to_string(kFirstOwnClassId)},
                                          {"班级30", std::to_string(kFirstOwnClassId + 29)}};
  EXPECT_EQ(selection.classes, expected);
  EXPECT_TRUE(selection.students.empty());
  EXPECT_TRUE(page_->CheckTargets());

  // Unselecting a cell out of view and back again takes it out.
  ClickGridOption("班级1");
  EXPECT_EQ(Summary(), "班级30");
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kNextButton));
  EXPECT_EQ(NamesOf(HomeworkSelection::Get().classes), std::vector<std::string>{"班级30"});
}

TEST_F(SecondSelectTaskObjTest, TheSummaryEndsEachChosenClassWithASeparatorButTheListsLast) {
  struct Case {
    std::vector<std::string> chosen;
    std::string summary;
  };
  // Each chosen name is followed by ';' except the list's last class, C. For example, {A, C} gives
  // "A;" + "C" = "A;C", and {B} gives "B;".
  const Case cases[] = {
      {{"A", "B"}, "A;B;"},
      {{"A", "C"}, "A;C"},
      {{"C", "A"}, "A;C"},  // list order, not the order of the clicks
      {{"B"}, "B;"},
      {{"C"}, "C"},
      {{"A", "B", "C"}, "A;B;C"},
      {{}, ""},
  };
  UseOwnClasses({"A", "B", "C"});
  OpenPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    // Reset between cases so earlier clicks do not carry over.
    page_->Reset();
    for (const std::string& name : c.chosen) ClickGridOption(name);
    EXPECT_EQ(Summary(), c.summary);
    EXPECT_EQ(page_->GetSummaryLabel()->GetToolTip(), c.summary);
    EXPECT_EQ(page_->GetTargetSummary(), c.summary);
  }
}

TEST_F(SecondSelectTaskObjTest, CellsAreLaidOutAtTheirSizeAndGaps) {
  UseOwnClasses({"A", "B", "C", "D", "E", "F"});
  OpenPage();
  std::vector<COptionUI*> options = GridOptions();
  ASSERT_EQ(options.size(), 6u);
  // The option's grandparent is the cell element, the same element > box > option shape the GTK
  // test walks.
  const RECT first = options[0]->GetParent()->GetParent()->GetPos();
  const RECT second = options[1]->GetParent()->GetParent()->GetPos();
  const RECT fifth = options[4]->GetParent()->GetParent()->GetPos();
  EXPECT_EQ(first.Width(), 190);
  EXPECT_EQ(first.Height(), 40);
  // Cells are 190 wide with a 20-pixel gap, so each column starts 210 pixels after the last.
  EXPECT_EQ(second.left - first.left, 190 + 20);
  // Four columns need 4 * 190 + 3 * 20 = 820 pixels, which fit in 907. Five would need 1030, so
  // the fifth cell wraps to a new row 40 + 10 pixels lower.
  EXPECT_EQ(fifth.top - first.top, 40 + 10) << "four columns fit the page's 907 pixels";
  EXPECT_EQ(options[0]->GetPos().Height(), 40);
  // A cell's user data is its class id as decimal text.
  EXPECT_EQ(options[0]->GetUserData(), std::to_string(kFirstOwnClassId));
  EXPECT_EQ(options[0]->GetToolTip(), "A");
}

TEST_F(SecondSelectTaskObjTest, OnlyClassesTheUserObjectKnowsWithStudentsAreListed) {
  // The cache from the teacher's load; one class then loses its students,
  // one disappears from the user object, and one is in the cache twice.
  std::vector<ClassRecord> cached;
  // The records are copied out before the cache is changed below.
  for (std::size_t i = 0; i < GetCachedClassCount(); ++i) {
    ClassRecord record;
    ASSERT_TRUE(GetCachedClassAt(i, record));
    cached.push_back(record);
  }
  ASSERT_GE(cached.size(), 3u);
  // The first class is still cached but now has no students, so it must be left out.
  GetUserObj().GetClassById(cached[0].classId)->ClearStudents();
  ClassRecord unknown;
  // 59999 names no class the user object knows, so this cache entry must be left out.
  unknown.classId = 59999;
  unknown.className = "不存在的班";
  AddCachedClass(MakeClassCacheEntry(unknown));
  // A second cache entry for cached[1]; the expected list still names it only once.
  AddCachedClass(MakeClassCacheEntry(cached[1]));

  OpenPage();
  std::vector<std::string> expected;
  // The expected list is cache order from the second class on, each name once.
  for (std::size_t i = 1; i < cached.size(); ++i) expected.push_back(cached[i].className);
  // The grid's model, the by-name column and the laid-out cells must all list the same classes.
  EXPECT_EQ(NamesOf(page_->GetClassGrid()->GetClasses()), expected);
  std::vector<std::string> column;
  for (ZStateOptionUI* option : page_->GetClassOptions()) column.push_back(option->GetText());
  EXPECT_EQ(column, expected);
  std::vector<std::string> cells;
  for (COptionUI* option : GridOptions()) cells.push_back(option->GetText());
  EXPECT_EQ(cells, expected);
}

// The class page loads the cache on its worker after sign-in, so the wizard
// may be shown first: the classes appear when the load is announced, and a
// choice already made is never swept away by it.
TEST_F(SecondSelectTaskObjTest, ClassesLoadedAfterThePageOpenedAreListedUnlessSomethingIsChosen) {
  std::vector<ClassRecord> cached;
  for (std::size_t i = 0; i < GetCachedClassCount(); ++i) {
    ClassRecord record;
    ASSERT_TRUE(GetCachedClassAt(i, record));
    cached.push_back(record);
  }
  // The cache is emptied before the page opens, so the page starts with no classes.
  ClearClassCache();
  OpenPage();
  ASSERT_TRUE(page_->GetClassGrid()->GetClasses().empty());

  for (const ClassRecord& record : cached) AddCachedClass(MakeClassCacheEntry(record));
  // Sends the page's load notification with `loaded` as its wParam, then renders so any new cells
  // exist.
  auto announce = [this](WPARAM loaded) {
    page_->GetManager()->SendNotify(page_, SecondSelectTaskObj::kClassListLoadedNotify, loaded, 0);
    driver_->Render();
  };
  // A wParam of 0 stands for a failed load, and the list must stay empty.
  announce(0);  // a failed load changes nothing
  EXPECT_TRUE(page_->GetClassGrid()->GetClasses().empty());
  announce(1);
  std::vector<std::string> expected;
  for (const ClassRecord& record : cached) expected.push_back(record.className);
  EXPECT_EQ(NamesOf(page_->GetClassGrid()->GetClasses()), expected);
  EXPECT_EQ(page_->GetClassOptions().size(), cached.size());

  ClickGridOption(cached[0].className);
  // Because a class is now chosen, this announcement of an empty cache must leave both the classes
  // and the choice in place.
  ClearClassCache();
  announce(1);
  EXPECT_EQ(NamesOf(page_->GetClassGrid()->GetChosenClasses()), std::vector<std::string>{cached[0].className});
  EXPECT_EQ(page_->GetClassGrid()->GetClasses().size(), cached.size());
}

// ---- the mode by name -------------------------------------------------------------

// The toolkit draws nothing for an image whose corner insets do not fit its
// source or its place: every state of a class option must come out.
TEST_F(SecondSelectTaskObjTest, EveryStateOfAClassOptionDraws) {
  OpenPage();
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  driver_->Render();
  ASSERT_FALSE(page_->GetClassOptions().empty());
  const ZStateOptionUI* option = page_->GetClassOptions().front();
  // The option's own size at the origin, used as the destination when an image string names none.
  const RECT place{0, 0, option->GetWidth(), option->GetHeight()};
  const std::pair<const char*, std::string> states[] = {{"normal", option->GetNormalImage()},
                                                        {"hot", option->GetHotImage()},
                                                        {"selected", option->GetSelectedImage()}};
  for (const auto& [state, image] : states) {
    SCOPED_TRACE(state);
    std::string error;
    // Each state's image string is parsed the way the toolkit reads it; a parse failure reports
    // its error text.
    const std::optional<toolkit::ImageDrawInfo> info = toolkit::ParseImageString(image, &error);
    ASSERT_TRUE(info) << error;
    ASSERT_TRUE(info->source);
    // An empty result is the case where the toolkit would draw nothing for that state.
    EXPECT_FALSE(toolkit::NineSlice(*info->source, info->corner, info->dest.value_or(place)).empty()) << image;
  }
}

TEST_F(SecondSelectTaskObjTest, MovesRewriteTheSummaryAndTheButtons) {
  OpenPage();
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  // Tab 1 holds the by-name mode and tab 0 the by-class mode.
  EXPECT_EQ(page_->GetTabLayout()->GetCurSel(), 1);
  EXPECT_EQ(ButtonStates(), (std::vector<bool>{false, false, false, false}));
  ChooseClassByName(0);
  const std::string className = page_->GetClassOptions()[0]->GetText();
  std::vector<ZStudentObj> students;
  // 1 is the success result the test expects from CopyClassStudents.
  ASSERT_EQ(GetUserObj().CopyClassStudents(students, std::stoi(page_->GetClassOptions()[0]->GetUserData())), 1);
  ASSERT_GE(students.size(), 3u);
  const std::string s1 = students[0].userName, s2 = students[1].userName, s3 = students[2].userName;
  ASSERT_EQ(Rows(page_->GetAvailableList()).size(), students.size());
  // With students on the left but none selected, only move-all-right is enabled.
  EXPECT_EQ(ButtonStates(), (std::vector<bool>{true, false, false, false}));

  auto available = [&](std::size_t i) { return Rows(page_->GetAvailableList()).at(i); };
  auto chosen = [&](std::size_t i) { return Rows(page_->GetChosenList()).at(i); };
  const std::size_t n = students.size();
  // On failure it records the error and returns the list itself, so the step can still click
  // something instead of dereferencing null.
  auto availableNamed = [&](const std::string& name) -> CControlUI* {
    for (CControlUI* row : Rows(page_->GetAvailableList()))
      if (row->GetText() == name) return row;
    ADD_FAILURE() << name << " is not on the left";
    return page_->GetAvailableList();
  };
  // After S1 and S2 went right and came back, they stand last on the left;
  // S3 is double-clicked over first, so moving all puts it first.
  std::vector<std::string> everyoneNames{s3};
  // Students from the fourth one on keep their roster order between S3 and the returning S1 and
  // S2.
  for (std::size_t i = 3; i < n; ++i) everyoneNames.push_back(students[i].userName);
  everyoneNames.push_back(s1);
  everyoneNames.push_back(s2);
  // The by-name summary is the class name, "--", then each chosen student followed by ';'.
  std::string everyone = className + "--";
  for (const std::string& name : everyoneNames) everyone += name + ";";

  struct Step {
    const char* what;
    std::function<void()> act;
    std::string summary;
    std::vector<bool> buttons;  // all right, right, left, all left
    std::size_t availableCount;
    std::vector<std::string> chosenNames;
  };
  // The steps run in order on one page, and each starts from the state the one before it left. For
  // example, after "move S1 left" only S2 is on the right and n - 1 students are on the left.
  const Step steps[] = {
      {"select S1", [&] { Click(available(0)); }, "", {true, true, false, false}, n, {}},
      {"select S2", [&] { Click(available(1)); }, "", {true, true, false, false}, n, {}},
      {"move S1, S2 right", [&] { Click(page_->GetMoveRightButton()); },
       className + "--" + s1 + ";" + s2 + ";", {true, false, false, true}, n - 2, {s1, s2}},
      {"select S1 on the right", [&] { Click(chosen(0)); },
       className + "--" + s1 + ";" + s2 + ";", {true, false, true, true}, n - 2, {s1, s2}},
      {"move S1 left", [&] { Click(page_->GetMoveLeftButton()); }, s2 + ";", {true, false, false, true}, n - 1, {s2}},
      {"double-click S2 on the right", [&] { ASSERT_TRUE(driver_->DoubleClick(Centre(chosen(0)))); driver_->Pump(); },
       "", {true, false, false, false}, n, {}},
      {"double-click S3 on the left", [&] { ASSERT_TRUE(driver_->DoubleClick(Centre(availableNamed(s3)))); driver_->Pump(); },
       className + "--" + s3 + ";", {true, false, false, true}, n - 1, {s3}},
      {"move all right", [&] { Click(page_->GetMoveAllRightButton()); }, everyone, {false, false, false, true}, 0,
       everyoneNames},
      {"move all left", [&] { Click(page_->GetMoveAllLeftButton()); }, "", {true, false, false, false}, n, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Each step acts and renders, then every expectation is checked against the state it leaves.
    step.act();
    driver_->Render();
    EXPECT_EQ(Summary(), step.summary);
    EXPECT_EQ(page_->GetSummaryLabel()->GetToolTip(), step.summary);
    EXPECT_EQ(TextsOf(Rows(page_->GetChosenList())), step.chosenNames);
    EXPECT_EQ(ButtonStates(), step.buttons);
    EXPECT_EQ(Rows(page_->GetAvailableList()).size(), step.availableCount);
    // Rows are told apart by their names, so a row that moved must also have taken the other
    // side's name.
    for (CControlUI* row : Rows(page_->GetAvailableList()))
      EXPECT_EQ(row->GetName(), SecondSelectTaskObj::kAvailableStudentName);
    for (CControlUI* row : Rows(page_->GetChosenList()))
      EXPECT_EQ(row->GetName(), SecondSelectTaskObj::kChosenStudentName);
  }
}

TEST_F(SecondSelectTaskObjTest, MovedStudentsAreCollectedWithTheirClassInTheOrderChosen) {
  OpenPage();
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  ChooseClassByName(1);
  ZStateOptionUI* classOption = page_->GetClassOptions()[1];
  std::vector<CControlUI*> rows = Rows(page_->GetAvailableList());
  ASSERT_GE(rows.size(), 4u);
  // Both entries are recorded before the double-clicks move their rows.
  const TargetEntry third{rows[3]->GetText(), rows[3]->GetUserData()};
  const TargetEntry first{rows[0]->GetText(), rows[0]->GetUserData()};
  // Row 3 goes first. The original first row stays at index 0 afterwards, so the second
  // double-click moves it.
  ASSERT_TRUE(driver_->DoubleClick(Centre(rows[3])));
  driver_->Pump();
  ASSERT_TRUE(driver_->DoubleClick(Centre(Rows(page_->GetAvailableList())[0])));
  driver_->Pump();

  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kNextButton));
  const HomeworkSelection& selection = HomeworkSelection::Get();
  EXPECT_EQ(selection.publishType, HomeworkSelection::kStudentsOfOneClass);
  EXPECT_EQ(selection.classes, (std::vector<TargetEntry>{{classOption->GetText(), classOption->GetUserData()}}));
  // Students are collected in the order they were chosen (third, then first), not in roster order.
  EXPECT_EQ(selection.students, (std::vector<TargetEntry>{third, first}));
  ZStudentObj student;
  // Confirms that the collected student id really belongs to the collected class.
  EXPECT_EQ(GetUserObj().FindClassStudent(std::stoi(classOption->GetUserData()), std::stoi(third.id), student), 1);
  EXPECT_EQ(student.userName, third.name);
}

TEST_F(SecondSelectTaskObjTest, NoTargetLeavesPublishTypeUnsetAndShowsTheWarning) {
  OpenPage();
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"nothing chosen by class", [] {}},
      {"a class chosen by name, no student moved",
       [&] {
         ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
         ChooseClassByName(0);
       }},
      {"a class cell chosen, then the mode by name without students",
       [&] {
         ClickGridOption(page_->GetClassGrid()->GetClasses()[0].name);
         ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page_->Reset();
    messages_.clear();
    // A previous choice must not survive a collect that finds none.
    HomeworkSelection::Get().publishType = HomeworkSelection::kWholeClasses;
    HomeworkSelection::Get().classes = {{"旧班", "1"}};
    c.arrange();
    ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kNextButton));
    EXPECT_EQ(HomeworkSelection::Get().publishType, HomeworkSelection::kNoTargets);
    EXPECT_TRUE(HomeworkSelection::Get().students.empty());
    EXPECT_FALSE(page_->CheckTargets());
    // Exactly one warning per case, which is why messages_ is cleared before each one.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "老师，请至少选择一个布置对象！");
    EXPECT_EQ(messages_[0].flags, MB_FLAG_WARNING);
  }
}

TEST_F(SecondSelectTaskObjTest, TheLastOfTwentyClassesIsReachedByScrollingTheClassColumn) {
  std::vector<std::string> names;
  for (int i = 1; i <= 20; ++i) names.push_back("班级" + std::to_string(i));
  // Twenty classes with three students each, for a known left-hand list below.
  UseOwnClasses(names, 3);
  OpenPage();
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  driver_->Render();
  CContainerUI* column = page_->GetClassColumn();
  ZStateOptionUI* last = page_->GetClassOptions().back();
  // The last option starts below the column's bottom edge, so it is out of view.
  ASSERT_GT(last->GetPos().bottom, column->GetPos().bottom) << "the column must be too short for twenty";
  // At most 50 notches down, stopping as soon as the last option fits inside the column.
  for (int i = 0; i < 50 && last->GetPos().bottom > column->GetPos().bottom; ++i) {
    driver_->Wheel(Centre(column), -1);
    driver_->Render();
  }
  ASSERT_LE(last->GetPos().bottom, column->GetPos().bottom);
  Click(last);
  EXPECT_TRUE(last->IsSelected());
  EXPECT_EQ(TextsOf(Rows(page_->GetAvailableList())),
            (std::vector<std::string>{"班级20学生1", "班级20学生2", "班级20学生3"}));
}

TEST_F(SecondSelectTaskObjTest, ChoosingAnotherClassEmptiesBothLists) {
  OpenPage();
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  ChooseClassByName(0);
  // Moves all of the first class's students to the right, so switching class has something to
  // empty.
  Click(page_->GetMoveAllRightButton());
  ASSERT_FALSE(Rows(page_->GetChosenList()).empty());

  ChooseClassByName(1);
  const std::int32_t secondId = std::stoi(page_->GetClassOptions()[1]->GetUserData());
  std::vector<ZStudentObj> students;
  ASSERT_EQ(GetUserObj().CopyClassStudents(students, secondId), 1);
  std::vector<std::string> names;
  for (const ZStudentObj& s : students) names.push_back(s.userName);
  EXPECT_TRUE(Rows(page_->GetChosenList()).empty());
  EXPECT_EQ(TextsOf(Rows(page_->GetAvailableList())), names);
  // A row's user data is the student's id as decimal text.
  EXPECT_EQ(Rows(page_->GetAvailableList())[0]->GetUserData(), std::to_string(students[0].userId));
  EXPECT_EQ(ButtonStates(), (std::vector<bool>{true, false, false, false}));
  EXPECT_FALSE(page_->GetClassOptions()[0]->IsSelected());

  // An id the user object does not know leaves both lists empty.
  for (const char* id : {"59999", "abc", "", "52011x"}) {
    SCOPED_TRACE(id);
    // Called directly with id text, bypassing the class options.
    page_->ShowClassStudents(id);
    EXPECT_TRUE(Rows(page_->GetAvailableList()).empty());
    EXPECT_EQ(ButtonStates(), (std::vector<bool>{false, false, false, false}));
  }
}

TEST_F(SecondSelectTaskObjTest, SwitchingModesRestoresTheByNameSummaryOnly) {
  OpenPage();
  const std::string firstClass = page_->GetClassGrid()->GetClasses()[0].name;
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  ChooseClassByName(0);
  ASSERT_TRUE(driver_->DoubleClick(Centre(Rows(page_->GetAvailableList())[0])));
  driver_->Pump();
  // The by-name summary is kept so it can be compared after switching back.
  const std::string byName = Summary();
  ASSERT_FALSE(byName.empty());

  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByClassOption));
  EXPECT_EQ(page_->GetTabLayout()->GetCurSel(), 0);
  // The by-class tab starts with an empty summary even though a by-name choice still exists.
  EXPECT_EQ(Summary(), "");
  ClickGridOption(firstClass);
  // The teacher has at least two classes, so the first one is not the list's last and ends with
  // ';'.
  EXPECT_EQ(Summary(), firstClass + ";");

  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  EXPECT_EQ(page_->GetTabLayout()->GetCurSel(), 1);
  // Returning to by-name brings back its summary unchanged.
  EXPECT_EQ(Summary(), byName);
  EXPECT_EQ(page_->GetTargetSummary(), byName);

  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByClassOption));
  EXPECT_EQ(Summary(), "") << "the by-class summary is not kept across a switch";
}

// ---- reset --------------------------------------------------------------------------

TEST_F(SecondSelectTaskObjTest, ResetForgetsEveryChoiceInBothModes) {
  OpenPage();
  const std::string firstClass = page_->GetClassGrid()->GetClasses()[0].name;
  ClickGridOption(firstClass);
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  ChooseClassByName(0);
  Click(page_->GetMoveAllRightButton());
  ASSERT_FALSE(Summary().empty());

  // Reset is called directly, as the wizard's own start would do.
  page_->Reset();
  driver_->Render();
  EXPECT_EQ(Summary(), "");
  EXPECT_EQ(page_->GetTabLayout()->GetCurSel(), 0);
  EXPECT_TRUE(driver_->Find<COptionUI>(SecondSelectTaskObj::kByClassOption)->IsSelected());
  EXPECT_TRUE(Rows(page_->GetAvailableList()).empty());
  EXPECT_TRUE(Rows(page_->GetChosenList()).empty());
  EXPECT_EQ(ButtonStates(), (std::vector<bool>{false, false, false, false}));
  // The grid's record of choices is cleared too, not just the cell's look.
  EXPECT_FALSE(page_->GetClassGrid()->IsChosen(page_->GetClassGrid()->GetClasses()[0].id));
  EXPECT_FALSE(GridOption(firstClass)->IsSelected());
  for (ZStateOptionUI* option : page_->GetClassOptions()) EXPECT_FALSE(option->IsSelected());

  // The by-name summary of before the reset does not come back.
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kByNameOption));
  EXPECT_EQ(Summary(), "");
  ASSERT_TRUE(driver_->Click(SecondSelectTaskObj::kNextButton));
  // After the reset, Next finds no target and collects kNoTargets.
  EXPECT_EQ(HomeworkSelection::Get().publishType, HomeworkSelection::kNoTargets);
}

}  // namespace
