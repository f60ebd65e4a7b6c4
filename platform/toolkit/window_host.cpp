// The factory that gives each new window its host.
#include "platform/toolkit/window_host.h"

#include "platform/toolkit/offscreen_host.h"

namespace toolkit {

namespace {
WindowHostFactory& Factory() {
  static WindowHostFactory factory;
  return factory;
}
}  // namespace

void SetWindowHostFactory(WindowHostFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IWindowHost> CreateWindowHost(const WindowHostParams& params) {
  if (Factory())
    if (auto host = Factory()(params)) return host;
  return std::make_unique<OffscreenHost>(params);
}

}  // namespace toolkit
