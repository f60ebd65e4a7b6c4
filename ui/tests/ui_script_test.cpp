// The UI script's lines: the steps every program has, a program's own
// steps, and the lines that are refused before anything runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/script/gtk_dialog_steps.h"
#include "ui/script/ui_script.h"

namespace {

using uiscript::Step;
using uiscript::StepResult;
using uiscript::Verbs;
using Words = std::vector<std::string>;

// Run function for the verbs added below: it does nothing and reports the step done. Add refuses a
// verb without one, as the "norun" case shows.
StepResult Nothing(const Step&, long, const std::function<void()>&) { return StepResult::kDone; }

// Each case gives the verb and words Parse must produce. When a verb's last word is a text or a
// path, such as "王 老师" or "/tmp/a b.png", the rest of the line stays one word, spaces included.
TEST(UiScriptLines, AreReadIntoWordsWithTextsAndPathsWhole) {
  struct Case {
    const char* line;
    const char* verb;
    Words words;
  };
  const Case cases[] = {
      {"wait ZLoginDlg", "wait", {"ZLoginDlg"}},
      {"type ZLoginDlg CEditUI_用户账号 王 老师", "type", {"ZLoginDlg", "CEditUI_用户账号", "王 老师"}},
      {"post ZMainFrameBrelo 2824 0 6", "post", {"ZMainFrameBrelo", "2824", "0", "6"}},
      {"memory", "memory", {}},
      {"shot ZLoginDlg /tmp/a b.png", "shot", {"ZLoginDlg", "/tmp/a b.png"}},
      {"filechooser /tmp/三年级 学生名单.xls", "filechooser", {"/tmp/三年级 学生名单.xls"}},
      {"folderchooser /tmp/安装 目录", "folderchooser", {"/tmp/安装 目录"}},
      {"clicktext ZMainFrameBrelo moduleinfoopt Unit 1 单词跟读", "clicktext",
       {"ZMainFrameBrelo", "moduleinfoopt", "Unit 1 单词跟读"}},
      {"waitother pelioVestraBrowser 60000", "waitother", {"pelioVestraBrowser", "60000"}},
      {"waitgone pelioVestraBrowser", "waitgone", {"pelioVestraBrowser"}},
      {"inked ZMainFrameBrelo box reference-shown 5000", "inked", {"ZMainFrameBrelo", "box", "reference-shown", "5000"}},
      {"clickrow ZMainFrameBrelo 收作业 Unit 1 Hello!", "clickrow", {"ZMainFrameBrelo", "收作业", "Unit 1 Hello!"}},
      {"waitrow ZMainFrameBrelo 查看 60000 成功收取 24 份", "waitrow",
       {"ZMainFrameBrelo", "查看", "60000", "成功收取 24 份"}},
      {"msgbox yes", "msgbox", {"yes"}},
      {"msgbox 重试 请关闭贝乐英语程序 后再卸载!", "msgbox", {"重试", "请关闭贝乐英语程序 后再卸载!"}},
      {"shotdialog /tmp/问题 框.png", "shotdialog", {"/tmp/问题 框.png"}},
  };
  // A comment line and an empty line come first and must yield no steps, which the size check
  // below confirms.
  std::string script = "# comment\n\n";
  for (const Case& c : cases) script += std::string(c.line) + "\n";
  std::vector<Step> steps;
  std::string error;
  ASSERT_TRUE(Verbs().Parse(script, steps, error)) << error;
  ASSERT_EQ(steps.size(), std::size(cases));
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].verb, cases[i].verb) << cases[i].line;
    EXPECT_EQ(steps[i].words, cases[i].words) << cases[i].line;
    // Each step also keeps its source line exactly as written, without the newline.
    EXPECT_EQ(steps[i].line, cases[i].line);
  }
}

TEST(UiScriptLines, MalformedOnesAreRefusedWithTheirLine) {
  for (const char* bad : {"jump ZLoginDlg", "click ZLoginDlg", "post A 1 2", "sleep", "wait", "painted ZLoginDlg",
                          "filechooser", "folderchooser", "msgbox", "shotdialog", "memory now",
                          "clicktext ZMainFrameBrelo moduleinfoopt", "waitgone", "waitother pelioVestraBrowser 1 2",
                          "inked ZMainFrameBrelo box", "inked ZMainFrameBrelo box shown 1 2",
                          "clickrow ZMainFrameBrelo 收作业", "waitrow ZMainFrameBrelo 查看 60000"}) {
    std::vector<Step> steps;
    std::string error;
    EXPECT_FALSE(Verbs().Parse(std::string("wait ZLoginDlg\n") + bad + "\n", steps, error)) << bad;
    // rfind from position 0 only matches at the start, so this tests that the error begins with
    // the prefix.
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << bad << ": " << error;
  }
}

// In a verb's braces, the second and third values bound its word count (2 to 3 for "collect"), and
// the fifth is the index of its time word, or -1. The refusals are: a name the program already
// added, a name every program has, an empty name, a null run, a minimum above the maximum, and a
// time word at index 1 when at most one word exists.
TEST(UiScriptVerbs, AProgramAddsItsOwnButReplacesNone) {
  Verbs verbs;
  EXPECT_TRUE(verbs.Add({"collect", 2, 3, false, 2, Nothing}));
  EXPECT_FALSE(verbs.Add({"collect", 1, 1, false, -1, Nothing})) << "taken by the program";
  EXPECT_FALSE(verbs.Add({"msgbox", 1, 1, false, -1, Nothing})) << "taken by every program";
  EXPECT_FALSE(verbs.Add({"", 0, 0, false, -1, Nothing}));
  EXPECT_FALSE(verbs.Add({"norun", 0, 0, false, -1, nullptr}));
  EXPECT_FALSE(verbs.Add({"narrow", 2, 1, false, -1, Nothing}));
  EXPECT_FALSE(verbs.Add({"timeless", 1, 1, false, 1, Nothing})) << "its time word cannot be given";

  std::vector<Step> steps;
  std::string error;
  // The added verb and the common "msgbox" parse side by side; adding a verb removes none.
  ASSERT_TRUE(verbs.Parse("collect 52011 7001\nmsgbox no\n", steps, error)) << error;
  EXPECT_EQ(steps[0].words, (Words{"52011", "7001"}));
  EXPECT_EQ(verbs.Find("collect")->minWords, 2u);
  // One word is below collect's minimum of 2.
  EXPECT_FALSE(verbs.Parse("collect 52011\n", steps, error));
  // Added verbs belong only to the instance they were added to; a fresh Verbs has only the common
  // ones.
  EXPECT_EQ(Verbs().Find("collect"), nullptr);
}

// The expected numbers are the Windows dialog ids: IDOK 1, IDCANCEL 2, IDRETRY 4, IDYES 6, IDNO 7.
// Only these lower-case English words are known, so "Yes", "是" and the empty word all give 0.
TEST(UiScriptButtons, NamesGiveTheAnswersCallersKnow) {
  struct Case {
    const char* word;
    int response;
  };
  for (const Case& c : {Case{"ok", 1}, Case{"cancel", 2}, Case{"retry", 4}, Case{"yes", 6}, Case{"no", 7},
                        Case{"是", 0}, Case{"Yes", 0}, Case{"", 0}}) {
    EXPECT_EQ(uiscript::detail::ResponseOfButtonWord(c.word), c.response) << c.word;
  }
}

}  // namespace
