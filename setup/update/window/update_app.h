// The updater's start-up after the command words: the running-program
// prompts and the window flow.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace update {

struct ProbeOptions {
  // Whether a program holds the named mutex (IsInstanceRunning).
  std::function<bool(const std::string&)> isRunning;
  // How long the first probe waits for a `brelo` that is quitting after
  // starting us, and how often it looks meanwhile.
  std::chrono::milliseconds firstGrace{2000};
  std::chrono::milliseconds pollEvery{100};
};

// The boxes of the wait: their title and the two texts ("close brelo",
// "close the browser").
struct RunningProgramPrompt {
  std::string title;
  std::string programText;
  std::string browserText;
};

// "<project>@Instance" and then "Global\DorvikBrowserUniqueMutex": while
// one is held, a Retry/Cancel box asks the user to close that program;
// Retry looks at that one again only. False when the user cancelled. The
// installer waits with its own texts.
bool WaitForRunningPrograms(const RunningProgramPrompt& prompt, ProbeOptions options);
// The updater's texts ("请关闭%s程序后再更新!").
bool WaitForRunningPrograms(ProbeOptions options = {});

// The Yes/No box the download task asks before it replaces a file
// (ZDownLoadTask::SetOverwriteQuestion): true for Yes.
bool AskWithMessageBox(const std::string& text);

// The window centred, with its shadow, run modally. The process's skin
// source must be set (InstallUpdateSkin). Answers the window's result.
int RunUpdateWindow();


}  // namespace update
