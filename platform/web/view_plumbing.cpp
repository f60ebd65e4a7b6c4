/*
 * Helpers shared by the web views: finding the toolkit host of a window handle, reading the HTTP
 * status of the main resource, and running a script in the page. EvaluateScript boxes the callback
 * on the heap and hands it to WebKit. OnScriptDone takes it back when the call ends, frees it and
 * calls done unless the call was cancelled.
 */
#include "platform/web/view_plumbing.h"

#include <memory>
#include <utility>

#include "platform/toolkit/window.h"
#include "platform/toolkit/window_host.h"

namespace web::internal {

IWindowHost* HostOf(HWND window) {
  // A null handle, or one the toolkit knows no window for, yields null before GetHost is reached.
  CWindowWnd* wnd = window ? CWindowWnd::FromHandle(window) : nullptr;
  return wnd ? wnd->GetHost() : nullptr;
}

int MainResourceStatus(WebKitWebView* view) {
  // Before a response exists, either step can be null; both cases fall through to 0.
  if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view))
    if (WebKitURIResponse* response = webkit_web_resource_get_response(resource))
      return static_cast<int>(webkit_uri_response_get_status_code(response));
  return 0;
}

namespace {

struct ScriptCall {
  std::function<void(bool, const std::string&)> done;
};

void OnScriptDone(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership of the ScriptCall made by EvaluateScript, so it is freed on every return path
  // below.
  std::unique_ptr<ScriptCall> call(static_cast<ScriptCall*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    // g_error_matches is false for a null error, so a missing error counts as a failure and is
    // reported with the stock reason.
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    std::string reason = error ? error->message : "the script failed";
    if (error) g_error_free(error);
    if (!cancelled && call->done) call->done(false, reason);
    return;
  }
  // jsc_value_to_string returns a new string that the caller frees; Text turns a null result into
  // an empty answer.
  gchar* text = jsc_value_to_string(value);
  std::string answer = Text(text);
  g_free(text);
  g_object_unref(value);
  if (call->done) call->done(true, answer);
}

}  // namespace

void EvaluateScript(WebKitWebView* view, GCancellable* cancellable, const std::string& script,
                    std::function<void(bool ok, const std::string& text)> done) {
  // Freed by OnScriptDone, which WebKit calls when the evaluation finishes, fails or is cancelled.
  auto* call = new ScriptCall{std::move(done)};
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      cancellable, OnScriptDone, call);
}

}  // namespace web::internal
