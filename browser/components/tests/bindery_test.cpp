// The object manager in a real web process: the test extension loads the
// components of a program folder's list into every context (as the host's
// render side does), the test script object stands for a component.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/components/tests/bindery_test_support.h"
#include "platform/web/tests/render_test_page.h"
#include "testing/tree_paths.h"

namespace {

using webtest::RenderPage;

// Every test loads this same small page, and the context test loads it twice; its inline script
// only marks that it ran.
constexpr char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head>
<body><script>window.pageReady = true;</script></body></html>)";

class BinderyPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = RenderPage::OpenDisplay();
    // A non-empty reason means no display could be opened, and the test is skipped rather than
    // failed.
    if (!why.empty()) GTEST_SKIP() << why;
  }
  void Open(const std::string& entries) {
    // The Bindery entry leads the list: each test object's Init looks up the "Bindery" service and
    // registers itself only when it finds one.
    std::string list = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n"
                       "  <component file=\"Bindery.dll\" enable=\"true\" />\n" +
                       entries + "</config>\n";
    folder_ = scripttest::MakeProgramFolder(list);
    page_ = std::make_unique<RenderPage>("projname=测试", folder_, testenv::BuildPath(BRELO_JSOBJECT_EXTENSION_DIR));
    // A failing assertion here returns from Open only; the calling test goes on, and its own
    // checks then fail as well.
    ASSERT_TRUE(page_->LoadHtml(kPage));
  }
  void TearDown() override { page_.reset(); }

  struct Case {
    const char* script;
    const char* expected;
  };
  // The cases run in order on one page, so what an earlier script assigns is seen by later ones;
  // the script is named in any failure.
  void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(page_->Eval(c.script), c.expected) << c.script;
  }
  // Rereads the whole log on each poll and finds the line anywhere in it, pumping the page between
  // reads; false if 10000 passes first.
  bool WaitForLog(const std::string& line) {
    return page_->PumpUntil([&] { return scripttest::ReadBrowserLog().find(line) != std::string::npos; }, 10000);
  }

  std::string folder_;
  std::unique_ptr<RenderPage> page_;
};

using scripttest::TestObjectEntry;

TEST_F(BinderyPageTest, ObjectsAreBuiltAlongTheirPathsCapitalNamesFirst) {
  // a.b.c is claimed twice, "window" and the emptied "#empty" are refused, and late's init script
  // checks that Upper and a.b.c already exist.
  Open(TestObjectEntry("a.b.c#first|whoami,echo||") + TestObjectEntry("a.b.c#second|whoami||") +
       TestObjectEntry("window|echo||") + TestObjectEntry("#empty|echo||") +
       TestObjectEntry("document.extra|whoami||") +
       TestObjectEntry("late|echo||window.lateSaw = typeof Upper.whoami + ' ' + typeof a.b.c.echo;") +
       TestObjectEntry("Upper|whoami||window.upperSaw = typeof late;"));
  // Only the first a.b.c stays, with its two functions; echo joins its arguments' strings, and
  // document.extra, with an empty tag, leaves document.body in place.
  ExpectAll({
      {"a.b.c.whoami()", "a.b.c#first"},  // a taken name keeps the first object
      {"Object.keys(a.b.c).join()", "whoami,echo"},
      {"a.b.c.echo('x', 2)", "echo:x,2"},
      {"typeof window.echo", "undefined"},  // "window" and "" are refused
      {"document.extra.whoami() + ' ' + document.body.nodeName", "document.extra# BODY"},
      {"window.upperSaw", "undefined"},
      {"window.lateSaw", "function function"},
      {"a.b.c.echo.name", "echo"},
  });
}

TEST_F(BinderyPageTest, FunctionsAreReadOnlyAndAnswerOnlyTheirObject) {
  Open(TestObjectEntry("a.b.c|whoami,echo||"));
  // Only a call whose this is a.b.c itself reaches Execute; the first case's plain assignment is
  // ignored without an error.
  ExpectAll({
      {"a.b.c.echo = 1; typeof a.b.c.echo", "function"},
      {"'use strict'; try { a.b.c.whoami = null; 'assigned' } catch (e) { e.name }", "TypeError"},
      {"a.b.c.whoami()", "a.b.c#"},
      // a function copied to another object is not handled: undefined
      {"var o = {f: a.b.c.echo}; String(o.f(1))", "undefined"},
      {"String(a.b.c.echo.call(null, 1))", "undefined"},
      {"a.b.c.echo.call(a.b.c, 'y')", "echo:y"},
  });
}

TEST_F(BinderyPageTest, WhatAFunctionThrowsReachesThePageAsText) {
  Open(TestObjectEntry("a.b.c|throwKind||"));
  // Component-model exceptions come out as type name, " - " and message, with the trailing space
  // kept; std::exception comes out the same way with what(); thrown strings come out unchanged;
  // anything else becomes one fixed text.
  const std::vector<Case> cases = {
      {"dorvik", "Dorvik::Exception - 组件异常"},
      {"argnull", "Dorvik::Exception - 参数不能为空 "},
      {"system", "Dorvik::Exception - 系统异常"},
      {"std", "std::exception - 标准异常"},
      {"string", "窄字符串"},
      {"wstring", "宽字符串"},
      {"cstr", "窄指针"},
      {"wcstr", "宽指针"},
      {"int", "unknow exception"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_->Eval(std::string("try { a.b.c.throwKind('") + c.script + "'); 'no throw' } catch (e) { e.message }"),
              c.expected)
        << c.script;
  }
}

TEST_F(BinderyPageTest, EventsFiredOnAWorkerReachThePageHandlerLater) {
  Open(TestObjectEntry("a.b.c|fire|onping,onpong,onthrow|"));
  // fire joins its worker before returning, so the event has been fired, yet the handler has not
  // run: delivery waits for the page's loop.
  ASSERT_EQ(page_->Eval("a.b.c.onping = function (t, n) { window.got = t + n + (this === a.b.c); }; "
                        "a.b.c.fire('onping', '文字'); String(window.got)"),
            "undefined");  // fired, not yet delivered
  // Expected: the text, then the 7 that fire always passes, then true because the handler's this
  // is a.b.c.
  ASSERT_TRUE(page_->PumpUntil([&] { return page_->Eval("String(window.got)") == "文字7true"; }, 10000));

  // Not listed, listed without a handler, a handler that throws: logged.
  page_->Eval("a.b.c.nolist = function () { window.nolistRan = true; }; a.b.c.fire('nolist', '');");
  EXPECT_TRUE(WaitForLog("object [a.b.c] do not have event [nolist]"));
  EXPECT_EQ(page_->Eval("String(window.nolistRan)"), "undefined");
  page_->Eval("a.b.c.fire('onpong', '')");
  EXPECT_TRUE(WaitForLog("object [a.b.c] 's event [onpong] is invalid"));
  page_->Eval("a.b.c.onthrow = function () { throw new Error('x'); }; a.b.c.fire('onthrow', '')");
  EXPECT_TRUE(WaitForLog("invoke object [a.b.c] 's event [onthrow] return null"));
}

TEST_F(BinderyPageTest, AFailingInitScriptIsLoggedAndTheObjectStays) {
  Open(TestObjectEntry("bad|whoami||throw new TypeError('坏脚本');"));
  // The object outlives its failed init script.
  EXPECT_EQ(page_->Eval("bad.whoami()"), "bad#");
  EXPECT_TRUE(WaitForLog("Init javascript code for object [bad] fail, exception : TypeError: 坏脚本"));
}

TEST_F(BinderyPageTest, AContextIsLoadedOnceAndEachNewPageGetsItsOwn) {
  Open(TestObjectEntry("a.b.c|whoami||"));
  RenderPage::Received reply;
  ASSERT_TRUE(page_->Context().SendToPage(page_->View(), {"loadAgain", {}}));
  ASSERT_TRUE(page_->WaitForMessage("loadAgainResult", reply));
  // The context already has its components, so a second load reports false.
  EXPECT_FALSE(reply.message.arguments.GetBool(0));
  ASSERT_TRUE(page_->LoadHtml(kPage));
  EXPECT_EQ(page_->Eval("a.b.c.whoami()"), "a.b.c#");
  ASSERT_TRUE(page_->Context().SendToPage(page_->View(), {"hasComponents", {}}));
  ASSERT_TRUE(page_->WaitForMessage("hasComponentsResult", reply));
  EXPECT_TRUE(reply.message.arguments.GetBool(0));
}

TEST_F(BinderyPageTest, AListFailingPartWayStillServesWhatLoaded) {
  // Missing.dll comes after the test object, so a.b.c is loaded before the list fails.
  Open(TestObjectEntry("a.b.c|whoami||") + "  <component file=\"Missing.dll\" enable=\"true\" />\n");
  EXPECT_EQ(page_->Eval("a.b.c.whoami()"), "a.b.c#");
  EXPECT_TRUE(WaitForLog("load script components fail"));
}

}  // namespace

