// What the built library needs at run time, and its inspection windows.
// libmarksight.so links OpenCV's core and imgproc and nothing of the image
// formats' or the toolkits' libraries (Debian's imgcodecs and highgui bring
// GDAL, GDCM and Qt); its windows live in libmarksight_display.so, which it
// opens only when a display is reachable. The module is tried here on a
// private X server: its windows appear under their names and go when
// closed.
#include <gtest/gtest.h>

// OpenCV before Xlib, whose macros (Status, None, ...) would break its headers.
#include <opencv2/core.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vezezevora/display/inspection_windows.h"
#include "vezezevora/tests/private_x_server.h"
#include "testing/tree_paths.h"

extern char** environ;

namespace {

// The library the build made, found at run time.
const std::string& BuiltLibraryFile() {
  static const std::string path = testenv::BuildPath(MARKSIGHT_LIBRARY_PATH);
  return path;
}

const std::string& BuiltDisplayModuleFile() {
  static const std::string path = testenv::BuildPath(MARKSIGHT_DISPLAY_PATH);
  return path;
}


using Clock = std::chrono::steady_clock;

// What a command printed on stdout, or nothing when it could not be run.
std::optional<std::string> CommandOutput(const std::vector<std::string>& arguments) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t got;
  while (spawned == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// The libraries `readelf -d` lists as NEEDED.
std::vector<std::string> NeededLibraries(const std::string& library) {
  std::vector<std::string> needed;
  const std::optional<std::string> dynamic = CommandOutput({"readelf", "-d", library});
  if (!dynamic) return needed;
  std::istringstream lines(*dynamic);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t open = line.find("(NEEDED)");
    const size_t start = line.find('[', open == std::string::npos ? line.size() : open);
    if (start != std::string::npos) needed.push_back(line.substr(start + 1, line.find(']', start) - start - 1));
  }
  return needed;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Names that must not come back into the library's link.
const char* const kForbidden[] = {"qt", "gdal", "gdcm", "highgui", "imgcodecs", "webkit", "javascriptcore"};

TEST(LibraryDependencies, NeedsNoImageFormatOrToolkitLibraries) {
  const std::vector<std::string> needed = NeededLibraries(BuiltLibraryFile().c_str());
  ASSERT_FALSE(needed.empty()) << "readelf -d " << BuiltLibraryFile().c_str() << " listed nothing";
  // What it does need, so that the list is read right.
  for (const char* wanted : {"libopencv_core.so", "libopencv_imgproc.so", "libjpeg.so", "libpng16.so"}) {
    EXPECT_TRUE(std::any_of(needed.begin(), needed.end(), [&](const std::string& name) { return name.find(wanted) == 0; }))
        << wanted;
  }
  for (const std::string& name : needed) {
    for (const char* forbidden : kForbidden) EXPECT_EQ(Lower(name).find(forbidden), std::string::npos) << name;
    EXPECT_EQ(name.find("marksight_display"), std::string::npos) << "the display module is opened, not linked";
  }
}

// The libraries loaded with it, as the dynamic loader resolves them.
TEST(LibraryDependencies, LoadsNoneOfThemIndirectly) {
  const std::optional<std::string> loaded = CommandOutput({"ldd", BuiltLibraryFile().c_str()});
  ASSERT_TRUE(loaded.has_value());
  ASSERT_NE(loaded->find("libopencv_core"), std::string::npos) << *loaded;
  std::istringstream lines(*loaded);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string name = Lower(line.substr(0, line.find(" => ")));
    for (const char* forbidden : kForbidden) EXPECT_EQ(name.find(forbidden), std::string::npos) << line;
  }
}

// The module itself links highgui: the only place it does.
TEST(LibraryDependencies, TheDisplayModuleHoldsHighgui) {
  const std::vector<std::string> needed = NeededLibraries(BuiltDisplayModuleFile().c_str());
  EXPECT_TRUE(std::any_of(needed.begin(), needed.end(),
                          [](const std::string& name) { return name.find("libopencv_highgui.so") == 0; }));
  EXPECT_EQ(std::string(BuiltDisplayModuleFile().c_str()).substr(std::string(BuiltDisplayModuleFile().c_str()).rfind('/') + 1),
            MARKSIGHT_DISPLAY_MODULE);
  EXPECT_EQ(std::string(BuiltDisplayModuleFile().c_str()).substr(0, std::string(BuiltDisplayModuleFile().c_str()).rfind('/')),
            std::string(BuiltLibraryFile().c_str()).substr(0, std::string(BuiltLibraryFile().c_str()).rfind('/')))
      << "the library looks for the module in its own folder";
}

// --- the module's windows on a private X server ---------------------------

// Xlib, opened at run time like the library's own display check.
class XClient {
 public:
  explicit XClient(const std::string& display) {
    x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11_ || !xtst_) return;
    Find(open_, "XOpenDisplay"), Find(close_, "XCloseDisplay"), Find(queryTree_, "XQueryTree");
    Find(free_, "XFree"), Find(property_, "XGetWindowProperty"), Find(atom_, "XInternAtom");
    Find(attributes_, "XGetWindowAttributes"), Find(focus_, "XSetInputFocus"), Find(sync_, "XSync");
    Find(keycode_, "XKeysymToKeycode"), Find(errors_, "XSetErrorHandler");
    fakeKey_ = reinterpret_cast<decltype(&XTestFakeKeyEvent)>(dlsym(xtst_, "XTestFakeKeyEvent"));
    if (!open_ || !close_ || !queryTree_ || !free_ || !property_ || !atom_ || !attributes_ || !focus_ || !sync_ ||
        !keycode_ || !errors_ || !fakeKey_) {
      return;
    }
    // Windows may go while they are looked at; their errors are expected.
    errors_([](Display*, XErrorEvent*) { return 0; });
    display_ = open_(display.c_str());
  }
  ~XClient() {
    if (display_) close_(display_);
    if (xtst_) dlclose(xtst_);
    if (x11_) dlclose(x11_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return display_ != nullptr; }

  // Mapped windows whose title is name, anywhere under the root.
  std::vector<Window> Viewable(const std::string& name) {
    std::vector<Window> found;
    sync_(display_, False);
    Walk(DefaultRootWindow(display_), name, found);
    return found;
  }

  // A space typed into window through XTEST (Xvfb has no window manager
  // to focus it, and sent key events are marked synthetic).
  void TypeSpaceInto(Window window) {
    focus_(display_, window, RevertToParent, CurrentTime);
    const KeyCode space = keycode_(display_, XK_space);
    fakeKey_(display_, space, True, 0);
    fakeKey_(display_, space, False, 0);
    sync_(display_, False);
  }

 private:
  template <typename F>
  void Find(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(x11_, name));
  }

  std::string Title(Window window) {
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* value = nullptr;
      if (property_(display_, window, atom_(display_, property, False), 0, 256, False, AnyPropertyType, &type, &format,
                    &count, &after, &value) == Success && value != nullptr) {
        std::string title(reinterpret_cast<char*>(value), count);
        free_(value);
        if (!title.empty()) return title;
      }
    }
    return "";
  }

  void Walk(Window window, const std::string& name, std::vector<Window>& found) {
    XWindowAttributes state{};
    if (Title(window) == name && attributes_(display_, window, &state) && state.map_state == IsViewable) {
      found.push_back(window);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!queryTree_(display_, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) Walk(children[i], name, found);
    if (children) free_(children);
  }

  void* x11_ = nullptr;
  void* xtst_ = nullptr;
  Display* display_ = nullptr;
  decltype(&XOpenDisplay) open_ = nullptr;
  decltype(&XCloseDisplay) close_ = nullptr;
  decltype(&XQueryTree) queryTree_ = nullptr;
  decltype(&XFree) free_ = nullptr;
  decltype(&XGetWindowProperty) property_ = nullptr;
  decltype(&XInternAtom) atom_ = nullptr;
  decltype(&XGetWindowAttributes) attributes_ = nullptr;
  decltype(&XSetInputFocus) focus_ = nullptr;
  decltype(&XSync) sync_ = nullptr;
  decltype(&XKeysymToKeycode) keycode_ = nullptr;
  decltype(&XSetErrorHandler) errors_ = nullptr;
  decltype(&XTestFakeKeyEvent) fakeKey_ = nullptr;
};

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The library's two windows, "mattmp" (template learning) and "Image"
// (corner operations), shown through the module by a child process, which
// waits for a key, closes them and reports the key; it then stays until told
// to go, so that the windows are seen gone while it lives. It ends with
// _exit: highgui's threads are not taken down.
class WindowsChild {
 public:
  explicit WindowsChild(const std::string& display) {
    int report[2], hold[2];
    if (pipe(report) != 0 || pipe(hold) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]), close(hold[1]);
      setenv("DISPLAY", display.c_str(), 1);
      const int key = ShowAndWait();
      const std::string text = std::to_string(key) + "\n";
      if (write(report[1], text.data(), text.size()) < 0) _exit(2);
      char ignored;
      while (read(hold[0], &ignored, 1) > 0) {
      }
      _exit(0);
    }
    close(report[1]), close(hold[0]);
    report_ = report[0], hold_ = hold[1];
  }
  ~WindowsChild() {
    if (hold_ >= 0) close(hold_);
    if (report_ >= 0) close(report_);
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  WindowsChild(const WindowsChild&) = delete;
  WindowsChild& operator=(const WindowsChild&) = delete;

  bool started() const { return pid_ > 0; }
  // The key the child's wait ended with once it has closed its windows.
  std::optional<int> Closed(std::chrono::seconds limit) {
    pollfd ready{report_, POLLIN, 0};
    std::string text;
    char c;
    while (poll(&ready, 1, static_cast<int>(limit.count() * 1000)) == 1 && read(report_, &c, 1) == 1 && c != '\n') text += c;
    if (text.empty()) return std::nullopt;
    return std::atoi(text.c_str());
  }

 private:
  // -100 when the module cannot be used.
  static int ShowAndWait() {
    void* module = dlopen(BuiltDisplayModuleFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return -100;
    auto show = reinterpret_cast<MarksightShowImage>(dlsym(module, MARKSIGHT_SHOW_IMAGE));
    auto waitKey = reinterpret_cast<MarksightWaitKey>(dlsym(module, MARKSIGHT_WAIT_KEY));
    auto closeAll = reinterpret_cast<MarksightCloseWindows>(dlsym(module, MARKSIGHT_CLOSE_WINDOWS));
    if (!show || !waitKey || !closeAll) return -100;
    const cv::Mat grey(60, 80, CV_8UC1, cv::Scalar(90));
    const cv::Mat colour(40, 50, CV_8UC3, cv::Scalar(10, 200, 30));
    show("mattmp", grey.rows, grey.cols, grey.type(), grey.data, grey.step[0]);
    show("Image", colour.rows, colour.cols, colour.type(), colour.data, colour.step[0]);
    const int key = waitKey();
    closeAll();
    return key;
  }

  pid_t pid_ = -1;
  int report_ = -1;
  int hold_ = -1;
};

TEST(DisplayModule, ShowsNamedWindowsUntilAKeyAndClosesThem) {
  marksight_test::PrivateXServer server("640x480x24");
  if (server.display().empty()) GTEST_SKIP() << "no X server could be started";
  XClient x(server.display());
  ASSERT_TRUE(x.connected()) << "Xlib and XTEST are needed to look at the windows";

  WindowsChild child(server.display());
  ASSERT_TRUE(child.started());
  std::vector<Window> mattmp;
  ASSERT_TRUE(WaitFor([&] { return !(mattmp = x.Viewable("mattmp")).empty() && !x.Viewable("Image").empty(); },
                      std::chrono::seconds(30)))
      << "no windows \"mattmp\" and \"Image\" on " << server.display();
  EXPECT_FALSE(child.Closed(std::chrono::seconds(0))) << "the wait ended without a key";
  // The first key may come before the window takes input: type until the
  // wait ends.
  std::optional<int> key;
  WaitFor([&] {
    x.TypeSpaceInto(mattmp.front());
    return (key = child.Closed(std::chrono::seconds(1))).has_value();
  }, std::chrono::seconds(30));
  ASSERT_TRUE(key.has_value()) << "the wait did not end with a key";
  EXPECT_EQ(*key, ' ');
  EXPECT_TRUE(WaitFor([&] { return x.Viewable("mattmp").empty() && x.Viewable("Image").empty(); },
                      std::chrono::seconds(10)))
      << "the windows are still there after closing";
}

}  // namespace
