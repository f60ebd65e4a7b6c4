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

// The web context the component's views are made with. Not owned; null
// goes back to one the component makes on its first view (its extension is
// the folder "webext" beside the components, when there is one). Set it
// before the first view: views keep the context they were made with.
void SetWebContext(web::WebContext* context);
// The context set, else the component's own (made now when needed).
web::WebContext* CurrentWebContext();

// The web view behind a page this platform made; null for other pages.
web::BrowserView* BrowserViewOf(PageView& page);

// The process's default view platform.
ViewPlatform* BrowserViewPlatform();

}  // namespace navcore
