// The host's web engine on real pages: ClientApp's context with the host's
// render side (the test extension adds queries to it), the program folder
// of the build with its script components.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/heirloom/heirloom_box.h"
#include "browser/components/public/helper.h"
#include "testing/child_processes.h"
#include "browser/host/client_app.h"
#include "browser/host/client_app_message.h"
#include "platform/http/tests/local_servers.h"
#include "platform/web/tests/render_test_page.h"
#include "platform/win/message.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

namespace fs = std::filesystem;
using webtest::RenderPage;

constexpr char kCommandText[] = "resurl=http://tools.example/v1/tools/a sectedsection=1,2 projname=测试 settype=1";
constexpr char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>任务</title></head>
<body><p>page</p></body></html>)";

web::ListValue List(std::initializer_list<web::ListElement> items) {
  web::ListValue list;
  std::size_t i = 0;
  for (const web::ListElement& item : items) {
    switch (item.Type()) {
      case web::ValueType::kBool: list.SetBool(i, std::get<bool>(item.value)); break;
      case web::ValueType::kInt: list.SetInt(i, std::get<std::int32_t>(item.value)); break;
      case web::ValueType::kDouble: list.SetDouble(i, std::get<double>(item.value)); break;
      case web::ValueType::kString: list.SetString(i, std::get<std::string>(item.value)); break;
      case web::ValueType::kList: list.SetList(i, *std::get<std::shared_ptr<const web::ListValue>>(item.value)); break;
      case web::ValueType::kNull: list.SetNull(i); break;
    }
    ++i;
  }
  return list;
}
web::ListElement S(const char* text) { return {std::string(text)}; }
web::ListElement I(std::int32_t v) { return {v}; }
web::ListElement L(web::ListValue list) { return {std::make_shared<const web::ListValue>(std::move(list))}; }

class ClientAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host reads its cache folder once per process: this case's.
    Helper::ClearCachedFoldersForTesting();
    std::string why = RenderPage::OpenDisplay();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override {
    page_.reset();
    app_.reset();
    // The context's web and network processes end some time after it: the
    // next case counts its own web processes, and a network process still
    // running writes the pages' storage into folders the test removes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!testenv::OwnChildrenNamed("WebKit").empty() && std::chrono::steady_clock::now() < deadline) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(10 * 1000);
    }
    EXPECT_EQ(testenv::OwnChildrenNamed("WebKit"), std::vector<int>{}) << "WebKit's processes outlived the context";
  }

  void MakeApp() {
    tasklane::ClientApp::Options options;
    options.commandText = kCommandText;
    options.programFolder = testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR);
    options.extensionFolder = testenv::BuildPath(TASKLANE_TEST_EXTENSION_DIR);
    app_ = std::make_unique<tasklane::ClientApp>(options);
  }
  void Open() {
    MakeApp();
    page_ = std::make_unique<RenderPage>(app_->Context());
  }

  // Sends a message to the page's render side and waits for its answer.
  web::ListValue Ask(const std::string& name, const web::ListValue& arguments = {}) {
    RenderPage::Received reply;
    EXPECT_TRUE(page_->Context().SendToPage(page_->View(), {name, arguments}));
    EXPECT_TRUE(page_->WaitForMessage(name == "test.managers"    ? "test.managersResult"
                                      : name == "test.loadAgain" ? "test.loadAgainResult"
                                      : name == "test.initData"  ? "test.initDataResult"
                                      : name == "test.commandText" ? "test.commandTextResult"
                                                                   : "test.handled",
                                      reply))
        << name;
    return reply.message.arguments;
  }
  // Sent to every web process; whether the extension handled it.
  bool HandledByAll(const web::ProcessMessage& message) {
    RenderPage::Received reply;
    EXPECT_TRUE(app_->Context().SendToAllExtensions(message));
    EXPECT_TRUE(page_->WaitForMessage("test.handled", reply)) << message.name;
    EXPECT_FALSE(reply.fromView) << "the answer of the extension, not of a page";
    EXPECT_EQ(reply.message.arguments.GetString(0), message.name);
    return reply.message.arguments.GetBool(1);
  }
  std::string WebCommandText() { return Ask("test.commandText").GetString(0); }
  int Managers() { return Ask("test.managers").GetInt(0); }
  int Callbacks() { return Ask("test.managers").GetInt(1); }
  int OutlivingComponents() { return Ask("test.managers").GetInt(2); }
  bool Handled(const std::string& name, const web::ListValue& arguments) {
    web::ListValue reply = Ask(name, arguments);
    EXPECT_EQ(reply.GetString(0), name);
    return reply.GetBool(1);
  }

  bool LoadUrl(const std::string& url) {
    bool finished = false;
    gulong id = g_signal_connect(page_->View(), "load-changed",
                                 G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                                   if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                                 }),
                                 &finished);
    webkit_web_view_load_uri(page_->View(), url.c_str());
    bool ok = page_->PumpUntil([&] { return finished; }, 20000);
    g_signal_handler_disconnect(page_->View(), id);
    return ok;
  }

  std::unique_ptr<tasklane::ClientApp> app_;
  std::unique_ptr<RenderPage> page_;
};

// What a web process sends the context: the service object's box is shown,
// and the loop ends only when the message asks; a message of another name,
// or of that name in another shape, shows nothing and quits nothing.
TEST(ClientAppWebMessages, TheBoxIsShownAndEndsTheLoopOnlyWhenAsked) {
  struct Case {
    const char* what;
    web::ProcessMessage message;
    bool handled;
    bool quits;
  };
  const char* box = heirloom::kMessageBoxMessage;
  const std::vector<Case> cases = {
      {"box and quit", {box, List({S("解析json文件失败!"), {true}})}, true, true},
      {"box alone", {box, List({S("只是提示"), {false}})}, true, false},
      {"another name", {"Heirloom.Other", List({S("x"), {true}})}, false, false},
      {"no name", {"", List({S("x"), {true}})}, false, false},
      {"no arguments", {box, {}}, false, false},
      {"text only", {box, List({S("x")})}, false, false},
      {"flag as a number", {box, List({S("x"), I(1)})}, false, false},
      {"text as a list", {box, List({L(List({S("x")})), {true}})}, false, false},
      {"swapped", {box, List({{true}, S("x")})}, false, false},
      {"three arguments", {box, List({S("x"), {true}, S("y")})}, false, false},
  };
  std::vector<std::string> shown;
  heirloom::SetMessageBoxShower([&](const std::string& text) { shown.push_back(text); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.clear();
    EXPECT_EQ(tasklane::ClientApp::OnWebMessage(c.message), c.handled);
    EXPECT_EQ(shown, c.handled ? std::vector<std::string>{c.message.arguments.GetString(0)}
                               : std::vector<std::string>{});
    const bool quitPending = !win::PumpMessages();
    EXPECT_EQ(quitPending, c.quits);
    if (quitPending) {
      EXPECT_EQ(win::RunMessageLoop(), 0) << "the loop ends with 0";
    }
  }
  heirloom::SetMessageBoxShower(nullptr);
}

// The browser folder lies in Helper's cache folder, checked and read once:
// the variable changed later, here to a folder anybody may write into, moves
// nothing.
TEST(ClientAppBrowserFolder, LiesInTheHelpersPrivateCacheNeverInASharedFolder) {
  const std::string own = std::getenv("XDG_CACHE_HOME");
  Helper::ClearCachedFoldersForTesting();  // as in a new process, whatever ran before
  const std::string cache = Helper::GetTempDirectory();  // read once, as the host does first thing
  setenv("XDG_CACHE_HOME", "/tmp", 1);
  const std::string folder = tasklane::ClientApp::DefaultBrowserFolder();
  setenv("XDG_CACHE_HOME", own.c_str(), 1);
  EXPECT_EQ(folder, cache + "/dorvik/browser/default");
  EXPECT_EQ(cache, own);
}

TEST_F(ClientAppTest, MakesTheProcessDefaultContextAndHandsTheWebProcessItsData) {
  Open();
  EXPECT_EQ(web::WebContext::ProcessDefault(), &app_->Context());
  EXPECT_EQ(app_->BrowserFolder(), std::string(std::getenv("XDG_CACHE_HOME")) + "/dorvik/browser/default");

  struct Case {
    const char* argument;
    bool added;
  };
  for (const Case& c : std::vector<Case>{{"framelong=77", true},
                                         {"framelong=77", false},  // already there
                                         {"settype=1", false},     // a word of the host's own text
                                         {"", false},
                                         {"a b", false}}) {
    EXPECT_EQ(app_->AppendArgument(c.argument), c.added) << c.argument;
  }
  EXPECT_EQ(app_->CommandText(), std::string(kCommandText) + " framelong=77");

  // The web process starts with the first page, after the argument joined.
  ASSERT_TRUE(page_->LoadHtml(kPage));
  web::ListValue data = Ask("test.initData");
  EXPECT_EQ(data.GetString(0), std::string(kCommandText) + " framelong=77");
  EXPECT_EQ(data.GetString(1), testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR));
  EXPECT_EQ(data.GetString(2), "zh-CN");
  // The components read the handed-over command text: Heirloom's object is
  // there and the page has `app`.
  EXPECT_EQ(page_->Eval("typeof Pelio.OldJSService.SelectContentOK + ' ' + typeof app.sendMessage"),
            "function function");

  page_.reset();
  app_.reset();
  EXPECT_EQ(web::WebContext::ProcessDefault(), nullptr);
}

// tasklane starts its web process before its window exists and sends the
// window's word once it does: the first page runs in that process, and
// every script context of it is made with the word in the command text.
TEST_F(ClientAppTest, AnEarlyWebProcessHasTheWindowsWordBeforeItsFirstPageRuns) {
  MakeApp();
  app_->Context().StartWebProcess();
  std::vector<int> early;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((early = webtest::OwnWebProcesses()).empty() && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE);
  ASSERT_EQ(early.size(), 1u) << "no early web process";

  ASSERT_TRUE(app_->AppendArgument("framelong=77"));
  // At once, as the host makes its first page: nothing runs in between.
  page_ = std::make_unique<RenderPage>(app_->Context());
  ASSERT_TRUE(page_->LoadHtml(R"(<!DOCTYPE html><html><body><iframe srcdoc="<p>inner</p>"></iframe></body></html>)"));
  ASSERT_TRUE(page_->PumpUntil([&] { return Managers() == 2; }, 10000)) << "both frames' contexts";

  web::ListValue seen = Ask("test.commandText");
  const std::string expected = std::string(kCommandText) + " framelong=77";
  EXPECT_EQ(seen.GetString(0), expected);
  web::ListValue contexts = seen.GetList(1);
  ASSERT_GE(contexts.GetSize(), 2u);
  for (std::size_t i = 0; i < contexts.GetSize(); ++i) EXPECT_EQ(contexts.GetString(i), expected) << "context " << i;
  EXPECT_EQ(std::vector<int>{seen.GetInt(2)}, early) << "the page runs in the process started early";
  EXPECT_EQ(webtest::OwnWebProcesses(), early);
  EXPECT_EQ(Ask("test.initData").GetString(0), kCommandText) << "the word came by message, not with the start";
}

// Only one word sent to every web process joins its command text, and once.
TEST_F(ClientAppTest, MalformedOrForeignWordMessagesChangeNothing) {
  Open();
  ASSERT_TRUE(page_->LoadHtml(kPage));
  struct Case {
    const char* what;
    web::ProcessMessage message;
  };
  const std::vector<Case> refused = {
      {"another name", {"ClientApp.Other", List({S("framelong=1")})}},
      {"no word", {tasklane::kAppendArgumentMessage, {}}},
      {"a number", {tasklane::kAppendArgumentMessage, List({I(1)})}},
      {"a list", {tasklane::kAppendArgumentMessage, List({L(List({S("framelong=1")}))})}},
      {"two words", {tasklane::kAppendArgumentMessage, List({S("framelong=1"), S("framelong=2")})}},
      {"an empty word", {tasklane::kAppendArgumentMessage, List({S("")})}},
      {"a blank", {tasklane::kAppendArgumentMessage, List({S("framelong=1 settype=3")})}},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(HandledByAll(c.message)) << c.what;
    EXPECT_EQ(WebCommandText(), kCommandText) << c.what;
  }
  // A page's message of that name stays the page's (no callback here).
  EXPECT_FALSE(Handled(tasklane::kAppendArgumentMessage, List({S("framelong=1")})));
  EXPECT_EQ(WebCommandText(), kCommandText);

  // A word of the text already stays once; a new one joins once.
  EXPECT_TRUE(HandledByAll({tasklane::kAppendArgumentMessage, List({S("settype=1")})}));
  EXPECT_EQ(WebCommandText(), kCommandText);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(HandledByAll({tasklane::kAppendArgumentMessage, List({S("framelong=9")})}));
  EXPECT_EQ(WebCommandText(), std::string(kCommandText) + " framelong=9");
}

TEST_F(ClientAppTest, SendMessageCarriesNameAndArgumentsOrThrows) {
  Open();
  ASSERT_TRUE(page_->LoadHtml(kPage));
  struct Sent {
    const char* script;
    web::ListValue arguments;
  };
  const std::vector<Sent> sent = {
      {"app.sendMessage('x')", {}},
      {"app.sendMessage('x', [1, 'a'])", List({L(List({I(1), S("a")})), S("a")})},
      {"app.sendMessage('x', 'y')", List({S("y")})},
      {"app.sendMessage('x', [[2], true, 1.5, null, {}])",
       List({L(List({L(List({I(2)})), {true}, {1.5}, {}, {}})), {true}, {1.5}, {}, {}})},
      {"app.sendMessage('x', 7)", List({I(7)})},
  };
  for (const Sent& s : sent) {
    EXPECT_EQ(page_->Eval(s.script), "undefined") << s.script;
    RenderPage::Received message;
    ASSERT_TRUE(page_->WaitForMessage("x", message)) << s.script;
    EXPECT_TRUE(message.fromView);
    EXPECT_TRUE(message.message.arguments == s.arguments) << s.script;
  }

  // 30 levels below argument 0 still fit the wire; 40, or an array that
  // holds itself, do not.
  const char* nest = "function nest(n) { var a = ['leaf']; while (n-- > 0) a = [a]; return a; } ";
  EXPECT_EQ(page_->Eval(std::string(nest) + "app.sendMessage('deep', nest(30))"), "undefined");
  RenderPage::Received deep;
  ASSERT_TRUE(page_->WaitForMessage("deep", deep));
  web::ListValue level = deep.message.arguments;
  int depth = 0;
  while (level.GetType(0) == web::ValueType::kList) {
    level = level.GetList(0);
    ++depth;
  }
  EXPECT_EQ(depth, 31);
  EXPECT_EQ(level.GetString(0), "leaf");

  for (const char* refused : {"app.sendMessage('', 5)", "app.sendMessage(5)", "app.sendMessage()",
                              "app.sendMessage(5, 'bad')", "var a = [1]; a.push(a); app.sendMessage('bad', a)",
                              "var b = [1]; b.push([b]); app.sendMessage('bad', [b])",
                              "app.sendMessage('bad', nest(40))", "app.sendMessage('bad', new Array(2000000))",
                              // 30,000 copies of one array of 30,000: refused before any copy is made,
                              // where converting element by element would need gigabytes.
                              "app.sendMessage('bad', new Array(30000).fill(new Array(30000).fill(0)))"}) {
    EXPECT_EQ(page_->Eval(std::string(nest) + "try { " + refused + "; 'sent' } catch (e) { e.message }"),
              "Invalid method arguments")
        << refused;
  }
  // Messages arrive in order: none of the refused calls sent anything.
  page_->Eval("app.sendMessage('end')");
  RenderPage::Received end;
  ASSERT_TRUE(page_->WaitForMessage("end", end));
  EXPECT_FALSE(page_->WaitForMessage("bad", end, 0));
}

TEST_F(ClientAppTest, PageCallbacksAnswerMessagesOfTheirNameAndPage) {
  Open();
  ASSERT_TRUE(page_->LoadHtml(kPage));
  EXPECT_EQ(page_->Eval(R"(window.got = [];
      app.setMessageCallback('ping', function (n, a) { got.push(n + ':' + JSON.stringify(a)); return true; });
      app.setMessageCallback('ping', function () { got.push('second'); return false; });
      app.setMessageCallback('answer', function (n, a) { return a[0]; });
      app.setMessageCallback('thrower', function () { throw new Error('no'); });
      'set')"),
            "set");
  EXPECT_EQ(Callbacks(), 3);

  EXPECT_TRUE(Handled("ping", List({I(1), S("b"), L(List({{true}}))})));
  EXPECT_EQ(page_->Eval("got.join('|')"), "ping:[1,\"b\",[true]]");  // the second callback was dropped

  struct Case {
    const char* name;
    web::ListValue arguments;
    bool handled;
  };
  for (const Case& c : std::vector<Case>{{"answer", List({{true}}), true},
                                         {"answer", List({{false}}), false},
                                         {"answer", List({S("yes")}), false},  // not a bool
                                         {"answer", List({I(1)}), false},
                                         {"thrower", {}, false},
                                         {"nobody", {}, false}}) {
    EXPECT_EQ(Handled(c.name, c.arguments), c.handled) << c.name;
  }

  EXPECT_EQ(page_->Eval("app.removeMessageCallback('ping')"), "true");
  EXPECT_EQ(page_->Eval("app.removeMessageCallback('ping')"), "false");
  EXPECT_FALSE(Handled("ping", {}));
  EXPECT_EQ(page_->Eval("got.length"), "1");

  for (const char* refused : {"app.setMessageCallback('x')", "app.setMessageCallback(1, function () {})",
                              "app.setMessageCallback('x', 'not a function')", "app.removeMessageCallback(2)",
                              "app.removeMessageCallback()"}) {
    EXPECT_EQ(page_->Eval(std::string("try { ") + refused + "; 'accepted' } catch (e) { e.message }"),
              "Invalid method arguments")
        << refused;
  }

  // A new document drops the old one's callbacks.
  EXPECT_EQ(Callbacks(), 2);
  ASSERT_TRUE(page_->LoadHtml(kPage));
  EXPECT_EQ(Callbacks(), 0);
  EXPECT_FALSE(Handled("answer", List({{true}})));
}

TEST_F(ClientAppTest, EachFrameLoadsItsComponentsOnce) {
  Open();
  ASSERT_TRUE(page_->LoadHtml(R"(<!DOCTYPE html><html><body>
      <iframe srcdoc="<p>inner</p>"></iframe></body></html>)"));
  ASSERT_TRUE(page_->PumpUntil([&] { return Managers() == 2; }, 10000)) << Managers();
  EXPECT_EQ(page_->Eval("typeof Pelio.OldJSService.SelectContentOK + ' ' + "
                        "typeof frames[0].Pelio.OldJSService.SelectContentOK + ' ' + "
                        "(frames[0].Pelio !== Pelio)"),
            "function function true");
  // A second creation notice for a context loads nothing.
  EXPECT_FALSE(Ask("test.loadAgain").GetBool(0));
  EXPECT_EQ(Managers(), 2);
}

TEST_F(ClientAppTest, NavigationsReleaseTheComponentsOfPagesThatWent) {
  Open();
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(page_->LoadHtml(kPage)) << i;
  EXPECT_EQ(Managers(), 1);
  // Their objects went with them: nothing bound into a page that went
  // keeps its components alive.
  EXPECT_EQ(OutlivingComponents(), 0);
  // The components of the page that stays still work.
  EXPECT_EQ(page_->Eval("typeof Pelio.OldJSService.InitFinsh"), "function");
}

TEST_F(ClientAppTest, KeepsCookiesInTheBrowserFolder) {
  http::testing::LocalHttpServer server;
  server.server().Get("/set", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "teacher=demo; Max-Age=3600; Path=/");
    res.set_content("<p>set</p>", "text/html");
  });
  server.server().Get("/read", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("<p>" + req.get_header_value("Cookie") + "</p>", "text/html");
  });
  server.Start();

  Open();
  ASSERT_TRUE(LoadUrl(server.Url("/set")));
  ASSERT_TRUE(LoadUrl(server.Url("/read")));
  EXPECT_EQ(page_->Eval("document.body.textContent"), "teacher=demo");
  EXPECT_TRUE(fs::exists(app_->BrowserFolder() + "/cookies.sqlite"));

  // A local page keeps its cookie too.
  std::string file = testenv::MakeTempDir("pages") + "/local.html";
  testenv::WriteFile(file, kPage);
  ASSERT_TRUE(LoadUrl("file://" + file));
  EXPECT_EQ(page_->Eval("document.cookie = 'local=1; max-age=3600'; document.cookie"), "local=1");

  // A new context over the same folder (the next run of the host) still
  // has both.
  page_.reset();
  app_.reset();
  Open();
  ASSERT_TRUE(LoadUrl(server.Url("/read")));
  EXPECT_EQ(page_->Eval("document.body.textContent"), "teacher=demo");
  ASSERT_TRUE(LoadUrl("file://" + file));
  EXPECT_EQ(page_->Eval("document.cookie"), "local=1");
}

TEST_F(ClientAppTest, RunsTheTaskScriptInTheLoadedMainFrame) {
  std::string script = testenv::MakeTempDir("script") + "/task.js";
  testenv::WriteFile(script,
                     "app.sendMessage('scripted', [document.readyState, document.title, String(window.loaded)]);");
  setenv("BRELO_TASKLANE_SCRIPT", script.c_str(), 1);
  Open();
  ASSERT_TRUE(page_->LoadHtml(R"(<!DOCTYPE html><html><head><title>任务页</title></head>
      <body><iframe srcdoc="<p>inner</p>"></iframe>
      <script>window.addEventListener('load', function () { window.loaded = true; });</script></body></html>)"));
  RenderPage::Received message;
  ASSERT_TRUE(page_->WaitForMessage("scripted", message));
  EXPECT_TRUE(message.message.arguments ==
              List({L(List({S("complete"), S("任务页"), S("true")})), S("任务页"), S("true")}));
  // The main frame only: the inner frame sent nothing.
  page_->Eval("app.sendMessage('end')");
  ASSERT_TRUE(page_->WaitForMessage("end", message));
  EXPECT_FALSE(page_->WaitForMessage("scripted", message, 0));
  // The property that carried the script is gone.
  EXPECT_EQ(page_->Eval("'__tasklaneTaskScript' in window"), "false");
}

}  // namespace
