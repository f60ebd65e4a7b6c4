// What web::WebView and web::BrowserView share about a WebKitWebView: the
// toolkit host it is a native child of, the main resource's HTTP status and
// scripts run in the page. Internal to platform/web.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/toolkit/ui_defs.h"

class IWindowHost;

namespace web::internal {

// The host of a toolkit window; null for no window or a host without one.
IWindowHost* HostOf(HWND window);

inline std::string Text(const gchar* text) { return text ? text : ""; }

// 0 for addresses other than http(s), or before the response.
int MainResourceStatus(WebKitWebView* view);

// The script's value as text, or the thrown error's text with ok false.
// done is not called when `cancellable` was cancelled first.
void EvaluateScript(WebKitWebView* view, GCancellable* cancellable, const std::string& script,
                    std::function<void(bool ok, const std::string& text)> done);

}  // namespace web::internal
