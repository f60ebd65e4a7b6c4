// The web-logic component on real web views: a host window of the GTK host
// on the test display records what the component tells it, pages come from
// loopback servers, the web process runs the render tests' extension, and
// downloads go through the real libFetchtask.so. Load retries and the error
// page (an address left behind is not loaded again), frames' load ends, the
// storage cap, the console log's script and line, the cursor with and
// without the switch, keys, pop-ups, script dialogs (scripted and in the
// real notice box), an empty start address and downloads.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "browser/components/navcore/browser_view_platform.h"
#include "browser/components/navcore/navcore.h"
#include "browser/components/noticebox/notice_box.h"
#include "browser/components/public/download_records.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/navcore_messages.h"
#include "browser/components/tests/fake_plugbay.h"
#include "testing/child_processes.h"
#include "platform/desktop/tests/scheme_handler_fake.h"
#include "platform/http/tests/local_servers.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/toolkit/ui_defs.h"
#include "platform/web/browser_view.h"
#include "platform/web/tests/indexed_db_script.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/zip_resource_source.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::TestWindow;

constexpr int kTopOffset = 40;
constexpr char kPage[] =
    "<html><head><meta charset='utf-8'><title>作业页</title></head>"
    "<body style='margin:0;height:600px'>作业"
    "<input id='field' style='position:absolute;left:20px;top:20px;width:200px;height:30px'>"
    "<script>window.seen = [];"
    "addEventListener('keydown', function (e) { seen.push('down ' + e.key); });</script></body></html>";

// Pages of the server besides kPage: (path, content, type).
const std::tuple<std::string, std::string, std::string> kExtraPages[] = {
    {"/frames.html", "<html><body>作业<iframe src='/inner.html'></iframe></body></html>", "text/html"},
    {"/inner.html", "<html><body>题目</body></html>", "text/html"},
    {"/console.html", "<html><head><script src='/marks.js'></script></head><body>作业</body></html>", "text/html"},
    {"/marks.js",
     "// 作业页的脚本\n"
     "function mark(n) {\n"
     "  return n + 1;\n"
     "}\n"
     "var marked = mark(1);\n"
     "\n"
     "console.log(\"x\");\n",
     "text/javascript"},
    // Two areas, the second asking for the hand; the page notes which one
    // the pointer moved over last.
    {"/cursor.html",
     "<html><body style='margin:0'>"
     "<div id='plain' style='position:absolute;left:0;top:0;width:200px;height:200px'></div>"
     "<div id='hand' style='position:absolute;left:300px;top:0;width:200px;height:200px;cursor:pointer'></div>"
     "<script>window.over = '';addEventListener('mousemove', function (e) { over = e.target.id; });</script>"
     "</body></html>",
     "text/html"},
};

struct Message {
  UINT msg;
  LPARAM lParam;
  std::string text;
  std::optional<navcore::DownloadHandOff> handOff;
};

// A page window of the host: what the component posts and sends to it.
class HostWindow : public TestWindow {
 public:
  HostWindow(const char* className = "NavcorePageHost")
      : TestWindow(
            [](CPaintManagerUI&) {
              auto* root = new CVerticalLayoutUI;
              root->SetBkColor(0xFFE8EEF7);
              return root;
            },
            className) {}

  LRESULT HandleCustomMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (msg < WM_USER && msg != WM_COPYDATA) return TestWindow::HandleCustomMessage(msg, wParam, lParam, handled);
    Message m{msg, lParam, {}, {}};
    if (msg == navcore::kMsgTitleChanged) {
      char* text = reinterpret_cast<char*>(lParam);
      m.text = text;
      delete[] text;
    } else if (msg == navcore::kMsgDownloadHandOff) {
      m.handOff = *reinterpret_cast<const navcore::DownloadHandOff*>(lParam);
    } else if (msg == WM_COPYDATA) {
      auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      m.msg = static_cast<UINT>(data->dwData);
      m.lParam = 0;
    }
    messages.push_back(m);
    handled = true;
    return 1;
  }

  bool Got(UINT msg, std::optional<LPARAM> lParam = std::nullopt) const {
    for (const Message& m : messages)
      if (m.msg == msg && (!lParam || m.lParam == *lParam)) return true;
    return false;
  }
  int Count(UINT msg) const {
    int n = 0;
    for (const Message& m : messages) n += m.msg == msg;
    return n;
  }
  std::string Log() const {
    std::string all;
    for (const Message& m : messages) all += std::to_string(m.msg) + ":" + std::to_string(m.lParam) + " " + m.text + "\n";
    return all;
  }

  std::vector<Message> messages;
};

// The thread's message loop: posted messages come with GLib's events.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  return win::PumpMessagesUntil(done, static_cast<DWORD>(timeoutMs));
}

void PumpFor(int ms) {
  gint64 until = g_get_monotonic_time() + gint64{ms} * 1000;
  PumpUntil([&] { return g_get_monotonic_time() > until; }, ms + 1000);
}

std::string FileUrl(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string url = uri;
  g_free(uri);
  return url;
}

class PageServer {
 public:
  PageServer() {
    local_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      ++asked_;
      if (request.path == "/page.html") {
        std::lock_guard<std::mutex> lock(mutex_);
        pageLanguage_ = request.get_header_value("Accept-Language");
      }
      if (request.path == "/file.bin") {
        response.set_header("Content-Disposition", "attachment; filename=\"作业.bin\"");
        response.set_content(std::string(5000, 'x'), "application/octet-stream");
        return;
      }
      if (request.path == "/unsized.bin") {
        // Chunked: the size is not known before the end.
        response.set_header("Content-Disposition", "attachment; filename=\"unsized.bin\"");
        response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
          if (offset >= 3000) {
            sink.done();
            return true;
          }
          std::string chunk(1000, 'y');
          sink.write(chunk.data(), chunk.size());
          return true;
        });
        return;
      }
      if (request.path == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      for (const auto& [path, content, type] : kExtraPages) {
        if (request.path == path) {
          response.set_content(content, type);
          return;
        }
      }
      response.set_content(kPage, "text/html; charset=utf-8");
    });
    local_.Start();
  }
  std::string Url(const std::string& path) const { return local_.Url(path); }
  int Asked() const { return asked_; }
  std::string PageLanguage() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pageLanguage_;
  }

 private:
  std::mutex mutex_;
  std::string pageLanguage_;
  http::testing::LocalHttpServer local_;
  std::atomic<int> asked_{0};
};

// Accepts and resets every connection: each load fails. Counts the
// requests: a connection the browser opened ahead and sent nothing on is
// no load.
class ResettingServer {
 public:
  ResettingServer()
      : raw_([this](int fd, http::testing::RawServer& server) {
          if (!server.head().empty()) ++requests_;
          linger hard{1, 0};
          setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }) {}
  std::string Url(const std::string& path) const { return raw_.Url(path); }
  int port() const { return raw_.port(); }
  int Requests() const { return requests_; }

 private:
  std::atomic<int> requests_{0};
  http::testing::RawServer raw_;
};

class NavcorePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
    // The components' folder: the logger's configuration, the download-task
    // library and the notice box's skin are found there as in the program.
    Helper::SetProcessContext("", testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR));
    // No context of the test's own: the component makes its own with the
    // shipped extension, whose focus reports the space rule depends on.
    navcore::SetWebContext(nullptr);
    navcore::ResetCreatedBrowserCountForTesting();
    navcore::SetViewPlatform(nullptr);
    navcore::SetDownloadTaskLibrary("");
    navcore::SetNoticeBoxRunner(nullptr);
    navcore::SetAddressOpener(nullptr);
    navcore_ = new ComObject<Navcore>();
    navcore_->AddRef();
  }

  void TearDown() override {
    // The view is ended here, after the handler let go of it: the host's
    // window lets go of its native children without ending them, and the
    // view keeps the component's context (and so WebKit's processes) alive,
    // as a finished download the handler stores keeps the network process.
    web::BrowserView* view = navcore_ ? View() : nullptr;
    if (navcore_ && navcore_->Handler()) navcore_->Handler()->DropStoredDownloadForTesting();
    if (navcore_) navcore_->CloseBrowser();
    if (view) view->CloseBrowser(true);
    if (navcore_) navcore_->Release();
    if (host_ && host_->GetHWND()) host_->Close(0);
    xinput::Settle();
    host_.reset();
    navcore::SetNoticeBoxRunner(nullptr);
    navcore::SetAddressOpener(nullptr);
    toolkit::SetWindowHostFactory(nullptr);
    // The component's context goes with the case, so the next one starts
    // afresh; its network process writes the pages' storage until it ends,
    // so it must have ended before the test's private folders are removed.
    navcore::ReleaseOwnWebContextForTesting();
    EXPECT_TRUE(PumpUntil([] { return testenv::OwnChildrenNamed("WebKit").empty(); }))
        << "WebKit's processes outlived the component's context";
  }

  void OpenHost(int width = 640, int height = 480) {
    host_ = std::make_unique<HostWindow>();
    ASSERT_TRUE(host_->CreateSized(width, height));
    host_->ShowWindow(true, true);
    ASSERT_TRUE(PumpUntil([&] { return xinput::Viewable(*host_); })) << "the host never showed";
  }

  // InitCefObject and the wait for the page's end (11035 with 0).
  void Start(const std::string& url) {
    ASSERT_TRUE(navcore_->InitCefObject(host_->GetHWND(), url, true, kTopOffset));
    ASSERT_TRUE(PumpUntil([&] { return host_->Got(navcore::kMsgLoadState, 0); })) << host_->Log();
    xinput::Settle();
  }

  web::BrowserView* View() {
    auto page = navcore_->Handler() ? navcore_->Handler()->MainBrowser() : nullptr;
    return page ? navcore::BrowserViewOf(*page) : nullptr;
  }

  std::string Evaluate(const std::string& script) {
    web::BrowserView* view = View();
    if (!view) return "no view";
    bool done = false;
    std::string text;
    view->RunScript(script, [&](bool ok, const std::string& value) {
      text = ok ? value : "exception: " + value;
      done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done; })) << "no answer to " << script;
    return text;
  }

  POINT Screen(POINT client) {
    host_->ClientToScreen(&client);
    return client;
  }

  static void Tap(guint keyval) {
    xinput::Key(keyval, true);
    xinput::Key(keyval, false);
  }

  // The cursor the view's window shows with the pointer over an area of
  // /cursor.html (x: its left edge), once the page saw the pointer there; a
  // round trip to the page after that brings the cursor WebKit set for it.
  GdkCursor* CursorOver(const std::string& id, int x) {
    for (int step = 0; step < 2; ++step) {
      xinput::MoveTo(Screen({x + 50 + 20 * step, kTopOffset + 100}));
      xinput::Settle();
    }
    EXPECT_TRUE(PumpUntil([&] { return Evaluate("over") == id; })) << "the page never saw the pointer over " << id;
    Evaluate("over");
    return gdk_window_get_cursor(gtk_widget_get_window(GTK_WIDGET(View()->Native())));
  }
  GdkCursor* Named(const char* name) {
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_display_get_default(), name);
    if (cursor) g_object_unref(cursor);  // GDK keeps its named cursors
    return cursor;
  }

  int LoadStates(LPARAM state) const {
    int n = 0;
    for (const Message& m : host_->messages) n += m.msg == navcore::kMsgLoadState && m.lParam == state;
    return n;
  }

  std::unique_ptr<HostWindow> host_;
  ComObject<Navcore>* navcore_ = nullptr;
};


// ---- the view -----------------------------------------------------------------------------

TEST_F(NavcorePageTest, TheViewFillsTheHostBelowTheTopOffsetWithTheSettingsPagesNeed) {
  PageServer server;
  OpenHost();
  Start(server.Url("/page.html"));
  web::BrowserView* view = View();
  ASSERT_NE(view, nullptr);
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(view->Native()), &allocation);
  EXPECT_EQ(allocation.y, kTopOffset);
  EXPECT_EQ(allocation.width, 640);
  EXPECT_EQ(allocation.height, 480 - kTopOffset);
  EXPECT_TRUE(PumpUntil([&] { return host_->Got(navcore::kMsgTitleChanged); })) << host_->Log();
  for (const Message& m : host_->messages)
    if (m.msg == navcore::kMsgTitleChanged) {
      EXPECT_EQ(m.text, "作业页");
    }
  EXPECT_TRUE(host_->Got(navcore::kMsgBrowserCreated));
  EXPECT_EQ(navcore_->GetUrl(), server.Url("/page.html"));
  // The scroll bars' sheet and the language header.
  EXPECT_EQ(Evaluate("getComputedStyle(document.body).getPropertyValue('margin-top')"), "0px");
  EXPECT_EQ(Evaluate("(function(){var d=document.createElement('div');d.style.cssText='overflow:scroll;width:100px;"
                     "height:100px';document.body.appendChild(d);return String(d.offsetWidth-d.clientWidth);})()"),
            "9");
  EXPECT_EQ(server.PageLanguage(), navcore::kAcceptLanguage);
}

TEST_F(NavcorePageTest, AnEmptyStartAddressMakesNoViewAndIsLogged) {
  OpenHost();
  EXPECT_FALSE(navcore_->InitCefObject(host_->GetHWND(), "", false, 0));
  EXPECT_EQ(navcore_->Handler(), nullptr);
  PumpFor(200);
  EXPECT_FALSE(host_->Got(navcore::kMsgBrowserCreated));
  std::string log = testenv::ReadFile(std::string(std::getenv("HOME")) + "/.cache/brelo/browser.log");
  EXPECT_NE(log.find("InitCefObject startUrl empty!"), std::string::npos) << log;
}

// ---- loads ------------------------------------------------------------------------------------

TEST_F(NavcorePageTest, SixteenFailuresGiveFifteenReloadsThenTheEscapedErrorPage) {
  ResettingServer resetting;
  // A connection opened ahead of a request and left unused, as a busy
  // browser may open one, is no load.
  {
    int idle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(resetting.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(idle, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    close(idle);
  }
  OpenHost();
  std::string url = resetting.Url("/a'b<i>x</i>.html?q=<script>document.title='run'</script>");
  ASSERT_TRUE(navcore_->InitCefObject(host_->GetHWND(), url, true, 0));
  std::string body;
  // Sixteen loads one after another: on a busy machine they take longer than
  // the usual wait.
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (!View()) return false;
        body = Evaluate("document.body ? document.body.innerText : ''");
        return !body.empty();
      },
      90000))
      << resetting.Requests();
  PumpFor(500);
  EXPECT_EQ(resetting.Requests(), 16) << "one load and fifteen reloads";
  // The address is text of the page, never markup of it.
  EXPECT_EQ(Evaluate("document.getElementsByTagName('i').length + document.scripts.length"), "0");
  EXPECT_NE(Evaluate("document.title"), "run");
  EXPECT_NE(body.find("127.0.0.1"), std::string::npos) << body;
}

TEST_F(NavcorePageTest, ATitleStartsTheCountAgainAndAStopChangesNothing) {
  PageServer server;
  OpenHost();
  Start(server.Url("/page.html"));
  EXPECT_TRUE(PumpUntil([&] { return host_->Got(navcore::kMsgTitleChanged); }));
  EXPECT_EQ(navcore_->Handler()->Rules().ReloadCount(), 0);

  // A failing address counts its reloads. Left for another page while they
  // run, it stays left: a failure on its way then (the last round makes
  // sure of one, as the view's own signal) is not loaded over the page, and
  // the page's title starts the count again.
  ResettingServer resetting;
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    const std::string next = server.Url("/page" + std::to_string(round) + ".html");
    const int titles = host_->Count(navcore::kMsgTitleChanged);
    const int before = resetting.Requests();
    navcore_->LoadUrl(resetting.Url("/gone.html"));
    ASSERT_TRUE(PumpUntil([&] { return resetting.Requests() >= before + 3; }));
    navcore_->LoadUrl(next);
    if (round == 3) {
      GError* reset = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "Connection reset by peer");
      gboolean handled = FALSE;
      g_signal_emit_by_name(View()->Native(), "load-failed", WEBKIT_LOAD_STARTED, resetting.Url("/gone.html").c_str(),
                            reset, &handled);
      g_error_free(reset);
    }
    ASSERT_TRUE(PumpUntil([&] {
      return navcore_->GetUrl() == next && host_->Count(navcore::kMsgTitleChanged) > titles;
    })) << host_->Log();
    const int requests = resetting.Requests();
    PumpFor(700);
    EXPECT_EQ(navcore_->GetUrl(), next);
    EXPECT_EQ(resetting.Requests(), requests) << "the left address was loaded again";
    EXPECT_EQ(navcore_->Handler()->Rules().ReloadCount(), 0);
  }

  // A stop aborts (-3): no reload, no error page.
  int asked = server.Asked();
  navcore_->LoadUrl(server.Url("/slow"));
  ASSERT_TRUE(PumpUntil([&] { return server.Asked() > asked; }));
  navcore_->StopLoad();
  PumpFor(3500);
  EXPECT_EQ(server.Asked(), asked + 1) << "the stopped load was loaded again";
  EXPECT_EQ(navcore_->Handler()->Rules().ReloadCount(), 0);
  EXPECT_EQ(Evaluate("document.title"), "作业页");
}

// A page's storage: the component's own context holds each origin to the
// handler's cap.
TEST_F(NavcorePageTest, APageStoresUpToTheCapAndNoMore) {
  constexpr int kMiB = 1024 * 1024;
  ASSERT_EQ(navcore::kMaxStorageQuota, 20 * kMiB);
  PageServer server;
  OpenHost();
  Start(server.Url("/page.html"));
  ASSERT_EQ(Evaluate(webtest::kIndexedDbWriteScript), "ready");
  struct Case {
    const char* key;
    int megabytes;  // more than the origin holds
    const char* outcome;
  };
  auto evaluate = [this](const std::string& script) { return Evaluate(script); };
  auto pump = [](const std::function<bool()>& done) { return PumpUntil(done); };
  for (const Case& c : {Case{"below", 19, "stored"}, Case{"over", 2, "QuotaExceededError"}}) {
    EXPECT_EQ(webtest::WriteToIndexedDb(evaluate, pump, c.key, 1LL * c.megabytes * kMiB), c.outcome)
        << c.megabytes << " MiB more";
  }
}

// A subframe's end is an end to the host as the main frame's is.
TEST_F(NavcorePageTest, APageWithAFrameEndsTwice) {
  PageServer server;
  OpenHost();
  Start(server.Url("/frames.html"));
  ASSERT_TRUE(PumpUntil([&] { return LoadStates(0) >= 2; })) << host_->Log();
  Evaluate("document.readyState");  // what else the page sent has arrived
  EXPECT_EQ(LoadStates(1), 1) << host_->Log();
  EXPECT_EQ(LoadStates(0), 2) << host_->Log();
}

// ---- the console ---------------------------------------------------------------------------

TEST_F(NavcorePageTest, AConsoleLineNamesTheScriptFileAndLineOfTheCall) {
  PageServer server;
  OpenHost();
  Start(server.Url("/console.html"));
  const std::string log = std::string(std::getenv("HOME")) + "/.cache/brelo/console.log";
  const std::string expected = navcore::ConsoleLogLine("x", server.Url("/marks.js"), 7);
  EXPECT_TRUE(PumpUntil([&] { return testenv::ReadFile(log).find(expected) != std::string::npos; }))
      << testenv::ReadFile(log);
}

// ---- the cursor ----------------------------------------------------------------------------

TEST_F(NavcorePageTest, ThePagesCursorShowsWithoutTheCursorSwitch) {
  PageServer server;
  OpenHost();
  Start(server.Url("/cursor.html"));
  ASSERT_NE(Named("pointer"), nullptr);
  GdkCursor* plain = CursorOver("plain", 0);
  EXPECT_NE(plain, Named("pointer"));
  EXPECT_EQ(CursorOver("hand", 300), Named("pointer"));
}

// The switch is read from the process's command line: a copy of this
// program started with it runs the case below.
TEST(NavcoreCursorSwitchTest, TheSwitchKeepsTheDefaultCursorOverThePage) {
  std::error_code ec;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  ASSERT_FALSE(ec);
  testenv::PeerProcess child({program, "--gtest_filter=NavcoreCursorChild.TheDefaultCursorStaysOverThePage",
                              "--mouse-cursor-change-disabled"});
  int code = child.Wait();
  std::string output = child.Output();
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

class NavcoreCursorChild : public NavcorePageTest {};

// Run only by the test above, in a copy of this program.
TEST_F(NavcoreCursorChild, TheDefaultCursorStaysOverThePage) {
  const std::string words = testenv::ReadFile("/proc/self/cmdline");
  if (words.find(std::string("--mouse-cursor-change-disabled\0", 31)) == std::string::npos)
    GTEST_SKIP() << "started by the cursor switch's test only";
  PageServer server;
  OpenHost();
  Start(server.Url("/cursor.html"));
  GdkCursor* plain = CursorOver("plain", 0);
  EXPECT_NE(plain, Named("pointer"));
  EXPECT_EQ(CursorOver("hand", 300), plain);
}

// ---- keys ---------------------------------------------------------------------------------------

TEST_F(NavcorePageTest, KeysPostTheHostsMessagesAndSpaceIsTextOnlyInFields) {
  PageServer server;
  OpenHost();
  Start(server.Url("/page.html"));
  xinput::Click(Screen({300, 300}));
  navcore_->SetFocus();
  xinput::Settle();
  for (guint keyval : {guint{GDK_KEY_F12}, guint{GDK_KEY_F5}, guint{GDK_KEY_space}, guint{GDK_KEY_a}}) Tap(keyval);
  EXPECT_TRUE(PumpUntil([&] { return Evaluate("seen.join(',')").find("down a") != std::string::npos; }));
  EXPECT_EQ(host_->Count(navcore::kMsgShowDevTools), 1) << host_->Log();
  EXPECT_EQ(host_->Count(navcore::kMsgReload), 1) << host_->Log();
  EXPECT_EQ(Evaluate("seen.join(',')"), "down F12,down a") << "F5 or the space reached the page";

  xinput::Click(Screen({60, kTopOffset + 35}));
  xinput::Settle();
  EXPECT_TRUE(PumpUntil([&] { return Evaluate("document.activeElement.id") == "field"; }));
  PumpFor(300);
  Tap(GDK_KEY_space);
  EXPECT_TRUE(PumpUntil([&] { return Evaluate("document.getElementById('field').value") == " "; }, 5000))
      << "the space never reached the field: " << Evaluate("seen.join(',')");
}

// ---- pop-ups --------------------------------------------------------------------------------------

TEST_F(NavcorePageTest, AFilePopUpIsRefusedAndAWebOneOpensWithTheDesktopsHandler) {
  PageServer server;
  const std::string folder = testenv::MakeTempDir("popup");
  ASSERT_TRUE(desktop::testing::InstallSchemeHandler(
      "http", "brelo-navcore-browser", folder + "/record.sh",
      "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + folder + "/opened.txt'\n"));

  std::string secret = folder + "/secret.html";
  testenv::WriteFile(secret, "<html><body>secret</body></html>");
  std::string target = server.Url("/target.html");
  OpenHost();
  Start(server.Url("/page.html"));
  // Links the teacher clicks: pages may open windows only from a gesture.
  Evaluate("document.body.innerHTML = \"<a id='f' target='_blank' href='" + FileUrl(secret) +
           "' style='position:absolute;left:0;top:0;width:200px;height:60px;background:#fbbf24'>file</a>"
           "<a id='h' target='_blank' href='" + target +
           "' style='position:absolute;left:0;top:100px;width:200px;height:60px;background:#60a5fa'>web</a>\"; 'ok'");
  xinput::Settle();
  xinput::Click(Screen({100, kTopOffset + 30}));
  xinput::Settle();
  PumpFor(300);
  xinput::Click(Screen({100, kTopOffset + 130}));
  std::string opened;
  EXPECT_TRUE(PumpUntil([&] {
    opened = testenv::ReadFile(folder + "/opened.txt");
    return !opened.empty();
  })) << "the web address was not opened";
  PumpFor(500);
  opened = testenv::ReadFile(folder + "/opened.txt");
  EXPECT_EQ(opened, target + "\n") << "only the web address leaves for the desktop";
  EXPECT_EQ(navcore_->GetUrl(), server.Url("/page.html")) << "a pop-up loaded in the view";
}

// ---- script dialogs ------------------------------------------------------------------------------------

TEST_F(NavcorePageTest, ConfirmAndPromptGetTheScriptedBoxsAnswers) {
  PageServer server;
  struct Call {
    int mode;
    std::string text;
    std::string origin;
    std::string defaultPrompt;
    HWND owner;
  };
  std::vector<Call> calls;
  struct Answer {
    unsigned button;
    std::string typed;
  };
  std::vector<Answer> answers;
  navcore::SetNoticeBoxRunner([&](std::string& typed, HWND owner, const std::string& text, const std::string& origin,
                                  int mode, const std::string& defaultPrompt) {
    calls.push_back({mode, text, origin, defaultPrompt, owner});
    Answer answer = answers.empty() ? Answer{0, ""} : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    typed = answer.typed;
    return answer.button;
  });
  OpenHost();
  Start(server.Url("/page.html"));
  struct Case {
    std::string script;
    Answer answer;
    int mode;
    std::string result;
  };
  const Case cases[] = {
      {"String(confirm('交作业?'))", {1, ""}, noticebox::kModeConfirm, "true"},
      {"String(confirm('交作业?'))", {2, ""}, noticebox::kModeConfirm, "false"},
      {"String(prompt('姓名', '张'))", {1, "李老师"}, noticebox::kModePrompt, "李老师"},
      {"String(prompt('姓名', '张'))", {0, "不要"}, noticebox::kModePrompt, "null"},
  };
  for (const Case& c : cases) {
    calls.clear();
    answers = {c.answer};
    EXPECT_EQ(Evaluate(c.script), c.result) << c.script;
    ASSERT_EQ(calls.size(), 1u) << c.script;
    EXPECT_EQ(calls[0].mode, c.mode);
    EXPECT_EQ(calls[0].owner, host_->GetHWND());
    EXPECT_EQ(calls[0].origin, server.Url("/"));
    if (c.mode == noticebox::kModePrompt) {
      EXPECT_EQ(calls[0].defaultPrompt, "张");
    }
  }
}

TEST_F(NavcorePageTest, APromptInTheRealBoxSendsWhatWasTypedToThePage) {
  PageServer server;
  ZipResourceSource::Install();
  // No resource path set: the box's skin is found in the skin/ folder beside the components.
  ASSERT_EQ(CPaintManagerUI::GetResourcePath(), "");
  OpenHost(720, 520);
  Start(server.Url("/page.html"));

  std::string failure;
  bool clicked = false;
  int ticks = 0;  // the typed text is painted before the shot
  guint script = xinput::RunEvery(30, [&] {
    HWND hwnd = win::FindWindow("NoticeBoxUI", nullptr);
    auto* box = dynamic_cast<CNoticeBoxUI*>(CWindowWnd::FromHandle(hwnd));
    if (!box || !xinput::Viewable(*box)) return false;
    CControlUI* edit = box->GetPaintManager().FindControl("inedit");
    CControlUI* ok = box->GetPaintManager().FindControl("Btn_First");
    if (!edit || !ok) {
      failure = "no field or no 确定";
      return true;
    }
    if (ticks++ == 0) {
      edit->SetText("王老师的答案");
      return false;
    }
    if (ticks < 5) return false;
    xinput::Settle();
    // The page and the box over it, as the teacher sees them.
    if (GdkPixbuf* shot = xinput::Screenshot(host_->GetWindowRect())) {
      if (!xinput::SavePng(shot, toolkit::testing::ArtifactPath("navcore_notice_box_prompt_gtk.png")))
        failure += "screenshot not saved; ";
      g_object_unref(shot);
    } else {
      failure += "no screenshot; ";
    }
    RECT window = box->GetWindowRect();
    RECT rc = ok->GetPos();
    xinput::Click({window.left + rc.left + rc.Width() / 2, window.top + rc.top + rc.Height() / 2});
    clicked = true;
    return true;
  });
  EXPECT_EQ(Evaluate("String(prompt('学生的姓名', '张'))"), "王老师的答案");
  if (!clicked) g_source_remove(script);
  EXPECT_TRUE(clicked) << "the box never showed";
  EXPECT_EQ(failure, "");
}

// ---- downloads ------------------------------------------------------------------------------------------

class NavcoreDownloadPageTest : public NavcorePageTest {
 protected:
  void SetUp() override {
    NavcorePageTest::SetUp();
    folder_ = testenv::MakeTempDir("downloads");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_EQ(system(("mkdir -p '" + config + "'").c_str()), 0);
    testenv::WriteFile(config + "/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"" + folder_ + "\"\n");
  }
  std::string folder_;
};

TEST_F(NavcoreDownloadPageTest, AnAcceptedDownloadIsHandedOverAndARefusedOneClosesThePage) {
  PageServer server;
  OpenHost();
  Start(server.Url("/page.html"));
  ASSERT_TRUE(PumpUntil([&] { return host_->Got(navcore::kMsgDownloadStarting); }));  // after the title
  host_->messages.clear();
  navcore_->LoadUrl(server.Url("/file.bin"));
  ASSERT_TRUE(PumpUntil([&] { return host_->Got(navcore::kMsgCloseItem); })) << host_->Log();
  // 11043 is sent before the task is asked, the hand-off is sent and 11046
  // posted after it took the download.
  std::vector<UINT> order;
  for (const Message& m : host_->messages)
    if (m.msg == navcore::kMsgDownloadStarting || m.msg == navcore::kMsgDownloadTaken ||
        m.msg == navcore::kMsgDownloadHandOff)
      order.push_back(m.msg);
  EXPECT_EQ(order, (std::vector<UINT>{navcore::kMsgDownloadStarting, navcore::kMsgDownloadHandOff,
                                      navcore::kMsgDownloadTaken}))
      << host_->Log();
  std::optional<navcore::DownloadHandOff> handOff;
  for (const Message& m : host_->messages)
    if (m.handOff) handOff = m.handOff;
  ASSERT_TRUE(handOff);
  EXPECT_EQ(handOff->url, server.Url("/file.bin"));
  EXPECT_EQ(handOff->totalBytes, 5000);
  EXPECT_EQ(handOff->savePath, folder_ + "/作业.bin");
  EXPECT_EQ(testenv::ReadFile(folder_ + "/作业.bin"), std::string(5000, 'x'));

  // Refused by the task: the page closes (11025) and no file is made.
  http::testing::ScopedEnv refuse("BRELO_FETCHTASK_REFUSE", "1");
  host_->messages.clear();
  navcore_->LoadUrl(server.Url("/file.bin?again"));
  ASSERT_TRUE(PumpUntil([&] { return host_->Got(navcore::kMsgCloseItem); })) << host_->Log();
  EXPECT_FALSE(host_->Got(navcore::kMsgDownloadTaken));
  EXPECT_FALSE(host_->Got(navcore::kMsgDownloadHandOff));
  PumpFor(300);
  EXPECT_EQ(testenv::FolderEntries(folder_).size(), 1u);
}

TEST_F(NavcoreDownloadPageTest, ADownloadOfUnknownSizeEndsWithItsSizeToTheManager) {
  PageServer server;
  HostWindow manager(navcore::kDownloadManagerClass);
  ASSERT_TRUE(manager.Create(nullptr, navcore::kDownloadManagerTitle, WS_POPUP, 0, 0, 0, 200, 100));
  OpenHost();
  Start(server.Url("/page.html"));
  navcore_->LoadUrl(server.Url("/unsized.bin"));
  ASSERT_TRUE(PumpUntil([&] { return manager.Got(navcore::kMsgDownloadDone); })) << manager.Log() << host_->Log();
  EXPECT_TRUE(manager.Got(navcore::kMsgDownloadHandOff)) << manager.Log();
  EXPECT_TRUE(manager.Got(navcore::kMsgDownloadProgress)) << manager.Log();
  EXPECT_FALSE(host_->Got(navcore::kMsgDownloadHandOff)) << "the record went to the host besides the manager";
  EXPECT_EQ(testenv::ReadFile(folder_ + "/unsized.bin"), std::string(3000, 'y'));
  manager.Close(0);
}

}  // namespace
