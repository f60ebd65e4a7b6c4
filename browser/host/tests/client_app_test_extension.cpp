// The host's web-process side with the queries of its tests: the same
// renderer as the shipped extension, plus messages that report what it
// holds, the command text its script contexts were made with, and whether
// it handled each message.
#include <unistd.h>

#include <string>
#include <vector>

#include "browser/components/jsloader/js_components.h"
#include "browser/components/public/helper.h"
#include "browser/host/webext/client_app_renderer.h"

namespace {

class TestClientAppRenderer : public tasklane::ClientAppRenderer {
 public:
  // What the components of the context, made just before, read.
  void OnContextCreated(const web::FrameInfo& frame, web::RefPtr<web::V8Context> context) override {
    ClientAppRenderer::OnContextCreated(frame, context);
    contextCommandTexts_.push_back(Helper::GetCommandText());
  }

  bool OnProcessMessageReceived(std::uint64_t pageId, const web::ProcessMessage& message) override {
    web::ProcessMessage reply;
    if (message.name == "test.managers") {
      reply.name = "test.managersResult";
      reply.arguments.SetInt(0, static_cast<std::int32_t>(jscomponents::LiveJsComponentManagers()));
      reply.arguments.SetInt(1, static_cast<std::int32_t>(CallbackCount()));
      reply.arguments.SetInt(2, static_cast<std::int32_t>(jscomponents::OutlivingJsComponents()));
    } else if (message.name == "test.loadAgain") {
      web::RefPtr<web::V8Context> context = web::GetMainFrameContext(pageId);
      reply.name = "test.loadAgainResult";
      reply.arguments.SetBool(0, context && jscomponents::LoadJsComponents(context));
    } else if (message.name == "test.initData") {
      const web::RenderInitData& data = web::GetRenderInitData();
      reply.name = "test.initDataResult";
      reply.arguments.SetString(0, data.commandText);
      reply.arguments.SetString(1, data.programFolder);
      reply.arguments.SetString(2, data.acceptLanguage);
    } else if (message.name == "test.commandText") {
      reply.name = "test.commandTextResult";
      reply.arguments.SetString(0, Helper::GetCommandText());
      web::ListValue seen;
      for (std::size_t i = 0; i < contextCommandTexts_.size(); ++i) seen.SetString(i, contextCommandTexts_[i]);
      reply.arguments.SetList(1, seen);
      reply.arguments.SetInt(2, static_cast<std::int32_t>(getpid()));
    } else {
      bool handled = ClientAppRenderer::OnProcessMessageReceived(pageId, message);
      reply.name = "test.handled";
      reply.arguments.SetString(0, message.name);
      reply.arguments.SetBool(1, handled);
      web::SendProcessMessage(pageId, reply);
      return handled;
    }
    return web::SendProcessMessage(pageId, reply);
  }

 private:
  std::vector<std::string> contextCommandTexts_;
};

}  // namespace

BRELO_WEB_EXTENSION(web::MakeRenderProcessHandler<TestClientAppRenderer>)
