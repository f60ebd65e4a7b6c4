// The window.external object in a real web process: its script routes
// window.external.invoke to the service object; "add" and its event.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/components/tests/bindery_test_support.h"
#include "platform/web/tests/render_test_page.h"
#include "testing/tree_paths.h"

namespace {

using webtest::RenderPage;

// callback appends its arguments joined by commas, then a semicolon, to window.called, so
// callback('a', 7) leaves "a,7;".
constexpr char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
function callback(args) { window.called = (window.called || '') + Array.prototype.join.call(args, ',') + ';'; }
</script></body></html>)";

// The list loads Bindery, then Portico with the given arguments, then a test object entry whose
// description string is passed as is.
std::string List(const std::string& porticoArguments) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n"
         "  <component file=\"Bindery.dll\" enable=\"true\" />\n"
         "  <component file=\"Portico.dll\" enable=\"true\" arguments=\"" +
         porticoArguments + "\" />\n" +
         scripttest::TestObjectEntry(
             "Pelio.OldJSService|SelectContentOK,CorrectOnlineTask,fire|_correctTask,PostDataToShowContent|") +
         "</config>\n";
}

class PorticoPageTest : public ::testing::Test {
 protected:
  // Skips, giving the reason, when no display can be opened.
  void SetUp() override {
    std::string why = RenderPage::OpenDisplay();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  // Builds a program folder around the list, then a page in a web process with that folder and the
  // built extension folder.
  void Open(const std::string& porticoArguments) {
    folder_ = scripttest::MakeProgramFolder(List(porticoArguments));
    page_ = std::make_unique<RenderPage>("projname=测试", folder_, testenv::BuildPath(BRELO_JSOBJECT_EXTENSION_DIR));
    ASSERT_TRUE(page_->LoadHtml(kPage));
  }
  void TearDown() override { page_.reset(); }
  bool WaitForEval(const std::string& script, const std::string& expected) {
    return page_->PumpUntil([&] { return page_->Eval(script) == expected; }, 10000);
  }

  std::string folder_;
  std::unique_ptr<RenderPage> page_;
};

TEST_F(PorticoPageTest, InvokeReachesTheServiceObjectByName) {
  Open("config\\external.js");
  struct Case {
    const char* script;
    const char* expected;
  };
  // invoke calls the named service method with the remaining arguments; unknown names and
  // inherited ones such as toString give undefined.
  for (const Case& c : std::vector<Case>{
           {"window.external.invoke('SelectContentOK', '1,2', 3)", "SelectContentOK:1,2,3"},
           {"window.external.invoke('CorrectOnlineTask')", "CorrectOnlineTask:"},
           {"String(window.external.invoke('NoSuchName', 1))", "undefined"},
           {"String(window.external.invoke('toString'))", "undefined"},
           {"window.external.inited", "true"},
           {"typeof external1.add", "function"},
       }) {
    EXPECT_EQ(page_->Eval(c.script), c.expected) << c.script;
  }
}

TEST_F(PorticoPageTest, ServiceEventsReachTheCallbackOnlyAfterTheFirstInvoke) {
  Open("config\\external.js");
  // An event fired before any invoke is only logged as invalid and never reaches callback.
  page_->Eval("Pelio.OldJSService.fire('_correctTask', 'early')");
  ASSERT_TRUE(page_->PumpUntil(
      [] {
        return scripttest::ReadBrowserLog().find("object [Pelio.OldJSService] 's event [_correctTask] is invalid") !=
               std::string::npos;
      },
      10000));
  EXPECT_EQ(page_->Eval("String(window.called)"), "undefined");
  page_->Eval("window.external.invoke('NoSuchName')");
  page_->Eval("Pelio.OldJSService.fire('_correctTask', 'a')");
  page_->Eval("Pelio.OldJSService.fire('PostDataToShowContent', 'b')");
  // Once an invoke has run, each later event reaches callback with its argument followed by 7.
  EXPECT_TRUE(WaitForEval("String(window.called)", "a,7;b,7;"));
}

TEST_F(PorticoPageTest, AddReturnsTheSumThenFiresOnaddWithOneAndTwo) {
  Open("config\\external.js");
  // add returns its sum at once, while onadd fires later with 1 and 2 and this bound to external1,
  // so it has not run when the first result is read.
  EXPECT_EQ(page_->Eval("external1.onadd = function (a, b) { window.onaddArgs = [a, b, this === external1].join(); };"
                        "external1.add(2, 3) + ' ' + String(window.onaddArgs)"),
            "5 undefined");
  EXPECT_TRUE(WaitForEval("String(window.onaddArgs)", "1,2,true"));
  // The sum wraps as a 32-bit value: 2147483647 + 1 gives -2147483648.
  EXPECT_EQ(page_->Eval("external1.add(2147483647, 1)"), "-2147483648");
  EXPECT_EQ(page_->Eval("external1.add(4)"), "4");
}

// With the script missing, external1 is still bound but window.external.invoke is not, and the log
// names the full missing path.
TEST_F(PorticoPageTest, AMissingScriptIsLoggedAndTheObjectIsBoundWithoutIt) {
  Open("config\\missing.js");
  EXPECT_EQ(page_->Eval("typeof external1.add + ' ' + typeof (window.external && window.external.invoke)"),
            "function undefined");
  std::string line = "external object javascript file not exists, " + folder_ + "/config/missing.js";
  ASSERT_TRUE(page_->PumpUntil([&] { return scripttest::ReadBrowserLog().find(line) != std::string::npos; }, 10000))
      << "log: " << scripttest::ReadBrowserLog() << " want: " << line;
}

// Uses the built program folder's own list and script instead of Open's generated folder, so page_
// is made here directly.
TEST_F(PorticoPageTest, TheShippedProgramFolderCarriesTheScriptIntoThePage) {
  page_ = std::make_unique<RenderPage>("projname=测试", testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR),
                                       testenv::BuildPath(BRELO_JSOBJECT_EXTENSION_DIR));
  ASSERT_TRUE(page_->LoadHtml(kPage));
  EXPECT_EQ(page_->Eval("typeof window.external.invoke + ' ' + typeof external1.add + ' ' + external1.add(20, 22)"),
            "function function 42");
}

}  // namespace
