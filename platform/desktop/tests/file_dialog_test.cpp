// File dialogs without a display: the class library's filter text, the
// case-blind patterns GTK is given, the callers' extension rule, and the
// script that answers dialogs in tests and records what they were asked.
#include "platform/desktop/file_dialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace desktop;

TEST(FileDialogFilters, TheFilterTextOfTheClassLibraryIsReadIntoEntries) {
  struct Case {
    const char* text;
    std::vector<FileFilter> expected;
  };
  const Case cases[] = {
      {"Excel表格 (*.xls)|*.xls||", {{"Excel表格 (*.xls)", "*.xls"}}},
      {"图像文件(*.bmp;*.jpg;*.jpeg;*.png)|*.bmp;*.jpg;*.jpeg;*.png||",
       {{"图像文件(*.bmp;*.jpg;*.jpeg;*.png)", "*.bmp;*.jpg;*.jpeg;*.png"}}},
      {"表格|*.xls|所有文件|*.*||", {{"表格", "*.xls"}, {"所有文件", "*.*"}}},
      // The closing "||" left off, or only one bar of it.
      {"表格|*.xls", {{"表格", "*.xls"}}},
      {"表格|*.xls|", {{"表格", "*.xls"}}},
      {"表格|*.xls|所有文件|*.*", {{"表格", "*.xls"}, {"所有文件", "*.*"}}},
      // Entries without patterns are left out; the list goes on after them.
      {"空|| ", {}},
      {"空| ; |表格|*.xls||", {{"表格", "*.xls"}}},
      {"只有名字", {}},
      // An empty name ends the list, as the double NUL does.
      {"|*.xls||", {}},
      {"表格|*.xls||所有文件|*.*||", {{"表格", "*.xls"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFilterString(c.text), c.expected) << c.text;
}

TEST(FileDialogFilters, PatternsAreSplitAtSemicolonsWithoutBlanksOrEmptyOnes) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"*.bmp;*.jpg;*.jpeg;*.png", {"*.bmp", "*.jpg", "*.jpeg", "*.png"}},
      {" *.bmp ; *.jpg;;*.png; ", {"*.bmp", "*.jpg", "*.png"}},
      {"*.xls", {"*.xls"}},
      {"", {}},
      {" ; ;", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitPatterns(c.text), c.expected) << c.text;
}

TEST(FileDialogFilters, GtkIsGivenPatternsThatIgnoreCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"*.xls", "*.[xX][lL][sS]"},
      {"*.JPEG", "*.[jJ][pP][eE][gG]"},
      {"*.*", "*"},
      {"*", "*"},
      {"报告?.x1s", "报告?.[xX]1[sS]"},  // bytes of other scripts are no letters
      {"*.[ch]", "*.[ch]"},              // a bracket the caller wrote stays as it is
      {"a[xy]b", "[aA][xy][bB]"},
  };
  for (const auto& [pattern, expected] : cases) EXPECT_EQ(CaseBlindPattern(pattern), expected) << pattern;
}

// GTK's own matching of the filter we build, on names of both cases.
bool GtkFilterShows(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info{};
  info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME);
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info);
}

TEST(FileDialogFilters, TheGtkFilterShowsNamesOfEitherCaseAndNothingElse) {
  GtkFileFilter* images = NewGtkFileFilter({"图像文件(*.bmp;*.jpg;*.jpeg;*.png)", "*.bmp;*.jpg;*.jpeg;*.png"});
  g_object_ref_sink(images);
  EXPECT_STREQ(gtk_file_filter_get_name(images), "图像文件(*.bmp;*.jpg;*.jpeg;*.png)");
  const std::pair<const char*, bool> imageNames[] = {
      {"头像.png", true}, {"头像.PNG", true}, {"a.Jpg", true}, {"B.JPEG", true}, {"c.bmp", true},
      {"c.gif", false},   {"png", false},     {"a.pngx", false}, {"a.png.txt", false},
  };
  for (const auto& [name, shown] : imageNames) EXPECT_EQ(GtkFilterShows(images, name), shown) << name;
  g_object_unref(images);

  auto parsed = ParseFilterString("Excel表格 (*.xls)|*.xls||");
  ASSERT_EQ(parsed.size(), 1u);
  GtkFileFilter* tables = NewGtkFileFilter(parsed[0]);
  g_object_ref_sink(tables);
  const std::pair<const char*, bool> tableNames[] = {
      {"a.xls", true}, {"A.XLS", true}, {"二班学生名单.Xls", true}, {"a.xlsx", false}, {"a.txt", false},
  };
  for (const auto& [name, shown] : tableNames) EXPECT_EQ(GtkFilterShows(tables, name), shown) << name;
  g_object_unref(tables);
}

TEST(FileDialogFilters, TheDefaultExtensionIsAddedOnlyWhenThePathLacksIt) {
  struct Case {
    const char* path;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"/tmp/名单", "xls", "/tmp/名单.xls"},
      {"/tmp/名单.xls", "xls", "/tmp/名单.xls"},
      {"/tmp/名单.XLS", "xls", "/tmp/名单.XLS"},
      {"/tmp/名单.xlsx", "xls", "/tmp/名单.xlsx.xls"},
      {"/tmp/1.5班", "xls", "/tmp/1.5班.xls"},
      {"/tmp/xls", "xls", "/tmp/xls.xls"},
      {"/tmp/名单", "", "/tmp/名单"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.expected) << c.path;
}

// ---- the script ----

FileDialogRequest ClassListExport(HWND owner) {
  FileDialogRequest request;
  request.kind = FileDialogKind::kSave;
  request.owner = owner;
  request.defaultName = "二班学生名单";
  request.defaultExtension = "xls";
  request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  request.filters = ParseFilterString("Excel表格 (*.xls)|*.xls||");
  return request;
}

FileDialogRequest AvatarChoice() {
  FileDialogRequest request;
  request.kind = FileDialogKind::kOpen;
  request.title = "更换头像";
  request.filters = {{"图像文件(*.bmp;*.jpg;*.jpeg;*.png)", "*.bmp;*.jpg;*.jpeg;*.png"}};
  return request;
}

TEST(FileDialogScript, AnswersTheNextDialogsInOrderAndRecordsWhatEachWasAsked) {
  HWND owner = reinterpret_cast<HWND>(std::uintptr_t{0x1234});
  FileDialogScript script({FileDialogAnswer::Choose("/data/头像.PNG"), FileDialogAnswer::Cancel()});
  script.Add(FileDialogAnswer::Choose("/data/二班学生名单"));
  EXPECT_EQ(script.AnswersLeft(), 3u);

  FileDialogResult first = ShowFileDialog(AvatarChoice());
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.path, "/data/头像.PNG");
  FileDialogResult second = ShowFileDialog(ClassListExport(owner));
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.path, "");
  EXPECT_EQ(second.defaultExtension, "xls");
  // The chosen path comes back as chosen; the extension is the caller's.
  FileDialogResult third = ShowFileDialog(ClassListExport(owner));
  EXPECT_TRUE(third.ok);
  EXPECT_EQ(third.path, "/data/二班学生名单");
  EXPECT_EQ(WithDefaultExtension(third.path, third.defaultExtension), "/data/二班学生名单.xls");
  // Answers ran out: cancelled, and still recorded.
  EXPECT_FALSE(ShowFileDialog(AvatarChoice()).ok);
  EXPECT_EQ(script.AnswersLeft(), 0u);

  auto requests = script.Requests();
  ASSERT_EQ(requests.size(), 4u);
  const FileDialogKind kinds[] = {FileDialogKind::kOpen, FileDialogKind::kSave, FileDialogKind::kSave,
                                  FileDialogKind::kOpen};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(requests[i].kind, kinds[i]) << i;
  EXPECT_EQ(requests[0].title, "更换头像");
  EXPECT_EQ(requests[0].filters, (std::vector<FileFilter>{{"图像文件(*.bmp;*.jpg;*.jpeg;*.png)", "*.bmp;*.jpg;*.jpeg;*.png"}}));
  EXPECT_EQ(requests[0].owner, nullptr);
  EXPECT_EQ(requests[1].title, "");
  EXPECT_EQ(requests[1].owner, owner);
  EXPECT_EQ(requests[1].defaultName, "二班学生名单");
  EXPECT_EQ(requests[1].defaultExtension, "xls");
  EXPECT_EQ(requests[1].flags, 6u);
  EXPECT_EQ(requests[1].filters, (std::vector<FileFilter>{{"Excel表格 (*.xls)", "*.xls"}}));
}

TEST(FileDialogScript, AnswersDialogsOfOtherThreadsAndStopsWhenItEnds) {
  {
    FileDialogScript script({FileDialogAnswer::Choose("/data/a.xls")});
    FileDialogResult fromWorker;
    std::thread worker([&] { fromWorker = ShowFileDialog(ClassListExport(nullptr)); });
    worker.join();
    EXPECT_TRUE(fromWorker.ok);
    EXPECT_EQ(fromWorker.path, "/data/a.xls");
    EXPECT_EQ(script.Requests().size(), 1u);
  }
  // No script, and GTK was never opened here: no dialog can show, so cancel.
  ASSERT_EQ(gdk_display_get_default(), nullptr);
  FileDialogResult unscripted = ShowFileDialog(ClassListExport(nullptr));
  EXPECT_FALSE(unscripted.ok);
  EXPECT_EQ(unscripted.path, "");
  EXPECT_EQ(unscripted.defaultExtension, "xls");

  // A new script starts with no records of the old one's dialogs.
  FileDialogScript again;
  EXPECT_TRUE(again.Requests().empty());
  EXPECT_FALSE(ShowFileDialog(AvatarChoice()).ok);
  EXPECT_EQ(again.Requests().size(), 1u);
}

// The folder picker has a script of its own: a file script does not answer
// it, nor it a file dialog.
TEST(FolderDialogScript, AnswersFolderPickersOnlyAndRecordsWhatEachWasAsked) {
  FileDialogScript files({FileDialogAnswer::Choose("/data/a.xls")});
  FolderDialogScript folders({FileDialogAnswer::Choose("/opt/软件"), FileDialogAnswer::Cancel()});
  FolderDialogRequest request;
  request.title = "选择安装路径";
  request.initialFolder = "/home";

  FileDialogResult picked = ShowFolderDialog(request);
  EXPECT_TRUE(picked.ok);
  EXPECT_EQ(picked.path, "/opt/软件");
  EXPECT_FALSE(ShowFolderDialog(request).ok);
  // Answers ran out: cancelled, still recorded.
  FileDialogResult none = ShowFolderDialog(FolderDialogRequest{});
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.path, "");

  ASSERT_EQ(folders.Requests().size(), 3u);
  EXPECT_EQ(folders.Requests()[0].title, "选择安装路径");
  EXPECT_EQ(folders.Requests()[0].initialFolder, "/home");
  EXPECT_EQ(folders.Requests()[0].owner, nullptr);
  EXPECT_EQ(folders.Requests()[2].title, "");
  EXPECT_EQ(files.AnswersLeft(), 1u);
  EXPECT_TRUE(files.Requests().empty());

  EXPECT_TRUE(ShowFileDialog(AvatarChoice()).ok);
  EXPECT_EQ(folders.Requests().size(), 3u);
}

TEST(FolderDialogScript, WithoutAScriptOrGtkThePickerIsCancelled) {
  ASSERT_EQ(gdk_display_get_default(), nullptr);
  FolderDialogRequest request;
  request.title = "选择安装路径";
  FileDialogResult result = ShowFolderDialog(request);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.path, "");
}

}  // namespace
