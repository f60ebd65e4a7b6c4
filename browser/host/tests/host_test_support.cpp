/*
 * Prepares what the host-window tests need before any window exists: a temporary program folder
 * holding the build's component manager, the tests' page manager and the skin archive, installed
 * as this process's program folder, log configuration and toolkit resource source.
 * MakeProgramFolder has to run before LoadFakePagehost, which opens the library copied into that
 * folder, and before any host window is created. The other helpers encode command blocks, write a
 * shell script that records its arguments, wait for that script's output, and read the log under
 * the current HOME.
 */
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
#include "browser/components/public/logger.h"
#include "platform/toolkit/paint_manager.h"
#include "shell/zip_resource_source.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace hosttest {

namespace fs = std::filesystem;

std::string MakeProgramFolder() {
  fs::path folder = testenv::MakeTempDir("program");
  fs::path shipped = testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR);
  fs::create_directories(folder / "config");
  fs::create_directories(folder / "skin");
  // Only these files are copied, so the folder has exactly one page manager, the tests' one.
  fs::copy_file(shipped / "libplugbay.so", folder / "libplugbay.so");
  fs::copy_file(shipped / "config" / "log.conf", folder / "config" / "log.conf");
  fs::copy_file(testenv::BuildPath(TEST_PAGEHOST_LIBRARY), folder / "libPagehost.so");
  // The component configuration enables a single component entry.
  testenv::WriteFile((folder / "config" / "component.xml").string(),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n"
                     "  <component file=\"Pagehost.dll\" enable=\"true\" />\n</config>\n");
  fs::copy_file(shipped / "skin" / "vuruRiruvov.zip", folder / "skin" / "vuruRiruvov.zip");
  // An empty command text: only the folder is needed here, and tests that parse a command text set
  // their own.
  Helper::SetProcessContext("", folder.string());
  // The logger reads the program folder's configuration (and with it this
  // case's HOME) at its first use: as in a program started from here.
  Logger::ResetForTesting();
  // The skin as tasklane reads it: the archive under the program folder.
  ZipResourceSource::Install();
  // The resource path ends in a slash, and the archive name is given relative to it.
  CPaintManagerUI::SetResourcePath((folder / "skin").string() + "/");
  CPaintManagerUI::SetResourceZip("vuruRiruvov.zip");
  return folder.string();
}

// RTLD_NOW resolves every symbol at load, so a library with an unresolved symbol fails here rather
// than later. The record lives in the library's own memory and stays valid only because the module
// is never closed. Null when the library cannot be opened or lacks the export.
fakepagehost::Record* LoadFakePagehost(const std::string& programFolder) {
  // Never closed: the component manager holds the same copy.
  void* module = dlopen((programFolder + "/libPagehost.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  auto record = reinterpret_cast<fakepagehost::RecordFunction>(dlsym(module, fakepagehost::kRecordExport));
  return record ? record() : nullptr;
}

// The block's fields are filled as given; when Encode yields nothing the result is an empty
// string, a payload of the wrong size that the host drops.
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
  // Owner read, write and execute, so the script can be started directly.
  chmod(path.c_str(), 0700);
  return path;
}

// Polls every 10 ms until the file exists or 20 s pass, then reads it either way.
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
  // With HOME unset there is no log path and the result is empty.
  return home ? testenv::ReadFile(std::string(home) + "/.cache/brelo/browser.log") : std::string();
}

}  // namespace hosttest
