// Stand-in for the outside correcting program. Started as
//   gradewell paramfile=<path> projname=<name> correcttype=<n> [--script <file>]
// it reads the check file and the students' files it names, and opens the
// window "pelioVestraBrowser<name>" titled "批改作业" in which the teacher
// marks; every change goes to the teacher program's main frame
// ("ZMainFrame<name>") as a copy-data text. Correcting type 1 marks
// self-study work (wParam 4 and 5), 6 only shows.
//
// It appends one line per event to the file named by BRELO_GRADEWELL_LOG
// (standard error without it): the start line with its three values,
// "score <wParam> <lParam>" for each score message 0x2B2D it receives,
// "send <wParam> <text>" for what it sends, and what a script asks for.
//
// Without --script it runs the script file named by BRELO_GRADEWELL_SCRIPT,
// so that tests drive it when the teacher program starts it.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/window_picture.h"
#include "platform/win/codepage.h"
#include "platform/win/command_line.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "standins/gradewell/gradewell_window.h"

namespace {

struct Arguments {
  std::string paramFile;
  std::string projectName;
  std::string correctType;
  std::string scriptFile;
};

Arguments ParseArguments(const std::string& commandText) {
  Arguments arguments;
  std::vector<std::string> words = win::SplitArgumentText(commandText);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    auto take = [&](const char* key, std::string& into) {
      std::string prefix = std::string(key) + "=";
      if (word.compare(0, prefix.size(), prefix) == 0) into = word.substr(prefix.size());
    };
    take("paramfile", arguments.paramFile);
    take("projname", arguments.projectName);
    take("correcttype", arguments.correctType);
    if (word == "--script" && i + 1 < words.size()) arguments.scriptFile = words[++i];
  }
  const char* fromEnvironment = std::getenv("BRELO_GRADEWELL_SCRIPT");
  if (arguments.scriptFile.empty() && fromEnvironment) arguments.scriptFile = fromEnvironment;
  return arguments;
}

void Record(const std::string& line) {
  const char* path = std::getenv("BRELO_GRADEWELL_LOG");
  FILE* out = path ? std::fopen(path, "a") : stderr;
  if (!out) return;
  std::fprintf(out, "%s\n", line.c_str());
  if (out != stderr) std::fclose(out);
}

// The envelope the teacher program reads: UTF-16LE with its NUL, dwData 0,
// sent and waited for.
bool SendToMainFrame(const std::string& projectName, const gradewell::Outgoing& out) {
  const std::string frameClass = "ZMainFrame" + projectName;
  HWND frame = win::FindWindow(frameClass.c_str(), "");
  if (!frame) return false;
  std::optional<std::string> bytes = win::Utf8ToUtf16LeBytes(out.text);
  if (!bytes) return false;
  bytes->append(2, '\0');
  COPYDATASTRUCT data;
  data.dwData = 0;
  data.cbData = static_cast<DWORD>(bytes->size());
  data.lpData = bytes->data();
  win::SendMessage(frame, WM_COPYDATA, out.wParam, reinterpret_cast<LPARAM>(&data));
  return true;
}

// What the screen shows where the window is, once the window is on it.
// The picture shows what the script's steps before it did: it is taken
// once the window has painted after the step asked for it (the step asks
// again each tick until then).
bool TakeScreenshot(CWindowWnd& window, const std::string& path, std::string& why) {
  static std::string asked;
  static long long askedAt = 0;
  if (asked != path) {
    asked = path;
    askedAt = g_get_monotonic_time();
  }
  if (!toolkit_gtk::SaveRepaintedWindowPicture(window.GetHWND(), path, askedAt, why)) return false;
  asked.clear();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments = ParseArguments(win::GetCommandText(argc, argv));
  Record("start paramfile=" + arguments.paramFile + " projname=" + arguments.projectName +
         " correcttype=" + arguments.correctType);

  std::vector<gradewell::ScriptCommand> script;
  if (!arguments.scriptFile.empty()) {
    std::ifstream in(arguments.scriptFile, std::ios::binary);
    std::ostringstream text;
    std::string error;
    if (!in || !(text << in.rdbuf()) || !gradewell::ParseScript(text.str(), script, error)) {
      std::fprintf(stderr, "gradewell: %s\n", error.empty() ? "the script cannot be read" : error.c_str());
      return 2;
    }
  }

  // Without a display the window still takes messages: the teacher program
  // finds it and scores into it, and a script still works it.
  const bool onScreen = toolkit_gtk::InstallGtkHost();

  gradewell::MarkingSession session;
  std::string loadError;
  const int correctType = std::atoi(arguments.correctType.c_str());
  if (!session.Load(arguments.paramFile, correctType, loadError))
    std::fprintf(stderr, "gradewell: %s\n", loadError.c_str());

  gradewell::WindowOptions options;
  options.projectName = arguments.projectName;
  const std::string project = arguments.projectName;
  options.send = [project](const gradewell::Outgoing& out) { return SendToMainFrame(project, out); };
  options.log = Record;
  if (onScreen) {
    toolkit_gtk::WatchPaints();
    options.screenshot = TakeScreenshot;
  }
  gradewell::GradewellWindow window(std::move(session), loadError, std::move(options));
  if (!window.Open()) return 1;
  if (!script.empty()) window.RunScript(std::move(script));
  return win::RunMessageLoop();
}
