// The views the component makes in the product: web::BrowserView widgets in
// toolkit windows of this process, each with a client that hands WebKit's
// events to the component's ClientHandler.
#pragma once

#include <string>

#include "browser/components/navcore/page_view.h"

namespace web {
class BrowserView;
class WebContext;
}

namespace navcore {

// The web context the component's views are made with: the process default
// of platform/web, which the program sets (web::WebContext::
// SetProcessDefault). Null goes back to one the component makes on its
// first view, with the extension in the folder "webext" beside the
// components. Set it before the first view: views keep their context.
void SetWebContext(web::WebContext* context);
// The context set, else the component's own (made now when needed).
web::WebContext* CurrentWebContext();
// Tests only, with no view of the component's left: drops the component's
// own context (its web and network processes end after it), so the next
// view makes one afresh, as in a new process.
void ReleaseOwnWebContextForTesting();

// The web view behind a page this platform made; null for other pages.
web::BrowserView* BrowserViewOf(PageView& page);

// The process's default view platform.
ViewPlatform* BrowserViewPlatform();

}  // namespace navcore
