// The render side in a real web process: objects bound by the test extension
// (render_test_extension.cpp) into every frame's context, script calls into
// native functions and back, tasks from worker threads, init data and
// process messages both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "platform/web/tests/render_test_page.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"

namespace {

using webtest::RenderPage;

// Command text handed to the web process as init data. initData() in the page must give it back
// unchanged, non-ASCII project name included.
constexpr char kCommandText[] = "resurl=http://h/x sectedsection=1,2 projname=测试项目 settype=2";

// Page loaded before every test. pageAdd and pageThrows are the targets of "call" messages, o1, o2
// and sx feed the identity check, and other tests read the title and the text of the p element.
constexpr char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>t</title></head>
<body><p id="p">页面</p>
<script>
function pageAdd(a, b) { return a + b; }
function pageThrows() { throw new Error('页面抛出'); }
window.o1 = {}; window.o2 = {}; window.sx = 'x';
</script></body></html>)";

class RenderTest : public ::testing::Test {
 protected:
  // OpenDisplay returns an empty string when a display is available and otherwise the reason to
  // skip. Each test then gets a new temp program folder and a page that has finished loading
  // kPage.
  void SetUp() override {
    std::string why = RenderPage::OpenDisplay();
    if (!why.empty()) GTEST_SKIP() << why;
    folder_ = testenv::MakeTempDir("program");
    page_ = std::make_unique<RenderPage>(kCommandText, folder_);
    ASSERT_TRUE(page_->LoadHtml(kPage));
  }
  // Destroys the page, and its view with it, after each test. In a skipped test page_ is still
  // null and reset does nothing.
  void TearDown() override { page_.reset(); }

  struct Case {
    const char* script;
    const char* expected;
  };
  // Runs every script even after a mismatch and names the failing script in the report.
  void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(page_->Eval(c.script), c.expected) << c.script;
  }

  std::string folder_;
  std::unique_ptr<RenderPage> page_;
};

// initData returns [commandText, programFolder], so the JSON text is the two values, quoted, in
// that order.
TEST_F(RenderTest, InitDataIsReadInTheWebProcess) {
  EXPECT_EQ(page_->Eval("JSON.stringify(a.b.c.initData())"),
            std::string("[\"") + kCommandText + "\",\"" + folder_ + "\"]");
}

TEST_F(RenderTest, TheWebProcessReachesOurWindowsWithARealPid) {
  std::string text;
  ULONG_PTR senderPid = 0;
  // A message window of class RenderTestMain records the bytes and dwData of a WM_COPYDATA and
  // answers 77. copyData hands that 77 back to the script as its result.
  HWND main = win::CreateMessageWindow({"RenderTestMain", ""}, [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg != WM_COPYDATA) return 0;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    text.assign(static_cast<const char*>(data->lpData), data->cbData);
    senderPid = data->dwData;
    return 77;
  });
  ASSERT_NE(main, nullptr);
  win::PumpMessages();  // hooks this thread's queue into the loop the page helper runs
  EXPECT_EQ(page_->Eval("a.b.c.copyData('RenderTestMain', '选中的 1,2')"), "77");
  EXPECT_EQ(text, "选中的 1,2");
  // dwData carries the sender's getpid(). That pid must differ from this process and must exist:
  // kill with signal 0 sends nothing and only checks. Its /proc cmdline must also name a
  // WebKitWebProcess.
  auto pid = static_cast<pid_t>(senderPid);
  EXPECT_NE(pid, getpid());
  EXPECT_EQ(kill(pid, 0), 0) << "the pid the web process sees is a process of ours";
  EXPECT_NE(testenv::ReadFile("/proc/" + std::to_string(pid) + "/cmdline").find("WebKitWebProcess"),
            std::string::npos);
  // An unknown window class becomes a script exception carrying the extension's text.
  EXPECT_EQ(page_->Eval("try { a.b.c.copyData('NoSuchClass', 'x') } catch (e) { e.message }"),
            "no window of class NoSuchClass");
  win::DestroyWindow(main);

  // The other way: a window of the web process answers on its render thread
  // while the page is idle.
  ASSERT_EQ(page_->Eval("a.b.c.makeWindow('RenderTestWebWindow')"), "true");
  HWND web = win::FindWindow("RenderTestWebWindow", "render");
  ASSERT_NE(web, nullptr);
  // The window belongs to the same web process whose pid copyData reported.
  EXPECT_EQ(win::ProcessIdOfWindow(web), static_cast<int>(pid));
  // The four characters take three UTF-8 bytes each, 12 in all. The web window answers cbData * 2
  // = 24 only when it runs on the render thread, and -1 otherwise.
  std::string bytes = "四个字节";
  COPYDATASTRUCT data;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.data();
  LRESULT answer = 0;
  // Waits at most 10000 ms, so a stuck render thread fails the assertion instead of hanging the
  // test.
  ASSERT_TRUE(win::SendMessageTimeout(web, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), 0, 10000, &answer));
  EXPECT_EQ(answer, static_cast<LRESULT>(bytes.size() * 2));
}

TEST_F(RenderTest, ObjectsAreBoundAlongDottedPathsInNameOrder) {
  // The layouts bind a.b.c as three nested objects, so window.a holds only b. Each hello names the
  // object it was called on. document already exists and gains extra without losing its content.
  ExpectAll({
      {"typeof a.b.c.add", "function"},
      {"Object.keys(window.a).join()", "b"},
      {"Pelio.OldJSService.hello()", "Pelio.OldJSService hello"},
      {"external1.hello()", "external1 hello"},
      // an object that already exists is reused, not replaced
      {"document.extra.hello() + ' ' + document.getElementById('p').textContent", "document.extra hello 页面"},
      // the capital name was bound before the init script of external1 ran
      {"window.seenService", "function"},
      {"a.b.c.add.name", "add"},
  });
}

TEST_F(RenderTest, ScriptExtensionsRunInEveryContextFirst) {
  // The iframe gives a second context, so the extension code is checked in a frame too. PumpUntil
  // waits up to 10000 ms for the frame to finish loading.
  ASSERT_TRUE(page_->LoadHtml("<html><body><iframe srcdoc='<p>inner</p>'></iframe></body></html>"));
  ASSERT_TRUE(page_->PumpUntil([&] { return page_->Eval("frames[0].document.readyState") == "complete"; }, 10000));
  // twice takes exactly one int, so 'x' gets the exception text of AppFunctions. who() returns the
  // native name whoCalls, taken from a declaration with unusual spacing.
  ExpectAll({
      {"testapp.twice(21)", "42"},
      {"testapp.who()", "whoCalls"},
      {"try { testapp.twice('x') } catch (e) { e.message }", "Invalid method arguments"},
      {"frames[0].testapp.twice(2)", "4"},
      // the declarations stay inside their functions
      {"typeof twice + typeof whoCalls", "undefinedundefined"},
      {"Object.keys(window).indexOf('__breloExtensionNatives')", "-1"},
      // before the context's handler: the init script of a bound object saw it
      {"window.seenApp", "function"},
  });
}

TEST_F(RenderTest, BoundFunctionsAreReadOnly) {
  // In sloppy mode the assignment is ignored silently, in strict mode it throws a TypeError, and
  // either way the function still works. On a made object, fixed keeps its value and hidden is
  // left out of the keys.
  ExpectAll({
      {"a.b.c.add = 5; typeof a.b.c.add", "function"},
      {"(function() { 'use strict'; try { a.b.c.add = 1; return 'assigned'; }"
       " catch (e) { return e.constructor.name; } })()",
       "TypeError"},
      {"a.b.c.add(2, 3)", "5"},
      // a made object's read-only and hidden keys
      {"var t = a.b.c.makeThings(); t.fixed = 'x'; t.fixed", "固定"},
      {"Object.keys(a.b.c.makeThings()).join()", "num,int,str,arr,nul,fixed"},
  });
}

TEST_F(RenderTest, ValuesCrossBetweenScriptAndNative) {
  // add keeps int arithmetic when both arguments are ints, so INT32_MIN + 0 stays exact, and falls
  // back to doubles otherwise, giving 3.5 for 2.5 + 1. echo hands back the very value, so objects
  // and functions compare ===. A missing argument reads as undefined, and hidden still reads as 1
  // though JSON leaves it out.
  ExpectAll({
      {"a.b.c.add(2, 3)", "5"},
      {"a.b.c.add(2.5, 1)", "3.5"},
      {"a.b.c.add(-2147483648, 0)", "-2147483648"},
      {"a.b.c.echo('中文 ✓')", "中文 ✓"},
      {"a.b.c.echo(1.25)", "1.25"},
      {"a.b.c.echo(null) === null", "true"},
      {"a.b.c.echo(undefined) === undefined", "true"},
      {"a.b.c.echo() === undefined", "true"},
      {"a.b.c.echo(false) === false", "true"},
      {"var o = {k: 1}; a.b.c.echo(o) === o", "true"},
      {"var f = function() {}; a.b.c.echo(f) === f", "true"},
      {"JSON.stringify(a.b.c.makeThings())",
       R"({"num":1.5,"int":-7,"str":"中文","arr":[1,"a",[true]],"nul":null,"fixed":"固定"})"},
      {"a.b.c.makeThings().hidden", "1"},
      {"Array.isArray(a.b.c.makeThings().arr)", "true"},
  });
}

TEST_F(RenderTest, EachThrownKindsTextReachesThePage) {
  // Each kind throws a different C++ type in the extension. The page must see an Error carrying
  // the text ThrownText gives that kind, so an int turns into the generic catch-all text.
  const std::vector<std::pair<const char*, const char*>> kinds = {
      {"std", "std::exception - 标准异常"},
      {"string", "窄字符串"},
      {"wstring", "宽字符串"},
      {"cstr", "窄指针"},
      {"wcstr", "宽指针"},
      {"int", "unknow exception"},
      {"direct", "直接设置的文本"},
      // a handler that lets its exception escape
      {"escape", "逃出的异常"},
  };
  // The try/catch yields 'no exception' if nothing is thrown, which then fails the comparison.
  for (const auto& [kind, text] : kinds) {
    std::string script = std::string("try { a.b.c.throwKind('") + kind +
                         "'); 'no exception' } catch (e) { (e instanceof Error) + ' ' + e.message }";
    EXPECT_EQ(page_->Eval(script), std::string("true ") + text) << kind;
  }
  // the page goes on afterwards
  EXPECT_EQ(page_->Eval("a.b.c.add(1, 1)"), "2");
}

TEST_F(RenderTest, ThisOfACopiedFunctionIsNotTheBoundObject) {
  // whoami answers only when `this` is one of the objects bound in the current context. A copied
  // function called on another object, or on nothing, finds no match; the handler returns false
  // and the script sees undefined. Calling Pelio.OldJSService.hello on external1 gets external1's
  // name.
  ExpectAll({
      {"a.b.c.whoami()", "a.b.c"},
      {"var o = {f: a.b.c.whoami}; String(o.f())", "undefined"},
      {"var g = a.b.c.whoami; String(g())", "undefined"},
      {"String(a.b.c.whoami.call({}))", "undefined"},
      // `this` decides, not where the function came from
      {"Pelio.OldJSService.hello.call(external1)", "external1 hello"},
  });
}

TEST_F(RenderTest, ObjectIdentityOnTheNativeSide) {
  // The extension compares values on the native side and answers with five bools: o1 read twice,
  // o1 against o2, the global read twice, int 3 against double 3.0, and a native "x" against the
  // page's sx.
  ASSERT_TRUE(page_->Context().SendToPage(page_->View(), {"identity", {}}));
  RenderPage::Received reply;
  ASSERT_TRUE(page_->WaitForMessage("identityResult", reply));
  const web::ListValue& r = reply.message.arguments;
  EXPECT_TRUE(r.GetBool(0)) << "one object read twice";
  EXPECT_FALSE(r.GetBool(1)) << "two objects";
  EXPECT_TRUE(r.GetBool(2)) << "the global object read twice";
  EXPECT_TRUE(r.GetBool(3)) << "3 and 3.0";
  EXPECT_TRUE(r.GetBool(4)) << "equal strings made apart";
}

TEST_F(RenderTest, TaskPostedFromAWorkerCallsThePageOnTheRenderThread) {
  // onfire is an ordinary property set on a.b.c. fireLater returns true at once, and the handler
  // runs later from a task posted by a worker thread.
  ASSERT_EQ(page_->Eval("a.b.c.onfire = function(n, text, onRenderThread) {"
                        "  window.fired = [n, text, onRenderThread, this === a.b.c].join(); };"
                        "a.b.c.fireLater(7)"),
            "true");
  // Pumps for up to 10000 ms until the handler has run.
  ASSERT_TRUE(page_->PumpUntil([&] { return page_->Eval("String(window.fired)") != "undefined"; }, 10000));
  // The values are n, the worker's text, whether the worker was off the render thread and the task
  // on it, and whether `this` was a.b.c.
  EXPECT_EQ(page_->Eval("window.fired"), "7,线程,true,true");

  // A handler that throws: the native side reads the exception's text.
  ASSERT_EQ(page_->Eval("a.b.c.onfire = function() { throw new RangeError('页面错误'); }; a.b.c.fireLater(1)"),
            "true");
  RenderPage::Received error;
  ASSERT_TRUE(page_->WaitForMessage("fireError", error));
  EXPECT_EQ(error.message.arguments.GetString(0), "RangeError: 页面错误");
}

TEST_F(RenderTest, MessagesFromThePageReachTheBrowserSide) {
  // send's first argument is the message name, and the other seven become list entries; 1 stays an
  // int and 2.5 a double.
  ASSERT_EQ(page_->Eval("a.b.c.send('fromPage', 1, 2.5, '字', true, [1, ['x']], null, {})"), "true");
  RenderPage::Received got;
  ASSERT_TRUE(page_->WaitForMessage("fromPage", got));
  // The message came with the page's id, so it is reported as coming from the view.
  EXPECT_TRUE(got.fromView);
  web::ListValue expected;
  expected.SetInt(0, 1);
  expected.SetDouble(1, 2.5);
  expected.SetString(2, "字");
  expected.SetBool(3, true);
  web::ListValue inner;
  inner.SetString(0, "x");
  web::ListValue outer;
  outer.SetInt(0, 1);
  outer.SetList(1, inner);
  expected.SetList(4, outer);
  expected.SetNull(5);
  expected.SetNull(6);  // an object has no list form
  EXPECT_TRUE(got.message.arguments == expected);
}

TEST_F(RenderTest, MessagesFromTheBrowserSideCallPageFunctions) {
  struct CallCase {
    std::vector<std::string> call;
    bool ok;
    const char* text;
  };
  // Each call's strings become the message list, name first and then arguments. pageAdd therefore
  // gets "2" and "3" as strings and concatenates them. A throwing function gives ok false with its
  // exception text, and an unknown name gives 'not a function'.
  const std::vector<CallCase> cases = {
      {{"pageAdd", "2", "3"}, true, "23"},
      {{"pageThrows"}, false, "Error: 页面抛出"},
      {{"missing"}, false, "not a function"},
  };
  for (const CallCase& c : cases) {
    web::ProcessMessage message{"call", {}};
    for (std::size_t i = 0; i < c.call.size(); ++i) message.arguments.SetString(i, c.call[i]);
    ASSERT_TRUE(page_->Context().SendToPage(page_->View(), message));
    RenderPage::Received reply;
    ASSERT_TRUE(page_->WaitForMessage("callResult", reply)) << c.call[0];
    EXPECT_EQ(reply.message.arguments.GetBool(0), c.ok) << c.call[0];
    EXPECT_EQ(reply.message.arguments.GetString(1), c.text) << c.call[0];
  }
  // Int entries become script numbers, so the same function now adds: 2 + 3 gives 5.
  web::ProcessMessage ints{"call", {}};
  ints.arguments.SetString(0, "pageAdd");
  ints.arguments.SetInt(1, 2);
  ints.arguments.SetInt(2, 3);
  ASSERT_TRUE(page_->Context().SendToPage(page_->View(), ints));
  RenderPage::Received reply;
  ASSERT_TRUE(page_->WaitForMessage("callResult", reply));
  EXPECT_EQ(reply.message.arguments.GetString(1), "5");

  // To every web process; the answer goes to the context, not a view.
  web::ProcessMessage broadcast{"broadcast", {}};
  broadcast.arguments.SetString(0, "大家好");
  // SendToAllExtensions reaches the extension with page id 0. The extension answers to page id 0
  // too, so the reply is not from the view.
  ASSERT_TRUE(page_->Context().SendToAllExtensions(broadcast));
  RenderPage::Received seen;
  ASSERT_TRUE(page_->WaitForMessage("broadcastSeen", seen));
  EXPECT_FALSE(seen.fromView);
  EXPECT_EQ(seen.message.arguments.GetString(0), "大家好");

  EXPECT_FALSE(page_->Context().SendToPage(page_->View(), {"", {}})) << "a message needs a name";
}

TEST_F(RenderTest, ListsBecomeArraysAndBack) {
  web::ListValue nested;
  nested.SetBool(0, false);
  nested.SetString(1, "内");
  web::ProcessMessage message{"roundTrip", {}};
  message.arguments.SetInt(0, 3);
  message.arguments.SetDouble(1, -0.5);
  message.arguments.SetString(2, "字");
  message.arguments.SetNull(3);
  message.arguments.SetList(4, nested);
  message.arguments.SetList(5, web::ListValue());
  // The extension turns the list into a script array, stringifies it with the page's JSON, and
  // turns the array back into a list. The JSON text must show -0.5, the null, the nested list and
  // the empty list.
  ASSERT_TRUE(page_->Context().SendToPage(page_->View(), message));
  RenderPage::Received reply;
  ASSERT_TRUE(page_->WaitForMessage("roundTripResult", reply));
  EXPECT_EQ(reply.message.arguments.GetString(1), R"([3,-0.5,"字",null,[false,"内"],[]])");
  // Index 0 of the reply is the array read back, and it must equal the list sent.
  EXPECT_TRUE(reply.message.arguments.GetList(0) == message.arguments);
}

TEST_F(RenderTest, EvalGivesResultOrExceptionText) {
  struct EvalCase {
    const char* code;
    bool ok;
    const char* text;
  };
  // Each case holds the code, whether it must succeed, and the start of the reply text.
  for (const EvalCase& c : std::vector<EvalCase>{{"1 + 2", true, "3"},
                                                 {"document.title", true, "t"},
                                                 {"throw new TypeError('坏')", false, "TypeError: 坏"},
                                                 {"this is not script", false, "SyntaxError"},
                                                 {"throw '普通文本'", false, "普通文本"}}) {
    web::ProcessMessage message{"eval", {}};
    message.arguments.SetString(0, c.code);
    ASSERT_TRUE(page_->Context().SendToPage(page_->View(), message));
    RenderPage::Received reply;
    ASSERT_TRUE(page_->WaitForMessage("evalResult", reply)) << c.code;
    EXPECT_EQ(reply.message.arguments.GetBool(0), c.ok) << c.code;
    // rfind at position 0 checks only that the reply starts with the text, so the SyntaxError case
    // matches whatever message follows. A thrown plain string gives just that string.
    EXPECT_EQ(reply.message.arguments.GetString(1).rfind(c.text, 0), 0u)
        << c.code << ": " << reply.message.arguments.GetString(1);
  }
}

TEST_F(RenderTest, ANewDocumentReleasesTheFramesContext) {
  // Loading a second document gives the main frame a new context and releases the old one, which
  // the extension kept as previousMain_.
  ASSERT_TRUE(page_->LoadHtml("<html><body>second</body></html>"));
  ASSERT_TRUE(page_->Context().SendToPage(page_->View(), {"contexts", {}}));
  RenderPage::Received reply;
  ASSERT_TRUE(page_->WaitForMessage("contextsResult", reply));
  const web::ListValue& r = reply.message.arguments;
  // created_ minus released_ is the one live context, and at least one context has been released.
  EXPECT_EQ(r.GetInt(0) - r.GetInt(1), 1) << "one live context for the one frame";
  EXPECT_GE(r.GetInt(1), 1);
  EXPECT_FALSE(r.GetBool(2)) << "the earlier context is no longer valid";
  EXPECT_TRUE(r.GetBool(3)) << "the main frame's context is the latest one";
  EXPECT_FALSE(r.GetBool(4)) << "the earlier context is another one";
  EXPECT_FALSE(r.GetBool(5)) << "a released context runs no script";
  EXPECT_FALSE(r.GetBool(6)) << "a script extension's name is taken once";
  // the new document has the objects too
  EXPECT_EQ(page_->Eval("a.b.c.add(20, 22)"), "42");
  RenderPage::Received released;
  // The release notice for the first document reports the main frame, and a context still valid
  // while the release handler runs.
  ASSERT_TRUE(page_->WaitForMessage("contextReleased", released));
  EXPECT_TRUE(released.message.arguments.GetBool(0)) << "the main frame's";
  EXPECT_TRUE(released.message.arguments.GetBool(1)) << "still valid while the handler hears of it";
}

TEST_F(RenderTest, EveryFrameHasItsOwnContext) {
  // An iframe loaded from srcdoc gets a context and bound objects of its own.
  ASSERT_TRUE(page_->LoadHtml("<html><body><iframe srcdoc='<p>inner</p>'></iframe></body></html>"));
  ASSERT_TRUE(page_->PumpUntil([&] { return page_->Eval("frames[0].document.readyState") == "complete"; }, 10000));
  // The page's a.b.c is not among the frame's bound objects. The frame's whoami therefore finds no
  // match, and the script sees undefined.
  ExpectAll({
      {"frames[0].a.b.c.whoami()", "a.b.c"},
      {"frames[0].a.b.c === a.b.c", "false"},
      // a function of the frame called on the page's object: not its own
      {"String(frames[0].a.b.c.whoami.call(a.b.c))", "undefined"},
  });
}

TEST_F(RenderTest, ThePagesEndReleasesItsContexts) {
  // A related view shares the web process, which outlives the first page.
  GtkWidget* window = gtk_offscreen_window_new();
  GtkWidget* related = webkit_web_view_new_with_related_view(page_->View());
  gtk_container_add(GTK_CONTAINER(window), related);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(related), "<p>related</p>", "file:///related");
  // Waits until the related page has finished loading before the first view is closed.
  ASSERT_TRUE(page_->PumpUntil([&] { return !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(related)); }, 10000));
  page_->CloseView();
  RenderPage::Received released;
  ASSERT_TRUE(page_->WaitForMessage("contextReleased", released));
  EXPECT_TRUE(released.message.arguments.GetBool(0)) << "the main frame's";
  EXPECT_EQ(released.message.arguments.GetString(2), "file:///");
  // Destroying the offscreen window also destroys the related view inside it.
  gtk_widget_destroy(window);
}

}  // namespace
