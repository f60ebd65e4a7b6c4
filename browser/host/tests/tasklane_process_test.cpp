// The real tasklane program on a display, as the wizard starts it: the
// command text through the environment, a main-program window ("ZMainFrame"
// followed by the project name, empty title) played by this test process.
// One host per project name (a second start raises the first and leaves
// with 0; another project runs beside it; a held lock without a window
// ends a new host quietly), the host leaves when the main window goes, a
// fatal signal leaves a dump file and a line on standard error, no display
// gives a clear error, WebKit's inspector listens only when the switch
// asks for it, and the correcting form's broken parameter file shows the
// service object's box, after which the host leaves.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browser/host/tests/x_dialogs.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/message.h"
#include "platform/win/named_mutex.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

constexpr char kHostClass[] = "pelioVestraBrowser";
constexpr DWORD kStartMs = 60000;

std::string CommandText(const std::string& project, const std::string& extra = "") {
  return "resurl=http://tools.example/v1/tools/words?id=1 sectedsection=1 projname=" + project + " settype=0" + extra;
}

// A port nobody listens on now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

struct ListeningSocket {
  int port;
  std::string inode;
};

// TCP sockets in LISTEN state, as /proc/net/tcp and tcp6 list them.
std::vector<ListeningSocket> ListeningSockets() {
  std::vector<ListeningSocket> sockets;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      if (state != "0A") continue;
      const std::size_t colon = local.rfind(':');
      if (colon == std::string::npos) continue;
      sockets.push_back({static_cast<int>(std::stoul(local.substr(colon + 1), nullptr, 16)), inode});
    }
  }
  return sockets;
}

bool IsListening(int port) {
  for (const ListeningSocket& socket : ListeningSockets())
    if (socket.port == port) return true;
  return false;
}

// The listening TCP ports whose sockets the process holds open.
std::set<int> ListeningPortsOf(pid_t pid) {
  std::set<std::string> inodes;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string& name : testenv::FolderEntries(folder)) {
    char target[256];
    const ssize_t length = readlink((folder + "/" + name).c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string link(target, static_cast<std::size_t>(length));
    if (link.rfind("socket:[", 0) == 0) inodes.insert(link.substr(8, link.size() - 9));
  }
  std::set<int> ports;
  for (const ListeningSocket& socket : ListeningSockets())
    if (inodes.count(socket.inode)) ports.insert(socket.port);
  return ports;
}

class TasklaneProcess : public ::testing::Test {
 protected:
  struct Host {
    win::Process process;
    std::string errorPath;
  };

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs a display (Xvfb in CI)";
    // A crashing host must not leave a core file behind.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }

  void TearDown() override {
    for (auto& host : hosts_) {
      if (host->process.IsValid() && host->process.Wait(0) != WAIT_OBJECT_0) host->process.Terminate(4);
      if (host->process.IsValid()) host->process.Wait();
    }
    for (HWND frame : frames_) win::DestroyWindow(frame);
  }

  // The main program's window that a host of this project watches.
  HWND MakeMainFrame(const std::string& project) {
    HWND frame = win::CreateMessageWindow({"ZMainFrame" + project, "", nullptr, 0, 0},
                                          [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    frames_.push_back(frame);
    return frame;
  }

  Host& StartHost(const std::string& commandText,
                  const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    auto host = std::make_unique<Host>();
    host->errorPath = testenv::MakeTempDir("host") + "/stderr.txt";
    const int errorFd = open(host->errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    win::StartOptions options;
    options.secretCommandText = commandText;
    options.environment = environment;
    for (auto& variable : testenv::ChildSanitizerEnvironment()) options.environment.push_back(variable);
    options.stdError = errorFd;
    host->process = win::Process::Start({testenv::BuildPath(BRELO_TASKLANE)}, options);
    close(errorFd);
    EXPECT_TRUE(host->process.IsValid()) << "error " << host->process.Error();
    hosts_.push_back(std::move(host));
    return *hosts_.back();
  }

  // The host's window once it shows; null when the host ended first.
  HWND WaitForHostWindow(Host& host, const std::string& project) {
    HWND window = nullptr;
    win::PumpMessagesUntil(
        [&] {
          for (const win::WindowInfo& info : win::EnumTopLevelWindows()) {
            if (info.className == kHostClass && info.title == project && info.pid == host.process.Pid()) {
              window = info.hwnd;
            }
          }
          return window != nullptr || host.process.Wait(0) == WAIT_OBJECT_0;
        },
        kStartMs);
    return window;
  }

  bool WaitForExit(Host& host, DWORD timeoutMs) {
    return win::PumpMessagesUntil([&] { return host.process.Wait(0) == WAIT_OBJECT_0; }, timeoutMs);
  }

  std::vector<std::unique_ptr<Host>> hosts_;
  std::vector<HWND> frames_;
};

TEST_F(TasklaneProcess, ASecondStartOfTheSameProjectRaisesTheFirstAndLeaves) {
  MakeMainFrame("第一课");
  Host& first = StartHost(CommandText("第一课"));
  HWND window = WaitForHostWindow(first, "第一课");
  ASSERT_NE(window, nullptr) << testenv::ReadFile(first.errorPath);

  ASSERT_TRUE(win::ShowWindow(window, SW_MINIMIZE));
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return win::IsIconic(window); }, 10000));

  Host& second = StartHost(CommandText("第一课"));
  ASSERT_TRUE(WaitForExit(second, kStartMs)) << "the second host did not leave";
  EXPECT_EQ(second.process.ExitCode(), 0) << testenv::ReadFile(second.errorPath);

  EXPECT_TRUE(win::PumpMessagesUntil([&] { return !win::IsIconic(window); }, 10000)) << "not restored";
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return win::GetForegroundWindow() == window; }, 10000))
      << "not brought to the front";
  int windows = 0;
  for (const win::WindowInfo& info : win::EnumTopLevelWindows())
    if (info.className == kHostClass && info.title == "第一课") ++windows;
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(first.process.Wait(0), WAIT_TIMEOUT) << "the first host ended";
}

TEST_F(TasklaneProcess, AnotherProjectRunsBesideTheFirst) {
  MakeMainFrame("abc");
  MakeMainFrame("xyz");
  Host& first = StartHost(CommandText("abc"));
  ASSERT_NE(WaitForHostWindow(first, "abc"), nullptr) << testenv::ReadFile(first.errorPath);
  Host& second = StartHost(CommandText("xyz"));
  ASSERT_NE(WaitForHostWindow(second, "xyz"), nullptr) << testenv::ReadFile(second.errorPath);
  EXPECT_EQ(first.process.Wait(0), WAIT_TIMEOUT);
  EXPECT_EQ(second.process.Wait(0), WAIT_TIMEOUT);
  // Both keep their browser data in the user's cache, under one folder.
  const std::string cache = std::getenv("XDG_CACHE_HOME");
  EXPECT_FALSE(testenv::FolderEntries(cache + "/dorvik/browser/default").empty());
  EXPECT_TRUE(testenv::FolderEntries(cache + "/tasklane").empty()) << "WebKit's default folder was used";
}

TEST_F(TasklaneProcess, AHeldLockWithoutAHostWindowEndsANewHostQuietly) {
  MakeMainFrame("held");
  win::NamedMutex lock = win::NamedMutex::Create("Global\\pelioBrowserUniqueMutexheld", false);
  ASSERT_TRUE(lock.IsValid());
  Host& host = StartHost(CommandText("held"));
  ASSERT_TRUE(WaitForExit(host, kStartMs));
  EXPECT_EQ(host.process.ExitCode(), 0);
  EXPECT_EQ(win::FindWindow(kHostClass, "held"), nullptr);
}

TEST_F(TasklaneProcess, WithoutADisplayTheHostSaysSoAndLeaves) {
  Host& host = StartHost(CommandText("nodisplay"), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  ASSERT_TRUE(WaitForExit(host, kStartMs));
  EXPECT_EQ(host.process.ExitCode(), 1);
  EXPECT_NE(testenv::ReadFile(host.errorPath).find("tasklane: no display"), std::string::npos)
      << testenv::ReadFile(host.errorPath);
}

TEST_F(TasklaneProcess, TheHostLeavesWhenTheMainWindowGoes) {
  HWND frame = MakeMainFrame("watched");
  Host& host = StartHost(CommandText("watched"));
  ASSERT_NE(WaitForHostWindow(host, "watched"), nullptr) << testenv::ReadFile(host.errorPath);
  // Still there after more than one look of the watch timer.
  EXPECT_FALSE(WaitForExit(host, 4500)) << testenv::ReadFile(host.errorPath);

  win::DestroyWindow(frame);
  frames_.clear();
  // The timer looks every 2 s; allow for a loaded machine.
  ASSERT_TRUE(WaitForExit(host, 8000)) << "the host stayed after its main window went";
  EXPECT_EQ(host.process.ExitCode(), 0) << testenv::ReadFile(host.errorPath);
}

TEST_F(TasklaneProcess, AFatalSignalLeavesADumpAndALineOnStandardError) {
  MakeMainFrame("crash");
  Host& host = StartHost(CommandText("crash"));
  ASSERT_NE(WaitForHostWindow(host, "crash"), nullptr) << testenv::ReadFile(host.errorPath);
  const std::string dumps = std::string(std::getenv("XDG_DATA_HOME")) + "/dorvik/browser/dump";
  EXPECT_TRUE(testenv::FolderEntries(dumps).empty());

  // The child is ours and not yet waited for, so its pid cannot be reused.
  ASSERT_EQ(kill(host.process.Pid(), SIGSEGV), 0);
  ASSERT_TRUE(WaitForExit(host, 20000));
  EXPECT_EQ(host.process.ExitSignal(), SIGSEGV);

  const std::vector<std::string> files = testenv::FolderEntries(dumps);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0], std::regex(R"(DKVuruRiruvov\d{8}_\d{6}\.dmp)"))) << files[0];
  const std::string dump = testenv::ReadFile(dumps + "/" + files[0]);
  EXPECT_NE(dump.find("signal: 11 SIGSEGV"), std::string::npos) << dump.substr(0, 300);
  EXPECT_NE(dump.find("memory map:"), std::string::npos);
  EXPECT_NE(testenv::ReadFile(host.errorPath).find("wow! crash address = 0x"), std::string::npos)
      << testenv::ReadFile(host.errorPath);
}

// A write past the file-size limit raises SIGXFSZ; the host fails that
// write and stays.
TEST_F(TasklaneProcess, TheFileSizeLimitSignalLeavesTheHostRunning) {
  MakeMainFrame("limit");
  Host& host = StartHost(CommandText("limit"));
  ASSERT_NE(WaitForHostWindow(host, "limit"), nullptr) << testenv::ReadFile(host.errorPath);
  ASSERT_EQ(kill(host.process.Pid(), SIGXFSZ), 0);
  EXPECT_FALSE(WaitForExit(host, 2000)) << "ended by signal " << host.process.ExitSignal();
}

TEST_F(TasklaneProcess, TheInspectorListensOnlyWhenTheSwitchAsks) {
  // An inspector setting inherited from the environment opens nothing.
  const int inherited = FreePort();
  ASSERT_GT(inherited, 0);
  MakeMainFrame("quiet");
  Host& quiet = StartHost(CommandText("quiet"), {{"WEBKIT_INSPECTOR_SERVER", "127.0.0.1:" + std::to_string(inherited)},
                                                 {"WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:" + std::to_string(inherited)}});
  ASSERT_NE(WaitForHostWindow(quiet, "quiet"), nullptr) << testenv::ReadFile(quiet.errorPath);

  const int asked = FreePort();
  ASSERT_GT(asked, 0);
  MakeMainFrame("debug");
  Host& debug = StartHost(CommandText("debug", " --remote-debugging-port=" + std::to_string(asked)));
  ASSERT_NE(WaitForHostWindow(debug, "debug"), nullptr) << testenv::ReadFile(debug.errorPath);
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return IsListening(asked); }, 20000)) << "no inspector on " << asked;
  EXPECT_EQ(ListeningPortsOf(debug.process.Pid()), std::set<int>{asked});

  // By now the quiet host has long had its web context.
  EXPECT_FALSE(IsListening(inherited));
  EXPECT_TRUE(ListeningPortsOf(quiet.process.Pid()).empty());
}

// The correcting program's command text names a parameter file that is not
// JSON: the page's InitFinsh has the web process ask for the box, the host
// shows it, modal, and once it is closed with OK the host's loop ends and
// the host leaves with 0.
TEST_F(TasklaneProcess, ABrokenParameterFileShowsTheBoxThenTheHostLeaves) {
  const std::string why = xinput::OpenTestDisplay();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string folder = testenv::MakeTempDir("correct");
  testenv::WriteFile(folder + "/param.json", "[{\"refanswerjsonfile\":");
  testenv::WriteFile(folder + "/init.js", "Pelio.OldJSService.InitFinsh();\n");
  // Without a settype the host reads the project name to the end of the text.
  const std::string command = "paramfile=" + folder + "/param.json projname=改卷 correcttype=6";
  MakeMainFrame("改卷 correcttype=6");
  Host& host = StartHost(command, {{"BRELO_TASKLANE_SCRIPT", folder + "/init.js"}});

  std::vector<tasklanetest::XDialog> boxes;
  ASSERT_TRUE(xinput::PumpUntil(
      [&] {
        boxes = tasklanetest::DialogsOf(host.process.Pid());
        return !boxes.empty() || host.process.Wait(0) == WAIT_OBJECT_0;
      },
      kStartMs));
  ASSERT_EQ(boxes.size(), 1u) << "no box\n" << testenv::ReadFile(host.errorPath);
  const tasklanetest::XDialog box = boxes[0];

  // The box is mapped before the host paints it.
  const std::string picture = toolkit::testing::ArtifactPath("tasklane_parameter_file_box.png");
  int ink = 0;
  xinput::PumpUntil(
      [&] {
        GdkPixbuf* shot = xinput::Screenshot(box.rect);
        if (!shot) return false;
        ink = xinput::InkIn(shot, {0, 0, box.rect.Width(), box.rect.Height()});
        const bool painted = ink > 200 && xinput::SavePng(shot, picture);
        g_object_unref(shot);
        return painted;
      },
      10000);
  EXPECT_GT(ink, 200) << "the box shows no text: " << picture;
  EXPECT_EQ(host.process.Wait(0), WAIT_TIMEOUT) << "the host left with the box still up";

  // OK holds the focus in a box with one button; a person presses Return.
  tasklanetest::FocusDialog(box);
  xinput::Key(GDK_KEY_Return, true);
  xinput::Key(GDK_KEY_Return, false);
  ASSERT_TRUE(WaitForExit(host, 20000)) << "the host stayed after the box\n" << testenv::ReadFile(host.errorPath);
  EXPECT_EQ(host.process.ExitCode(), 0) << testenv::ReadFile(host.errorPath);
}

}  // namespace
