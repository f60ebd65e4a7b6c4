// The exports' procedure without a window: names the dialog is offered,
// the table's blocks as a spreadsheet reader sees them, and what the
// teacher is told.
#include "ui/xls_export.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/file_dialog.h"
#include "platform/xls/tests/xls_read_back.h"
#include "testing/test_env.h"
#include "ui/auto_msg_box.h"

namespace {

using xls_test::CellAt;
using xls_test::FirstSheet;

// Made-up owner handle that never refers to a real window. The fixture's hook checks that toasts
// go to exactly the owner handed to the export.
const HWND kOwner = reinterpret_cast<HWND>(0x5150000000001);

// Steps through the text by the length each lead byte announces: under 0x80 one byte, 0xF0 and up
// four, 0xE0 and up three, otherwise two. It is false when the last character's bytes run past the
// end, as a split character would. Continuation bytes themselves are not checked.
bool IsWholeUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + length > text.size()) return false;
    i += length;
  }
  return true;
}

TEST(XlsExportFileName, CleansAndCutsOnACharacterKeepingTheEnding) {
  // Despite its name this is 300 ASCII bytes.
  const std::string chinese300(300, 'x');
  std::string longChinese;
  for (int i = 0; i < 100; ++i) longChinese += "班";  // 300 bytes
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"初一/5班: 分析表.xls", "初一5班 分析表.xls"},
      {"a*b?c\"d<e>f|g\\h.XLS", "abcdefgh.XLS"},
      {"名单", "名单"},
  };
  for (const Case& c : cases) EXPECT_EQ(XlsExportFileName(c.name), c.expected) << c.name;

  // 100 "班" are 300 bytes. With ".xls" the stem has room for 251 bytes, which ends inside a
  // character. Backing up to the lead byte at 249 keeps 83 characters, so the name is 253 bytes
  // long.
  const std::string cut = XlsExportFileName(longChinese + ".xls");
  EXPECT_LE(cut.size(), 255u);
  EXPECT_EQ(cut.substr(cut.size() - 4), ".xls");
  EXPECT_TRUE(IsWholeUtf8(cut.substr(0, cut.size() - 4))) << "a character split";
  EXPECT_EQ(cut.size(), 83u * 3 + 4) << "as many whole characters as fit";

  // Without an ending all 255 bytes go to the stem. ASCII needs no backing up, so exactly 255 'x'
  // remain.
  EXPECT_EQ(XlsExportFileName(chinese300), std::string(255, 'x')) << "without an ending the whole name is cut";
}

// Each test gets a fresh temporary folder and a hook that records every toast's text. The hook
// also checks the owner and the 1000 ms duration.
class XlsExportTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testenv::MakeTempDir("xls-export"); }

  // Row i holds three cells: the number i+1, the name "学生<i+1>" and the count 100-i. Tests can
  // therefore tell each row's place from its values.
  static XlsBlockTable Table(int rows) {
    XlsBlockTable table;
    table.sheetName = "2024年03月01日-2024年03月31日";
    table.title = "初一(5)班2024年03月01日-2024年03月31日全部作业完成情况统计表";
    table.headers = {"序号", "学生姓名", "提交作业次数"};
    for (int i = 0; i < rows; ++i) table.rows.push_back({i + 1, "学生" + std::to_string(i + 1), 100 - i});
    return table;
  }

  std::vector<std::string> toasts_;
  // Receives every toast shown while the fixture lives, including ones from a forked child's copy
  // of it.
  ScopedAutoMessageHook hook_{[this](HWND owner, const std::string& text, UINT ms) {
    EXPECT_EQ(owner, kOwner);
    EXPECT_EQ(ms, 1000u);
    toasts_.push_back(text);
  }};
  std::string folder_;
};

// 45 rows under 3 headers fill blocks at columns 0, 3 and 6. Row i lands in sheet row 2 + i%20,
// column i/20*3. For example, row 44 lands in row 6, column 6.
TEST_F(XlsExportTest, FortyFiveRowsStandInThreeBlocksOfTwentySideBySide) {
  const std::string path = folder_ + "/统计.xls";
  ASSERT_EQ(WriteXlsBlockTable(Table(45), path), XlsExportResult::kSaved);
  const Json::Value sheet = FirstSheet(path);
  // FirstSheet reads the file back into JSON. CellAt gives an array whose index 2 is the cell type
  // and index 3 the value, as the checks below use them.
  ASSERT_TRUE(sheet.isObject()) << "xlrd could not read " << path;
  EXPECT_EQ(sheet["name"].asString(), "2024年03月01日-2024年03月31日");
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), "初一(5)班2024年03月01日-2024年03月31日全部作业完成情况统计表");
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE(block);
    EXPECT_EQ(CellAt(sheet, 1, block * 3)[3].asString(), "序号");
    EXPECT_EQ(CellAt(sheet, 1, block * 3 + 2)[3].asString(), "提交作业次数");
  }
  for (int i = 0; i < 45; ++i) {
    SCOPED_TRACE(i);
    const int row = 2 + i % 20, left = i / 20 * 3;
    EXPECT_EQ(CellAt(sheet, row, left)[2].asString(), "number");
    EXPECT_EQ(CellAt(sheet, row, left)[3].asInt(), i + 1);
    EXPECT_EQ(CellAt(sheet, row, left + 1)[3].asString(), "学生" + std::to_string(i + 1));
    EXPECT_EQ(CellAt(sheet, row, left + 2)[3].asInt(), 100 - i);
  }
  // The third block holds rows 40 to 44 in sheet rows 2 to 6, so row 7 of its first column is
  // empty.
  EXPECT_TRUE(CellAt(sheet, 7, 6).isNull()) << "the third block ends at row 6";
  EXPECT_TRUE(CellAt(sheet, 1, 9).isNull()) << "no fourth block";
}

TEST_F(XlsExportTest, WithoutRowsOnlyTheTitleIsWritten) {
  const std::string path = folder_ + "/空.xls";
  ASSERT_EQ(WriteXlsBlockTable(Table(0), path), XlsExportResult::kSaved);
  const Json::Value sheet = FirstSheet(path);
  // Only one cell exists: with no rows no block is started, so even the header row is left out.
  ASSERT_EQ(sheet["cells"].size(), 1u) << sheet.toStyledString();
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), Table(0).title);
}

// 40 "班" exceed a sheet name's 31 characters. The sheet name is cut to 93 bytes, while the title
// cell keeps all 40 characters.
TEST_F(XlsExportTest, ALongNameMakesAValidSheetWhileTheTitleKeepsItWhole) {
  XlsBlockTable table = Table(1);
  std::string name;
  for (int i = 0; i < 40; ++i) name += "班";
  table.sheetName = name;
  table.title = name + "分析表";
  const std::string path = folder_ + "/长.xls";
  ASSERT_EQ(WriteXlsBlockTable(table, path), XlsExportResult::kSaved);
  const Json::Value sheet = FirstSheet(path);
  EXPECT_EQ(sheet["name"].asString(), name.substr(0, 31 * 3)) << "a sheet name holds 31 characters";
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), table.title);
}

// As root every folder is writable: a child takes an unprivileged uid and
// reports by exit code what went wrong.
TEST_F(XlsExportTest, AnUnwritableFolderIsToldAndKeepsTheOldFile) {
  // Without root the test cannot switch to another uid, so it is skipped rather than failed.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to drop to another uid";
  const std::string locked = folder_ + "/locked";
  std::filesystem::create_directory(locked);
  const std::string old = locked + "/统计.xls";
  testenv::WriteFile(old, "the old table");
  // The locked folder and the old file belong to the uid and gid the child switches to. The file
  // is the child's own, but the folder's mode below still blocks new entries.
  for (const std::string& path : {locked, old}) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
  // The unprivileged child must be able to pass through the test root and the test folder to reach
  // the locked folder.
  chmod(folder_.c_str(), 0755);
  chmod(testenv::Root().c_str(), 0755);
  // At 0555 the owner can list and enter the folder but create no entry in it.
  chmod(locked.c_str(), 0555);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit code 10 means the privilege drop failed, kept apart from 11 so the parent's message
    // stays accurate.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    // Answers the next save dialog with the old file's path, so no window opens.
    desktop::FileDialogScript script({desktop::FileDialogAnswer::Choose(old)});
    ExportXlsBlockTable(kOwner, "统计.xls", Table(3));
    // The toast reached only the child's copy of toasts_, so the verdict crosses the fork as the
    // exit code.
    _exit(toasts_ == std::vector<std::string>{"导出Excel失败"} ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "exit 11: not told of the failure";
  // The failed write left the old bytes intact and no leftover entry beside them.
  EXPECT_EQ(testenv::ReadFile(old), "the old table");
  EXPECT_EQ(testenv::FolderEntries(locked), std::vector<std::string>{"统计.xls"});
  // Gives write permission back on the locked folder once the checks are done.
  chmod(locked.c_str(), 0755);
}

// Each case answers one dialog. The offered name is always "初一/5班 报告.xls" cleaned to "初一5班
// 报告.xls".
TEST_F(XlsExportTest, TheDialogChoosesThePathAndTheToastTellsHowItWent) {
  struct Case {
    const char* what;
    desktop::FileDialogAnswer answer;
    std::string written;  // empty: nothing
    std::vector<std::string> toasts;
  } cases[] = {
      {"upper-case ending kept", desktop::FileDialogAnswer::Choose(folder_ + "/a.XLS"), folder_ + "/a.XLS",
       {"导出Excel成功"}},
      {"another ending gets .xls", desktop::FileDialogAnswer::Choose(folder_ + "/b.xlsx"), folder_ + "/b.xlsx.xls",
       {"导出Excel成功"}},
      {"cancelled", desktop::FileDialogAnswer::Cancel(), "", {}},
      {"missing folder", desktop::FileDialogAnswer::Choose(folder_ + "/没有/c.xls"), "", {"导出Excel失败"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture's hook collects across cases, so each case starts with an empty list.
    toasts_.clear();
    desktop::FileDialogScript script({c.answer});
    ExportXlsBlockTable(kOwner, "初一/5班 报告.xls", Table(3));
    const std::vector<desktop::FileDialogRequest> requests = script.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const desktop::FileDialogRequest& asked = requests[0];
    EXPECT_EQ(asked.kind, desktop::FileDialogKind::kSave);
    EXPECT_EQ(asked.defaultName, "初一5班 报告.xls");
    EXPECT_EQ(asked.defaultExtension, "xls");
    // The filter string ends up as one label and pattern pair.
    EXPECT_EQ(asked.filters, (std::vector<desktop::FileFilter>{{"Excel表格 (*.xls)", "*.xls"}}));
    EXPECT_EQ(toasts_, c.toasts);
    // Cancel and the missing folder write nothing, so only written paths are read back.
    if (!c.written.empty()) {
      EXPECT_TRUE(FirstSheet(c.written).isObject()) << c.written;
    }
  }
}

}  // namespace
