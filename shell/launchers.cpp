/*
 * Starts the helper programs, talks to the correcting program and holds the named mutexes.
 * StartGradewell and SendScoreToGradewell both use ProjectName, so the "projname=" argument and
 * the window class they look for come from the same controller value. StartGradewell ends the
 * process kept in GradewellProcess before it starts another, so at most one started copy is
 * tracked at a time. SendScoreToGradewell passes the score through ScoreToMessageValue and sends
 * nothing when that refuses it. CreateSingleMutex and CloseMutexHandle work on a slot the caller
 * owns, and the slot is either empty or holds a mutex this process created.
 */
#include "shell/launchers.h"

#include <cmath>

#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"

namespace {

// Read from the controller singleton on each call, so a project change shows up in the next start
// and the next window search.
std::string ProjectName() { return CProjectModuleController::GetInstance()->projectname; }

}  // namespace

bool RunProcess(const std::string& commandText, win::Process& process) {
  win::Process started = win::Process::StartCommandText(commandText);
  if (!started.IsValid()) return false;
  process = std::move(started);
  return true;
}

win::Process& GradewellProcess() {
  static auto* process = new win::Process;  // kept for the whole run
  return *process;
}

void StartGradewell(const std::string& paramFilePath, long correctType) {
  win::Process& previous = GradewellProcess();
  // The old process is ended before the program file is checked, so when the file is missing it is
  // still ended and no new one starts.
  if (previous.IsValid()) previous.Terminate(4);
  std::string program = GetAppDirectory() + "/vuRaduviv/gradewell";
  if (!PathFileExist(program)) return;
  win::Process started = win::Process::Start({program, "paramfile=" + paramFilePath, "projname=" + ProjectName(),
                                              "correcttype=" + std::to_string(correctType)});
  // A failed start keeps the ended handle; ending it again later is harmless.
  if (started.IsValid()) previous = std::move(started);
}

std::optional<LPARAM> ScoreToMessageValue(float score) {
  const double value = static_cast<double>(score) * 1000.0;
  // 2^63 is a double; every double below it rounds to a value LPARAM holds.
  const double limit = std::ldexp(1.0, 63);
  // For example, 87.5f gives 87500.0 and then 87500; a score of 1e16 gives 1e19, which is above
  // 2^63 (about 9.22e18), so it is refused.
  if (!std::isfinite(value) || value >= limit || value < -limit) return std::nullopt;
  return static_cast<LPARAM>(std::llround(value));
}

void SendScoreToGradewell(std::uint32_t id, float score) {
  const std::optional<LPARAM> value = ScoreToMessageValue(score);
  if (!value) return;
  std::string windowClass = "pelioVestraBrowser" + ProjectName();
  HWND window = win::FindWindow(windowClass.c_str(), "批改作业");
  if (!window) return;
  // A correcting program that stopped answering must not hold the page.
  win::SendMessageTimeout(window, kGradewellScoreMessage, id, *value, SMTO_ABORTIFHUNG, kGradewellScoreTimeoutMs,
                          nullptr);
}

bool CreateSingleMutex(const std::string& name, win::NamedMutex& slot) {
  // Emptied first: any mutex held in the slot is released, and a failure leaves the slot empty.
  slot = win::NamedMutex();
  win::NamedMutex created = win::NamedMutex::Create(name, true);
  // A name that already exists counts as failure; the handle just created is closed when `created`
  // goes out of scope.
  if (!created.IsValid() || created.AlreadyExisted()) return false;
  slot = std::move(created);
  return true;
}

bool CloseMutexHandle(win::NamedMutex& slot) {
  if (!slot.IsValid()) return false;
  slot = win::NamedMutex();
  return true;
}
