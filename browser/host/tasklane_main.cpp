// tasklane: the homework browser host. The wizard starts it with a command
// text (through the environment when it carries the teacher's token); it
// shows one local task page in its tabbed window until the window goes,
// the main program's window goes, or the page posts WM_QUIT. One host runs
// per project name: a second start raises the first and leaves.
//
// WebKit starts its own web processes (with our extension), so this
// program has only the browser role; every step below runs in it.
#include <gtk/gtk.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/logger.h"
#include "browser/host/client_app.h"
#include "browser/host/host_command_line.h"
#include "browser/host/host_startup.h"
#include "browser/host/pelio_browser.h"
#include "browser/host/weblog_keeper.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/window_picture.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/win/command_line.h"
#include "platform/win/named_mutex.h"
#include "shell/zip_resource_source.h"
#include "ui/shadow_window.h"

namespace {

constexpr int kWindowWidth = 1000;
constexpr int kWindowHeight = 800;
// Test seam: a PNG file for a picture of the window, taken once the first
// page has loaded and shown; the settle delay lets the web view paint.
constexpr char kShotVariable[] = "BRELO_TASKLANE_SHOT";
constexpr guint kShotSettleMs = 1500;

void SetUserLocale() {
  std::setlocale(LC_ALL, "");
  try {
    std::locale::global(std::locale(""));
  } catch (const std::runtime_error&) {
    // A locale the system does not have: the classic one stays.
  }
}

struct ShotPlan {
  HWND window;
  std::string path;
};

gboolean TakeShot(gpointer data) {
  const auto* plan = static_cast<const ShotPlan*>(data);
  std::string why;
  if (toolkit_gtk::SaveWindowPicture(plan->window, plan->path, why)) {
    std::fprintf(stderr, "tasklane: picture %s\n", plan->path.c_str());
  } else {
    DORVIK_LOG_ERROR("tasklane::TakeShot", "no picture: %s", why.c_str());
    std::fprintf(stderr, "tasklane: no picture: %s\n", why.c_str());
  }
  return G_SOURCE_REMOVE;
}

// Only the first page shown is pictured.
void PlanShot(CPelioBrowser& browser, HWND window, const std::string& path) {
  browser.SetPageShownHook([window, path, planned = false](const std::string&) mutable {
    if (planned) return;
    planned = true;
    g_timeout_add_full(G_PRIORITY_DEFAULT, kShotSettleMs, TakeShot, new ShotPlan{window, path},
                       [](gpointer data) { delete static_cast<ShotPlan*>(data); });
  });
}

int RunHost(int argc, char** argv) {
  // Read before anything else looks at the environment: the variable that
  // carries the text is removed once read.
  std::string commandText = win::GetCommandText(argc, argv);
  const std::string programFolder = Helper::GetModuleDirectory();  // throws when unreadable
  Helper::SetProcessContext(commandText, programFolder);

  const tasklane::HostCommandLine line = tasklane::ParseHostCommandLine(commandText, programFolder);
  const std::string mutexName = tasklane::HostMutexName(line.projectName);

  if (!toolkit_gtk::InstallGtkHost()) {
    DORVIK_LOG_ERROR("tasklane::RunHost", "no display: the host window cannot be shown");
    std::fprintf(stderr, "tasklane: no display\n");
    return 1;
  }
  Quartzlib::CShadowWindow::SetCompositorProbe(toolkit_gtk::IsScreenComposited);
  Quartzlib::CShadowWindow::Initialize(CPaintManagerUI::GetInstance());
  CPaintManagerUI::SetResourcePath(programFolder + "/skin/");
  ZipResourceSource::Install();
  if (!CPaintManagerUI::SetResourceZip(tasklane::kSkinArchive)) {
    DORVIK_LOG_ERROR("tasklane::RunHost", "skin archive %s%s cannot be opened",
                     CPaintManagerUI::GetResourcePath().c_str(), tasklane::kSkinArchive);
  }

  // The inspector is decided before the web context exists.
  tasklane::ApplyInspectorSetting(tasklane::RemoteDebuggingPort(commandText));
  tasklane::ClientApp::Options options;
  options.commandText = commandText;
  options.programFolder = programFolder;
  auto app = std::make_unique<tasklane::ClientApp>(options);  // the process default from here on

  // Single instance per project name.
  win::NamedMutex instance = win::NamedMutex::Create(mutexName, false);
  if (!instance.IsValid() || instance.AlreadyExisted()) {
    if (!instance.IsValid()) {
      DORVIK_LOG_ERROR("tasklane::RunHost", "mutex %s: error %d", mutexName.c_str(), instance.Error());
    }
    tasklane::RaiseRunningHost(line.projectName);
    return 0;
  }
  // The web process starts now, alongside the window and components, not
  // once the first page is made: a view drawn while its web process still
  // starts holds the UI thread up to 500 ms a draw (WebKit waits that long
  // for the page's first frame). Past the lock only: a second start leaves.
  app->Context().StartWebProcess();

  auto* browser = new CPelioBrowser;
  browser->SetTitle(line.pageTitle);
  browser->SetProjectName(line.projectName);
  browser->SetStartAddress(line.startAddress);
  HWND window = browser->Create(nullptr, line.projectName, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, kWindowWidth,
                                kWindowHeight);
  if (!window) {
    // No window ever existed: the object is ours to delete.
    delete browser;
    DORVIK_LOG_ERROR("tasklane::RunHost", "the host window cannot be created");
    return 0;
  }
  // Web processes learn the host window's handle: those started from now on
  // with their start data, the one started early by a message. The first
  // page is made later, once the loop lays the window out, so no page
  // script sees the command text without it (ClientApp::AppendArgument).
  const std::string frameLong = tasklane::FrameLongArgument(window);
  if (app->AppendArgument(frameLong)) Helper::SetProcessContext(app->CommandText(), programFolder);
  browser->SetIcon(102);
  if (const char* shot = std::getenv(kShotVariable); shot && *shot) PlanShot(*browser, window, shot);

  tasklane::RunHostMessageLoop();

  // Shutdown: the lock first, so a new host may start at once, then the
  // browser side.
  instance = win::NamedMutex();
  app.reset();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The uploader's signs of a live host, before anything else.
  WebLogKeeper::Instance();
  // A download cut by a file-size limit fails as a download, not as the
  // host.
  std::signal(SIGXFSZ, SIG_IGN);
  SetUserLocale();
  if (!tasklane::InstallHostCrashHandler(tasklane::CrashDumpFolder())) {
    std::fprintf(stderr, "tasklane: no crash dumps: the folder %s cannot be made\n", tasklane::CrashDumpFolder().c_str());
  }
  try {
    return RunHost(argc, argv);
  } catch (const Dorvik::Exception& e) {
    Logger::Instance().LogError("%s(%d)\t%s(%d)", e.GetMessageText().c_str(), e.GetErrorCode(),
                                e.GetSourceFile().c_str(), e.GetSourceLine());
    return 0;
  }
}
