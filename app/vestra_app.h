// CVestraUIApp: the program's start-up and shutdown. InitInstance is the
// whole life of the process: crash dumps, the brand configuration, the
// single instance (a second start brings the first main window forward and
// quits), the forced-update question to the updater, the window toolkit
// started while the updater answers, the sign-in window, the teacher's log, the main frame run modally, and
// the shutdown that joins every worker. It always returns false: there is
// no message loop of its own, the windows run the toolkit's modal loops.
#pragma once

#include <string>

#include "platform/toolkit/gtk/gtk_start.h"
#include "platform/win/named_mutex.h"
#include "platform/win/process.h"
#include "platform/win/types.h"

class CVestraUIApp {
 public:
  // The updater's answer to "Cmd_IsNeedForceUpdata" that means yes.
  static constexpr int kForceUpdateNeeded = 44;
  // How the program starts GTK: its windows are all the toolkit's, so no GL
  // probe, and the desktop's theme after the first paint. The start
  // benchmark's plain window starts GTK with these too.
  static constexpr toolkit_gtk::GtkStart kGtkStart{.probeGl = false, .themeAfterFirstPaint = true};

  bool InitInstance();

  HWND GetMainWindow() const { return mainWindow_; }

  // The updater is "<program folder>/update".
  static std::string UpdaterPath();
  // Starts the updater with the command word as its only argument; on
  // failure writes the reason to the start-up log.
  static bool StartUpdate(const std::string& word, win::Process& process);
  // Asks the updater whether an update is forced (exit code 44).
  static bool IsForceUpdateNeeded();
  // The question started, answered by ForceUpdateAnswered; not valid when
  // the updater cannot start (written to the start-up log).
  static win::Process AskForceUpdate();
  // Waits for the updater's answer: true for a forced update. False for a
  // question that never started.
  static bool ForceUpdateAnswered(win::Process updater);
  // Starts the forced update without waiting for it.
  static bool StartForceUpdate();
  // Brings the running instance's main frame forward: shown (1424 when it
  // is hidden), restored, raised. Nothing without a marked window. Returns
  // whether one was found.
  static bool ActivateRunningInstance();
  // The single-instance lock's name: the project name and "@Instance".
  static std::string InstanceMutexName();

  // The sign-in window, run modally: 1 when a teacher is signed in.
  virtual int RunSignIn();
  virtual ~CVestraUIApp() = default;

 private:
  void RunMainFrame();

  HWND mainWindow_ = nullptr;
  win::NamedMutex instanceMutex_;
};

// The shutdown of the shared objects, in order: the user object's exit
// flag, its timer, its worker, the other agents' workers and the picture
// downloads joined (the
// UI thread keeps answering messages sent to it meanwhile, so a worker
// waiting for a window never blocks the join), the class objects and the
// cache of reference answers deleted.
void ShutdownSharedObjects();

// The process's application object.
CVestraUIApp& GetApp();
