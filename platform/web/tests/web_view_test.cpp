// The web view in the toolkit's browser slot, on the test display (Xvfb in
// CI) in the GTK host: pages from a file and from a loopback server, the
// view following the control, keys typed through the X server (XTest)
// reaching a field of the page, a click on a toolkit control taking them
// back, and what the control's handler hears. A screenshot of the window is
// kept as web_view_slot.png under $BRELO_TEST_ARTIFACTS.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/web/web_browser_engine.h"
#include "platform/web/web_view.h"
#include "testing/test_env.h"

namespace {

using toolkit::testing::TestWindow;

constexpr DWORD kPaper = 0xFFF3F4F6;
constexpr int kBarHeight = 48;

// ---- what the handler hears --------------------------------------------------

class RecordingHandler : public CWebBrowserEventHandler {
 public:
  bool BeforeNavigate2(const std::string& url) override {
    log.push_back("before " + url);
    return refuse.empty() || url.find(refuse) == std::string::npos;
  }
  void NavigateComplete2(const std::string& url) override { log.push_back("complete " + url); }
  void DocumentComplete(const std::string& url) override { log.push_back("document " + url); }
  void NavigateError(const std::string& url, int status) override {
    log.push_back("error " + url + " " + std::to_string(status));
  }
  void TitleChange(const std::string& title) override { log.push_back("title " + title); }

  bool Heard(const std::string& line) const {
    for (const std::string& entry : log)
      if (entry == line) return true;
    return false;
  }
  std::string Log() const {
    std::string all;
    for (const std::string& entry : log) all += entry + "\n";
    return all;
  }
  std::vector<std::string> log;
  std::string refuse;  // addresses holding this text are refused
};

// ---- a loopback server of pages ------------------------------------------------

class PageServer {
 public:
  PageServer() {
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      // A request through a proxy names the whole address.
      std::string path = request.path;
      if (path.starts_with("http://")) path = path.substr(path.find('/', 7));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        hosts_.push_back(request.get_header_value("Host") + path);
      }
      if (path == "/start.html") {
        response.set_content(
            "<html><body style='margin:0'><a id='l' href='allowed.html' target='_blank' "
            "style='display:block;width:300px;height:80px;background:#f59e0b'>打开</a></body></html>",
            "text/html; charset=utf-8");
        return;
      }
      if (path == "/missing.html") {
        response.status = 404;
        response.set_content("<html><body>gone</body></html>", "text/html; charset=utf-8");
        return;
      }
      response.set_content(
          "<html><head><meta charset='utf-8'><title>回环页面</title></head>"
          "<body style='margin:0;background:#1e40af;font-family:sans-serif'>"
          "<h2 style='color:#fff;margin:24px;font-weight:normal'>回环页面 · 三年级二班 英语作业</h2></body></html>",
          "text/html; charset=utf-8");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop runs would be lost and the join would wait for ever.
    while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
  }
  ~PageServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Host header and path of every request so far.
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return hosts_;
  }

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> hosts_;
};

// ---- the window ----------------------------------------------------------------

// A bar with an address edit and a button, and under it the browser slot.
CControlUI* BuildBrowserWindow(CPaintManagerUI& pm) {
  int font = pm.AddFont("微软雅黑", 14, false, false, false);
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(kPaper);
  auto* bar = new CHorizontalLayoutUI;
  bar->SetFixedHeight(kBarHeight);
  bar->SetInset({12, 8, 12, 8});
  bar->SetChildPadding(8);
  auto* address = new CEditUI;
  address->SetName("address");
  address->SetFont(font);
  address->SetBkColor(0xFFFFFFFF);
  address->SetBorderColor(0xFFC5CBD3);
  address->SetBorderSize(1);
  address->SetTextPadding({8, 0, 8, 0});
  bar->Add(address);
  auto* go = new CButtonUI;
  go->SetName("go");
  go->SetText("打开");
  go->SetFont(font);
  go->SetFixedWidth(80);
  go->SetBkColor(0xFF2F6FEB);
  go->SetTextColor(0xFFFFFFFF);
  bar->Add(go);
  root->Add(bar);
  auto* web = new CWebBrowserUI;
  web->SetName("web");
  root->Add(web);
  return root;
}

class BrowserWindow : public TestWindow {
 public:
  BrowserWindow() : TestWindow(BuildBrowserWindow, "WebViewTestWindow") {}
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
    if (uMsg == WM_PAINT) ++paints;
    if (uMsg == WM_SETFOCUS) focusLog.push_back("set");
    if (uMsg == WM_KILLFOCUS) focusLog.push_back("kill");
    return TestWindow::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  }
  GtkWindowHost* Host() const { return dynamic_cast<GtkWindowHost*>(GetHost()); }
  CControlUI* Find(const char* name) { return m_PaintManager.FindControl(name); }
  CWebBrowserUI* Slot() { return static_cast<CWebBrowserUI*>(Find("web")); }
  CPaintManagerUI& Manager() { return m_PaintManager; }
  RECT ClientRectOf(const char* name) {
    m_PaintManager.UpdateLayout();
    return Find(name)->GetPos();
  }
  POINT ScreenPoint(POINT client) {
    ClientToScreen(&client);
    return client;
  }
  int paints = 0;
  std::vector<std::string> focusLog;
};

bool Near(guint32 rgb, guint32 expected, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(xinput::OpenTestDisplay(), ""); }
  void TearDown() override { toolkit::SetWindowHostFactory(nullptr); }

  // Runs the loop until done() or the time is up; false on time-out.
  static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
    while (!done()) {
      if (g_get_monotonic_time() > deadline) return false;
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    }
    return true;
  }

  // A window of 640 x 480 on the screen with an engine in its slot, its
  // view in the case's web context.
  void Open(BrowserWindow& window) {
    ASSERT_TRUE(window.CreateSized(640, 480));
    ASSERT_NE(window.Host(), nullptr) << "the window did not get the GTK host";
    window.Slot()->SetWebBrowserEventHandler(&handler_);
    engine_ = web::AttachWebBrowser(window.Slot(), context_.get());
    ASSERT_NE(engine_, nullptr);
    window.ShowWindow(true, true);
    ASSERT_TRUE(PumpUntil([&] { return window.paints > 0 && xinput::Viewable(window.Host()->Widget()); }))
        << "the window never showed";
    xinput::Settle();
  }

  // Navigates the slot and waits for the document to be complete.
  void Show(BrowserWindow& window, const std::string& url) {
    size_t before = handler_.log.size();
    window.Slot()->Navigate2(url);
    ASSERT_TRUE(PumpUntil([&] {
      for (size_t i = before; i < handler_.log.size(); ++i)
        if (handler_.log[i].starts_with("document ")) return true;
      return false;
    })) << "the page never completed: " << url;
    xinput::Settle();
  }

  // The script's value as text; fails the test on an error or time-out.
  std::string Evaluate(const std::string& script) {
    bool done = false;
    std::string text;
    engine_->View().RunScript(script, [&](bool ok, const std::string& value) {
      EXPECT_TRUE(ok) << script << ": " << value;
      text = value;
      done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done; })) << "no answer to " << script;
    return text;
  }

  // The view's widget as GTK has placed it, in window coordinates.
  RECT ViewRect() {
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(engine_->View().Native()), &allocation);
    return {allocation.x, allocation.y, allocation.x + allocation.width, allocation.y + allocation.height};
  }
  bool ViewShown() { return gtk_widget_get_mapped(GTK_WIDGET(engine_->View().Native())); }

  // 0xRRGGBB the screen shows at a client point of the window.
  static guint32 ScreenPixel(BrowserWindow& window, POINT client) {
    RECT rc = window.GetWindowRect();
    GdkPixbuf* shot = xinput::Screenshot(rc);
    if (!shot) return 0xFFFFFFFF;
    guint32 pixel = xinput::PixelOf(shot, client.x, client.y);
    g_object_unref(shot);
    return pixel;
  }

  // Whether the screen comes to show the colour at a client point: a loaded
  // machine may draw the page's first frame a little after the load ends.
  static bool Shows(BrowserWindow& window, POINT client, guint32 rgb) {
    return PumpUntil([&] { return Near(ScreenPixel(window, client), rgb); }, 10000);
  }

  static std::string FileUrl(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string url = uri;
    g_free(uri);
    return url;
  }

  static void Tap(guint keyval) {
    xinput::Key(keyval, true);
    xinput::Key(keyval, false);
  }

  // Each case's views share a web context made for the case and kept in
  // memory. The default context lives as long as the process: it takes the
  // service address once, at its first view, whatever a later case sets,
  // and it keeps its storage in the first case's folder, where WebKit's
  // network process may still write after the program has removed it.
  std::unique_ptr<WebKitWebContext, decltype(&g_object_unref)> context_{webkit_web_context_new_ephemeral(),
                                                                        g_object_unref};
  RecordingHandler handler_;
  web::WebBrowserEngine* engine_ = nullptr;
};

POINT Centre(const RECT& rc) { return {rc.left + rc.Width() / 2, rc.top + rc.Height() / 2}; }

// ---- pages ---------------------------------------------------------------------------

TEST_F(WebViewTest, TheSlotShowsAFilePageThenALoopbackPageAndTheHandlerHearsBoth) {
  std::string file = testenv::Root() + "/本地.html";
  testenv::WriteFile(file,
                                 "<html><head><meta charset='utf-8'><title>本地页面</title></head>"
                                 "<body style='margin:0;background:#16a34a'><p>作业</p></body></html>");
  PageServer server;
  ASSERT_GT(server.port(), 0);
  BrowserWindow window;
  Open(window);

  std::string fileUrl = FileUrl(file);
  Show(window, fileUrl);
  EXPECT_TRUE(handler_.Heard("complete " + fileUrl));
  // The title may reach the view after the document has completed.
  EXPECT_TRUE(PumpUntil([&] { return handler_.Heard("title 本地页面"); })) << handler_.Log();
  RECT slot = window.ClientRectOf("web");
  EXPECT_EQ(ViewRect(), slot) << "the view does not cover the control";
  EXPECT_TRUE(Shows(window, Centre(slot), 0x16a34a)) << "the file page is not on the screen";
  EXPECT_TRUE(Shows(window, {20, kBarHeight / 2}, kPaper & 0xFFFFFF)) << "the bar is gone";

  std::string page = server.Url("/page.html");
  Show(window, page);
  EXPECT_TRUE(handler_.Heard("complete " + page));
  // The title may reach the view after the document has completed.
  EXPECT_TRUE(PumpUntil([&] { return handler_.Heard("title 回环页面"); })) << handler_.Log();
  EXPECT_EQ(engine_->View().Url(), page);
  EXPECT_TRUE(Shows(window, Centre(slot), 0x1e40af)) << "the loopback page is not on the screen";
  GdkPixbuf* shot = xinput::Screenshot(window.GetWindowRect());
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(xinput::SavePng(shot, toolkit::testing::ArtifactPath("web_view_slot.png")));
  g_object_unref(shot);

  // Each load in order: its document, then its completion.
  std::vector<std::string> order;
  for (const std::string& line : handler_.log)
    if (!line.starts_with("title ")) order.push_back(line);
  EXPECT_EQ(order, (std::vector<std::string>{"before " + fileUrl, "complete " + fileUrl, "document " + fileUrl,
                                             "before " + page, "complete " + page, "document " + page}));
  window.Close(0);
}

TEST_F(WebViewTest, LoadsThatFindNothingAreNavigateErrors) {
  PageServer server;
  int closedPort = 0;
  {
    PageServer gone;
    closedPort = gone.port();
  }
  BrowserWindow window;
  Open(window);
  struct Case {
    std::string url;
    int status;
  };
  std::vector<Case> cases{
      {server.Url("/missing.html"), 404},
      {FileUrl(testenv::Root() + "/nothing-here.html"), web::kNavigateErrorNotFound},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/refused.html", web::kNavigateErrorNotFound},
  };
  for (const Case& c : cases) {
    std::string expected = "error " + c.url + " " + std::to_string(c.status);
    window.Slot()->Navigate2(c.url);
    EXPECT_TRUE(PumpUntil([&] { return handler_.Heard(expected); }))
        << "not heard: " << expected << "\nheard:\n" << handler_.Log();
    // A page the server answered is complete, error or not; the next load
    // waits for it, or it would replace that page before its end.
    if (c.status > 0) {
      EXPECT_TRUE(PumpUntil([&] { return handler_.Heard("document " + c.url); })) << handler_.Log();
    }
  }
  // A failed load is not complete.
  xinput::Settle();
  EXPECT_FALSE(handler_.Heard("document " + cases[1].url)) << handler_.Log();
  EXPECT_FALSE(handler_.Heard("document " + cases[2].url)) << handler_.Log();
  window.Close(0);
}

TEST_F(WebViewTest, ANavigationThePageStartsIsAskedForAndCanBeRefused) {
  PageServer server;
  BrowserWindow window;
  Open(window);
  handler_.refuse = "refused";
  std::string start = server.Url("/start.html");
  Show(window, start);

  std::string refused = server.Url("/refused.html");
  Evaluate("location.href = '" + refused + "'; 1");
  ASSERT_TRUE(PumpUntil([&] { return handler_.Heard("before " + refused); }));
  std::string allowed = server.Url("/allowed.html");
  // A link to a new window, clicked: the page loads here, asked for first.
  Show(window, start);
  RECT slot = window.ClientRectOf("web");
  xinput::Click(window.ScreenPoint({slot.left + 100, slot.top + 40}));
  ASSERT_TRUE(PumpUntil([&] { return handler_.Heard("document " + allowed); })) << handler_.Log();
  EXPECT_TRUE(handler_.Heard("before " + allowed));
  EXPECT_FALSE(handler_.Heard("complete " + refused));
  for (const std::string& request : server.Requests())
    EXPECT_EQ(request.find("refused"), std::string::npos) << "the refused page was fetched";
  EXPECT_EQ(engine_->View().Url(), allowed);
  window.Close(0);
}

// ---- placing -------------------------------------------------------------------------

TEST_F(WebViewTest, TheViewFollowsTheControlAsItMovesHidesAndShows) {
  BrowserWindow window;
  Open(window);
  std::string file = testenv::Root() + "/green.html";
  testenv::WriteFile(file, "<html><body style='margin:0;background:#16a34a'></body></html>");
  Show(window, FileUrl(file));

  // The slot gets a margin: the view moves and shrinks with it.
  window.Slot()->SetPadding({100, 20, 0, 0});
  window.Slot()->SetFixedWidth(300);
  window.Slot()->SetFixedHeight(200);
  window.Manager().UpdateLayout();
  RECT slot = window.ClientRectOf("web");
  ASSERT_EQ(slot.Width(), 300);
  ASSERT_TRUE(PumpUntil([&] { return ViewRect() == slot; })) << "the view did not follow the control";
  xinput::Settle();
  EXPECT_TRUE(Shows(window, {slot.left + 10, slot.top + 10}, 0x16a34a));
  EXPECT_TRUE(Shows(window, {slot.left - 10, slot.top + 10}, kPaper & 0xFFFFFF))
      << "the view was left where the control was";

  window.Slot()->SetVisible(false);
  ASSERT_TRUE(PumpUntil([&] { return !ViewShown(); })) << "the view stayed with the control hidden";
  xinput::Settle();
  EXPECT_TRUE(Shows(window, Centre(slot), kPaper & 0xFFFFFF)) << "the page still shows";

  window.Slot()->SetVisible(true);
  ASSERT_TRUE(PumpUntil([&] { return ViewShown(); })) << "the view did not come back";
  xinput::Settle();
  EXPECT_TRUE(Shows(window, Centre(window.ClientRectOf("web")), 0x16a34a));
  window.Close(0);
}

// ---- keys and focus ------------------------------------------------------------------

TEST_F(WebViewTest, KeysReachTheClickedPageFieldAndAClickOnAToolkitControlTakesThemBack) {
  BrowserWindow window;
  Open(window);
  std::string file = testenv::Root() + "/field.html";
  testenv::WriteFile(file,
                                 "<html><body style='margin:0'>"
                                 "<input id='f' style='position:absolute;left:20px;top:20px;width:200px;height:30px'>"
                                 "</body></html>");
  Show(window, FileUrl(file));
  RECT slot = window.ClientRectOf("web");

  // A click on the field gives the page the keys.
  xinput::Click(window.ScreenPoint({slot.left + 60, slot.top + 35}));
  ASSERT_TRUE(PumpUntil([&] { return engine_->View().HasFocus(); })) << "the click did not focus the view";
  ASSERT_TRUE(PumpUntil([&] { return Evaluate("document.activeElement.id") == "f"; }));
  EXPECT_EQ(window.focusLog.back(), "kill") << "the window's controls kept the keys";
  for (guint key : {GDK_KEY_a, GDK_KEY_b, GDK_KEY_c}) Tap(key);
  xinput::Sync();
  EXPECT_TRUE(PumpUntil([&] { return Evaluate("document.getElementById('f').value") == "abc"; }))
      << "typed keys did not reach the field";
  auto* address = static_cast<CEditUI*>(window.Find("address"));
  EXPECT_EQ(address->GetText(), "");

  // A click on the address edit takes the keys back to the toolkit.
  RECT edit = window.ClientRectOf("address");
  xinput::Click(window.ScreenPoint(Centre(edit)));
  ASSERT_TRUE(PumpUntil([&] { return !engine_->View().HasFocus(); })) << "the view kept the keys";
  EXPECT_EQ(window.focusLog.back(), "set");
  for (guint key : {GDK_KEY_x, GDK_KEY_y}) Tap(key);
  xinput::Sync();
  EXPECT_TRUE(PumpUntil([&] { return address->GetText() == "xy"; })) << "the edit got: " << address->GetText();
  EXPECT_EQ(Evaluate("document.getElementById('f').value"), "abc");
  window.Close(0);
}

// ---- the service address ---------------------------------------------------------------

TEST(WebServiceAddress, AHostAndPortBecomesAnHttpProxyAndAnythingElseIsRefused) {
  struct Case {
    std::string value;
    std::optional<std::string> proxy;
  };
  for (const Case& c : std::vector<Case>{
           {"127.0.0.1:8080", "http://127.0.0.1:8080"},
           {"standin.local:80", "http://standin.local:80"},
           {"[::1]:9000", "http://[::1]:9000"},
           {"127.0.0.1", std::nullopt},
           {"http://127.0.0.1:8080", std::nullopt},
           {"127.0.0.1:8080/x", std::nullopt},
           {"127.0.0.1:port", std::nullopt},
           {"", std::nullopt},
       })
    EXPECT_EQ(web::ServiceAddressProxy(c.value), c.proxy) << c.value;
}

TEST_F(WebViewTest, WithTheServiceAddressSetPagesOfTheServiceHostsComeFromItWithTheirHostHeader) {
  PageServer server;
  setenv("BRELO_SERVICE_ADDRESS", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
  // The case's context has served no view yet: its first one takes the address.
  BrowserWindow window;
  Open(window);
  std::string url = "http://tools.brelo.example/taskwebpage/words.html";
  Show(window, url);
  EXPECT_TRUE(handler_.Heard("complete " + url));
  // The title may reach the view after the document has completed.
  EXPECT_TRUE(PumpUntil([&] { return handler_.Heard("title 回环页面"); })) << handler_.Log();
  std::vector<std::string> requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front(), "tools.brelo.example/taskwebpage/words.html");
  unsetenv("BRELO_SERVICE_ADDRESS");
  window.Close(0);
}

TEST_F(WebViewTest, AWindowWithoutNativeWidgetsRefusesTheView) {
  toolkit::SetWindowHostFactory(nullptr);  // the offscreen host
  TestWindow window(BuildBrowserWindow);
  ASSERT_TRUE(window.CreateSized(320, 240));
  web::WebView view(context_.get());
  EXPECT_FALSE(view.AttachTo(window.GetHWND()));
  EXPECT_EQ(view.Window(), nullptr);
  window.Close(0);
}

}  // namespace
