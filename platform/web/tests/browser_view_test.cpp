// web::BrowserView and what its client hears, in a real window of the GTK
// host on the test display with a real web process (the render tests'
// extension, so the web-process half of the client runs too): load errors
// and their numbers, every frame's load end, the view's settings and user
// style sheets, an origin's storage cap, Accept-Language on the wire,
// console (with the calls' scripts and lines) and focus relays, script
// dialogs, keys before the page, pop-ups, downloads, and a web process that
// goes away.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/tests/local_servers.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/toolkit/ui_defs.h"
#include "platform/web/browser_view.h"
#include "platform/web/load_error_codes.h"
#include "platform/web/render/client_renderer.h"
#include "platform/web/tests/indexed_db_script.h"
#include "platform/web/tests/render_test_page.h"
#include "platform/web/web_context.h"
#include "testing/test_env.h"

namespace {

using toolkit::testing::TestWindow;

// Given to the context as its Accept-Language in SetUp; the language test checks that the server
// saw exactly this text.
constexpr char kLanguage[] = "zh-cn,zh;q=0.8,en-us;q=0.5,en;q=0.3";

// ---- a loopback server ----------------------------------------------------------

class Server {
 public:
  Server() {
    // One handler answers every GET. It first records the request's Accept-Language under its
    // path, the latest request winning, then picks a reply by path; any unlisted path gets a small
    // UTF-8 page with a title.
    local_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      {
        // The handler runs on the server's threads while LanguageOf is called from the test
        // thread, so both take the mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        languages_[request.path] = request.get_header_value("Accept-Language");
      }
      if (request.path == "/redirect") {
        // Redirects to a port named in the query, so a test can send a load through a redirect to
        // a closed port and check that the failure names the address after the redirect.
        response.set_redirect("http://127.0.0.1:" + request.get_param_value("port") + "/after-redirect.html");
        return;
      }
      if (request.path == "/outer.html" || request.path == "/nested.html") {
        // outer.html frames inner.html and nested.html frames outer.html, so nested.html has two
        // nested subframes: outer, then inner.
        const char* inner = request.path == "/outer.html" ? "/inner.html" : "/outer.html";
        response.set_content(std::string("<html><body>frames<iframe src='") + inner + "'></iframe></body></html>",
                             "text/html");
        return;
      }
      if (request.path == "/file.bin") {
        // An attachment with a suggested file name, so the load becomes a download of 5000 bytes.
        response.set_header("Content-Disposition", "attachment; filename=\"homework.bin\"");
        response.set_content(std::string(5000, 'x'), "application/octet-stream");
        return;
      }
      response.set_content(
          "<html><head><meta charset='utf-8'><title>回环页面</title></head><body>作业</body></html>",
          "text/html; charset=utf-8");
    });
    // Started after the handler is set, so the first request finds it.
    local_.Start();
  }
  std::string Url(const std::string& path) const { return local_.Url(path); }
  int port() const { return local_.port(); }
  // The Accept-Language header the path was asked with; nullopt: never asked.
  std::optional<std::string> LanguageOf(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = languages_.find(path);
    if (it == languages_.end()) return std::nullopt;
    return it->second;
  }

 private:
  http::testing::LocalHttpServer local_;
  std::mutex mutex_;
  std::map<std::string, std::string> languages_;
};

// ---- what the client hears ------------------------------------------------------------

class RecordingClient : public web::BrowserClient {
 public:
  // Each callback appends one line to log in the order heard; tests match lines exactly or by
  // prefix.
  void OnAfterCreated(web::BrowserView*) override { log.push_back("created"); }
  bool DoClose(web::BrowserView*) override {
    log.push_back("do-close");
    // A true answer keeps the view open on a close that is not forced.
    return keepOnClose;
  }
  void OnBeforeClose(web::BrowserView*) override { log.push_back("before-close"); }
  void OnBeforePopup(web::BrowserView*, const std::string& url, bool gesture) override {
    log.push_back("popup " + url + (gesture ? " gesture" : ""));
  }
  void OnProvisionalLoadStart(web::BrowserView*) override { log.push_back("provisional"); }
  void OnLoadStart(web::BrowserView*, const std::string& url) override { log.push_back("start " + url); }
  void OnLoadEnd(web::BrowserView*, const std::string& url, int status, bool isMainFrame) override {
    // Main-frame ends log as "end url status" and subframe ends as "frame-end url status";
    // WaitForEnd and the frame test match these forms.
    log.push_back((isMainFrame ? "end " : "frame-end ") + url + " " + std::to_string(status));
  }
  void OnLoadError(web::BrowserView*, const web::LoadError& error) override {
    log.push_back("error " + std::to_string(error.code) + " " + error.url);
  }
  void OnTitleChange(web::BrowserView*, const std::string& title) override { log.push_back("title " + title); }
  void OnConsoleMessage(web::BrowserView*, const std::string& message, const std::string& source,
                        int line) override {
    log.push_back("console " + message + " " + source + ":" + std::to_string(line));
  }
  bool OnPreKeyEvent(web::BrowserView*, const web::KeyEvent& key) override {
    keys.push_back(key);
    // Every key is recorded, but it is swallowed only when a swallow predicate is set and answers
    // true.
    return swallow && swallow(key);
  }
  bool OnJSDialog(web::BrowserView*, const std::string&, web::JsDialogKind kind, const std::string& message,
                  const std::string& defaultText, std::shared_ptr<web::JsDialogCallback> callback) override {
    // The dialog kind is logged as its number and the frame URL is ignored. Without answerDialog
    // the call answers false.
    log.push_back("dialog " + std::to_string(static_cast<int>(kind)) + " " + message + " [" + defaultText + "]");
    return answerDialog ? answerDialog(kind, std::move(callback)) : false;
  }
  void OnBeforeDownload(web::BrowserView*, const web::DownloadItem& item,
                        std::shared_ptr<web::DownloadCallback> callback) override {
    log.push_back("download " + item.suggestedName);
    downloadUrl = item.url;
    // An empty downloadPath cancels the download; otherwise it is written to that path.
    if (downloadPath.empty())
      callback->Cancel();
    else
      callback->Continue(downloadPath);
  }
  void OnDownloadUpdated(web::BrowserView*, const web::DownloadItem& item,
                         std::shared_ptr<web::DownloadCallback>) override {
    // Only updates that finish or cancel are kept, so lastDownload holds the final totals.
    if (item.isComplete || item.isCanceled) lastDownload = item;
    if (item.isComplete) log.push_back("download complete");
    if (item.isCanceled) log.push_back("download cancelled");
  }
  bool OnProcessMessageReceived(web::BrowserView*, const web::ProcessMessage& message) override {
    // A focus relay carries one bool at index 0, true for an editable element; every message
    // answers false as not handled.
    if (message.name == web::kFocusedNodeChangedName)
      log.push_back(std::string("focus ") + (message.arguments.GetBool(0) ? "editable" : "other"));
    return false;
  }
  void OnRenderProcessTerminated(web::BrowserView*, web::TerminationStatus status) override {
    log.push_back("terminated " + std::to_string(static_cast<int>(status)));
  }

  // Exact match against any line logged so far.
  bool Heard(const std::string& line) const {
    for (const std::string& entry : log)
      if (entry == line) return true;
    return false;
  }
  bool HeardPrefix(const std::string& prefix) const {
    for (const std::string& entry : log)
      if (entry.starts_with(prefix)) return true;
    return false;
  }
  // The whole log, one line each, for failure messages.
  std::string Log() const {
    std::string all;
    for (const std::string& entry : log) all += entry + "\n";
    return all;
  }

  std::vector<std::string> log;
  std::vector<web::KeyEvent> keys;
  bool keepOnClose = false;
  std::function<bool(const web::KeyEvent&)> swallow;
  std::function<bool(web::JsDialogKind, std::shared_ptr<web::JsDialogCallback>)> answerDialog;
  std::string downloadPath;  // empty: refuse downloads
  std::string downloadUrl;
  web::DownloadItem lastDownload;
};

// Root of the test window: a plain layout that the view is put over.
CControlUI* BuildPlainWindow(CPaintManagerUI&) {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFF3F4F6);
  return root;
}

class BrowserViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OpenTestDisplay answers empty text on success, so any other text fails the test at once.
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
    web::WebContext::Options options;
    options.extensionFolder = webtest::TestExtensionFolder();
    // Not ephemeral: WebKit keeps the page's console to itself in an
    // ephemeral session. The data goes to the test's own XDG folders.
    options.acceptLanguage = kLanguage;
    // Each test gets a fresh context; the storage test replaces it with one of its own options.
    context_ = std::make_unique<web::WebContext>(options);
  }
  void TearDown() override {
    // The window closes before the host factory is reset, as the window may still use it while
    // closing.
    CloseWindow();
    toolkit::SetWindowHostFactory(nullptr);
  }

  void CloseWindow() {
    // The view goes before its window, the window is closed only while it is still live, and
    // pending events are settled before the window object is freed.
    view_.reset();
    if (window_ && window_->GetHWND()) window_->Close(0);
    xinput::Settle();
    window_.reset();
  }

  // Web processes answer slower than windows: a longer wait by default.
  static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    // Pumps the main loop until done answers true or the time runs out; the answer is whether done
    // came.
    return xinput::PumpUntil(done, timeoutMs);
  }

  // A shown window of 640 x 480 with a view over all of it.
  void Open(const std::string& url, const web::BrowserSettings& settings = {}) {
    // The window must be viewable before the view is created over it. An empty url creates the
    // view without waiting for any load.
    window_ = std::make_unique<TestWindow>(BuildPlainWindow, "BrowserViewTestWindow");
    ASSERT_TRUE(window_->CreateSized(640, 480));
    window_->ShowWindow(true, true);
    ASSERT_TRUE(PumpUntil([&] { return xinput::Viewable(*window_); })) << "the window never showed";
    // The view covers the whole 640 by 480 client area.
    view_ = web::BrowserView::Create(window_->GetHWND(), {0, 0, 640, 480}, settings, &client_, url, context_.get());
    ASSERT_NE(view_, nullptr);
    if (!url.empty()) WaitForEnd(url);
    xinput::Settle();
  }

  void WaitForEnd(const std::string& url) {
    // Any status matches; on failure the whole log is printed.
    ASSERT_TRUE(PumpUntil([&] { return client_.HeardPrefix("end " + url); })) << "no end of " << url << "\n"
                                                                               << client_.Log();
  }

  void Load(const std::string& url) {
    view_->LoadURL(url);
    WaitForEnd(url);
  }

  // RunScript answers through the main loop, so the loop is pumped until the callback sets done. A
  // script that threw yields "exception: " followed by its text.
  std::string Evaluate(const std::string& script) {
    bool done = false;
    std::string text;
    view_->RunScript(script, [&](bool ok, const std::string& value) {
      text = ok ? value : "exception: " + value;
      done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done; })) << "no answer to " << script;
    return text;
  }

  static std::string FileUrl(const std::string& path) {
    // Absolute path to a file URL through GLib, so non-ASCII names are escaped the same way in
    // expected strings as in the page's own URL.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string url = uri;
    g_free(uri);
    return url;
  }

  // Pointer moves and clicks go to screen coordinates, so points within the window are converted
  // first.
  POINT Screen(POINT client) {
    window_->ClientToScreen(&client);
    return client;
  }

  static void Tap(guint keyval) {
    // A press then a release, giving the view one key down and one key up.
    xinput::Key(keyval, true);
    xinput::Key(keyval, false);
  }

  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<web::WebContext> context_;
  RecordingClient client_;
  std::shared_ptr<web::BrowserView> view_;
};

// ---- life and loads ---------------------------------------------------------------------

TEST_F(BrowserViewTest, TheClientHearsCreationBeforeTheLoadAndTheLoadInOrder) {
  // The server is local to the test and ends with it.
  Server server;
  std::string page = server.Url("/page.html");
  Open(page);
  EXPECT_EQ(view_->GetURL(), page);
  EXPECT_GT(view_->GetIdentifier(), 0);
  // Only life and load lines are kept, so titles and other lines do not disturb the order checked.
  std::vector<std::string> order;
  for (const std::string& line : client_.log)
    if (line == "created" || line == "provisional" || line.starts_with("start ") ||
        line.starts_with("end ") || line.starts_with("frame-end "))
      order.push_back(line);
  // Creation is heard before the provisional start, the start names the page, and the end carries
  // the HTTP 200.
  EXPECT_EQ(order, (std::vector<std::string>{"created", "provisional", "start " + page, "end " + page + " 200"}))
      << client_.Log();
  EXPECT_TRUE(client_.Heard("title 回环页面"));

  // Closing asks the client, who may keep the view; forced, it goes once.
  client_.keepOnClose = true;
  view_->CloseBrowser(false);
  EXPECT_TRUE(client_.Heard("do-close"));
  // The client kept the view, so the close that was not forced left it open.
  EXPECT_FALSE(view_->IsClosed());
  view_->CloseBrowser(true);
  EXPECT_TRUE(view_->IsClosed());
  // A second forced close and a load after closing do nothing: the URL stays empty and
  // before-close is heard only once.
  view_->CloseBrowser(true);
  view_->LoadURL(page);
  EXPECT_EQ(view_->GetURL(), "");
  int closes = 0;
  for (const std::string& line : client_.log) closes += line == "before-close";
  EXPECT_EQ(closes, 1) << client_.Log();
}

// A failure names the address that failed, redirected or not, and comes
// after the start of its load: a client tells its own load's failure from a
// late one of a load it replaced.
TEST_F(BrowserViewTest, FailedLoadsCarryTheirErrorNumbersAndAddressesAfterTheirStart) {
  Server server;
  Open(server.Url("/page.html"));
  int closedPort = 0;
  {
    // A server started and destroyed at once leaves a port with nothing listening, so loads to it
    // are refused.
    Server gone;
    closedPort = gone.port();
  }
  const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort);
  struct Case {
    std::string url;
    int code;
    std::string failed;  // empty: url
  };
  // Each case gives the URL loaded, the error number expected and, when it differs, the address
  // the error must name. The second case shows spaces and angle brackets escaped in the reported
  // address; the third shows a redirect reporting the address it led to.
  const Case cases[] = {
      {closed + "/refused.html", web::kErrConnectionRefused, ""},
      {closed + "/a b<i>.html?q=<x>", web::kErrConnectionRefused, closed + "/a%20b%3Ci%3E.html?q=%3Cx%3E"},
      {server.Url("/redirect?port=" + std::to_string(closedPort)), web::kErrConnectionRefused,
       closed + "/after-redirect.html"},
      {"brelo-nonesuch://page", web::kErrUnknownUrlScheme, ""},
      {FileUrl(testenv::Root() + "/nothing-here.html"), web::kErrFileNotFound, ""},
  };
  for (const Case& c : cases) {
    // Cleared per case, so the checks below see only this load's lines.
    client_.log.clear();
    const std::string failed = c.failed.empty() ? c.url : c.failed;
    view_->LoadURL(c.url);
    std::string expected = "error " + std::to_string(c.code) + " " + failed;
    ASSERT_TRUE(PumpUntil([&] { return client_.Heard(expected); })) << expected << "\n" << client_.Log();
    // A failed load must not also report a normal end.
    EXPECT_FALSE(client_.HeardPrefix("end ")) << "a failed load ended normally\n" << client_.Log();
    auto failure = std::find(client_.log.begin(), client_.log.end(), expected);
    // Exactly one provisional start before the error line shows the failure follows its own start.
    EXPECT_EQ(std::count(client_.log.begin(), failure, "provisional"), 1) << client_.Log();
  }

  // A stop while the server holds the answer back: the load is aborted.
  http::testing::LocalHttpServer slow;
  std::atomic<bool> asked{false};
  slow.server().Get("/slow", [&asked](const httplib::Request&, httplib::Response& response) {
    asked = true;
    // The answer is held back three seconds, so the stop comes while the load is still waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    response.set_content("late", "text/plain");
  });
  slow.Start();
  std::string url = slow.Url("/slow");
  view_->LoadURL(url);
  // Waiting until the server has the request makes the stop abort a load in flight.
  ASSERT_TRUE(PumpUntil([&] { return asked.load(); }));
  view_->StopLoad();
  std::string stopped = "error " + std::to_string(web::kErrAborted) + " " + url;
  // A shorter wait than the default, well under the server's delay.
  EXPECT_TRUE(PumpUntil([&] { return client_.Heard(stopped); }, 5000)) << client_.Log();
}

// Every frame's document reports its end, the main frame's once a load, as
// the one from WebKit's own signal (with its status).
TEST_F(BrowserViewTest, EachFramesLoadEndsOnceAndOnlyTheMainFrameIsMarkedMain) {
  Server server;
  struct Case {
    std::string path;
    std::vector<std::string> frames;
  };
  // The subframe URLs expected for each page; nested.html holds outer.html, which holds
  // inner.html.
  const Case cases[] = {
      {"/page.html", {}},
      {"/outer.html", {server.Url("/inner.html")}},
      {"/nested.html", {server.Url("/outer.html"), server.Url("/inner.html")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    client_.log.clear();
    const std::string url = server.Url(c.path);
    // The first case opens the window and later cases reuse its view.
    if (view_)
      Load(url);
    else
      Open(url);
    // Waits until at least as many subframe ends as the page has subframes.
    ASSERT_TRUE(PumpUntil([&] {
      return std::count_if(client_.log.begin(), client_.log.end(),
                           [](const std::string& line) { return line.starts_with("frame-end "); }) >=
             static_cast<long>(c.frames.size());
    })) << client_.Log();
    // The answer to a script comes after any relay the page sent earlier, so the log is complete.
    Evaluate("document.readyState");  // whatever else the page sent has arrived
    std::vector<std::string> ends;
    for (const std::string& line : client_.log)
      if (line.starts_with("end ") || line.starts_with("frame-end ")) ends.push_back(line);
    std::sort(ends.begin(), ends.end());
    std::vector<std::string> expected{"end " + url + " 200"};
    // Subframe ends carry status 0 while the main frame carries the HTTP 200. Both lists are
    // sorted because frames may end in any order.
    for (const std::string& frame : c.frames) expected.push_back("frame-end " + frame + " 0");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ends, expected) << client_.Log();
  }
}

// ---- settings ------------------------------------------------------------------------

TEST_F(BrowserViewTest, AFilePageReadsAnotherFileOnlyWhenTheSettingAllowsIt) {
  std::string folder = testenv::MakeTempDir("bv");
  testenv::WriteFile(folder + "/data.txt", "作业数据");
  // The data file sits beside the page and the request is relative, so a file page reads another
  // file.
  std::string page = FileUrl(folder + "/page.html");
  testenv::WriteFile(folder + "/page.html", "<html><body>page</body></html>");
  // The promise resolves with the file's text, or with "refused" when the request errors.
  const std::string read =
      "new Promise(function (done) { var x = new XMLHttpRequest();"
      " x.onload = function () { done(x.responseText); }; x.onerror = function () { done('refused'); };"
      " x.open('GET', 'data.txt'); x.send(); })";
  // Each setting gets a fresh window, closed at the end of its run.
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    web::BrowserSettings settings;
    settings.file_access_from_file_urls = allowed;
    Open(page, settings);
    bool done = false;
    std::string text;
    // The locals reach the C callback through its data pointer; the lambda captures nothing, so it
    // converts to a plain callback.
    std::pair<bool*, std::string*> answer(&done, &text);
    // A promise's value needs the async call; RunScript gives the promise.
    webkit_web_view_call_async_javascript_function(
        view_->Native(), ("return await " + read + ";").c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* out = static_cast<std::pair<bool*, std::string*>*>(data);
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          // A null result, from an error, leaves text empty, so the check fails instead of
          // waiting.
          if (value) {
            gchar* s = jsc_value_to_string(value);
            *out->second = s;
            g_free(s);
            g_object_unref(value);
          }
          *out->first = true;
        },
        &answer);
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_EQ(text, allowed ? "作业数据" : "refused");
    CloseWindow();
    client_.log.clear();
  }
}

// Two areas of a page, the second asking for the hand: the cursor the view's
// window shows over each.
class CursorTest : public BrowserViewTest {
 protected:
  void OpenPage() {
    std::string file = testenv::Root() + "/cursor.html";
    // Two 200-pixel areas side by side, the second asking for the pointer cursor; window.over
    // records the id of the element under the latest mouse move.
    testenv::WriteFile(file,
                       "<html><body style='margin:0'>"
                       "<div id='plain' style='position:absolute;left:0;top:0;width:200px;height:200px'></div>"
                       "<div id='hand' style='position:absolute;left:300px;top:0;width:200px;height:200px;"
                       "cursor:pointer'></div><script>window.over = '';"
                       "addEventListener('mousemove', function (e) { over = e.target.id; });</script></body></html>");
    url_ = FileUrl(file);
    Open(url_);
  }
  // The pointer over the area (x: its left edge), once the page saw it
  // there; a round trip to the page after that brings the cursor WebKit
  // set for it.
  GdkCursor* CursorOver(const std::string& id, int x) {
    for (int step = 0; step < 2; ++step) {
      // Two moves 20 pixels apart, both inside the area at its middle height, so the page gets at
      // least one move there.
      xinput::MoveTo(Screen({x + 50 + 20 * step, 100}));
      xinput::Settle();
    }
    // Waits until the page reports the pointer over this element.
    EXPECT_TRUE(PumpUntil([&] { return Evaluate("over") == id; })) << "the page never saw the pointer over " << id;
    Evaluate("over");
    return gdk_window_get_cursor(gtk_widget_get_window(GTK_WIDGET(view_->Native())));
  }
  GdkCursor* Named(const char* name) {
    GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(GTK_WIDGET(view_->Native())), name);
    if (cursor) g_object_unref(cursor);  // GDK keeps its named cursors
    return cursor;
  }
  std::string url_;
};

TEST_F(CursorTest, ThePagesCursorShowsUntilAUserSheetKeepsTheDefault) {
  OpenPage();
  GdkCursor* plain = CursorOver("plain", 0);
  ASSERT_NE(Named("pointer"), nullptr);
  // The plain area's cursor is not the hand, so it serves as the default cursor in the checks
  // below.
  EXPECT_NE(plain, Named("pointer"));
  // The area with cursor:pointer shows the named pointer cursor.
  EXPECT_EQ(CursorOver("hand", 300), Named("pointer"));

  // Added to the view shown: the page is styled again at once.
  view_->AddUserStyleSheet("* { cursor: default !important; }");
  // The sheet forces the default cursor everywhere, so both areas now show the plain cursor.
  EXPECT_EQ(CursorOver("plain", 0), plain);
  EXPECT_EQ(CursorOver("hand", 300), plain);
  // It stays for the pages that follow.
  client_.log.clear();
  // A new load keeps the sheet: the areas still show the plain cursor.
  Load(url_ + "?again");
  EXPECT_EQ(CursorOver("plain", 0), plain);
  EXPECT_EQ(CursorOver("hand", 300), plain);
}

TEST_F(BrowserViewTest, TheUserStyleSheetStylesEveryPage) {
  Server server;
  web::BrowserSettings settings;
  // Scrollbars 9 pixels wide and a body tall enough to scroll, so inner width minus client width
  // is the scrollbar's width: 9 means the sheet was applied.
  settings.user_style_sheet = "::-webkit-scrollbar { width: 9px; height: 9px; } body { height: 3000px; }";
  Open(server.Url("/page.html"), settings);
  EXPECT_EQ(Evaluate("window.innerWidth - document.documentElement.clientWidth"), "9");
  // A second page shows the sheet also applies to later loads.
  Load(server.Url("/other.html"));
  EXPECT_EQ(Evaluate("window.innerWidth - document.documentElement.clientWidth"), "9");
}

TEST_F(BrowserViewTest, RequestsCarryTheContextsOrTheViewsAcceptLanguage) {
  Server server;
  Open(server.Url("/context.html"));
  // With no view setting, the request carries the context's Accept-Language.
  EXPECT_EQ(server.LanguageOf("/context.html"), kLanguage);
  CloseWindow();

  web::BrowserSettings settings;
  settings.accept_language = "en-gb,en;q=0.7";
  // A view's own setting replaces the context's for its requests.
  Open(server.Url("/view.html"), settings);
  EXPECT_EQ(server.LanguageOf("/view.html"), "en-gb,en;q=0.7");
}

// ---- storage ------------------------------------------------------------------------

// The share WebKit is given: the cap over the volume as WebKit counts it (in
// whole GiB, rounded up), never short of the cap once WebKit multiplies and
// truncates.
TEST(OriginStorageRatioTest, TheShareOfTheVolumeGivesTheCapBack) {
  // A 20 MiB cap.
  constexpr std::int64_t kCap = 20 * 1024 * 1024;
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  struct Case {
    std::uint64_t volume;
    std::uint64_t counted;  // the volume as WebKit counts it
  };
  // Each volume with its size counted in whole GiB, rounded up: one byte over 1 GiB counts as 2
  // GiB, 3 GiB less 4096 bytes as 3 GiB, and 7 TiB is already whole.
  const Case cases[] = {
      {kGiB, kGiB},
      {kGiB + 1, 2 * kGiB},
      {3 * kGiB - 4096, 3 * kGiB},
      {252 * kGiB + 12345678, 253 * kGiB},
      {std::uint64_t{7} << 40, std::uint64_t{7} << 40},
  };
  for (const Case& c : cases) {
    double ratio = web::WebContext::OriginStorageRatio(kCap, c.volume);
    EXPECT_GT(ratio, 0.0) << c.volume;
    // Ratio times the counted volume, truncated, must give the cap exactly, neither short of it
    // nor over it.
    EXPECT_EQ(static_cast<std::uint64_t>(ratio * static_cast<double>(c.counted)), static_cast<std::uint64_t>(kCap))
        << c.volume;
  }
  // Either input being zero answers -1.0, which stands for WebKit's default.
  EXPECT_EQ(web::WebContext::OriginStorageRatio(kCap, 0), -1.0) << "no volume: WebKit's default";
  EXPECT_EQ(web::WebContext::OriginStorageRatio(0, kGiB), -1.0) << "no cap: WebKit's default";
  // A cap larger than the volume gives a ratio of 1, the whole volume.
  EXPECT_EQ(web::WebContext::OriginStorageRatio(2 * static_cast<std::int64_t>(kGiB), kGiB), 1.0);

  // A folder not made yet is on the volume of the nearest one that is.
  struct statvfs root;
  ASSERT_EQ(statvfs(testenv::Root().c_str(), &root), 0);
  // The nearest existing folder is the test root, so the answer must be the root's volume size
  // from statvfs: blocks times fragment size.
  EXPECT_EQ(web::WebContext::VolumeBytes(testenv::Root() + "/not/yet/made"),
            static_cast<std::uint64_t>(root.f_blocks) * root.f_frsize);
}

// Writes of an origin in IndexedDB stop at the context's cap. WebKit keeps
// the data of an ephemeral context on no volume and has no cap for it, so
// the context keeps its data in a folder.
TEST_F(BrowserViewTest, AnOriginsStorageStopsAtTheContextsCap) {
  constexpr int kMiB = 1024 * 1024;
  web::WebContext::Options options;
  options.extensionFolder = webtest::TestExtensionFolder();
  // A storage folder gives the context a volume, which the cap needs.
  options.storageFolder = testenv::MakeTempDir("storage");
  options.originStorageQuota = 20 * kMiB;
  context_ = std::make_unique<web::WebContext>(options);
  Server server;
  Open(server.Url("/page.html"));
  // The script prepares the database; "ready" means writes can begin.
  ASSERT_EQ(Evaluate(webtest::kIndexedDbWriteScript), "ready");
  // Each write adds to what the origin holds.
  struct Case {
    const char* key;
    int megabytes;
    const char* outcome;
  };
  // Writes add up: 19 MiB fits under the 20 MiB cap, 2 MiB more would pass it and are refused, and
  // an empty write is still stored.
  const Case cases[] = {{"below", 19, "stored"}, {"over", 2, "QuotaExceededError"}, {"empty", 0, "stored"}};
  auto evaluate = [this](const std::string& script) { return Evaluate(script); };
  auto pump = [](const std::function<bool()>& done) { return PumpUntil(done); };
  for (const Case& c : cases) {
    EXPECT_EQ(webtest::WriteToIndexedDb(evaluate, pump, c.key, 1LL * c.megabytes * kMiB), c.outcome)
        << c.megabytes << " MiB more";
  }
}

// ---- relays from the page ------------------------------------------------------------

TEST_F(BrowserViewTest, ConsoleMessagesAndFocusChangesReachTheClient) {
  std::string file = testenv::Root() + "/focus.html";
  std::string script = testenv::Root() + "/focus.js";
  testenv::WriteFile(script, "// 载入时\nconsole.log('页面已载入');\n");
  testenv::WriteFile(file,
                     "<html><head><meta charset='utf-8'><script src='focus.js'></script></head>"
                     "<body style='margin:0'>"
                     "<input id='field' style='position:absolute;left:20px;top:20px;width:200px;height:30px'>"
                     "<button id='b' style='position:absolute;left:20px;top:100px;width:200px;height:30px'>b</button>"
                     "</body></html>");
  std::string url = FileUrl(file);
  Open(url);
  EXPECT_TRUE(PumpUntil([&] { return client_.Heard("console 页面已载入 " + FileUrl(script) + ":2"); }))
      << client_.Log();

  // A click inside the input field, which spans 20 to 220 across and 20 to 50 down.
  xinput::Click(Screen({60, 35}));
  EXPECT_TRUE(PumpUntil([&] { return client_.Heard("focus editable"); })) << client_.Log();
  client_.log.clear();
  // A click inside the button, which spans 100 to 130 down.
  xinput::Click(Screen({60, 115}));
  EXPECT_TRUE(PumpUntil([&] { return client_.Heard("focus other"); })) << client_.Log();
  // The button's focus must be reported as other.
  EXPECT_FALSE(client_.Heard("focus editable")) << "a button is no editable field";
}

// Console calls name the script and line they were made from, however they
// were made; other messages keep what WebKit says of them.
TEST_F(BrowserViewTest, ConsoleCallsNameTheScriptAndLineOfTheCall) {
  const std::string folder = testenv::MakeTempDir("console");
  testenv::WriteFile(folder + "/calls.js",
                     "// line 1\n"
                     "function named() {\n"
                     "  console.info('in a function');\n"
                     "}\n"
                     "named();\n"
                     "console.error.call(console, 'through call');\n"
                     "console.log(\"x\");\n"
                     "eval(\"console.debug('in eval')\");\n"
                     "[1].forEach(function () { console.warn('in a callback'); });\n"
                     "setTimeout(function () { throw new Error('thrown'); });\n");
  // JavaScriptCore runs a script of nothing but calls with literal
  // arguments without a frame: its file is all there is.
  testenv::WriteFile(folder + "/bare.js", "console.log('bare');\n");
  testenv::WriteFile(folder + "/inner.html", "<html><body>\n<script>var n = 1;\nconsole.log('in a frame', n);</script>"
                                             "</body></html>");
  testenv::WriteFile(folder + "/page.html",
                     "<html><head><script src='calls.js'></script><script src='bare.js'></script></head><body>\n"
                     "<iframe src='inner.html'></iframe>\n"
                     "<script>var page = 1;\n"
                     "console.log('inline', page);</script></body></html>");
  const std::string calls = FileUrl(folder + "/calls.js");
  struct Case {
    std::string message;
    std::string where;
  };
  const Case cases[] = {
      {"in a function", calls + ":3"},
      {"through call", calls + ":6"},
      {"x", calls + ":7"},
      {"in eval", calls + ":8"},
      {"in a callback", calls + ":9"},
      {"Error: thrown", calls + ":10"},
      {"bare", FileUrl(folder + "/bare.js") + ":0"},
      {"inline", FileUrl(folder + "/page.html") + ":4"},
      {"in a frame", FileUrl(folder + "/inner.html") + ":3"},
  };
  // Every expected line is checked, in any order, by waiting for each.
  Open(FileUrl(folder + "/page.html"));
  for (const Case& c : cases) {
    const std::string line = "console " + c.message + " " + c.where;
    EXPECT_TRUE(PumpUntil([&] { return client_.Heard(line); })) << line << "\n" << client_.Log();
  }
}

// ---- script dialogs ---------------------------------------------------------------------

TEST_F(BrowserViewTest, ScriptDialogsAskTheClientAndItsAnswersReachThePage) {
  // An empty URL opens a blank view with no load to wait for.
  Open("");
  // Holds the prompt's callback until the idle source answers it.
  std::shared_ptr<web::JsDialogCallback> kept;
  struct Case {
    std::string script;
    std::function<bool(web::JsDialogKind, std::shared_ptr<web::JsDialogCallback>)> answer;
    std::string heard;
    std::string result;
  };
  // Each case gives the script run, the client's answer, the log line expected and the script's
  // result; the dialog kinds log as 0 for alert, 1 for confirm and 2 for prompt.
  const Case cases[] = {
      {"alert('提醒'); 'after'",
       [](web::JsDialogKind, std::shared_ptr<web::JsDialogCallback> c) {
         c->Continue(true, "");
         return true;
       },
       "dialog 0 提醒 []", "after"},
      {"String(confirm('确认吗'))",
       [](web::JsDialogKind, std::shared_ptr<web::JsDialogCallback> c) {
         c->Continue(true, "");
         return true;
       },
       "dialog 1 确认吗 []", "true"},
      {"String(confirm('再确认'))",
       [](web::JsDialogKind, std::shared_ptr<web::JsDialogCallback> c) {
         c->Continue(false, "");
         return true;
       },
       "dialog 1 再确认 []", "false"},
      // Answered later, from the main loop, as a modal box would.
      {"String(prompt('姓名', '学生'))",
       [&kept](web::JsDialogKind, std::shared_ptr<web::JsDialogCallback> c) {
         kept = std::move(c);
         // The answer comes from an idle source after OnJSDialog has returned; resetting kept
         // drops the test's reference to the callback.
         g_idle_add(
             [](gpointer data) {
               auto* k = static_cast<std::shared_ptr<web::JsDialogCallback>*>(data);
               (*k)->Continue(true, "李雷");
               k->reset();
               return G_SOURCE_REMOVE;
             },
             &kept);
         return true;
       },
       "dialog 2 姓名 [学生]", "李雷"},
      // Let go unanswered: the page sees a cancel.
      {"String(prompt('年级', '三'))", [](web::JsDialogKind, std::shared_ptr<web::JsDialogCallback>) { return true; },
       "dialog 2 年级 [三]", "null"},
  };
  for (const Case& c : cases) {
    // Each case sets its answer before its script runs.
    client_.answerDialog = c.answer;
    EXPECT_EQ(Evaluate(c.script), c.result) << c.script;
    EXPECT_TRUE(client_.Heard(c.heard)) << client_.Log();
  }
}

// ---- keys -----------------------------------------------------------------------------------

TEST_F(BrowserViewTest, KeysReachTheClientFirstAndASwallowedKeyNeverReachesThePage) {
  std::string file = testenv::Root() + "/keys.html";
  // The page records each keydown and keyup by key name, so the test can tell which keys reached
  // it.
  testenv::WriteFile(file,
                     "<html><body style='margin:0;height:400px'>"
                     "<input id='field' style='position:absolute;left:20px;top:20px;width:200px;height:30px'>"
                     "<script>window.seen = [];"
                     "addEventListener('keydown', function (e) { seen.push('down ' + e.key); });"
                     "addEventListener('keyup', function (e) { seen.push('up ' + e.key); });</script></body></html>");
  Open(FileUrl(file));
  // The space scrolls a page but types in a field.
  client_.swallow = [](const web::KeyEvent& key) {
    // The space is swallowed only when no editable field has the focus.
    return key.windowsKeyCode == VK_SPACE && !key.focusOnEditableField;
  };
  // A click outside the field focuses the page body, not the field.
  xinput::Click(Screen({300, 300}));
  view_->SetFocus();
  xinput::Settle();
  client_.keys.clear();
  // Four taps, each a down and an up, so eight events reach the client.
  for (guint keyval : {guint{GDK_KEY_F5}, guint{GDK_KEY_F12}, guint{GDK_KEY_space}, guint{GDK_KEY_a}}) Tap(keyval);
  ASSERT_TRUE(PumpUntil([&] { return client_.keys.size() >= 8; })) << client_.keys.size();
  struct Seen {
    web::KeyEventType type;
    int vk;
  };
  using web::KeyEventType;
  // The key codes in tap order: F5, F12, space, and the a key as upper-case 'A'. Each down is a
  // raw key down.
  const Seen expected[] = {{KeyEventType::kRawKeyDown, 0x74}, {KeyEventType::kKeyUp, 0x74},
                           {KeyEventType::kRawKeyDown, 0x7B}, {KeyEventType::kKeyUp, 0x7B},
                           {KeyEventType::kRawKeyDown, 0x20}, {KeyEventType::kKeyUp, 0x20},
                           {KeyEventType::kRawKeyDown, 'A'},  {KeyEventType::kKeyUp, 'A'}};
  ASSERT_EQ(client_.keys.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(client_.keys[i].type, expected[i].type) << i;
    EXPECT_EQ(client_.keys[i].windowsKeyCode, expected[i].vk) << i;
    EXPECT_FALSE(client_.keys[i].focusOnEditableField) << i;
  }
  // Waits until the page has seen the last key before the full list is compared.
  ASSERT_TRUE(PumpUntil([&] { return Evaluate("seen.join(',')").find("up a") != std::string::npos; }));
  // Neither the space's down nor its up reached the page.
  EXPECT_EQ(Evaluate("seen.join(',')"), "down F5,up F5,down F12,up F12,down a,up a")
      << "the swallowed space reached the page";

  // In the field the client learns that an editable element has the focus,
  // lets the space through, and the field gets it.
  xinput::Click(Screen({60, 35}));
  ASSERT_TRUE(PumpUntil([&] { return client_.Heard("focus editable"); })) << client_.Log();
  client_.keys.clear();
  Tap(GDK_KEY_space);
  ASSERT_TRUE(PumpUntil([&] { return client_.keys.size() >= 2; }));
  // The first event after the tap reports the focus in the field, so the swallow predicate lets it
  // through.
  EXPECT_TRUE(client_.keys[0].focusOnEditableField);
  EXPECT_TRUE(PumpUntil([&] { return Evaluate("document.getElementById('field').value") == " "; }));
}

// ---- pop-ups and downloads -------------------------------------------------------------------

TEST_F(BrowserViewTest, APopUpAsksTheClientAndMakesNoView) {
  Server server;
  std::string file = testenv::Root() + "/popup.html";
  std::string target = server.Url("/target.html");
  // A block link opening its target in a new window.
  testenv::WriteFile(file, "<html><body style='margin:0'><a href='" + target +
                               "' target='_blank' style='display:block;width:300px;height:80px;"
                               "background:#f59e0b'>open</a></body></html>");
  std::string url = FileUrl(file);
  Open(url);
  int created = 0;
  // Counts WebKit's create signal; a count of 0 after the click shows no new view was made.
  g_signal_connect(view_->Native(), "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer count) -> GtkWidget* {
                     ++*static_cast<int*>(count);
                     return nullptr;
                   }),
                   &created);
  // A click inside the 300 by 80 link at the page's top left.
  xinput::Click(Screen({100, 40}));
  EXPECT_TRUE(PumpUntil([&] { return client_.Heard("popup " + target + " gesture"); })) << client_.Log();
  xinput::Settle();
  EXPECT_EQ(created, 0);
  EXPECT_EQ(view_->GetURL(), url) << "the pop-up loaded in the view";
  // No Accept-Language was recorded for the target, so its page was never fetched.
  EXPECT_EQ(server.LanguageOf("/target.html"), std::nullopt) << "the pop-up's page was fetched";
}

TEST_F(BrowserViewTest, ADownloadIsOfferedToTheClientAndGoesWhereItSays) {
  Server server;
  std::string folder = testenv::MakeTempDir("dl");
  Open("");
  struct Case {
    std::string path;  // empty: refused
    std::string end;
  };
  // The first case saves to a file with a non-ASCII name; the second refuses.
  const Case cases[] = {{folder + "/作业.bin", "download complete"}, {"", "download cancelled"}};
  for (const Case& c : cases) {
    client_.log.clear();
    client_.downloadPath = c.path;
    // Each case loads the attachment again, so each is a separate download offered to the client.
    view_->LoadURL(server.Url("/file.bin"));
    ASSERT_TRUE(PumpUntil([&] { return client_.Heard(c.end); })) << client_.Log();
    EXPECT_TRUE(client_.Heard("download homework.bin")) << client_.Log();
    EXPECT_EQ(client_.downloadUrl, server.Url("/file.bin"));
    if (!c.path.empty()) {
      // The file holds all 5000 bytes and the final update reports 100 percent and the path given.
      EXPECT_EQ(testenv::ReadFile(c.path), std::string(5000, 'x'));
      EXPECT_EQ(client_.lastDownload.receivedBytes, 5000);
      EXPECT_EQ(client_.lastDownload.totalBytes, 5000);
      EXPECT_EQ(client_.lastDownload.percentComplete, 100);
      EXPECT_EQ(client_.lastDownload.fullPath, c.path);
    } else {
      EXPECT_TRUE(client_.lastDownload.isCanceled);
    }
  }
  // Only the saved download's file is in the folder.
  EXPECT_EQ(testenv::FolderEntries(folder).size(), 1u) << "the refused download left a file";
}

// The context's early web process serves the first view, which still gets
// its own settings; the next view gets a process of its own, as every view
// did before.
TEST_F(BrowserViewTest, TheFirstViewAfterAnEarlyStartRunsInTheProcessStartedThen) {
  // Run whole, an earlier case's processes end some time after its context.
  ASSERT_TRUE(PumpUntil([] { return webtest::OwnWebProcesses().empty(); })) << "an earlier web process lives on";
  // Starts a web process before any view exists.
  context_->StartWebProcess();
  std::vector<int> early;
  // Keeps the list of the test's web processes once the early one appears.
  ASSERT_TRUE(PumpUntil([&] { return !(early = webtest::OwnWebProcesses()).empty(); })) << "no process started";
  context_->StartWebProcess();  // one early process is enough: a second call starts none
  Server server;
  web::BrowserSettings settings;
  settings.user_style_sheet = "::-webkit-scrollbar { width: 9px; height: 9px; } body { height: 3000px; }";
  Open(server.Url("/page.html"), settings);
  // The first view uses the early process: the process list is unchanged.
  EXPECT_EQ(webtest::OwnWebProcesses(), early);
  // The view's user style sheet still applies in the early process.
  EXPECT_EQ(Evaluate("window.innerWidth - document.documentElement.clientWidth"), "9");

  RecordingClient otherClient;
  std::string other = server.Url("/other.html");
  // A second view in the same window, smaller and with default settings.
  auto second = web::BrowserView::Create(window_->GetHWND(), {0, 0, 320, 240}, {}, &otherClient, other, context_.get());
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return otherClient.HeardPrefix("end " + other); })) << otherClient.Log();
  std::vector<int> both = webtest::OwnWebProcesses();
  // The second view has a process of its own, and the early one is still among the two.
  EXPECT_EQ(both.size(), 2u);
  EXPECT_NE(std::find(both.begin(), both.end(), early.front()), both.end());
  // Forced closed, so the client is not asked first.
  second->CloseBrowser(true);
}

TEST_F(BrowserViewTest, AWebProcessThatGoesAwayIsReported) {
  Server server;
  Open(server.Url("/page.html"));
  // Ending the web process must reach the client as killed.
  webkit_web_view_terminate_web_process(view_->Native());
  EXPECT_TRUE(PumpUntil([&] {
    return client_.Heard("terminated " + std::to_string(static_cast<int>(web::TerminationStatus::kKilled)));
  })) << client_.Log();
  // The view loads again.
  Load(server.Url("/again.html"));
}

}  // namespace
