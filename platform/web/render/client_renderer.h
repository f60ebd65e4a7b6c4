// The web-process half of web::BrowserView's client events, for every page
// of an extension made with BRELO_WEB_EXTENSION: it adds the Accept-Language
// header to the page's requests, and tells the view what the page wrote to
// its console (with the script and line of the call), whether an editable
// element has the focus, and when a subframe's document has loaded. Called
// by the glue (render_process.cpp); nothing for an extension to do.
//
// Messages to the view (names shared with browser_view.cpp):
//   ClientRenderer.ConsoleMessage   [text, source, line]
//   ClientRenderer.FocusedNodeChanged [isEditable]
//   ClientRenderer.FrameLoadEnd     [url]  (subframes only)
// and from it:
//   ClientRenderer.SetAcceptLanguage [value]  (empty: the init data's)
//   ClientRenderer.StartProcess []  (launches the page's process before it
//                                    loads anything; dropped here)
#pragma once

#include <cstdint>
#include <string>

#include "platform/web/render/process_message.h"

typedef struct _WebKitWebPage WebKitWebPage;
typedef struct _WebKitFrame WebKitFrame;
typedef struct _JSCContext JSCContext;

namespace web {

inline constexpr char kConsoleMessageName[] = "ClientRenderer.ConsoleMessage";
inline constexpr char kFocusedNodeChangedName[] = "ClientRenderer.FocusedNodeChanged";
inline constexpr char kFrameLoadEndName[] = "ClientRenderer.FrameLoadEnd";
inline constexpr char kSetAcceptLanguageName[] = "ClientRenderer.SetAcceptLanguage";
inline constexpr char kStartProcessName[] = "ClientRenderer.StartProcess";

// The script that watches focus in a frame: a function of one argument, the
// function to call with true or false. Exposed for the render tests.
const std::string& FocusWatchScript();

namespace internal {

void AttachClientRenderer(WebKitWebPage* page);
// A new script context of the default world in a frame of the page.
void WatchFrame(std::uint64_t pageId, bool isMainFrame, JSCContext* context);
// True when the message was the page's own (and so taken here).
bool TakeClientRendererMessage(std::uint64_t pageId, const ProcessMessage& message);
void ForgetPage(std::uint64_t pageId);

}  // namespace internal

}  // namespace web
