/*
 * Builds a private program folder for each page test from the build's shipped libraries and
 * config, the test script object and the test's own list. It also formats list entries for that
 * object and reads the browser log. The folder must exist before a page is opened on it.
 */
#include "browser/components/tests/bindery_test_support.h"

#include <cstdlib>
#include <filesystem>

#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace scripttest {

namespace fs = std::filesystem;

std::string MakeProgramFolder(const std::string& list) {
  fs::path folder = testenv::MakeTempDir("program");
  fs::path shipped = testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR);
  fs::create_directories(folder / "config");
  for (const char* file : {"libplugbay.so", "libBindery.so", "libPortico.so"}) {
    fs::copy_file(shipped / file, folder / file);
  }
  for (const char* file : {"external.js", "log.conf"}) {
    fs::copy_file(shipped / "config" / file, folder / "config" / file);
  }
  // Named libTestScriptObject.so so that the list's "TestScriptObject.dll" entries resolve to it.
  fs::copy_file(testenv::BuildPath(BRELO_TEST_SCRIPT_OBJECT), folder / "libTestScriptObject.so");
  testenv::WriteFile((folder / "config" / "jsobject.xml").string(), list);
  return folder.string();
}

std::string TestObjectEntry(const std::string& arguments) {
  std::string escaped;
  // Escapes only what would break the double-quoted attribute: "a<b" becomes "a&lt;b", while '>'
  // and '\'' pass through unchanged.
  for (char c : arguments) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return "  <component file=\"TestScriptObject.dll\" enable=\"true\" arguments=\"" + escaped + "\" />\n";
}

std::string ReadBrowserLog() {
  const char* home = std::getenv("HOME");
  // With HOME unset the path is relative; a missing log reads as empty, and the error code keeps
  // exists from throwing.
  fs::path log = fs::path(home ? home : "") / ".cache" / "brelo" / "browser.log";
  std::error_code ec;
  return fs::exists(log, ec) ? testenv::ReadFile(log.string()) : std::string();
}

}  // namespace scripttest
