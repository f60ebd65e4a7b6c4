// The program `brelo` run as a person would start it, driven by its UI
// script, for the end-to-end tests and the start-up benchmark: its output
// goes to a file, the marks its script prints are read from there.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/process.h"

namespace brelo_run {

// The number after "brelo-ui: <label> " in the output, or -1.
long MarkOf(const std::string& output, const std::string& label);

// Signs the demo teacher in and waits for the painted main frame, marking
// "signin-window-painted", "signin-window-shown", "signin-pressed",
// "mainframe-painted", "mainframe-shown" and the peak memory ("VmHWM").
std::string SignInSteps();

class BreloRun {
 public:
  // Starts `program` with the script (none when empty); `folder` keeps the
  // script and the output. `environment`: more variables for the program
  // and what it starts.
  BreloRun(const std::string& program, const std::string& folder, const std::string& script,
           const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~BreloRun();
  BreloRun(const BreloRun&) = delete;
  BreloRun& operator=(const BreloRun&) = delete;

  win::Process& process() { return process_; }
  // When it was started, on the steady clock, as milliseconds.
  long long startedAtMs() const { return startedAtMs_; }
  // Milliseconds from the start to the mark (the script's own clock moved
  // onto this process's); -1 without the mark.
  long MsFromStart(const std::string& label) const;
  std::string Output() const;
  // Waits until the output holds the mark; false when the program ended or
  // the time ran out first.
  bool WaitForMark(const std::string& label, std::chrono::milliseconds limit = std::chrono::seconds(60));
  // The exit code once it ended within the limit; -1 otherwise.
  int WaitForExit(DWORD limitMs = 30'000);

 private:
  std::string outputPath_;
  long long startedAtMs_ = 0;
  win::Process process_;
};

}  // namespace brelo_run
