/*
 * Runs a program under a UI script: the script is written into a fresh temporary folder and named
 * by BRELO_UI_SCRIPT, standard output and error share one file, and the exit code and that file's
 * text are returned.
 */
#include "ui/tests/scripted_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "platform/win/process.h"
#include "testing/test_env.h"

namespace uitest {

ScriptedRun RunScripted(const std::vector<std::string>& argv, const std::string& script, unsigned timeoutMs,
                        const std::vector<std::pair<std::string, std::string>>& environment) {
  const std::string folder = testenv::MakeTempDir("run");
  const std::string scriptPath = folder + "/script.txt";
  const std::string outputPath = folder + "/output.txt";
  std::ofstream(scriptPath) << script;
  const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  win::StartOptions options;
  options.environment = testenv::ChildSanitizerEnvironment();
  options.environment.emplace_back("BRELO_UI_SCRIPT", scriptPath);
  // The caller's pairs come after the sanitizer settings and the script variable.
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  options.stdOutput = out;
  options.stdError = out;
  win::Process program = win::Process::Start(argv, options);
  close(out);
  // On timeout the program is terminated, then waited for without limit before its output is read.
  if (program.Wait(timeoutMs) != WAIT_OBJECT_0) {
    program.Terminate(9);
    program.Wait();
  }
  // The code falls back to -1 when ExitCode yields none.
  return {program.ExitCode().value_or(-1), testenv::ReadFile(outputPath)};
}

}  // namespace uitest
