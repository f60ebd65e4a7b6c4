/*
 * Carries out the restart: the old instance starts its own file again with the wait variable set
 * to 1, and the new instance reads and clears that variable, then retries the single-instance lock
 * until it is free or the time runs out.
 */
#include "shell/restart.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/win/process.h"
#include "shell/helpers_path.h"
#include "shell/launchers.h"

bool StartRestartedInstance() {
  const std::string program = GetModuleFilePath();
  if (program.empty()) return false;
  win::StartOptions options;
  options.environment.emplace_back(kRestartWaitVariable, "1");
  return win::Process::Start({program}, options).IsValid();
}

bool TakeRestartRequest() {
  const char* value = std::getenv(kRestartWaitVariable);
  const bool restarted = value && std::string(value) == "1";
  // Cleared so that processes started from this one do not inherit it.
  unsetenv(kRestartWaitVariable);
  return restarted;
}

bool CreateSingleMutexWaiting(const std::string& name, win::NamedMutex& slot, unsigned waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (true) {
    if (CreateSingleMutex(name, slot)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
