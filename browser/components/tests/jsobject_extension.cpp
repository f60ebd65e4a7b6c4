// The web-process extension of the script-component tests and benchmark:
// what the host's render side does with the component lists. It takes the
// program folder and command text handed over at start, loads the
// components of config/jsobject.xml into every new script context and
// forgets them at the context's release. Pages' tests may also ask it, by
// process message, to load a context again or whether it holds one, and
// the benchmark for the time each load took.
#include <chrono>
#include <vector>

#include "browser/components/jsloader/js_components.h"
#include "browser/components/public/helper.h"
#include "platform/web/render/render_process.h"

namespace {

class JsObjectExtension : public web::RenderProcessHandler {
 public:
  void OnExtensionInitialized() override {
    const web::RenderInitData& data = web::GetRenderInitData();
    Helper::SetProcessContext(data.commandText, data.programFolder);
  }

  void OnContextCreated(const web::FrameInfo&, web::RefPtr<web::V8Context> context) override {
    auto start = std::chrono::steady_clock::now();
    jscomponents::LoadJsComponents(context);
    m_loadMicroseconds.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }

  void OnContextReleased(const web::FrameInfo&, web::RefPtr<web::V8Context> context) override {
    jscomponents::DropJsComponents(context);
  }

  // "loadAgain": a second creation notice for the page's main context
  // (answers whether anything was loaded); "hasComponents": whether the
  // main context holds a manager.
  bool OnProcessMessageReceived(std::uint64_t pageId, const web::ProcessMessage& message) override {
    web::RefPtr<web::V8Context> context = pageId ? web::GetMainFrameContext(pageId) : nullptr;
    if (!context) return false;
    web::ProcessMessage reply;
    if (message.name == "loadAgain") {
      reply.name = "loadAgainResult";
      reply.arguments.SetBool(0, jscomponents::LoadJsComponents(context));
    } else if (message.name == "loadTimes") {
      // Microseconds of every load so far, oldest first; the list restarts.
      reply.name = "loadTimesResult";
      for (std::size_t i = 0; i < m_loadMicroseconds.size(); ++i) reply.arguments.SetDouble(i, m_loadMicroseconds[i]);
      m_loadMicroseconds.clear();
    } else if (message.name == "hasComponents") {
      reply.name = "hasComponentsResult";
      reply.arguments.SetBool(0, jscomponents::HasJsComponents(context));
    } else {
      return false;
    }
    return web::SendProcessMessage(pageId, reply);
  }

 private:
  std::vector<double> m_loadMicroseconds;
};

}  // namespace

BRELO_WEB_EXTENSION(web::MakeRenderProcessHandler<JsObjectExtension>)
