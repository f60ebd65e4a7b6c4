// The section chooser end to end on the test display: a toolkit window whose
// browser slot has a web view of a context carrying the script-component
// extension, the shipped program folder and the browser host's command text.
// Each task page asks the service object for its items on load, the object
// fetches them from the stand-in's tools host and the page lists them; on
// the words page two items are ticked and 确定 pressed, and the main frame
// (another process) gets their ids with wParam 2 while the project's browser
// host (another process) quits. A screenshot of each page is kept under
// $BRELO_TEST_ARTIFACTS as task_page_e2e_<page>.png.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <httplib.h>

#include "browser/components/heirloom/heirloom.h"
#include "browser/components/tests/heirloom_test_support.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/web/web_browser_engine.h"
#include "platform/web/web_context.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using heirloomtest::CopyLine;
using heirloomtest::PeerWindow;
using toolkit::testing::TestWindow;

// Builds a white vertical layout holding one web control named "web". Slot finds it by that name.
CControlUI* BuildChooserWindow(CPaintManagerUI&) {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);
  auto* web = new CWebBrowserUI;
  web->SetName("web");
  root->Add(web);
  return root;
}

// Counts WM_PAINT messages, so the test can wait for a first paint before it navigates.
class ChooserWindow : public TestWindow {
 public:
  ChooserWindow() : TestWindow(BuildChooserWindow, "TaskPageE2eWindow") {}
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override {
    if (uMsg == WM_PAINT) ++paints;
    return TestWindow::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
  }
  // Returns nullptr when the host is not a GtkWindowHost. The test asserts it is not null right
  // after creation.
  GtkWindowHost* Host() const { return dynamic_cast<GtkWindowHost*>(GetHost()); }
  CWebBrowserUI* Slot() { return static_cast<CWebBrowserUI*>(m_PaintManager.FindControl("web")); }
  int paints = 0;
};

// Counts finished documents; the test waits for the first one after Navigate2.
class DocumentHandler : public CWebBrowserEventHandler {
 public:
  void DocumentComplete(const std::string&) override { ++documents; }
  int documents = 0;
};

bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  gint64 deadline = g_get_monotonic_time() + gint64{timeoutMs} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

// Gives an empty string when GLib cannot turn the path into a URI.
std::string FileUrl(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string url = uri ? uri : "";
  g_free(uri);
  return url;
}

Json::Value Parse(const std::string& text) {
  Json::Value value;
  std::istringstream in(text);
  in >> value;
  return value;
}

class TaskPageEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // An empty string means the display opened; any other text becomes the failure message.
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    // Holds the demo teacher's sign-in query, which is added both to the direct item requests and
    // to the command text.
    authQuery_ = service_.AuthQueryFor("demo", standin::demo::kTeacherPassword);
    ASSERT_FALSE(authQuery_.empty());
  }
  // Clears the window host factory after each test.
  void TearDown() override { toolkit::SetWindowHostFactory(nullptr); }

  // The items the stand-in lists for the resource.
  Json::Value Items(const std::string& path, const std::string& versionId) {
    httplib::Client client("127.0.0.1", service_.port());
    const std::string target = path + "?" + authQuery_ + "&versionid=" + versionId;
    httplib::Result result = client.Get(target.c_str(), httplib::Headers{{"Host", "tools.brelo.example"}});
    return result ? Parse(result->body)["data"]["list"] : Json::Value();
  }

  std::string Evaluate(web::WebBrowserEngine& engine, const std::string& script) {
    bool done = false;
    std::string text;
    // A script that throws yields "exception: " plus its value. A comparison against it then fails
    // with the reason visible.
    engine.View().RunScript(script, [&](bool ok, const std::string& value) {
      text = ok ? value : "exception: " + value;
      done = true;
    });
    // On a 20-second timeout this records a failure and returns whatever text was set, usually
    // empty.
    EXPECT_TRUE(PumpUntil([&] { return done; })) << "no answer to " << script;
    return text;
  }

  // Keeps <name>.png of the window as the screen shows it, once the page's
  // green header is painted (a loaded machine paints late; a header that
  // never shows fails the test with the picture kept).
  static bool HeaderShown(GdkPixbuf* shot) {
    // Samples the pixel at (8, 8) and needs green to exceed both red and blue by more than 60. For
    // example, 0x3CB371 gives 179 against 60 and 113, which passes; white fails.
    const guint32 pixel = xinput::PixelOf(shot, 8, 8);
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return green > red + 60 && green > blue + 60;
  }
  void KeepScreenshot(ChooserWindow& window, const std::string& name) {
    GdkPixbuf* shot = nullptr;
    // Runs up to 40 rounds. Each round settles, drops the previous shot and takes a new one,
    // stopping on a missing shot or a shown header; otherwise it pumps 250 ms, about 10 s of
    // waiting in all.
    for (int round = 0; round < 40; ++round) {
      xinput::Settle();
      if (shot) g_object_unref(shot);
      shot = xinput::Screenshot(window.GetWindowRect());
      if (!shot || HeaderShown(shot)) break;
      PumpUntil([] { return false; }, 250);
    }
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(xinput::SavePng(shot, toolkit::testing::ArtifactPath(name + ".png")));
    EXPECT_TRUE(HeaderShown(shot)) << name << ": the page's header is not shown";
    g_object_unref(shot);
  }

  standin::testing::StandinServiceProcess service_;
  std::string authQuery_;
};

TEST_F(TaskPageEndToEnd, PagesListTheStandinsItemsAndTheChoiceReachesTheMainFrame) {
  // The pid in the project name gives each test process its own window class and title.
  const std::string project = "三年级二班-" + std::to_string(getpid());
  struct Case {
    const char* file;
    const char* path;
    const char* versionId;
    bool choose;
  };
  // Only the words page ticks items and presses OK; the other two pages are only listed and
  // photographed.
  const Case cases[] = {
      {"fllowReadWord.html", "/v1/tools/followread_words", "v3058-202", true},
      {"fllowReadSentence.html", "/v1/tools/followread_text_paragraph", "v3058-201", false},
      {"listenspeak.html", "/v1/tools/listen_speak_examination", "v3070-151", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Json::Value items = Items(c.path, c.versionId);
    ASSERT_GE(items.size(), 2u);

    // Starts two peer windows: one stands for the main frame, with class "ZMainFrame" plus the
    // project and an empty title, and one for the project's browser host, titled by the project.
    PeerWindow frame("ZMainFrame" + project, "", c.choose ? 1 : 0, c.choose ? 30 : 1);
    PeerWindow host(heirloom::kHostWindowClass, project, 0, c.choose ? 30 : 1);
    ASSERT_TRUE(frame.Ready() && host.Ready());

    web::WebContext::Options options;
    options.extensionFolder = testenv::BuildPath(BRELO_JSOBJECT_EXTENSION_DIR);
    options.programFolder = testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR);
    // resurl names the same tools path, auth query and version that Items used. projname ties the
    // page's answer to the two peer windows.
    options.commandText = "resurl=http://tools.brelo.example" + std::string(c.path) + "?" + authQuery_ +
                          "&versionid=" + c.versionId + " sectedsection= projname=" + project + " settype=0";
    options.ephemeral = true;
    web::WebContext context(options);

    ChooserWindow window;
    DocumentHandler handler;
    ASSERT_TRUE(window.CreateSized(720, 540));
    ASSERT_NE(window.Host(), nullptr);
    window.Slot()->SetWebBrowserEventHandler(&handler);
    web::WebBrowserEngine* engine = web::AttachWebBrowser(window.Slot(), context.Get());
    ASSERT_NE(engine, nullptr);
    window.ShowWindow(true, true);
    // Navigation starts only after the window has painted and its widget is viewable.
    ASSERT_TRUE(PumpUntil([&] { return window.paints > 0 && xinput::Viewable(window.Host()->Widget()); }));
    window.Slot()->Navigate2(FileUrl(testenv::BuildPath(BRELO_TASK_PAGES_DIR) + "/" + c.file));
    ASSERT_TRUE(PumpUntil([&] { return handler.documents > 0; }));

    const std::string count = std::to_string(items.size());
    ASSERT_TRUE(PumpUntil(
        [&] { return Evaluate(*engine, "String(document.querySelectorAll('.item').length)") == count; }, 20000))
        << Evaluate(*engine, "document.body.innerText");
    KeepScreenshot(window, std::string("task_page_e2e_") + c.file);

    if (c.choose) {
      // Ticks the first two items in order, so the main frame must get "id0,id1" through CopyLine
      // with 2.
      Evaluate(*engine, "document.querySelectorAll('.item')[0].click()");
      Evaluate(*engine, "document.querySelectorAll('.item')[1].click()");
      KeepScreenshot(window, std::string("task_page_e2e_") + c.file + "_ticked");
      Evaluate(*engine, "document.getElementById('ok').click()");
      EXPECT_EQ(frame.Wait(), 0);
      EXPECT_EQ(frame.Lines(),
                (std::vector<std::string>{CopyLine(2, items[0]["id"].asString() + "," + items[1]["id"].asString())}));
      EXPECT_EQ(host.Wait(), 5) << "the project's browser host quits";
    } else {
      EXPECT_EQ(frame.Wait(), 4);
      EXPECT_TRUE(frame.Lines().empty());
      EXPECT_EQ(host.Wait(), 4);
    }
    // Closes the window and pumps 100 ms before the next case builds a new window and context.
    window.Close();
    PumpUntil([] { return false; }, 100);
  }
}

}  // namespace
