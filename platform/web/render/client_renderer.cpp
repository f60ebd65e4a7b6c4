#include "platform/web/render/client_renderer.h"

#include <webkit2/webkit-web-extension.h>

#include <map>

#include "platform/web/render/render_process.h"

namespace web {

namespace {

// Per page: the Accept-Language value the view asked for.
std::map<std::uint64_t, std::string>& PageLanguages() {
  static auto* languages = new std::map<std::uint64_t, std::string>;
  return *languages;
}

std::string AcceptLanguageFor(std::uint64_t pageId) {
  auto it = PageLanguages().find(pageId);
  if (it != PageLanguages().end() && !it->second.empty()) return it->second;
  return GetRenderInitData().acceptLanguage;
}

gboolean OnSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  std::string language = AcceptLanguageFor(webkit_web_page_get_id(page));
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  // Only requests that go over the network carry headers.
  if (!language.empty() && headers) {
    soup_message_headers_remove(headers, "Accept-Language");
    soup_message_headers_append(headers, "Accept-Language", language.c_str());
  }
  return FALSE;
}

void OnConsoleMessage(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer) {
  ProcessMessage out;
  out.name = kConsoleMessageName;
  const char* text = webkit_console_message_get_text(message);
  const char* source = webkit_console_message_get_source_id(message);
  out.arguments.SetString(0, text ? text : "");
  // WebKit names no script for messages of the console API: the page's
  // address is the nearest thing a reader of the log can follow.
  if (!source || !*source) source = webkit_web_page_get_uri(page);
  out.arguments.SetString(1, source ? source : "");
  out.arguments.SetInt(2, static_cast<std::int32_t>(webkit_console_message_get_line(message)));
  SendProcessMessage(webkit_web_page_get_id(page), out);
}

void ReportFocus(gboolean editable, gpointer pageIdData) {
  ProcessMessage out;
  out.name = kFocusedNodeChangedName;
  out.arguments.SetBool(0, editable);
  SendProcessMessage(static_cast<std::uint64_t>(reinterpret_cast<guintptr>(pageIdData)), out);
}

}  // namespace

const std::string& FocusWatchScript() {
  // Capture on the window: focus events of every element pass it first, and
  // the page's own handlers cannot stop them before they get here.
  static const std::string script = R"JS((function (report) {
  var plain = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit'];
  function editable(node) {
    if (!node || node.nodeType !== 1) return false;
    if (node.isContentEditable) return true;
    var tag = node.tagName;
    if (tag === 'TEXTAREA') return !node.readOnly && !node.disabled;
    if (tag !== 'INPUT') return false;
    if (plain.indexOf(String(node.type).toLowerCase()) >= 0) return false;
    return !node.readOnly && !node.disabled;
  }
  window.addEventListener('focusin', function (e) { report(editable(e.target)); }, true);
  window.addEventListener('focusout', function () { report(false); }, true);
}))JS";
  return script;
}

namespace internal {

void AttachClientRenderer(WebKitWebPage* page) {
  g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
  // Deprecated by WebKit without a replacement that reaches the extension;
  // the view needs the messages, so the signal stays until one exists.
  g_signal_connect(page, "console-message-sent", G_CALLBACK(OnConsoleMessage), nullptr);
}

void WatchFocus(std::uint64_t pageId, JSCContext* context) {
  if (!context) return;
  JSCValue* watch = jsc_context_evaluate(context, FocusWatchScript().c_str(), -1);
  if (!watch || !jsc_value_is_function(watch)) {
    if (watch) g_object_unref(watch);
    jsc_context_clear_exception(context);
    return;
  }
  JSCValue* report = jsc_value_new_function(context, nullptr, G_CALLBACK(ReportFocus),
                                            reinterpret_cast<gpointer>(static_cast<guintptr>(pageId)), nullptr,
                                            G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
  JSCValue* result = jsc_value_function_call(watch, JSC_TYPE_VALUE, report, G_TYPE_NONE);
  if (result) g_object_unref(result);
  jsc_context_clear_exception(context);
  g_object_unref(report);
  g_object_unref(watch);
}

bool TakeClientRendererMessage(std::uint64_t pageId, const ProcessMessage& message) {
  if (message.name == kStartProcessName) return true;
  if (message.name != kSetAcceptLanguageName) return false;
  PageLanguages()[pageId] = message.arguments.GetString(0);
  return true;
}

void ForgetPage(std::uint64_t pageId) { PageLanguages().erase(pageId); }

}  // namespace internal

}  // namespace web
