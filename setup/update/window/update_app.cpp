/*
 * Checks two named mutexes in order before the updater goes on: first the program's own instance,
 * then the browser's. While either is held, a Retry/Cancel box stays up, and the first probe first
 * waits out a grace period, polling at pollEvery. The probe comes from ProbeOptions and can be
 * replaced. A Yes/No box helper answers overwrite questions.
 */
#include "setup/update/window/update_app.h"

#include <cstdio>
#include <thread>
#include <utility>

#include "platform/desktop/message_box.h"
#include "setup/update/instance_probe.h"
#include "setup/update/window/update_window.h"
#include "shell/project_module_controller.h"

namespace update {

namespace {

constexpr char kBrowserMutex[] = "Global\\DorvikBrowserUniqueMutex";

// Waits up to `grace` for the mutex to go; whether it is still held.
bool StillRunningAfter(const ProbeOptions& options, const std::string& name, std::chrono::milliseconds grace) {
  // With a grace of 0 the deadline has already passed, so a held mutex answers true at once
  // without sleeping; 2000 ms at 100 ms polls probes about twenty times.
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (options.isRunning(name)) {
    if (std::chrono::steady_clock::now() >= deadline) return true;
    std::this_thread::sleep_for(options.pollEvery);
  }
  return false;
}

bool AskWhileRunning(const ProbeOptions& options, const std::string& name, const std::string& title,
                     const std::string& text, std::chrono::milliseconds grace) {
  if (!StillRunningAfter(options, name, grace)) return true;
  do {
    desktop::MessageBoxRequest request;
    request.text = text;
    request.title = title;
    request.type = desktop::MB_RETRYCANCEL;
    // Anything but Retry ends the wait as cancelled; Retry re-probes only this name.
    if (desktop::ShowStandardMessageBox(request) != desktop::IDRETRY) return false;
  } while (options.isRunning(name));
  return true;
}

}  // namespace

bool WaitForRunningPrograms(const RunningProgramPrompt& prompt, ProbeOptions options) {
  // An empty probe falls back to IsInstanceRunning.
  if (!options.isRunning) options.isRunning = [](const std::string& name) { return IsInstanceRunning(name); };
  const std::string own = CProjectModuleController::GetInstance()->projectname + "@Instance";
  if (!AskWhileRunning(options, own, prompt.title, prompt.programText, options.firstGrace)) return false;
  return AskWhileRunning(options, kBrowserMutex, prompt.title, prompt.browserText, std::chrono::milliseconds(0));
}

bool WaitForRunningPrograms(ProbeOptions options) {
  char text[512];
  // A brand name too long for the 512-byte buffer is cut off, not overrun.
  std::snprintf(text, sizeof text, "请关闭%s程序后再更新!", CProjectModuleController::GetInstance()->brandname.c_str());
  return WaitForRunningPrograms({ZMainFrame::Title(), text, "请关闭Pelio浏览器后再更新!"}, std::move(options));
}

bool AskWithMessageBox(const std::string& text) {
  desktop::MessageBoxRequest question;
  question.text = text;
  question.type = desktop::MB_YESNO;
  return desktop::ShowStandardMessageBox(question) == desktop::IDYES;
}

}  // namespace update
