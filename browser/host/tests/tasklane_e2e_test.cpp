// tasklane end to end on the test display, as the wizard uses it: the
// stand-in service plays the tools host, this test process plays the main
// program's window ("ZMainFrame" + project name, empty title), and tasklane
// gets a word resource's command text (token included) through the
// environment. Its words page lists the stand-in's words with the chosen
// one ticked; the page script ticks one more and presses 确定; the main
// window gets both ids with wParam 2 and the host ends by itself.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "browser/host/tests/tools_items.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

constexpr char kWordsPath[] = "/v1/tools/followread_words";
constexpr char kWordsVersion[] = "v3058-202";

struct CopiedText {
  WPARAM wParam = 0;
  std::string text;
};

TEST(TasklaneEndToEnd, TheChosenWordsReachTheMainWindowAndTheHostEnds) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs a display (Xvfb in CI)";
  standin::testing::StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  const tasklanetest::ToolsItems listed = tasklanetest::FetchToolsItems(service, kWordsPath, kWordsVersion);
  ASSERT_FALSE(listed.authQuery.empty());
  ASSERT_TRUE(listed.answered);
  const Json::Value& words = listed.items;
  ASSERT_GE(words.size(), 3u);
  const std::string first = words[0]["id"].asString();
  const std::string second = words[1]["id"].asString();

  const std::string project = "三年级二班";
  std::optional<CopiedText> copied;
  HWND frame = win::CreateMessageWindow(
      {"ZMainFrame" + project, "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != WM_COPYDATA) return 0;
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::string text = win::Utf16LeBytesToUtf8(data->lpData, data->cbData).value_or("<not UTF-16>");
        text = text.substr(0, text.find('\0'));
        copied = CopiedText{wParam, text};
        return 1;
      });
  ASSERT_NE(frame, nullptr);

  // Waits for the page's list, ticks the second word beside the chosen first
  // one, and presses 确定.
  const std::string script = testenv::MakeTempDir("script") + "/choose.js";
  testenv::WriteFile(script,
                     "(function choose() {\n"
                     "  var items = document.querySelectorAll('.item');\n"
                     "  if (items.length < 2 || !items[0].querySelector('input').checked) {\n"
                     "    setTimeout(choose, 100);\n"
                     "    return;\n"
                     "  }\n"
                     "  items[1].click();\n"
                     "  document.getElementById('ok').click();\n"
                     "})();\n");

  win::StartOptions options;
  options.secretCommandText =
      tasklanetest::ChooserCommandText(kWordsPath, listed.authQuery, kWordsVersion, first, project, "0");
  options.environment = {{"BRELO_TASKLANE_SCRIPT", script}};
  const std::string errors = testenv::MakeTempDir("host") + "/stderr.txt";
  const int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  options.stdError = errorFd;
  win::Process host = win::Process::Start({testenv::BuildPath(BRELO_TASKLANE)}, options);
  close(errorFd);
  ASSERT_TRUE(host.IsValid()) << host.Error();

  const bool ended = win::PumpMessagesUntil([&] { return host.Wait(0) == WAIT_OBJECT_0; }, 90000);
  if (!ended) {
    host.Terminate(4);
    host.Wait();
  }
  win::DestroyWindow(frame);
  ASSERT_TRUE(ended) << "the host did not end after the choice\n" << testenv::ReadFile(errors);
  EXPECT_EQ(host.ExitCode(), 0);
  ASSERT_TRUE(copied.has_value()) << "the main window got nothing";
  EXPECT_EQ(copied->wParam, 2u);
  EXPECT_EQ(copied->text, first + "," + second);
}

}  // namespace
