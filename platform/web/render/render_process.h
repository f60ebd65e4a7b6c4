// The web-process extension: WebKit loads every library in the extension
// folder that the browser side names (web::WebContext) and calls its entry.
// An extension library defines its handler and names it once:
//
//   class MyHandler : public web::RenderProcessHandler { ... };
//   BRELO_WEB_EXTENSION(web::MakeRenderProcessHandler<MyHandler>)
//
// The glue then reports, on the render thread (the web process's main loop):
// each frame's new script context ("window-object-cleared" in the default
// script world), its release (the frame's next context, or the end of its
// page), and the messages the browser side sends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/web/render/process_message.h"
#include "platform/web/render/render_init_data.h"
#include "platform/web/render/render_thread.h"
#include "platform/web/render/v8_value.h"

typedef struct _WebKitWebExtension WebKitWebExtension;

namespace web {

struct FrameInfo {
  std::uint64_t pageId = 0;
  std::uint64_t frameId = 0;
  bool isMainFrame = false;
  std::string url;  // the frame's address when its context was made
};

class RenderProcessHandler {
 public:
  virtual ~RenderProcessHandler() = default;
  // Once, before any page, with the initialisation data already readable.
  virtual void OnExtensionInitialized() {}
  virtual void OnContextCreated(const FrameInfo& frame, RefPtr<V8Context> context) {
    (void)frame;
    (void)context;
  }
  // The context is still valid during this call and invalid after it.
  virtual void OnContextReleased(const FrameInfo& frame, RefPtr<V8Context> context) {
    (void)frame;
    (void)context;
  }
  // pageId 0: sent to every extension rather than to one page. True when
  // handled.
  virtual bool OnProcessMessageReceived(std::uint64_t pageId, const ProcessMessage& message) {
    (void)pageId;
    (void)message;
    return false;
  }
};

using RenderProcessHandlerFactory = std::unique_ptr<RenderProcessHandler> (*)();

template <class T>
std::unique_ptr<RenderProcessHandler> MakeRenderProcessHandler() {
  return std::make_unique<T>();
}

// Script code run in every new context before OnContextCreated, as the
// embedded browser framework's extensions are: each declaration
// "native function NAME();" in the code stands for a function of `handler`
// called NAME. Register from OnExtensionInitialized; render thread only.
// False for an empty name, a name taken, or no handler.
bool RegisterExtension(const std::string& name, const std::string& code, RefPtr<V8Handler> handler);

// The data the browser side handed over (empty fields before the extension
// started).
const RenderInitData& GetRenderInitData();

// Sends a message to the browser side: to the web view of the page, or, with
// pageId 0, to the web context. False when the page is unknown or the
// extension has not started. Render thread only.
bool SendProcessMessage(std::uint64_t pageId, const ProcessMessage& message);

// The live context of a frame, or null.
RefPtr<V8Context> GetFrameContext(std::uint64_t pageId, std::uint64_t frameId);
// The live context of a page's main frame, or null.
RefPtr<V8Context> GetMainFrameContext(std::uint64_t pageId);

namespace internal {
void InitializeExtension(WebKitWebExtension* extension, const GVariant* userData,
                         RenderProcessHandlerFactory factory);
}  // namespace internal

}  // namespace web

// The entry WebKit looks for in an extension library.
#define BRELO_WEB_EXTENSION(factory)                                                                 \
  extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize_with_user_data( \
      WebKitWebExtension* extension, const GVariant* userData) {                                     \
    ::web::internal::InitializeExtension(extension, userData, factory);                              \
  }
