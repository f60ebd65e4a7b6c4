/*
 * Helpers for the GTK program tests. They find processes by their /proc exe link, poll until a
 * condition holds or a deadline passes, and reap a child with its status. They also locate the
 * update window, assumed to be 560 by 400 and centred on the screen, take its screenshot and judge
 * its page by pixel colours, and click "立即更新" through X. WaitUntil underlies every wait here.
 * Window coordinates are relative to the rectangle UpdateWindowOnScreen returns.
 * CopyWithVersionNote writes an executable whose version note has been rewritten in place.
 */
#include "setup/update/tests/update_program_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/version_stamp.h"
#include "testing/test_env.h"

namespace update_test {

namespace {

using std::chrono::milliseconds;

constexpr int kWindowWidth = 560;
constexpr int kWindowHeight = 400;
// Inside "立即更新" on both layouts of the page: left of the centre beside
// "下次再说", centred without it.
constexpr POINT kUpdateNowButton{235, 315};

// Writes the low byte first, which gives the little-endian field layout of the note.
void AppendLittle32(std::string& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The note as brelo_version_stamp() lays it out: owner size 6, text size,
// type 1, "Brelo\0" padded to 4, then the text.
std::string VersionNoteBytes(const std::string& text) {
  std::string note;
  AppendLittle32(note, 6);
  AppendLittle32(note, static_cast<std::uint32_t>(text.size()));
  AppendLittle32(note, 1);
  note.append("Brelo\0\0\0", 8);
  return note + text;
}

}  // namespace

std::string ExeOf(pid_t pid) {
  char target[PATH_MAX] = {};
  // readlink does not NUL-terminate, so its returned length is used. A process that has ended or
  // cannot be read yields an empty string.
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::vector<pid_t> Running(const std::string& program) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    // Only numeric entries of /proc are processes, so entries such as "self" are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::atoi(name.c_str());
    if (ExeOf(pid) == program) found.push_back(pid);
  }
  return found;
}

// Calls done at least once, and again every 20 ms until it returns true or the deadline passes.
bool WaitUntil(const std::function<bool()>& done, milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// Returns -1 unless exactly one process runs the program when the wait ends.
pid_t WaitForOne(const std::string& program, milliseconds limit) {
  pid_t one = -1;
  WaitUntil(
      [&] {
        const std::vector<pid_t> found = Running(program);
        one = found.size() == 1 ? found[0] : -1;
        return one > 0;
      },
      limit);
  return one;
}

int WaitForChild(pid_t pid, milliseconds limit) {
  int status = -1;
  pid_t ended = 0;
  WaitUntil(
      [&] {
        ended = waitpid(pid, &status, WNOHANG);
        // 0 from WNOHANG means the child is still running, and EINTR is retried. Any other error,
        // such as a pid that is not our child, ends the wait, and the function then returns -1.
        return ended != 0 && !(ended < 0 && errno == EINTR);
      },
      limit);
  return ended == pid ? status : -1;
}

std::string DescribeStatus(int status) {
  if (status == -1) return "still running, or not our child";
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

// Centring uses integer division. For example, a 1024 by 768 screen gives the rectangle (232, 184,
// 792, 584).
RECT UpdateWindowOnScreen() {
  const SIZE screen = xinput::ScreenSize();
  return RECT{(screen.cx - kWindowWidth) / 2, (screen.cy - kWindowHeight) / 2, (screen.cx + kWindowWidth) / 2,
              (screen.cy + kWindowHeight) / 2};
}

// The window counts as painted once both the header pixel and the button pixel have a blue channel
// above 200. The last shot is saved as a PNG even when painting never happened, in which case it
// is released and null is returned. Otherwise the caller owns the pixbuf and must unref it.
GdkPixbuf* ShootPaintedUpdateWindow(const RECT& window, const std::string& name, milliseconds limit) {
  GdkPixbuf* shot = nullptr;
  const bool painted = WaitUntil(
      [&] {
        if (shot) g_object_unref(shot);
        shot = xinput::Screenshot(window);
        return shot && (xinput::PixelOf(shot, 20, 20) & 0xFF) > 200 &&
               (xinput::PixelOf(shot, kUpdateNowButton.x, kUpdateNowButton.y) & 0xFF) > 200;
      },
      limit);
  if (shot) xinput::SavePng(shot, toolkit::testing::ArtifactPath(name + ".png"));
  if (!painted && shot) {
    g_object_unref(shot);
    shot = nullptr;
  }
  return shot;
}

std::string UpdatePageProblem(GdkPixbuf* shot, bool forced) {
  std::string why;
  if (!Bluish(xinput::PixelOf(shot, 20, 20))) why += "no blue header; ";
  // "立即更新" spans 115-275 beside "下次再说" (285-445), 200-360 alone.
  const POINT besideLater{150, 315}, alone{320, 315};
  if (!Bluish(xinput::PixelOf(shot, forced ? alone.x : besideLater.x, forced ? alone.y : besideLater.y)) ||
      Bluish(xinput::PixelOf(shot, forced ? besideLater.x : alone.x, forced ? besideLater.y : alone.y)))
    why += "\"立即更新\" is not where it belongs; ";
  // Right of the centred button the page is white; "下次再说" has its
  // border and grey text there.
  int marked = 0;
  // This scans the area right of the centred button, x from 365 to 549 and y from 285 to 344, and
  // counts pixels with any channel below 0xF0. A forced page must have none, while an optional
  // page needs at least 100 for "下次再说".
  for (int y = 285; y < 345; ++y)
    for (int x = 365; x < 550; ++x) {
      const guint32 rgb = xinput::PixelOf(shot, x, y);
      if (((rgb >> 16) & 0xFF) < 0xF0 || ((rgb >> 8) & 0xFF) < 0xF0 || (rgb & 0xFF) < 0xF0) ++marked;
    }
  if (forced && marked > 0) why += "something drawn where \"下次再说\" would be; ";
  if (!forced && marked < 100) why += "no \"下次再说\"; ";
  return why;
}

void ClickUpdateNow(const RECT& window) {
  xinput::Click({window.left + kUpdateNowButton.x, window.top + kUpdateNowButton.y});
}

bool Bluish(guint32 rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Blue must be bright and clearly above both red and green. For example, rgb (40, 120, 220)
  // passes, since 220 is greater than 100 and greater than 150.
  return b > 180 && b > r + 60 && b > g + 30;
}

std::string CopyWithVersionNote(const std::string& from, const std::string& to, const std::string& oldText,
                                const std::string& newText) {
  // The text must keep its length so the note's size field and every following byte stay valid.
  // The function returns an empty string on success and a reason otherwise.
  if (oldText.size() != newText.size()) return "the new text must be as long as the old one";
  if (win::ReadVersionStamp(from) != oldText) return from + " does not carry the version " + oldText;
  std::string bytes = testenv::ReadFile(from);
  const std::string note = VersionNoteBytes(oldText);
  const std::size_t at = bytes.find(note);
  if (at == std::string::npos) return "no version note in " + from;
  // Exactly one matching note must exist, so the replacement cannot land in an unrelated copy of
  // the same bytes.
  if (bytes.find(note, at + 1) != std::string::npos) return "more than one version note in " + from;
  // The text is the last part of the note, so it starts at the note's end minus its length.
  bytes.replace(at + note.size() - oldText.size(), newText.size(), newText);
  testenv::WriteFile(to, bytes);
  if (chmod(to.c_str(), 0755) != 0) return "cannot make " + to + " executable";
  // Reading the stamp back checks that the copy carries the new version.
  if (win::ReadVersionStamp(to) != newText) return to + " does not read back as " + newText;
  return "";
}

}  // namespace update_test
