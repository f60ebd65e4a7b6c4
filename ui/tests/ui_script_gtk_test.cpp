// The UI script run by a program on the X display (Xvfb in CI): it answers
// GTK's message boxes and chooses in its folder and file dialogs, each box
// once, pictures a dialog, runs a program's own step, and fails the program
// with exit code 3 on a step it cannot do. Needs DISPLAY.
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/tests/scripted_run.h"

namespace {

using ProbeRun = uitest::ScriptedRun;

class UiScriptOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
  }

  ProbeRun RunProbe(const std::vector<std::string>& arguments, const std::string& script) {
    std::vector<std::string> argv{testenv::BuildPath(UI_SCRIPT_PROBE)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return uitest::RunScripted(argv, script, 60'000);
  }
};

TEST_F(UiScriptOnScreen, AnswersTheStandardBoxByNameOrLabelWhenItShowsTheText) {
  struct Case {
    const char* script;
    const char* answer;
  };
  for (const Case& c : {Case{"msgbox no\n", "answer 7"}, Case{"msgbox 是\n", "answer 6"},
                        Case{"msgbox yes 卸载贝乐英语\n", "answer 6"}}) {
    const ProbeRun run = RunProbe({"yesno", "确定要卸载贝乐英语吗？"}, c.script);
    EXPECT_EQ(run.code, 0) << c.script << run.output;
    EXPECT_NE(run.output.find(c.answer), std::string::npos) << c.script << run.output;
  }
}

// A box stays on the screen while its loop unwinds: the next step must
// wait for the next box rather than answer that one again.
TEST_F(UiScriptOnScreen, EachBoxTakesOneAnswer) {
  for (const char* script : {"msgbox retry\nmsgbox 重试\nmsgbox cancel\n",
                             "msgbox retry 第1次\nmsgbox 重试 第2次\nmsgbox cancel 第3次\n"}) {
    const ProbeRun run = RunProbe({"retryloop"}, script);
    EXPECT_EQ(run.code, 0) << script << run.output;
    EXPECT_NE(run.output.find("boxes 3 answer 2"), std::string::npos) << script << run.output;
  }
}

// The failure says what the step waited for and keeps the screen of that
// moment, so a run that failed on a slow machine can be read afterwards.
TEST_F(UiScriptOnScreen, AStepItCannotDoEndsTheProgramWithCodeThree) {
  struct Case {
    std::vector<std::string> arguments;
    std::string script;
    std::string awaited;
  };
  const std::string files = testenv::MakeTempDir("files");
  const Case cases[] = {
      {{"yesno", "确定吗？"}, "msgbox retry\n", "awaited: the step to be done;"},
      {{"yesno", "确定吗？"}, "msgbox 好的\n", "awaited: the step to be done;"},
      {{"open", files}, "folderchooser " + files + "\n", "awaited: the step to be done;"},
      {{"yesno", "确定吗？"}, "wait ZNoSuchWindow 300\n", "awaited: a window ZNoSuchWindow of this program;"},
      {{"yesno", "确定吗？"}, "waittext ZNoSuchWindow CButtonUI_确定 300 已上传\n",
       "awaited: a window ZNoSuchWindow (none shows);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ProbeRun run = RunProbe(c.arguments, c.script);
    EXPECT_EQ(run.code, 3) << run.output;
    const std::size_t failed = run.output.find("brelo-ui: failed: " + c.script.substr(0, c.script.size() - 1) + " (");
    ASSERT_NE(failed, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.awaited, failed), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("answer"), std::string::npos) << run.output;
    const std::string key = "the screen then: ";
    const std::size_t at = run.output.find(key, failed);
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::string picture = run.output.substr(at + key.size(), run.output.find(')', at) - at - key.size());
    GdkPixbuf* screen = gdk_pixbuf_new_from_file(picture.c_str(), nullptr);
    ASSERT_NE(screen, nullptr) << picture;
    EXPECT_GT(gdk_pixbuf_get_width(screen), 100);
    g_object_unref(screen);
  }
}

TEST_F(UiScriptOnScreen, ChoosesAFolderInTheFolderDialog) {
  const std::string start = testenv::MakeTempDir("start");
  const std::string target = testenv::MakeTempDir("安装 目录");
  for (const char* verb : {"folderchooser", "filechooser"}) {
    const ProbeRun run = RunProbe({"folder", start}, std::string(verb) + " " + target + "\n");
    EXPECT_EQ(run.code, 0) << verb << run.output;
    EXPECT_NE(run.output.find("chosen " + target + "\n"), std::string::npos) << verb << run.output;
  }
}

// The .xls export through GTK's save dialog where "成绩.xls" holds older
// bytes: a name typed without the ending gets the program's own question,
// one typed with it GTK's, which the step answers yes.
TEST_F(UiScriptOnScreen, AnXlsExportAsksOnceBeforeReplacingAFile) {
  const std::string kOld = "the old table";
  const std::string kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  struct Case {
    const char* typed;
    const char* answer;        // the step after the dialog, if any
    const char* told;          // the probe's last line
    bool gtkAsked;
    const char* written;       // the file that holds a workbook; none: all as before
  } cases[] = {
      {"成绩", "msgbox 否 文件已存在，是否替换？", "abandoned", false, nullptr},
      {"成绩", "msgbox 是 文件已存在，是否替换？", "toast 导出Excel成功", false, "成绩.xls"},
      {"成绩.xls", nullptr, "toast 导出Excel成功", true, "成绩.xls"},
      {"新成绩", nullptr, "toast 导出Excel成功", false, "新成绩.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.answer ? std::string(" / ") + c.answer : std::string()));
    const std::string folder = testenv::MakeTempDir("成绩 文件夹");
    testenv::WriteFile(folder + "/成绩.xls", kOld);
    std::string script = "filechooser " + folder + "/" + c.typed + "\n";
    if (c.answer) script += std::string(c.answer) + "\n";
    const ProbeRun run = RunProbe({"xls", "成绩.xls"}, script);
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(run.output.find(std::string(c.told) + "\n"), std::string::npos) << run.output;
    const std::size_t question = run.output.find("brelo-ui: replace-question ");
    EXPECT_EQ(question != std::string::npos, c.gtkAsked) << run.output;
    if (c.gtkAsked) {
      EXPECT_NE(run.output.find("成绩.xls", question), std::string::npos) << run.output;
    }
    std::vector<std::string> expected{"成绩.xls"};
    if (c.written && std::string(c.written) != "成绩.xls") expected.push_back(c.written);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testenv::FolderEntries(folder), expected);
    const std::string old = testenv::ReadFile(folder + "/成绩.xls");
    if (c.written && std::string(c.written) == "成绩.xls") {
      EXPECT_EQ(old.substr(0, 8), kCompound);
    } else {
      EXPECT_EQ(old, kOld) << "replaced unasked";
    }
    if (c.written) {
      EXPECT_EQ(testenv::ReadFile(folder + "/" + c.written).substr(0, 8), kCompound);
    }
  }
}

TEST_F(UiScriptOnScreen, RunsTheProgramsOwnStepAndReadsTheScriptOnce) {
  const ProbeRun run = RunProbe({"yesno", "好吗？"}, "note 第一步\nmsgbox no\n");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("brelo-ui: note 第一步\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("variable unset"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("brelo-ui: clock-origin "), std::string::npos) << run.output;
}

// The picture is of the box as drawn: as large as the box, its light
// ground and dark text both there.
TEST_F(UiScriptOnScreen, PicturesTheDialogOnceDrawn) {
  const std::string picture = toolkit::testing::ArtifactPath("ui_script_msgbox.png");
  std::remove(picture.c_str());
  const ProbeRun run = RunProbe({"yesno", "确定要卸载贝乐英语吗？"}, "shotdialog " + picture + "\nmsgbox no\n");
  ASSERT_EQ(run.code, 0) << run.output;
  GError* error = nullptr;
  GdkPixbuf* shot = gdk_pixbuf_new_from_file(picture.c_str(), &error);
  ASSERT_NE(shot, nullptr) << (error ? error->message : "");
  const int width = gdk_pixbuf_get_width(shot);
  const int height = gdk_pixbuf_get_height(shot);
  EXPECT_GT(width, 100);
  EXPECT_GT(height, 60);
  std::set<int> shades;
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const guchar* p = pixels + y * gdk_pixbuf_get_rowstride(shot) + x * channels;
      shades.insert((p[0] + p[1] + p[2]) / 3 / 64);
    }
  }
  g_object_unref(shot);
  EXPECT_TRUE(shades.count(3) && shades.count(0)) << "light ground and dark text expected";
}

}  // namespace
