// Feeds arbitrary text to the skin builder with a manager, so that both
// the tree and the window settings are exercised. A tree that comes back
// must be whole: it is laid out nowhere, only walked and freed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/toolkit/container.h"
#include "platform/toolkit/dialog_builder.h"
#include "platform/toolkit/paint_manager.h"

namespace {

int Count(CControlUI* control, int depth) {
  if (depth > CDialogBuilder::kMaxDepth) __builtin_trap();
  int count = 1;
  if (auto* container = static_cast<IContainerUI*>(control->GetInterface("IContainer"))) {
    for (int i = 0; i < container->GetCount(); ++i) count += Count(container->GetItemAt(i), depth + 1);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Pictures are looked up in an empty folder: every image attribute fails.
  static const bool once = [] {
    CPaintManagerUI::SetResourcePath("/nonexistent-brelo-fuzz/");
    return true;
  }();
  (void)once;
  std::string xml(reinterpret_cast<const char*>(data), size);
  CPaintManagerUI manager;
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.CreateFromText(xml, nullptr, &manager));
  if (root && Count(root.get(), 1) > CDialogBuilder::kMaxElements) __builtin_trap();
  if (!root && builder.GetError().empty()) __builtin_trap();
  return 0;
}
