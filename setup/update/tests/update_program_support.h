// What the tests of the program `update` on an X display share: finding
// the processes that run a program file (the copy in the work folder, the
// `brelo` it starts), the window as the screen shows it and the click on
// "立即更新", and a copy of a program with another version note.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/ui_defs.h"

namespace update_test {

// The program file a process runs; empty for one that has ended.
std::string ExeOf(pid_t pid);

// The processes running the program file.
std::vector<pid_t> Running(const std::string& program);

// Checks until done() answers true; false when the limit passed first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// The one process running the program file once there is exactly one;
// -1 when there was none (or several) until the limit.
pid_t WaitForOne(const std::string& program, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Waits for our child (a copy that outlived its parent is ours as a
// subreaper) to end; its wait status, or -1 when it still ran at the limit
// (or was not ours).
int WaitForChild(pid_t pid, std::chrono::milliseconds limit);
// "exit code N" or "killed by signal N", for a failure message.
std::string DescribeStatus(int status);

// The update window where the program places it: centred on the screen.
RECT UpdateWindowOnScreen();

// Waits until the screen shows the window painted (the header's blue and
// the blue of "立即更新", wherever that stands) and keeps the picture as the
// artifact <name>.png. The picture, which the caller unrefs, or null.
GdkPixbuf* ShootPaintedUpdateWindow(const RECT& window, const std::string& name,
                                    std::chrono::milliseconds limit = std::chrono::seconds(10));

// Why the picture of the window is not the page "update available" as
// the check's result shows it: a forced update centres "立即更新" alone, an
// optional one puts "下次再说" beside it. Empty when it is.
std::string UpdatePageProblem(GdkPixbuf* shot, bool forced);

// Clicks inside "立即更新" through the X server, whether "下次再说" stands
// beside it or not.
void ClickUpdateNow(const RECT& window);

// The colour of the window's buttons and header, not white or grey.
bool Bluish(guint32 rgb);

// Copies the program `from` to `to` (mode 0755) with its version note's
// text `oldText` replaced by `newText` of the same length, and reads the
// copy's note back. Empty when done, else why not.
std::string CopyWithVersionNote(const std::string& from, const std::string& to, const std::string& oldText,
                                const std::string& newText);

}  // namespace update_test
