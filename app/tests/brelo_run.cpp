/*
 * Runs the brelo program as a child process with an optional UI script and extra environment
 * variables, sending its standard output and error into output.txt in the given folder. Marks the
 * program prints as "brelo-ui: <label> <number>" are then read back from that file: MarkOf finds
 * one, MsFromStart turns it into milliseconds since launch, and WaitForMark polls for it. The
 * destructor kills a child that is still running.
 */
#include "app/tests/brelo_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "standins/service/demo_data.h"

namespace brelo_run {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Returns the number after the first "brelo-ui: <label> " in the output, or -1 when it is absent.
// The trailing space in the key stops "signin" from matching "signin-pressed"; "brelo-ui:
// mainframe-shown 420" gives 420.
long MarkOf(const std::string& output, const std::string& label) {
  const std::string key = "brelo-ui: " + label + " ";
  const auto at = output.find(key);
  return at == std::string::npos ? -1 : std::atol(output.c_str() + at + key.size());
}

// Appended piece by piece: GCC 12 warns falsely about long chains of
// string additions once they are inlined.
std::string SignInSteps() {
  std::string steps = "wait ZLoginDlg\npainted ZLoginDlg signin-window-painted\nmark signin-window-shown\n";
  steps.append("type ZLoginDlg CEditUI_用户账号 ").append(standin::demo::kTeacherAccount).append("\n");
  steps.append("type ZLoginDlg CEditUI_用户密码 ").append(standin::demo::kTeacherPassword).append("\n");
  steps.append("mark signin-pressed\nclick ZLoginDlg CButtonUI_登录\n");
  steps.append("wait ZMainFrameBrelo\npainted ZMainFrameBrelo mainframe-painted\nmark mainframe-shown\nmemory\n");
  return steps;
}

BreloRun::BreloRun(const std::string& program, const std::string& folder, const std::string& script,
                   const std::vector<std::pair<std::string, std::string>>& environment) {
  const std::string scriptPath = folder + "/script.txt";
  outputPath_ = folder + "/output.txt";
  std::ofstream(scriptPath) << script;
  const int out = open(outputPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  win::StartOptions options;
  // The script file is always written, but the program is pointed at it only when the script is
  // non-empty.
  if (!script.empty()) options.environment.emplace_back("BRELO_UI_SCRIPT", scriptPath);
  for (const auto& variable : environment) options.environment.push_back(variable);
  options.stdOutput = out;
  options.stdError = out;
  // Taken just before the launch, so MsFromStart measures from this moment.
  startedAtMs_ = SteadyMs();
  process_ = win::Process::Start({program}, options);
  close(out);
}

BreloRun::~BreloRun() {
  // Wait(0) only polls, so a child that has already exited is left alone.
  if (process_.IsValid() && process_.Wait(0) != WAIT_OBJECT_0) process_.Terminate(9);
}

std::string BreloRun::Output() const { return ReadFile(outputPath_); }

long BreloRun::MsFromStart(const std::string& label) const {
  const std::string output = Output();
  const long origin = MarkOf(output, "clock-origin");
  const long mark = MarkOf(output, label);
  if (origin < 0 || mark < 0) return -1;
  // With clock-origin 1000, a mark of 250 and a start at 900, the result is 350.
  return static_cast<long>(origin + mark - startedAtMs_);
}

bool BreloRun::WaitForMark(const std::string& label, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (MarkOf(Output(), label) >= 0) return true;
    // After the child exits, the output is read once more so that a mark written just before the
    // exit still counts.
    if (process_.Wait(0) == WAIT_OBJECT_0) return MarkOf(Output(), label) >= 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int BreloRun::WaitForExit(DWORD limitMs) {
  // Returns -1 on timeout or when no exit code is available.
  if (process_.Wait(limitMs) != WAIT_OBJECT_0) return -1;
  return process_.ExitCode().value_or(-1);
}

}  // namespace brelo_run
