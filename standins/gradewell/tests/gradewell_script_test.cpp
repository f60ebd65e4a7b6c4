// The script of gradewell's window without a screen: a screenshot step runs
// the main loop while it waits, and the script's own timer comes in then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/message.h"
#include "standins/gradewell/gradewell_script.h"
#include "standins/gradewell/gradewell_window.h"

namespace {

TEST(GradewellScript, AStepThatRunsTheMainLoopLetsNoOtherStepInAndTheScriptEndsByItsQuit) {
  std::vector<std::string> log;
  int shots = 0;
  gradewell::WindowOptions options;
  options.log = [&log](const std::string& line) { log.push_back(line.substr(0, line.find(' '))); };
  options.screenshot = [&shots](CWindowWnd&, const std::string&, std::string&) {
    ++shots;
    // As the picture of the screen does: the loop runs until the paint has
    // gone out, long enough here for the script's timer to fire again.
    win::PumpMessagesUntil([] { return false; }, 300);
    return true;
  };
  gradewell::GradewellWindow window(gradewell::MarkingSession(), "", std::move(options));
  ASSERT_TRUE(window.Open());
  std::vector<gradewell::ScriptCommand> script;
  std::string error;
  ASSERT_TRUE(gradewell::ParseScript("state\nshot a.png\nstate\nshot b.png\nstate\nquit\n", script, error)) << error;
  window.RunScript(std::move(script));

  const bool ended = win::PumpMessagesUntil([&] { return !win::IsWindow(window.GetHWND()); }, 20000);
  EXPECT_TRUE(ended) << "the quit step was never reached";
  EXPECT_EQ(shots, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"state", "state", "state"}));
}

}  // namespace
