// Message targets and their messages. Every object that receives messages,
// drawn or not, owns a window handle made here. A window belongs to the
// thread that made it; its procedure runs only on that thread.
//
// PostMessage queues to the owner's thread from any thread (or process).
// SendMessage calls the procedure directly on the owner's thread, or queues
// and waits when called from elsewhere; a thread that waits keeps answering
// messages sent to it, so two threads sending to each other never deadlock.
// Between processes only integers and WM_COPYDATA bytes travel; messages
// whose parameters would be pointers are refused, and so are the program's
// own message numbers that it declares to carry pointers.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

namespace win {

using WndProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct WindowDesc {
  std::string className;
  std::string title;
  HWND parent = nullptr;  // a window with a parent is not top-level
  DWORD style = 0;        // WS_VISIBLE makes it visible at once
  DWORD exStyle = 0;
};

// Makes a window owned by the calling thread; its procedure receives
// WM_CREATE (returning -1 refuses the creation: null is returned) and, when
// destroyed, WM_DESTROY then WM_NCDESTROY.
HWND CreateMessageWindow(const WindowDesc& desc, WndProc proc);
// Owner thread only; children go first.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);  // also for windows of other processes

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// True when the message was handled within timeoutMs; *result gets the answer.
bool SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                        LRESULT* result);
// Runs fn on the thread that owns hwnd (after the messages posted before it).
bool PostTask(HWND hwnd, std::function<void()> fn);

// WM_QUIT for the calling thread: every message loop on it ends.
void PostQuitMessage(int exitCode);

// Dispatches the calling thread's pending messages, sends, tasks and due
// timers without waiting. False when a WM_QUIT is pending.
bool PumpMessages();
// Dispatches until done() is true (checked after every dispatch) or the
// time-out passes on the clock of clock.h. True when done() became true.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = INFINITE);
// The thread's message loop: runs until WM_QUIT and returns its exit code.
int RunMessageLoop();

// A nested loop that runs until End (a modal dialog's loop). A WM_QUIT also
// ends it and stays pending for the loops outside.
class ModalLoop {
 public:
  LRESULT Run();
  void End(LRESULT result);
  bool IsRunning() const { return running_; }

 private:
  bool running_ = false;
  bool ended_ = false;
  LRESULT result_ = 0;
};

// Waits on the calling thread until done() (or one of fds is readable and
// done() says so), answering only messages sent to this thread meanwhile,
// as a thread blocked in SendMessage or in a join does. True when done.
// ---- messages that carry pointers ----
//
// Message numbers from WM_USER up travel between processes as integers,
// but some of the program's own carry a pointer (a record made with new
// that the receiver deletes). Declaring such a number makes this process
// refuse it, posted or sent, when it comes from another process: the frame
// is dropped and counted as refused before any window sees it, and a send
// fails at its sender as any refused send does. This process's own posts
// and sends of the number are delivered as before.
//
// The table is process-wide, not per window: a message number names one
// record type throughout the program, so every window that handles it
// reads the same pointer. Declaring the numbers once at start-up, before
// the first window is made, leaves no moment in which a window is
// reachable and the number is not yet refused. Any thread.
void DeclarePointerMessage(UINT msg);
bool IsPointerMessage(UINT msg);

// Whether the message the calling thread is delivering right now came from
// another process (a post or a send through the process's socket). False
// for this process's own posts and sends, for timers, and outside any
// message; inside a nested delivery, the innermost message answers.
bool CurrentMessageFromOtherProcess();

bool WaitProcessingSends(const std::function<bool()>& done, DWORD timeoutMs, const int* fds = nullptr,
                         int fdCount = 0);

}  // namespace win
