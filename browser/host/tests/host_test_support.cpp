#include "browser/host/tests/host_test_support.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "browser/components/public/helper.h"
#include "browser/components/public/host_command_block.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/resource_source.h"
#include "testing/test_env.h"

namespace hosttest {

namespace fs = std::filesystem;

namespace {

// The names the host looks for, without pictures: the tests look at
// behaviour, the skin's own test at the pictures.
constexpr const char* kHostSkin = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="1000,800" caption="0,0,0,50" sizebox="4,4,4,4">
  <Font name="微软雅黑" size="13" default="true"/>
  <Font name="微软雅黑" size="13"/>
  <VerticalLayout bkcolor="#FFF3F5F8">
    <HorizontalLayout name="HorizontalLayoutUI_float_caption" height="50" bkcolor="#FF2F7CF6">
      <Label name="labtitle" width="180"/>
      <HorizontalLayout name="HorizontalLayoutUI_select_tab_parent" height="33" padding="0,17,0,0">
        <HorizontalLayout name="HorizontalLayoutUI_select_tab_item" maxwidth="202">
          <Option name="WEBITEM_0" maxwidth="202" group="item_group" selected="true"/>
          <Button name="ITEMC_0" float="true" pos="-25,8,-8,25" visible="false"/>
        </HorizontalLayout>
        <Control width="3"/>
      </HorizontalLayout>
      <Button name="button_min" width="40" height="30"/>
      <Button name="button_max" width="40" height="30"/>
      <Button name="button_restore" width="40" height="30" visible="false"/>
      <Button name="button_close" width="40" height="30"/>
    </HorizontalLayout>
    <Control bkcolor="#FFFFFFFF"/>
  </VerticalLayout>
</Window>
)";
constexpr const char* kContainerSkin = R"(<?xml version="1.0" encoding="utf-8"?>
<Window><VerticalLayout bkcolor="#FFFFFFFF"/></Window>
)";
constexpr const char* kLoadingSkin = R"(<?xml version="1.0" encoding="utf-8"?>
<Window>
  <VerticalLayout bkcolor="#FFFFFFFF">
    <Animation name="mumani" float="true" pos="0,0,48,48"/>
    <Label name="loadMsg" float="true" pos="0,0,400,24" text="正在加载"/>
    <Label name="lblWebTimeOutMsg" float="true" pos="0,0,400,24" visible="false" text="超时"/>
  </VerticalLayout>
</Window>
)";

}  // namespace

std::string MakeProgramFolder() {
  fs::path folder = testenv::MakeTempDir("program");
  fs::path shipped = BRELO_BROWSER_PROGRAM_DIR;
  fs::create_directories(folder / "config");
  fs::create_directories(folder / "skin" / "xml");
  fs::copy_file(shipped / "libplugbay.so", folder / "libplugbay.so");
  fs::copy_file(shipped / "config" / "log.conf", folder / "config" / "log.conf");
  fs::copy_file(TEST_PAGEHOST_LIBRARY, folder / "libPagehost.so");
  testenv::WriteFile((folder / "config" / "component.xml").string(),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n"
                     "  <component file=\"Pagehost.dll\" enable=\"true\" />\n</config>\n");
  testenv::WriteFile((folder / "skin" / "xml" / "peliobrowser.xml").string(), kHostSkin);
  testenv::WriteFile((folder / "skin" / "xml" / "childpeliobrowser.xml").string(), kContainerSkin);
  testenv::WriteFile((folder / "skin" / "xml" / "gifchildwnd.xml").string(), kLoadingSkin);
  Helper::SetProcessContext("", folder.string());
  CPaintManagerUI::SetResourceSource(std::make_shared<toolkit::FolderResourceSource>((folder / "skin").string()));
  return folder.string();
}

fakepagehost::Record* LoadFakePagehost(const std::string& programFolder) {
  // Never closed: the component manager holds the same copy.
  void* module = dlopen((programFolder + "/libPagehost.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  auto record = reinterpret_cast<fakepagehost::RecordFunction>(dlsym(module, fakepagehost::kRecordExport));
  return record ? record() : nullptr;
}

std::string Block(std::int32_t command, const std::string& text1, const std::string& text2, std::int32_t number) {
  hostcmd::HostCommandBlock block;
  block.command = command;
  block.text1 = text1;
  block.text2 = text2;
  block.number = number;
  return hostcmd::Encode(block).value_or(std::string());
}

std::string RecordingProgram(const std::string& folder) {
  std::string path = folder + "/record args.sh";
  testenv::WriteFile(path,
                     "#!/bin/sh\n"
                     "out=\"$(dirname \"$0\")/args.txt\"\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                     "mv \"$out.part\" \"$out\"\n");
  chmod(path.c_str(), 0700);
  return path;
}

std::string WaitForFile(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  struct stat st;
  while (stat(path.c_str(), &st) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return testenv::ReadFile(path);
}

std::string ReadBrowserLog() {
  const char* home = std::getenv("HOME");
  return home ? testenv::ReadFile(std::string(home) + "/.cache/brelo/browser.log") : std::string();
}

}  // namespace hosttest
