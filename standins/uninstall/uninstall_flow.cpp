/*
 * Runs the uninstaller's dialogs in order: a Yes/No question, a Retry/Cancel loop for as long as
 * the program's instance lock is held, then removal attempts repeated until one succeeds or the
 * teacher stops retrying. Declining at either of the first two steps ends with kExitDone, and only
 * giving up on a failed removal ends with kExitFailed.
 */
#include "standins/uninstall/uninstall_flow.h"

#include <cstdio>

#include "platform/desktop/message_box.h"
#include "platform/win/named_mutex.h"

namespace uninstall {

namespace {

int Ask(const std::string& title, const std::string& text, UINT type) {
  desktop::MessageBoxRequest request;
  request.title = title;
  request.text = text;
  request.type = type;
  return desktop::ShowStandardMessageBox(request);
}

}  // namespace

int RunUninstall(FlowOptions options) {
  // Tests can pass their own isRunning; the default asks whether any process holds the named
  // mutex.
  if (!options.isRunning) options.isRunning = [](const std::string& name) { return win::NamedMutex::Exists(name); };
  const std::string& brand = options.names.brandName;
  const std::string title = "卸载" + brand;
  if (Ask(title, "确定要卸载" + brand + "吗？", desktop::MB_YESNO) != desktop::IDYES) return kExitDone;
  // The running program keeps its files open and would write its settings
  // back into a folder being emptied.
  const std::string lock = options.names.projectName + "@Instance";
  while (options.isRunning(lock)) {
    if (Ask(title, "请关闭" + brand + "程序后再卸载!", desktop::MB_RETRYCANCEL) != desktop::IDRETRY) return kExitDone;
  }
  // Each pass starts from a fresh report, so the box and stderr show only what the latest attempt
  // left behind.
  while (true) {
    RemovalReport report;
    if (RemoveInstall(options.folder, options.names, report)) return kExitDone;
    const std::string problems = DescribeProblems(report);
    std::fprintf(stderr, "uninstall: %s\n", problems.c_str());
    if (Ask(title, problems, desktop::MB_RETRYCANCEL) != desktop::IDRETRY) return kExitFailed;
  }
}

}  // namespace uninstall
