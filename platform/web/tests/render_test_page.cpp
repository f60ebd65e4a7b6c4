/*
 * Hosts a WebKit view in an offscreen GTK window so tests can load HTML, run script and collect
 * messages from the web process. A page either builds its own context with the test extension
 * folder or borrows one, and Open then routes every message into received_ before creating the
 * view. LoadHtml, Eval and WaitForMessage all block by spinning the default GLib main context
 * through PumpUntil, so handlers and callbacks only run while one of these waits. The destructor
 * closes the view before it releases any owned context.
 */
#include "platform/web/tests/render_test_page.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/child_processes.h"

namespace webtest {

// Tests and the benchmark are built into the folder that holds the
// extension's own folder.
std::string TestExtensionFolder() {
  std::error_code ec;
  // If the link can't be read, ec is set, exe is empty and the result is just
  // "/render_test_extension".
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().string() + "/render_test_extension";
}

std::vector<int> OwnWebProcesses() { return testenv::OwnChildrenNamed("WebKitWebProces"); }

std::string RenderPage::OpenDisplay() {
  if (!gtk_init_check(nullptr, nullptr)) return "no display";
  return std::string();
}

RenderPage::RenderPage(const std::string& commandText, const std::string& programFolder,
                       const std::string& extensionFolder) {
  web::WebContext::Options options;
  options.extensionFolder = extensionFolder.empty() ? TestExtensionFolder() : extensionFolder;
  options.commandText = commandText;
  options.programFolder = programFolder;
  options.ephemeral = true;
  ownContext_ = std::make_unique<web::WebContext>(options);
  // context_ points at the owned context too, so the rest of the class uses one pointer whichever
  // constructor ran.
  context_ = ownContext_.get();
  Open();
}

RenderPage::RenderPage(web::WebContext& context) : context_(&context) { Open(); }

void RenderPage::Open() {
  // The handler captures this, so it must be replaced before the page dies while the context lives
  // on.
  context_->SetMessageHandler([this](WebKitWebView* view, const web::ProcessMessage& message) {
    received_.push_back({view != nullptr, message});
    return true;
  });
  window_ = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
  view_ = WEBKIT_WEB_VIEW(context_->NewView());
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(window_);
  context_->Watch(view_);
}

RenderPage::~RenderPage() {
  CloseView();
  // Only a borrowed context outlives the page, so only its handler, which points at this page, is
  // cleared here.
  if (!ownContext_) context_->SetMessageHandler(nullptr);
  ownContext_.reset();
}

void RenderPage::CloseView() {
  if (window_) gtk_widget_destroy(window_);
  window_ = nullptr;
  view_ = nullptr;
}

bool RenderPage::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Wakes the blocking iteration so the deadline is looked at.
  guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool ok = false;
  while (!(ok = done()) && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return ok;
}

bool RenderPage::LoadHtml(const std::string& html) {
  bool finished = false;
  gulong id = g_signal_connect(view_, "load-changed",
                               G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                                 if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                               }),
                               &finished);
  webkit_web_view_load_html(view_, html.c_str(), "file:///");
  bool ok = PumpUntil([&] { return finished; }, 20000);
  // finished lives on this stack frame, so the handler is disconnected even after a time-out.
  g_signal_handler_disconnect(view_, id);
  return ok;
}

std::string RenderPage::Eval(const std::string& script) {
  struct State {
    bool done = false;
    std::string text;
  };
  // Shared with the callback, which may come after a time-out.
  auto state = std::make_shared<State>();
  webkit_web_view_evaluate_javascript(
      view_, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the heap shared_ptr passed at the end of the call. The State then stays alive
        // even if Eval already returned "timed out", and it is freed when the callback ends.
        std::unique_ptr<std::shared_ptr<State>> owner(static_cast<std::shared_ptr<State>*>(data));
        State* s = owner->get();
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          char* text = jsc_value_to_string(value);
          s->text = text ? text : "";
          g_free(text);
          g_object_unref(value);
        } else {
          s->text = std::string("exception: ") + (error ? error->message : "?");
          g_clear_error(&error);
        }
        s->done = true;
      },
      new std::shared_ptr<State>(state));
  if (!PumpUntil([&] { return state->done; }, 10000)) return "timed out";
  return state->text;
}

bool RenderPage::WaitForMessage(const std::string& name, Received& out, int timeoutMs) {
  // Takes the oldest queued message of that name and erases only it. Messages of other names stay
  // queued, and a duplicate waits for the next call.
  auto find = [&] {
    for (auto it = received_.begin(); it != received_.end(); ++it) {
      if (it->message.name == name) {
        out = *it;
        received_.erase(it);
        return true;
      }
    }
    return false;
  };
  return PumpUntil(find, timeoutMs);
}

}  // namespace webtest
