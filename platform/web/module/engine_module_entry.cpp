// The one entry of libbrelo_web_engine.so.
#include "platform/web/engine_module.h"
#include "platform/web/web_browser_engine.h"

// C linkage and default visibility let the loader's dlsym find this under
// kBrowserEngineMakerSymbol.
extern "C" __attribute__((visibility("default"))) IWebBrowserEngine* BreloMakeWebBrowserEngine(CWebBrowserUI* slot) {
  // A null slot yields null; otherwise the slot owns the new engine.
  return slot ? new web::WebBrowserEngine(*slot) : nullptr;
}
