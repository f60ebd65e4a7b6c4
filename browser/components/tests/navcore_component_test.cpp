// The web-logic component and its client handler in the test's process,
// with views, a host window and a download manager window of the test's
// making: the interface table, Init/Uninit, the operations with and
// without a view, and the messages the handler sends for loads, keys,
// titles, console lines, pop-ups, script dialogs and downloads.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/components/navcore/navcore.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/download_records.h"
#include "browser/components/public/navcore_messages.h"
#include "browser/components/tests/fake_plugbay.h"
#include "platform/win/message.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using navcore::ClientHandler;
using navcore::PageView;
using navcore::Rect;

// Recorded alongside WM_COPYDATA and the component's own numbered messages.
constexpr UINT kWmCommand = 0x0111;

struct Message {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  // Holds the title text for kMsgTitleChanged and the address for kMsgDevToolsAddress.
  std::string text;  // 11031 / 11038 texts
  std::optional<navcore::DownloadHandOff> handOff;
  std::optional<navcore::DownloadProgress> progress;
  // Lets a Message be compared with a (message, lParam) pair; wParam and the payloads are left out
  // of the comparison.
  bool operator==(const std::pair<UINT, LPARAM>& other) const { return msg == other.first && lParam == other.second; }
};

// A window that records what it gets; pointer payloads are copied while
// they are valid.
class RecordingWindow {
 public:
  explicit RecordingWindow(const char* className = "NavcoreTestHost", const char* title = "host",
                           HWND parent = nullptr) {
    // Messages below 0x0400, other than kWmCommand and WM_COPYDATA, are answered 0 and not
    // recorded; everything else is recorded and answered 1.
    m_hwnd = win::CreateMessageWindow({className, title, parent, 0, 0}, [this](HWND, UINT msg, WPARAM w, LPARAM l) {
      if (msg < 0x0400 && msg != kWmCommand && msg != WM_COPYDATA) return LRESULT{0};
      Message m{msg, w, l, {}, {}, {}};
      if (msg == navcore::kMsgTitleChanged) {
        // A title arrives as a new[] buffer that the receiver owns, so it is copied and then freed
        // here.
        char* text = reinterpret_cast<char*>(l);
        m.text = text;
        delete[] text;
      } else if (msg == navcore::kMsgDevToolsAddress) {
        // The dev-tools address is only copied, not freed.
        m.text = reinterpret_cast<const char*>(l);
      } else if (msg == navcore::kMsgDownloadHandOff) {
        m.handOff = *reinterpret_cast<const navcore::DownloadHandOff*>(l);
      } else if (msg == WM_COPYDATA) {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
        m.msg = static_cast<UINT>(data->dwData);
        if (data->dwData == navcore::kMsgDownloadHandOff) m.handOff = navcore::DecodeHandOff(data->lpData, data->cbData);
        if (data->dwData == navcore::kMsgDownloadProgress) {
          m.progress = navcore::DecodeProgress(data->lpData, data->cbData);
        }
      }
      messages.push_back(m);
      return LRESULT{1};
    });
  }
  ~RecordingWindow() { win::DestroyWindow(m_hwnd); }
  HWND hwnd() const { return m_hwnd; }
  // (message, lParam) in the order they came, after pending posts.
  std::vector<std::pair<UINT, LPARAM>> Seen() {
    // Pumping first delivers posted messages, so the result also includes posts that are still
    // queued.
    win::PumpMessages();
    std::vector<std::pair<UINT, LPARAM>> seen;
    for (const Message& m : messages) seen.emplace_back(m.msg, m.lParam);
    return seen;
  }
  std::vector<Message> messages;

 private:
  HWND m_hwnd = nullptr;
};

// A page view that records each call as a string in calls, so tests can check the order of
// operations.
class FakeView final : public PageView {
 public:
  explicit FakeView(int id) : m_id(id) {}
  int Identifier() const override { return m_id; }
  bool IsPopup() const override { return popup; }
  void LoadUrl(const std::string& url) override { calls.push_back("load " + url); }
  void LoadErrorPage(const std::string& html, const std::string& url) override {
    calls.push_back("error-page " + url);
    errorPage = html;
  }
  void Reload() override { calls.push_back("reload"); }
  void StopLoad() override { calls.push_back("stop"); }
  void GoBack() override { calls.push_back("back"); }
  void GoForward() override { calls.push_back("forward"); }
  std::string GetUrl() const override { return url; }
  bool HasWindow() const override { return true; }
  // Records the rectangle as "place left,top,right,bottom".
  void Place(const Rect& rect) override {
    calls.push_back("place " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                    std::to_string(rect.right) + "," + std::to_string(rect.bottom));
  }
  void SetFocus() override {
    calls.push_back("focus");
    // Records the thread that gave focus, so a case can check that focus came back to the UI
    // thread.
    focusThread = std::this_thread::get_id();
  }
  void Invalidate() override { calls.push_back("invalidate"); }
  void ParentWindowWillClose() override { calls.push_back("parent-closing"); }
  void DisableCursorChanges() override { calls.push_back("no-cursor"); }
  std::string ShowDevTools() override { return "inspector:" + url; }

  bool popup = false;
  std::string url = "http://a.example/page";
  std::string errorPage;
  std::vector<std::string> calls;
  std::thread::id focusThread;

 private:
  int m_id;
};

class FakePlatform final : public navcore::ViewPlatform {
 public:
  // Any real window reports 800 by 600; a handle that names no window fails.
  bool ClientRect(HWND host, Rect* rect) override {
    if (!win::IsWindow(host)) return false;
    *rect = {0, 0, 800, 600};
    return true;
  }
  bool CreateView(HWND parent, const Rect& rect, const navcore::ViewSettings& s,
                  const std::shared_ptr<ClientHandler>& h, const std::string& url) override {
    // When refuse is set, creation fails and nothing is recorded.
    if (refuse) return false;
    created.push_back({parent, rect, s, h, url});
    return true;
  }
  struct Created {
    HWND parent;
    Rect rect;
    navcore::ViewSettings settings;
    std::shared_ptr<ClientHandler> handler;
    std::string url;
  };
  bool refuse = false;
  std::vector<Created> created;
};

class NavcoreTest : public ::testing::Test {
 protected:
  // The view platform is set before the component is built, so InitCefObject creates its views
  // through the fake.
  void SetUp() override {
    // The count is the process's; a case counts from none, as a program does.
    navcore::ResetCreatedBrowserCountForTesting();
    navcore::SetViewPlatform(&platform);
    navcore = new ComObject<Navcore>();
  }
  void TearDown() override {
    // Titles still queued are the host's to free: deliver them.
    win::PumpMessages();
    // The platform is released only after the component, which can still use it while being
    // released.
    navcore->Release();
    navcore::SetViewPlatform(nullptr);
  }
  // InitCefObject and the view's after-created event.
  std::shared_ptr<FakeView> Open(std::int32_t topOffset = 0) {
    // Asks for the view, then plays the view's after-created event with a FakeView of id 7, as the
    // web layer would.
    EXPECT_TRUE(navcore->InitCefObject(host.hwnd(), "http://a.example/start", true, topOffset));
    auto view = std::make_shared<FakeView>(7);
    navcore->Handler()->OnAfterCreated(view);
    return view;
  }
  std::shared_ptr<ClientHandler> Handler() { return navcore->Handler(); }

  FakePlatform platform;
  RecordingWindow host;
  Navcore* navcore = nullptr;
};

using Pairs = std::vector<std::pair<UINT, LPARAM>>;

// Loads the built library and checks what its CreateObject export answers for each interface id.
TEST(NavcoreTableTest, TheExportAndTheQueryAnswerTheirIds) {
  void* library = dlopen(testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR "/libNavcore.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(library) << dlerror();
  auto create = reinterpret_cast<CreateObjectFunction>(dlsym(library, "CreateObject"));
  ASSERT_TRUE(create);

  const Dorvik::GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  struct CreateCase {
    const Dorvik::GUID* iid;
    Dorvik::HRESULT result;
  };
  // CreateObject builds only for IID_IComponent; every other id gets E_NOINTERFACE and leaves the
  // out pointer null.
  for (const CreateCase& c : std::vector<CreateCase>{{&IID_INavcore, Dorvik::E_NOINTERFACE},
                                                     {&Dorvik::IID_IUnknown, Dorvik::E_NOINTERFACE},
                                                     {&other, Dorvik::E_NOINTERFACE}}) {
    void* object = nullptr;
    EXPECT_EQ(create(c.iid, &object), c.result);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(create(&IID_IComponent, nullptr), Dorvik::E_INVALIDARG);

  void* object = nullptr;
  ASSERT_EQ(create(&IID_IComponent, &object), Dorvik::S_OK);
  auto* component = static_cast<IComponent*>(object);

  void* unknownFace = nullptr;
  void* componentFace = nullptr;
  void* navcoreFace = nullptr;
  void* none = reinterpret_cast<void*>(1);
  // IUnknown and IComponent give back the object's own address; INavcore gives a different
  // pointer, and a failed query writes null.
  EXPECT_EQ(component->QueryInterface(Dorvik::IID_IUnknown, &unknownFace), Dorvik::S_OK);
  EXPECT_EQ(component->QueryInterface(IID_IComponent, &componentFace), Dorvik::S_OK);
  EXPECT_EQ(component->QueryInterface(IID_INavcore, &navcoreFace), Dorvik::S_OK);
  EXPECT_EQ(component->QueryInterface(other, &none), Dorvik::E_NOINTERFACE);
  EXPECT_EQ(component->QueryInterface(IID_INavcore, nullptr), Dorvik::E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(unknownFace, object);
  EXPECT_EQ(componentFace, object);
  ASSERT_NE(navcoreFace, nullptr);
  EXPECT_NE(navcoreFace, object) << "INavcore is a face of its own";

  // One reference for the object and one per successful query.
  auto* face = static_cast<Dorvik::INavcore*>(navcoreFace);
  EXPECT_EQ(face->GetUrl(), "") << "no view yet";
  // The object starts with 1 reference and the three successful queries add 3, making 4; each
  // Release returns the count left: 3, 2, 1, 0.
  EXPECT_EQ(face->Release(), 3);
  EXPECT_EQ(component->Release(), 2);
  EXPECT_EQ(component->Release(), 1);
  EXPECT_EQ(component->Release(), 0);
}

TEST(NavcoreInitTest, NullManagersAreRefusedAndTheServiceComesAndGoes) {
  auto* navcore = new ComObject<Navcore>();
  componenttest::FakePlugbay manager;
  // Each null manager must throw ArgumentNullException with the exact message text.
  const std::vector<std::pair<std::function<void()>, const char*>> refusals = {
      {[&] { navcore->Init(nullptr, ""); }, "Init 参数manager不能为空 "},
      {[&] { navcore->Uninit(nullptr); }, "Uninit 参数manager不能为空 "},
  };
  for (const auto& [call, message] : refusals) {
    try {
      call();
      ADD_FAILURE() << "no exception for " << message;
    } catch (const Dorvik::ArgumentNullException& e) {
      EXPECT_EQ(e.GetMessageText(), message);
      EXPECT_EQ(e.GetTypeName(), "Dorvik::ArgumentNullException");
    }
  }
  EXPECT_TRUE(manager.services.empty());
  // Init registers the component under "Navcore" with the manager, whatever text is passed, and
  // Uninit removes it.
  navcore->Init(&manager, "ignored");
  ASSERT_EQ(manager.services.count("Navcore"), 1u);
  EXPECT_EQ(manager.services["Navcore"], static_cast<IComponent*>(navcore));
  navcore->Uninit(&manager);
  EXPECT_TRUE(manager.services.empty());
  navcore->Release();
}

TEST(NavcoreInitTest, SetCloseModeKeepsTheValueOnlyForKindOne) {
  auto* navcore = new ComObject<Navcore>();
  struct Case {
    std::int32_t value, kind, stored;
  };
  // Traced from the table: kind 1 stores the value (5, then -1), kind 0 gives 0, and kinds 2 and
  // -4 leave the stored value as it was.
  for (const Case& c : std::vector<Case>{{5, 1, 5}, {9, 0, 0}, {5, 1, 5}, {7, 2, 5}, {-1, 1, -1}, {3, -4, -1}}) {
    navcore->SetCloseMode(c.value, c.kind);
    EXPECT_EQ(navcore->CloseMode(), c.stored) << c.value << " kind " << c.kind;
  }
  navcore->Release();
}

// Every operation is harmless without a view: before InitCefObject, after
// an empty address, after a refused creation and after CloseBrowser.
void ExpectNoView(Navcore* navcore) {
  // With no view, every navigation and GetUrl fail or come back empty, while ResizeBrowser still
  // returns true.
  EXPECT_FALSE(navcore->LoadUrl("http://a.example/"));
  EXPECT_FALSE(navcore->GoForward());
  EXPECT_FALSE(navcore->GoBack());
  EXPECT_FALSE(navcore->Reload());
  EXPECT_FALSE(navcore->StopLoad());
  EXPECT_TRUE(navcore->ResizeBrowser(0));
  EXPECT_FALSE(navcore->ShowDevTools(nullptr));
  EXPECT_EQ(navcore->GetUrl(), "");
  navcore->ForwardToHandler();
  navcore->SetFocus();
}

TEST_F(NavcoreTest, OperationsWithoutAViewDoNothing) {
  ExpectNoView(navcore);
  // Without a handler there is nothing to close, so CloseBrowser returns false.
  EXPECT_FALSE(navcore->CloseBrowser()) << "no handler";

  // An empty address fails before any handler or view is made.
  EXPECT_FALSE(navcore->InitCefObject(host.hwnd(), "", true, 0));
  EXPECT_EQ(Handler(), nullptr) << "an empty address makes no handler";
  EXPECT_TRUE(platform.created.empty());

  platform.refuse = true;
  // A refused creation returns false, but the handler it made stays.
  EXPECT_FALSE(navcore->InitCefObject(host.hwnd(), "http://a.example/", true, 0));
  EXPECT_NE(Handler(), nullptr) << "a refused creation keeps its handler";
  ExpectNoView(navcore);
}

TEST_F(NavcoreTest, InitCefObjectAsksForAViewBelowTheTopOffset) {
  // With the host 800 by 600 and a top offset of 40, the view is asked for at (0, 40, 800, 600).
  auto view = Open(40);
  ASSERT_EQ(platform.created.size(), 1u);
  const auto& made = platform.created[0];
  EXPECT_EQ(made.parent, host.hwnd());
  EXPECT_EQ(made.url, "http://a.example/start");
  EXPECT_EQ((std::vector<int>{made.rect.left, made.rect.top, made.rect.right, made.rect.bottom}),
            (std::vector<int>{0, 40, 800, 600}));
  EXPECT_TRUE(made.settings.fileAccessFromFileUrls);
  EXPECT_EQ(made.settings.userStyleSheetAddress, navcore::ScrollBarStyleSheetAddress());
  EXPECT_EQ(made.handler, Handler());
  EXPECT_EQ(Handler()->HostWindow(), host.hwnd());
  EXPECT_EQ(host.Seen(), (Pairs{{navcore::kMsgBrowserReady, 0}, {navcore::kMsgBrowserCreated, 0}}))
      << "11042 is sent at once, 11029 posted";

  EXPECT_TRUE(navcore->LoadUrl("http://a.example/b"));
  EXPECT_TRUE(navcore->GoBack());
  EXPECT_TRUE(navcore->GoForward());
  EXPECT_TRUE(navcore->Reload());
  EXPECT_TRUE(navcore->StopLoad());
  // Kind 1 leaves the view in place; kind 2 places it again below the offset, which is the single
  // "place" call in the list.
  EXPECT_TRUE(navcore->ResizeBrowser(1));
  EXPECT_TRUE(navcore->ResizeBrowser(2));
  EXPECT_EQ(navcore->GetUrl(), "http://a.example/page");
  EXPECT_EQ(view->calls, (std::vector<std::string>{"load http://a.example/b", "back", "forward", "reload", "stop",
                                                   "place 0,40,800,600"}))
      << "a minimised host (kind 1) leaves the view where it is";

  RecordingWindow target("NavcoreTestTarget", "target");
  // The dev-tools address, which the fake builds from its URL, is sent to the given target window.
  EXPECT_TRUE(navcore->ShowDevTools(target.hwnd()));
  ASSERT_EQ(target.messages.size(), 1u);
  EXPECT_EQ(target.messages[0].msg, navcore::kMsgDevToolsAddress);
  EXPECT_EQ(target.messages[0].text, "inspector:http://a.example/page");

  // After CloseBrowser the component acts as if it had no view.
  EXPECT_TRUE(navcore->CloseBrowser());
  ExpectNoView(navcore);
}

TEST_F(NavcoreTest, ASecondInitReplacesTheHandler) {
  Open();
  auto first = Handler();
  // The count was reset in SetUp, so after two Opens it is 2.
  Open();
  EXPECT_NE(Handler(), first);
  EXPECT_EQ(platform.created.size(), 2u);
  EXPECT_EQ(navcore::CreatedBrowserCount(), 2);
}

TEST_F(NavcoreTest, SetFocusOffTheUiThreadComesBackToIt) {
  auto view = Open();
  // The call from another thread gives the view no focus; it is delivered when the UI thread
  // pumps, and focus is then given on that thread.
  std::thread other([&] { navcore->SetFocus(); });
  other.join();
  EXPECT_TRUE(view->calls.empty()) << "not given on the other thread";
  win::PumpMessages();
  ASSERT_EQ(view->calls, std::vector<std::string>{"focus"});
  EXPECT_EQ(view->focusThread, std::this_thread::get_id());
}

TEST_F(NavcoreTest, SixteenFailuresShowTheEscapedErrorPageAndATitleStartsAgain) {
  auto view = Open();
  host.Seen();
  host.messages.clear();
  // The tags in this address check that the error page escapes the address it shows.
  const std::string failed = "http://127.0.0.1:9/<b>x</b>";
  Handler()->OnLoadStart(failed);
  // The first 15 failures each reload the failed address; the 16th failure shows the error page
  // instead.
  for (int i = 0; i < 15; ++i) {
    Handler()->OnLoadError(*view, {-102, "Connection refused", failed});
    Handler()->OnLoadStart(failed);
  }
  EXPECT_EQ(view->calls, std::vector<std::string>(15, "load " + failed)) << "reloads load the failed address";
  Handler()->OnLoadError(*view, {-102, "Connection refused", failed});
  EXPECT_EQ(view->calls.back(), "error-page " + failed);
  EXPECT_EQ(view->errorPage.find("<b>"), std::string::npos);
  EXPECT_NE(view->errorPage.find("&lt;b&gt;x&lt;/b&gt; with error Connection refused (-102)"), std::string::npos);
  EXPECT_EQ(host.Seen(), (Pairs{{navcore::kMsgLoadState, 1}, {navcore::kMsgLoadState, 1}}))
      << "only the first attempt and the first reload report a start";

  view->calls.clear();
  // After the error page starts its own load, a failure with code -3 neither reloads nor shows
  // anything.
  Handler()->OnLoadBegun();  // the error page's own load
  Handler()->OnLoadError(*view, {-3, "stopped", failed});
  EXPECT_TRUE(view->calls.empty()) << "a stop changes nothing";

  // A title change sets the reload count back to 0, so the next failure reloads again.
  Handler()->OnTitleChange("标题");
  EXPECT_EQ(Handler()->Rules().ReloadCount(), 0);
  Handler()->OnLoadError(*view, {-2, "failed", failed});
  EXPECT_EQ(view->calls, std::vector<std::string>{"load " + failed});
}

TEST_F(NavcoreTest, LoadsAndTitlesReachTheHost) {
  auto view = Open();
  host.Seen();
  host.messages.clear();
  // The six messages traced: back and forward availability, a started load, an ended load, the
  // title (its lParam is the title buffer, so the expected pair takes it from the record) and
  // kMsgDownloadStarting.
  Handler()->OnLoadingStateChange(true, true, false);
  Handler()->OnLoadStart("about:blank");
  Handler()->OnLoadEnd(*view, "about:blank", true);
  Handler()->OnLoadStart("http://a.example/");
  Handler()->OnLoadEnd(*view, "http://a.example/", true);
  Handler()->OnTitleChange("作业 <1>");
  Pairs seen = host.Seen();
  ASSERT_EQ(host.messages.size(), 6u);
  EXPECT_EQ(seen, (Pairs{{navcore::kMsgCanGoBack, 1},
                                {navcore::kMsgCanGoForward, 0},
                                {navcore::kMsgLoadState, 1},
                                {navcore::kMsgLoadState, 0},
                                {navcore::kMsgTitleChanged, host.messages[4].lParam},
                                {navcore::kMsgDownloadStarting, 0}}));
  EXPECT_EQ(host.messages[4].text, "作业 <1>");
  // Only the load that ends on a real address asks the view to repaint.
  EXPECT_EQ(view->calls, std::vector<std::string>{"invalidate"}) << "about:blank repaints nothing";

  // With the host gone only the unconditional posts are tried.
  RecordingWindow other("NavcoreTestOther", "other");
  // The new host handle names no window, so nothing sent to it can reach any window, including
  // "other".
  Handler()->SetHostWindow(reinterpret_cast<HWND>(0x7fff0001));
  Handler()->OnTitleChange("x");
  Handler()->OnLoadingStateChange(false, false, false);
  EXPECT_TRUE(other.Seen().empty());
}

TEST_F(NavcoreTest, ASubframesEndIsReportedAsTheMainFramesIs) {
  struct Case {
    const char* url;
    int failuresBefore;
    bool reported;
  };
  // A subframe's end is reported like the main frame's unless the address is about:blank or a
  // failure came before it; every case counts as a normal end.
  const std::vector<Case> cases = {
      {"http://a.example/frame.html", 0, true},
      {"about:blank", 0, false},
      {"http://a.example/frame.html", 1, false},
  };
  const std::string failing = "http://a.example/start";
  for (const Case& c : cases) {
    // Each case opens a fresh view and handler, and the state from earlier cases is cleared before
    // the end is played.
    auto view = Open();
    Handler()->OnLoadStart(failing);
    for (int i = 0; i < c.failuresBefore; ++i) Handler()->OnLoadError(*view, {-102, "refused", failing});
    host.Seen();
    host.messages.clear();
    view->calls.clear();
    Handler()->OnLoadEnd(*view, c.url, false);
    EXPECT_EQ(host.Seen(), c.reported ? (Pairs{{navcore::kMsgLoadState, 0}}) : Pairs{}) << c.url;
    EXPECT_EQ(view->calls, c.reported ? std::vector<std::string>{"invalidate"} : std::vector<std::string>{})
        << c.url;
    EXPECT_TRUE(Handler()->Rules().LastLoadEndedNormally()) << c.url;
  }
}

TEST_F(NavcoreTest, AFailureOfAnAddressLeftBehindReloadsNothing) {
  auto view = Open();
  const std::string left = "http://127.0.0.1:9/left.html";
  const std::string next = "http://a.example/next.html";
  // LoadUrl records "load left", and left's own failure then reloads it, giving a second "load
  // left".
  ASSERT_TRUE(navcore->LoadUrl(left));
  Handler()->OnLoadError(*view, {-102, "refused", left});
  EXPECT_EQ(view->calls, (std::vector<std::string>{"load " + left, "load " + left})) << "its own failure reloads";

  // The teacher asks for another page while the next failure is on its way.
  ASSERT_TRUE(navcore->LoadUrl(next));
  view->calls.clear();
  // Left's failure arrives after next was asked for, so left is not loaded over next, although the
  // failure still counts.
  Handler()->OnLoadError(*view, {-102, "refused", left});
  EXPECT_TRUE(view->calls.empty()) << "the left address was loaded over the new page";
  EXPECT_EQ(Handler()->Rules().ReloadCount(), 1) << "the late failure counted";

  // Asked for without an address (back, forward, reload, stop): no failure
  // counts until WebKit begins the load.
  struct Step {
    std::function<bool()> ask;
    const char* what;
  };
  // For each step without an address, a failure before OnLoadBegun changes nothing; once the load
  // has begun, a failure reloads next.
  for (const Step& step : std::vector<Step>{{[&] { return navcore->GoBack(); }, "back"},
                                            {[&] { return navcore->GoForward(); }, "forward"},
                                            {[&] { return navcore->Reload(); }, "reload"},
                                            {[&] { return navcore->StopLoad(); }, "stop"}}) {
    ASSERT_TRUE(navcore->LoadUrl(next));
    ASSERT_TRUE(step.ask());
    view->calls.clear();
    Handler()->OnLoadError(*view, {-102, "refused", next});
    EXPECT_TRUE(view->calls.empty()) << step.what;
    Handler()->OnLoadBegun();
    Handler()->OnLoadError(*view, {-102, "refused", next});
    EXPECT_EQ(view->calls, std::vector<std::string>{"load " + next}) << step.what;
  }

  // The start address after a lost web process is the load in progress.
  view->url = "http://other.example/";
  view->calls.clear();
  // After a lost web process, a failure of kDefaultStartupAddress reloads it: one load for the
  // lost process and one for the failure.
  Handler()->OnRenderProcessTerminated(*view);
  Handler()->OnLoadError(*view, {-102, "refused", navcore::kDefaultStartupAddress});
  EXPECT_EQ(view->calls, (std::vector<std::string>{std::string("load ") + navcore::kDefaultStartupAddress,
                                                   std::string("load ") + navcore::kDefaultStartupAddress}));
}

TEST_F(NavcoreTest, KeysPostTheirMessagesAndSpaceStaysInFields) {
  Open();
  host.Seen();
  host.messages.clear();
  struct Case {
    web::KeyEventType type;
    int key;
    bool editable;
    bool swallowed;
  };
  // Three cases are swallowed (key-up 0x7B, 0x74, and 0x20 outside a field), but only two messages
  // reach the host; 0x20 typed in an editable field passes through.
  const std::vector<Case> cases = {
      {web::KeyEventType::kRawKeyDown, 0x7B, false, false}, {web::KeyEventType::kKeyUp, 0x7B, false, true},
      {web::KeyEventType::kRawKeyDown, 0x74, false, true},  {web::KeyEventType::kRawKeyDown, 0x20, false, true},
      {web::KeyEventType::kRawKeyDown, 0x20, true, false},  {web::KeyEventType::kRawKeyDown, 0x41, false, false},
  };
  for (const Case& c : cases) {
    web::KeyEvent event;
    event.type = c.type;
    event.windowsKeyCode = c.key;
    event.focusOnEditableField = c.editable;
    EXPECT_EQ(Handler()->OnPreKeyEvent(event), c.swallowed) << c.key;
  }
  EXPECT_EQ(host.Seen(), (Pairs{{navcore::kMsgShowDevTools, 0}, {navcore::kMsgReload, 0}}));
}

TEST_F(NavcoreTest, TheFirstConsoleMessageMakesTheLogAndTellsTheHostOnce) {
  Open();
  host.Seen();
  host.messages.clear();
  // Two console lines go to one log file under HOME/.cache/brelo, in ConsoleLogLine's form, and
  // the host is told only once, with kWmCommand and lParam 0.
  Handler()->OnConsoleMessage("one", "http://a.example/a.js", 3);
  Handler()->OnConsoleMessage("二", "http://a.example/b.js", 4);
  std::string path = std::string(std::getenv("HOME")) + "/.cache/brelo/console.log";
  EXPECT_EQ(Handler()->ConsoleLogPath(), path);
  EXPECT_EQ(testenv::ReadFile(path), navcore::ConsoleLogLine("one", "http://a.example/a.js", 3) +
                                         navcore::ConsoleLogLine("二", "http://a.example/b.js", 4));
  EXPECT_EQ(host.Seen(), (Pairs{{kWmCommand, 0}}));
}

TEST_F(NavcoreTest, PopupsLeaveForTheDesktopOnlyAsWebOrMailAddresses) {
  Open();
  std::vector<std::string> opened;
  // The desktop opener is replaced by a recorder, so no address really leaves the process.
  navcore::SetAddressOpener([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  for (const char* url : {"file:///etc/passwd", "http://a.example/x", "javascript:alert(1)", "mailto:t@a.example",
                          "vnd.unknown:run"}) {
    Handler()->OnBeforePopup(url);
  }
  navcore::SetAddressOpener(nullptr);
  // Of the five pop-up addresses, only the http and mailto ones are handed on.
  EXPECT_EQ(opened, (std::vector<std::string>{"http://a.example/x", "mailto:t@a.example"}));
  // An external protocol request is refused.
  EXPECT_FALSE(Handler()->OnProtocolExecution("vnd.unknown:run"));
}

class RecordingDialogCallback final : public web::JsDialogCallback {
 public:
  void Continue(bool ok, const std::string& text) override { answers.push_back((ok ? "ok:" : "cancel:") + text); }
  std::vector<std::string> answers;
};

TEST_F(NavcoreTest, ScriptDialogsGoThroughTheNoticeBoxOverTheTopLevelWindow) {
  RecordingWindow top("NavcoreTestTop", "top");
  // The view's parent is a child of "top", and each dialog is shown over top, not over the view's
  // own parent.
  RecordingWindow page("NavcoreTestPage", "page", top.hwnd());
  ASSERT_TRUE(navcore->InitCefObject(page.hwnd(), "http://a.example/", true, 0));

  struct Run {
    HWND owner;
    std::string text, origin, defaultPrompt;
    int mode;
  };
  std::vector<Run> runs;
  unsigned answer = 1;
  // The runner records its arguments, hands back "typed" as the entered text, and returns whatever
  // answer the current case sets.
  navcore::SetNoticeBoxRunner([&](std::string& typed, HWND owner, const std::string& text, const std::string& origin,
                                  int mode, const std::string& defaultPrompt) {
    runs.push_back({owner, text, origin, defaultPrompt, mode});
    typed = "typed";
    return answer;
  });
  struct Case {
    web::JsDialogKind kind;
    unsigned answer;
    std::vector<std::string> answers;
  };
  // Traced from the table: an alert gives no answer; a confirm gives ok for 1 and cancel for 2; a
  // prompt gives ok with the typed text for 1 and cancel for 0.
  const std::vector<Case> cases = {
      {web::JsDialogKind::kAlert, 1, {}},
      {web::JsDialogKind::kConfirm, 1, {"ok:"}},
      {web::JsDialogKind::kConfirm, 2, {"cancel:"}},
      {web::JsDialogKind::kPrompt, 1, {"ok:typed"}},
      {web::JsDialogKind::kPrompt, 0, {"cancel:"}},
  };
  for (const Case& c : cases) {
    answer = c.answer;
    auto callback = std::make_shared<RecordingDialogCallback>();
    EXPECT_TRUE(Handler()->OnJSDialog("http://a.example/", c.kind, "问题?", "默认", callback));
    EXPECT_EQ(callback->answers, c.answers) << static_cast<int>(c.kind) << " answer " << c.answer;
  }
  navcore::SetNoticeBoxRunner(nullptr);
  ASSERT_EQ(runs.size(), cases.size());
  // The modes passed to the runner are 0 for the alert, 1 for the confirm and 8192 for the prompt.
  EXPECT_EQ((std::vector<int>{runs[0].mode, runs[1].mode, runs[3].mode}), (std::vector<int>{0, 1, 8192}));
  for (const Run& run : runs) {
    EXPECT_EQ(run.owner, top.hwnd());
    EXPECT_EQ(run.text, "问题?");
    EXPECT_EQ(run.origin, "http://a.example/");
    EXPECT_EQ(run.defaultPrompt, "默认");
  }
}

class RecordingDownloadCallback final : public web::DownloadCallback {
 public:
  void Continue(const std::string& path) override { calls.push_back("continue " + path); }
  void Cancel() override { calls.push_back("cancel"); }
  std::vector<std::string> calls;
};

web::DownloadItem Item(std::int64_t total) {
  web::DownloadItem item;
  item.id = 1;
  item.url = "http://a.example/f.zip";
  item.suggestedName = "f.zip";
  item.totalBytes = total;
  // An unknown size (zero or less) is given as percent -1.
  item.percentComplete = total > 0 ? 0 : -1;
  return item;
}

class NavcoreDownloadTest : public NavcoreTest {
 protected:
  void SetUp() override {
    NavcoreTest::SetUp();
    // Downloads are handed to the fake task library. NAVCORE_TEST_FETCHTASK chooses how it
    // answers, and it writes its calls to HOME/fetchtask.calls.
    navcore::SetDownloadTaskLibrary(testenv::BuildPath(NAVCORE_FAKE_FETCHTASK));
    home = std::getenv("HOME");
  }
  void TearDown() override {
    navcore::SetDownloadTaskLibrary("");
    // The mode variable is removed, so it cannot reach later cases.
    unsetenv("NAVCORE_TEST_FETCHTASK");
    NavcoreTest::TearDown();
  }
  std::string home;
};

TEST_F(NavcoreDownloadTest, AnAcceptedDownloadIsHandedToTheHostWithoutAManager) {
  Open();
  host.Seen();
  host.messages.clear();
  auto callback = std::make_shared<RecordingDownloadCallback>();
  Handler()->OnBeforeDownload(Item(3000), callback);
  // The task is given the URL and size joined by "|", and is then released.
  EXPECT_EQ(testenv::ReadFile(home + "/fetchtask.calls"), "http://a.example/f.zip|3000\nreleased\n")
      << "the task object is released after the call";
  // The download continues to HOME plus the suggested name.
  EXPECT_EQ(callback->calls, std::vector<std::string>{"continue " + home + "/f.zip"});
  auto seen = host.Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, navcore::kMsgDownloadStarting);
  EXPECT_EQ(seen[1].first, navcore::kMsgDownloadHandOff);
  EXPECT_EQ(seen[2].first, navcore::kMsgDownloadTaken);
  // The hand-off sent to the host carries the URL, save path, size, host window and a nonzero
  // start time.
  const auto& record = host.messages[1].handOff;
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->flag);
  EXPECT_EQ(record->url, "http://a.example/f.zip");
  EXPECT_EQ(record->savePath, home + "/f.zip");
  EXPECT_EQ(record->totalBytes, 3000);
  EXPECT_EQ(record->hostWindow, host.hwnd());
  EXPECT_NE(record->startTime, 0);
}

TEST_F(NavcoreDownloadTest, TheManagerWindowGetsRecordsAsCopies) {
  // A window with the manager's class and title makes the records go to it, as WM_COPYDATA copies,
  // rather than to the host.
  RecordingWindow manager(navcore::kDownloadManagerClass, navcore::kDownloadManagerTitle);
  Open();
  host.Seen();
  host.messages.clear();
  auto callback = std::make_shared<RecordingDownloadCallback>();
  Handler()->OnBeforeDownload(Item(0), callback);
  web::DownloadItem item = Item(0);
  item.receivedBytes = 1234;
  item.currentSpeed = 99;
  // Progress carries the speed, the received bytes, percent -1 for an unknown size, and the same
  // start time as the hand-off.
  Handler()->OnDownloadUpdated(item, callback);
  item.isComplete = true;
  Handler()->OnDownloadUpdated(item, callback);

  auto seen = manager.Seen();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].first, navcore::kMsgDownloadHandOff);
  ASSERT_TRUE(manager.messages[0].handOff);
  EXPECT_EQ(manager.messages[0].handOff->savePath, home + "/f.zip");
  EXPECT_EQ(seen[1].first, navcore::kMsgDownloadProgress);
  ASSERT_TRUE(manager.messages[1].progress);
  EXPECT_EQ(manager.messages[1].progress->speed, 99);
  EXPECT_EQ(manager.messages[1].progress->percent, -1);
  EXPECT_EQ(manager.messages[1].progress->receivedBytes, 1234);
  EXPECT_EQ(manager.messages[1].progress->startTime, manager.messages[0].handOff->startTime);
  EXPECT_EQ(seen[3].first, navcore::kMsgDownloadDone) << "unknown size: the end is told apart";
  // The end message carries the received byte count in wParam.
  EXPECT_EQ(manager.messages[3].wParam, 1234u);
  EXPECT_EQ(host.Seen(), (Pairs{{navcore::kMsgDownloadStarting, 0},
                                {navcore::kMsgCloseItem, 0},
                                {navcore::kMsgDownloadTaken, 0}}))
      << "11025 is sent when the download ends; 11046 was posted";

  // A known size ends without 2048; the stored callback is what
  // ForwardToHandler cancels.
  manager.messages.clear();
  // With size 10 complete at 100 percent, only a progress message is sent, and this callback
  // becomes the stored one.
  web::DownloadItem known = Item(10);
  known.percentComplete = 100;
  known.isComplete = true;
  auto second = std::make_shared<RecordingDownloadCallback>();
  Handler()->OnDownloadUpdated(known, second);
  EXPECT_EQ(manager.Seen(), (Pairs{{navcore::kMsgDownloadProgress, manager.messages[0].lParam}}));
  navcore->ForwardToHandler();
  EXPECT_EQ(second->calls, std::vector<std::string>{"cancel"});
}

TEST_F(NavcoreDownloadTest, ARefusedOrMissingTaskCancelsTheDownload) {
  struct Case {
    const char* mode;
    bool closeAfterDownload;
    Pairs seen;
  };
  // "refuse" tells the host kMsgCloseItem only when closing after the download is on; with "none"
  // the host gets only kMsgDownloadStarting.
  const std::vector<Case> cases = {
      {"refuse", true, {{navcore::kMsgDownloadStarting, 0}, {navcore::kMsgCloseItem, 0}}},
      {"refuse", false, {{navcore::kMsgDownloadStarting, 0}}},
      {"none", true, {{navcore::kMsgDownloadStarting, 0}}},
  };
  for (const Case& c : cases) {
    setenv("NAVCORE_TEST_FETCHTASK", c.mode, 1);
    // Each case runs its own InitCefObject, so its close-after-download setting is the one in
    // force.
    ASSERT_TRUE(navcore->InitCefObject(host.hwnd(), "http://a.example/", c.closeAfterDownload, 0));
    host.Seen();
    host.messages.clear();
    auto earlier = std::make_shared<RecordingDownloadCallback>();
    // A download already under way must not be cancelled when a new one fails.
    Handler()->OnDownloadUpdated(Item(5), earlier);
    auto callback = std::make_shared<RecordingDownloadCallback>();
    Handler()->OnBeforeDownload(Item(5), callback);
    EXPECT_EQ(callback->calls, std::vector<std::string>{"cancel"}) << c.mode;
    EXPECT_TRUE(earlier->calls.empty()) << "a running download is left alone";
    EXPECT_EQ(host.Seen(), c.seen) << c.mode << " " << c.closeAfterDownload;
  }
}

TEST_F(NavcoreTest, RequestsAndProcessMessages) {
  Open();
  // The brelo-test request page echoes the headers and body as HTML-escaped text.
  web::ResourceRequest request{"brelo-test://tests/request", "POST", {{"X-A", "<i>"}}, std::string("a&b")};
  auto response = Handler()->GetResourceHandler(request);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->mimeType, "text/html");
  EXPECT_NE(response->data.find("X-A: &lt;i&gt;"), std::string::npos) << response->data;
  EXPECT_NE(response->data.find("Bytes: a&amp;b"), std::string::npos);
  // A different path or scheme gets no handler.
  EXPECT_FALSE(Handler()->GetResourceHandler({"brelo-test://tests/other.html", "GET", {}, std::nullopt}));
  EXPECT_FALSE(Handler()->GetResourceHandler({"http://tests/request.html", "GET", {}, std::nullopt}));

  // The focus-change message is handled; the console message is not.
  EXPECT_TRUE(Handler()->OnProcessMessageReceived("ClientRenderer.FocusedNodeChanged"));
  EXPECT_FALSE(Handler()->OnProcessMessageReceived("ClientRenderer.ConsoleMessage"));
  EXPECT_TRUE(Handler()->OnBeforeContextMenu());
  EXPECT_TRUE(Handler()->OnDragEnter(true));
  EXPECT_FALSE(Handler()->OnDragEnter(false));
}

TEST_F(NavcoreTest, ALostWebProcessBringsBackTheStartupAddress) {
  auto view = Open();
  // The first address brings no reload, while the second loads kDefaultStartupAddress.
  for (const char* url : {"HTTP://WWW.BRELO.EXAMPLE/home", "http://other.example/"}) {
    view->url = url;
    view->calls.clear();
    Handler()->OnRenderProcessTerminated(*view);
    bool reloaded = !view->calls.empty();
    EXPECT_EQ(reloaded, std::string(url).find("other") != std::string::npos) << url;
  }
  EXPECT_EQ(view->calls, std::vector<std::string>{std::string("load ") + navcore::kDefaultStartupAddress});
}

TEST_F(NavcoreTest, CloseAndPopupsFollowTheMainView) {
  auto view = Open();
  auto popup = std::make_shared<FakeView>(8);
  popup->popup = true;
  Handler()->OnAfterCreated(popup);
  host.Seen();
  host.messages.clear();
  // Closing a pop-up while two views exist doesn't close the handler, and the main view stays.
  EXPECT_TRUE(Handler()->DoClose(popup.get())) << "two views made: not the last";
  EXPECT_FALSE(Handler()->IsClosing());
  Handler()->OnBeforeClose(popup.get());
  EXPECT_EQ(Handler()->MainBrowser(), view);
  // Closing the main view sets the handler to closing, tells the view its parent will close, and
  // sends kMsgCloseItem to the host.
  EXPECT_TRUE(Handler()->DoClose(view.get()));
  EXPECT_TRUE(Handler()->IsClosing());
  EXPECT_EQ(view->calls, std::vector<std::string>{"parent-closing"});
  EXPECT_EQ(host.Seen(), (Pairs{{navcore::kMsgCloseItem, 0}}));
  EXPECT_FALSE(navcore->CloseBrowser()) << "already closing";
  // OnBeforeClose for the main view clears it.
  Handler()->OnBeforeClose(view.get());
  EXPECT_EQ(Handler()->MainBrowser(), nullptr);
}

}  // namespace
