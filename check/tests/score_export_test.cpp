// The score table export: class ranks, the three layouts read back by
// python3-xlrd, the default and chosen file names through the save dialog's
// script, and the failures that leave the disk as it was.
#include "check/score_export.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/file_dialog.h"
#include "platform/xls/tests/xls_read_back.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "ui/auto_msg_box.h"
#include "ui/tests/xls_replace_check.h"

namespace {

// Passed as the owning window of every export; the tests compare it with the dialog owner and the
// toast parent, so only its identity matters.
const HWND kOwner = reinterpret_cast<HWND>(0x1234500000007);

// One auto message box caught by the fixture's hook: the window it was raised over, its text and
// the display time passed with it.
struct Toast {
  HWND parent;
  std::string text;
  UINT ms;
};

// Loads the project module controller before each test, because the expected file names and title
// rows start with its brandname. Each test also gets an empty temporary folder to export into.
class ScoreExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load());
    ASSERT_FALSE(CProjectModuleController::GetInstance()->brandname.empty());
    folder_ = testenv::MakeTempDir("export");
  }

  // Runs the export with the dialog answering `answer`; what the dialogs
  // were asked.
  std::vector<desktop::FileDialogRequest> Export(const ScoreExport& job, desktop::FileDialogAnswer answer) {
    // The script is scoped to this call, so its single answer serves this export alone. Requests()
    // then lists only the dialogs this export opened, and an export that stops before any dialog
    // gives an empty list.
    desktop::FileDialogScript script({std::move(answer)});
    ExportScoreTable(job, kOwner);
    return script.Requests();
  }

  std::vector<std::string> ToastTexts() const {
    std::vector<std::string> texts;
    for (const Toast& toast : toasts_) texts.push_back(toast.text);
    return texts;
  }

  // The one sheet xlrd reads from the file, or null.
  static Json::Value SheetOf(const std::string& path) {
    // ReadWithPython returns a JSON object keyed by each path given. Anything else, a missing
    // "sheets" member or a sheet count other than one gives a null value, which callers assert
    // against.
    Json::Value all = xls_test::ReadWithPython("cells", {path});
    if (!all.isObject() || !all[path].isMember("sheets") || all[path]["sheets"].size() != 1) return Json::Value();
    return all[path]["sheets"][0];
  }

  // Every cell of a row as "kind:value", empty columns as "".
  static std::vector<std::string> RowOf(const Json::Value& sheet, int row) {
    std::vector<std::string> cells;
    // Each cell arrives as [row, column, kind, value]. resize fills the columns before it with
    // empty strings, so the vector's length is the last used column plus one, and an unused row
    // gives an empty vector.
    for (const Json::Value& cell : sheet["cells"]) {
      if (cell[0].asInt() != row) continue;
      const auto column = static_cast<std::size_t>(cell[1].asInt());
      if (cells.size() <= column) cells.resize(column + 1);
      const std::string kind = cell[2].asString();
      std::string value = cell[3].asString();
      // Numbers are printed with %.17g so the stored double shows without trailing zeros: 1
      // becomes "number:1" and 38.5 becomes "number:38.5". Text cells keep their string as read.
      if (kind == "number") {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", cell[3].asDouble());
        value = number;
      }
      cells[column] = kind + ":" + value;
    }
    return cells;
  }

  // Every job starts with a non-empty item name and target; the tests that need either one empty
  // overwrite these fields.
  static ScoreExport Job(std::int32_t moduleId) {
    ScoreExport job;
    job.itemName = "Unit 3 听说";
    job.targetText = "三年级二班";
    job.moduleId = moduleId;
    return job;
  }

  std::vector<Toast> toasts_;
  // Declared after toasts_, so the vector exists before this hook, which captures this, can push
  // into it, and the vector outlives the hook on destruction.
  ScopedAutoMessageHook toastHook_{
      [this](HWND parent, const std::string& text, UINT ms) { toasts_.push_back({parent, text, ms}); }};
  std::string folder_;
};

// Ranks follow the totals as printed with two decimals. {100, 99.999, 99.99, 0, 0} prints as
// 100.00, 100.00, 99.99, 0.00, 0.00, so the first two share rank 1, the next takes 2 and the two
// zeros share 3. An empty list gives no ranks.
TEST(ClassRanks, PrintedTotalsShareARankAndTheNextTotalTakesTheNextNumber) {
  struct Case {
    std::vector<float> totals;
    std::vector<int> ranks;
  } cases[] = {
      {{95, 90, 90, 80}, {1, 2, 2, 3}},
      {{89.996f, 89.994f}, {1, 2}},        // 90.00 and 89.99
      {{70.004f, 70.001f}, {1, 1}},        // both 70.00
      {{100, 99.999f, 99.99f, 0, 0}, {1, 1, 2, 3, 3}},
      {{42}, {1}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.totals));
    EXPECT_EQ(ClassRanks(c.totals), c.ranks);
  }
}

TEST_F(ScoreExportTest, EachModuleWritesItsLayoutRankedByTotal) {
  const std::string brand = CProjectModuleController::GetInstance()->brandname;
  struct Case {
    std::int32_t moduleId;
    std::vector<std::vector<std::string>> rows;  // from row 1, the headers
  };
  // Entries are added out of order; unsubmitted students are ranked by
  // their total of 0 too.
  const std::vector<std::vector<std::string>> scoreRows = {
      {"text:班级排名", "text:姓名", "text:得分"},
      {"number:1", "text:丙", "text:90.00"},
      {"number:2", "text:甲", "text:89.99"},
      {"number:3", "text:丁", "text:70.00"},
      {"number:3", "text:乙", "text:70.00"},
      {"number:4", "text:戊", "text:-"},
  };
  // Module 5 uses the unit test layout with split scores, 10 the follow-reading layout with a
  // count, and 15, 123 and 124 the single score layout. In each, an unsubmitted student shows "-"
  // and is ranked by a total of 0.
  const Case cases[] = {
      {5,
       {{"text:班级排名", "text:姓名", "text:选择题得分", "text:非选择题得分", "text:总分"},
        {"number:1", "text:乙", "number:60.25", "text:30.50", "text:90.75"},
        {"number:2", "text:甲", "number:38.5", "text:20.00", "text:58.50"},
        {"number:3", "text:丙", "text:-", "text:-", "text:-"}}},
      {10,
       {{"text:班级排名", "text:姓名", "text:跟读得分", "text:跟读次数"},
        {"number:1", "text:乙", "text:88.50", "number:3"},
        {"number:2", "text:甲", "text:60.00", "number:1"},
        {"number:3", "text:丙", "text:-", "text:-"}}},
      {15, scoreRows},
      {123, scoreRows},
      {124, scoreRows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("module " + std::to_string(c.moduleId));
    toasts_.clear();
    ScoreExport job = Job(c.moduleId);
    job.extraText = "[逐句跟读/3次]";
    // Entries go in out of rank order. In the score layout 丁 (70.004) and 乙 (70.001) both print
    // 70.00 and share rank 3, and 丁 is expected first although it was added after 乙.
    if (c.moduleId == 5) {
      job.AddUnitTestEntry("甲", 38.5f, 20.0f, true);
      job.AddUnitTestEntry("丙", 0.0f, 0.0f, false);
      job.AddUnitTestEntry("乙", 60.25f, 30.5f, true);
    } else if (c.moduleId == 10) {
      job.AddEntry("丙", 0.0f, 0, false);
      job.AddEntry("甲", 60.0f, 1, true);
      job.AddEntry("乙", 88.5f, 3, true);
    } else {
      job.AddEntry("甲", 89.994f, 0, true);
      job.AddEntry("乙", 70.001f, 0, true);
      job.AddEntry("丙", 89.996f, 0, true);
      job.AddEntry("戊", 0.0f, 0, false);
      job.AddEntry("丁", 70.004f, 0, true);
    }
    const std::string path = folder_ + "/" + std::to_string(c.moduleId) + ".xls";
    Export(job, desktop::FileDialogAnswer::Choose(path));
    ASSERT_EQ(toasts_.size(), 1u);
    EXPECT_EQ(toasts_[0].text, "导出Excel成功");
    EXPECT_EQ(toasts_[0].ms, 1000u);
    EXPECT_EQ(toasts_[0].parent, kOwner);

    const Json::Value sheet = SheetOf(path);
    ASSERT_FALSE(sheet.isNull()) << xls_test::ReadWithPython("cells", {path}).toStyledString();
    EXPECT_EQ(sheet["name"].asString(), "Unit 3 听说");
    // Row 0 holds the title alone in column 0: brandname, item name, extra text and target joined
    // with no separators.
    EXPECT_EQ(RowOf(sheet, 0),
              std::vector<std::string>{"text:" + brand + "Unit 3 听说[逐句跟读/3次]三年级二班"});
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(RowOf(sheet, static_cast<int>(i) + 1), c.rows[i]) << i;
    // The row after the last expected one must be empty, which shows that no extra rows were
    // written.
    EXPECT_TRUE(RowOf(sheet, static_cast<int>(c.rows.size()) + 1).empty());
  }
}

// A missing item name, target or entry list stops the export before any dialog opens. A module
// with no layout still asks for a file but then writes nothing and raises no toast, and cancelling
// the dialog also leaves the folder empty.
TEST_F(ScoreExportTest, NothingHappensWithoutAnItemATargetEntriesOrALayout) {
  struct Case {
    const char* what;
    std::string itemName;
    std::string targetText;
    bool entries;
    std::int32_t moduleId;
    std::size_t dialogs;
  } cases[] = {
      {"no item name", "", "三年级二班", true, 15, 0},
      {"no target", "Unit 3", "", true, 15, 0},
      {"no entries", "Unit 3", "三年级二班", false, 15, 0},
      {"a module without a layout", "Unit 3", "三年级二班", true, 300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScoreExport job = Job(c.moduleId);
    job.itemName = c.itemName;
    job.targetText = c.targetText;
    if (c.entries) job.AddEntry("甲", 80.0f, 0, true);
    const std::string path = folder_ + "/none.xls";
    EXPECT_EQ(Export(job, desktop::FileDialogAnswer::Choose(path)).size(), c.dialogs);
    EXPECT_TRUE(toasts_.empty());
    EXPECT_TRUE(testenv::FolderEntries(folder_).empty());
  }
  ScoreExport job = Job(15);
  job.AddEntry("甲", 80.0f, 0, true);
  EXPECT_EQ(Export(job, desktop::FileDialogAnswer::Cancel()).size(), 1u);
  EXPECT_TRUE(toasts_.empty());
  EXPECT_TRUE(testenv::FolderEntries(folder_).empty());
}

// The default name drops the "/" and ":" from the title and offers "Unit 34 听说", while the title
// row keeps Title() unchanged. A chosen name ending in .xls in any letter case is kept as it is.
// Any other name gets ".xls" appended, so "成绩.txt" is written as "成绩.txt.xls".
TEST_F(ScoreExportTest, TheDialogOffersTheCleanedTitleAndTheChosenNameKeepsItsXlsEnding) {
  ScoreExport job = Job(15);
  job.itemName = "Unit 3/4: 听说";
  job.AddEntry("甲", 80.0f, 0, true);
  const std::string title = job.Title();
  struct Case {
    std::string chosen;
    std::string written;
  } cases[] = {
      {"/成绩.XLS", "/成绩.XLS"},
      {"/成绩.Xls", "/成绩.Xls"},
      {"/成绩.txt", "/成绩.txt.xls"},
      {"/成绩", "/成绩.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    toasts_.clear();
    const std::vector<desktop::FileDialogRequest> requests = Export(job, desktop::FileDialogAnswer::Choose(folder_ + c.chosen));
    ASSERT_EQ(requests.size(), 1u);
    const desktop::FileDialogRequest& asked = requests[0];
    EXPECT_EQ(asked.kind, desktop::FileDialogKind::kSave);
    EXPECT_EQ(asked.owner, kOwner) << "modal to the window that exports";
    EXPECT_EQ(asked.defaultName, CProjectModuleController::GetInstance()->brandname + "Unit 34 听说三年级二班.xls");
    EXPECT_EQ(asked.defaultExtension, "xls");
    EXPECT_EQ(asked.flags, desktop::OFN_OVERWRITEPROMPT | desktop::OFN_HIDEREADONLY);
    EXPECT_EQ(asked.filters, (std::vector<desktop::FileFilter>{{"Excel表格 (*.xls)", "*.xls"}}));
    EXPECT_EQ(ToastTexts(), std::vector<std::string>{"导出Excel成功"});
    const Json::Value sheet = SheetOf(folder_ + c.written);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(RowOf(sheet, 0), std::vector<std::string>{"text:" + title});
    // Removing the file each round lets the empty-folder check prove that nothing else was
    // written.
    std::filesystem::remove(folder_ + c.written);
    EXPECT_TRUE(testenv::FolderEntries(folder_).empty()) << "written where the chosen name says, and only there";
  }
}

TEST_F(ScoreExportTest, AnExistingFileIsReplacedOnlyWhenTheTeacherSaysYes) {
  ScoreExport job = Job(15);
  job.AddEntry("甲", 80.0f, 0, true);
  EXPECT_TRUE(xls_test::AsksBeforeReplacing(folder_, [&] { ExportScoreTable(job, kOwner); }));
}

TEST_F(ScoreExportTest, ALongTitleIsCutToAFileNameOnACharacterBoundary) {
  const std::string brand = CProjectModuleController::GetInstance()->brandname;
  auto han = [](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += "汉";  // 3 bytes each
    return text;
  };
  // The stem may take 251 bytes, ".xls" the other 4. The title is the brand,
  // "U", some ASCII padding and more 汉 than fit, so that the limit falls
  // after a whole 汉 or one or two bytes into one.
  const std::size_t room = 251 - brand.size() - 1;
  for (std::size_t intoCharacter : {0u, 1u, 2u}) {
    SCOPED_TRACE(intoCharacter);
    const std::string pad((room + 3 - intoCharacter) % 3, 'a');
    const std::size_t fit = (room - pad.size()) / 3;
    ScoreExport job = Job(15);
    job.itemName = "U";
    // Two more 汉 than fit make sure the title runs past the limit in every round.
    job.targetText = pad + han(fit + 2);
    job.AddEntry("甲", 80.0f, 0, true);
    const std::vector<desktop::FileDialogRequest> requests = Export(job, desktop::FileDialogAnswer::Cancel());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].defaultName, brand + "U" + pad + han(fit) + ".xls");
    EXPECT_EQ(requests[0].defaultName.size(), 255u - intoCharacter);
  }
  // A stem of exactly 251 bytes stays whole.
  ScoreExport job = Job(15);
  job.itemName = "U";
  // ASCII filler of exactly room bytes brings the stem to 251, so nothing is cut and the default
  // name is the title plus ".xls".
  job.targetText = std::string(room, 'b');
  job.AddEntry("甲", 80.0f, 0, true);
  const std::vector<desktop::FileDialogRequest> requests = Export(job, desktop::FileDialogAnswer::Cancel());
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].defaultName, job.Title() + ".xls");
  EXPECT_EQ(requests[0].defaultName.size(), 255u);
}

// As root every folder is writable: a child drops to another uid, exports
// into a folder it may not write and reports by exit code what it saw.
TEST_F(ScoreExportTest, AnUnwritableFolderFailsAndKeepsTheOldFile) {
  const std::string locked = folder_ + "/locked";
  ASSERT_TRUE(std::filesystem::create_directory(locked));
  const std::string oldBytes = "an older table";
  testenv::WriteFile(locked + "/成绩.xls", oldBytes);
  // As root the child must drop to another uid. The folder and the old file are handed to that
  // uid, and the path down to them is opened for reading and traversal.
  const bool root = geteuid() == 0;
  if (root) {
    chmod(testenv::Root().c_str(), 0755);
    chmod(folder_.c_str(), 0755);
    for (const std::string& path : {locked, locked + "/成绩.xls"}) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  }
  // Read and execute only, so no uid but root can create, rename or remove entries in locked.
  chmod(locked.c_str(), 0555);
  ScoreExport job = Job(15);
  job.AddEntry("甲", 80.0f, 0, true);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit code 10 marks a failed drop. The group id is set first because a non-root process can
    // no longer change it after setuid.
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    Export(job, desktop::FileDialogAnswer::Choose(locked + "/成绩.xls"));
    // _exit skips the atexit handlers and stdio buffers inherited from the parent test process;
    // the toast check reaches the parent only through the exit code.
    _exit(ToastTexts() == std::vector<std::string>{"导出Excel失败"} ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Write access is restored before any assertion below can return early.
  chmod(locked.c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other uid, 11: not the failure toast";
  // The unchanged bytes and the single entry show that the failed export neither replaced the file
  // nor left another file beside it.
  EXPECT_EQ(testenv::ReadFile(locked + "/成绩.xls"), oldBytes);
  EXPECT_EQ(testenv::FolderEntries(locked), std::vector<std::string>{"成绩.xls"});
}

TEST_F(ScoreExportTest, MoreEntriesThanTheSheetHoldsWriteNothing) {
  struct Case {
    std::size_t entries;
    const char* toast;
    bool written;
  } cases[] = {{65534, "导出Excel成功", true}, {65535, "导出Excel失败", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    toasts_.clear();
    ScoreExport job = Job(15);
    // Totals cycle through 0 to 99, so many entries tie and share ranks.
    for (std::size_t i = 0; i < c.entries; ++i) job.AddEntry("学生", static_cast<float>(i % 100), 0, true);
    const std::string path = folder_ + "/" + std::to_string(c.entries) + ".xls";
    Export(job, desktop::FileDialogAnswer::Choose(path));
    EXPECT_EQ(ToastTexts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(std::filesystem::exists(path), c.written);
  }
}

}  // namespace
