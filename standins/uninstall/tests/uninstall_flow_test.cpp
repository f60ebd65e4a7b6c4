// The program's course with the boxes answered by script: "no" and a
// cancelled wait for the running program touch nothing, a held lock keeps
// asking, a failure is named and may be tried again.
#include <gtest/gtest.h>

#include "platform/desktop/message_box.h"
#include "platform/win/named_mutex.h"
#include "standins/uninstall/tests/fake_install.h"
#include "standins/uninstall/uninstall_flow.h"

namespace uninstall_test {
namespace {

using desktop::IDCANCEL;
using desktop::IDNO;
using desktop::IDRETRY;
using desktop::IDYES;

const char kQuestion[] = "确定要卸载贝乐英语吗？";
const char kRunning[] = "请关闭贝乐英语程序后再卸载!";

uninstall::FlowOptions OptionsFor(const FakeInstall& install) {
  uninstall::FlowOptions options;
  options.folder = install.folder;
  options.names = kNames;
  return options;
}

std::vector<std::string> TextsAsked(const desktop::MessageBoxScript& script) {
  std::vector<std::string> texts;
  for (const desktop::MessageBoxRequest& request : script.Requests()) texts.push_back(request.text);
  return texts;
}

TEST(UninstallFlow, NoTouchesNothing) {
  const FakeInstall install = FakeInstall::Make();
  const std::string before = Snapshot(install);
  desktop::MessageBoxScript script({IDNO});
  EXPECT_EQ(uninstall::RunUninstall(OptionsFor(install)), uninstall::kExitDone);
  EXPECT_EQ(Snapshot(install), before);
  ASSERT_EQ(script.Requests().size(), 1u);
  EXPECT_EQ(script.Requests()[0].text, kQuestion);
  EXPECT_EQ(script.Requests()[0].type, desktop::MB_YESNO);
  EXPECT_EQ(script.Requests()[0].title, "卸载贝乐英语");
}

// The lock of a running program (held here, as another process would)
// keeps the box coming back after each Retry; Cancel leaves everything.
TEST(UninstallFlow, AHeldLockKeepsThePromptUntilCancel) {
  const FakeInstall install = FakeInstall::Make();
  win::NamedMutex running = win::NamedMutex::Create("Brelo@Instance", true);
  ASSERT_TRUE(running.IsValid());
  const std::string before = Snapshot(install);
  desktop::MessageBoxScript script({IDYES, IDRETRY, IDRETRY, IDCANCEL});
  EXPECT_EQ(uninstall::RunUninstall(OptionsFor(install)), uninstall::kExitDone);
  EXPECT_EQ(Snapshot(install), before);
  EXPECT_EQ(TextsAsked(script), (std::vector<std::string>{kQuestion, kRunning, kRunning, kRunning}));
  EXPECT_EQ(script.Requests()[1].type, desktop::MB_RETRYCANCEL);
}

TEST(UninstallFlow, GoesOnOnceTheProgramHasClosed) {
  const FakeInstall install = FakeInstall::Make();
  uninstall::FlowOptions options = OptionsFor(install);
  int asked = 0;
  options.isRunning = [&](const std::string& name) { return name == "Brelo@Instance" && ++asked <= 2; };
  desktop::MessageBoxScript script({IDYES, IDRETRY, IDRETRY});
  EXPECT_EQ(uninstall::RunUninstall(options), uninstall::kExitDone);
  EXPECT_EQ(TextsAsked(script), (std::vector<std::string>{kQuestion, kRunning, kRunning}));
  for (const std::string& file : install.files) EXPECT_FALSE(Exists(install.folder + "/" + file)) << file;
}

// What stays is named; Retry reads the list again (what stayed and the
// refused line), Cancel ends with the failure's code.
TEST(UninstallFlow, AFailureIsNamedAndMayBeTriedAgain) {
  const FakeInstall install = FakeInstall::Make();
  std::vector<std::string> lines = install.lines;
  lines.push_back("../x");
  install.WriteList(lines);
  desktop::MessageBoxScript script({IDYES, IDRETRY, IDCANCEL});
  EXPECT_EQ(uninstall::RunUninstall(OptionsFor(install)), uninstall::kExitFailed);
  const std::vector<std::string> texts = TextsAsked(script);
  ASSERT_EQ(texts.size(), 3u);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_NE(texts[i].find("../x"), std::string::npos) << texts[i];
    EXPECT_EQ(script.Requests()[i].type, desktop::MB_RETRYCANCEL);
  }
  EXPECT_TRUE(Exists(install.apps + "/x"));
  for (const std::string& file : install.files) EXPECT_FALSE(Exists(install.folder + "/" + file)) << file;
}

}  // namespace
}  // namespace uninstall_test
