/*
 * Keeps one process-wide render thread. SetRenderThread records the calling thread and holds a
 * reference to its thread-default GLib context. PostTask attaches a default-priority idle source
 * to that context, so tasks run from its loop. The mutex guards the context and thread id, and
 * PostTask takes its own context reference under it, so a concurrent reset cannot free the context
 * mid-post.
 */
#include "platform/web/render/render_thread.h"

#include <glib.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace web {

namespace {

std::mutex g_lock;
GMainContext* g_context = nullptr;  // reference held while it is the render thread's
std::thread::id g_thread;

// Runs once; the source's destroy notify then deletes the heap copy of the task.
gboolean RunTask(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

}  // namespace

void SetRenderThread() {
  std::lock_guard<std::mutex> hold(g_lock);
  GMainContext* context = g_main_context_ref_thread_default();
  // A second call moves the render thread and drops the reference to the old context.
  if (g_context) g_main_context_unref(g_context);
  g_context = context;
  g_thread = std::this_thread::get_id();
}

void ForgetRenderThreadForTesting() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_context) g_main_context_unref(g_context);
  g_context = nullptr;
  g_thread = std::thread::id();
}

bool PostTask(ThreadId thread, std::function<void()> task) {
  if (thread != ThreadId::kRenderer || !task) return false;
  GMainContext* context = nullptr;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_context) return false;
    context = g_main_context_ref(g_context);
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, RunTask, new std::function<void()>(std::move(task)),
                        [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  g_source_attach(source, context);
  g_source_unref(source);
  g_main_context_unref(context);
  return true;
}

bool CurrentlyOn(ThreadId thread) {
  if (thread != ThreadId::kRenderer) return false;
  std::lock_guard<std::mutex> hold(g_lock);
  return g_context && g_thread == std::this_thread::get_id();
}

}  // namespace web
