// Tasks on the render thread: the web process's main loop, where every
// script value lives. Callable from any thread.
#pragma once

#include <functional>

namespace web {

enum class ThreadId { kRenderer };

// Queues the task behind what the render thread already has to do, even when
// called on that thread. False when the process has no render thread (not a
// web process, or before its extension started).
bool PostTask(ThreadId thread, std::function<void()> task);
bool CurrentlyOn(ThreadId thread);

// Makes the calling thread, with its thread-default GLib main context, the
// render thread. The extension glue calls it at start; tests of code that
// posts tasks may call it on a thread whose GLib loop they run.
void SetRenderThread();
// Tests only: the process has no render thread again, as before the first
// SetRenderThread, so a case that plays a plain process sees posts refused.
void ForgetRenderThreadForTesting();

}  // namespace web
