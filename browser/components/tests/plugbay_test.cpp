// The component manager through libplugbay.so's export, with the test
// component libraries: creation tables, component lists and their
// refusals, the service registry, unloading, and the event manager.
#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <functional>
#include <unistd.h>

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/ievent_manager.h"
#include "browser/components/tests/component_test_support.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"

namespace {

using componenttest::Journal;
using componenttest::PlugbayLibrary;
using componenttest::TestComponentDir;
using componenttest::WriteList;

// Maps a bare component name to its shared library in the test component folder, so "TestAlpha"
// becomes TestComponentDir() + "/libTestAlpha.so"; the same path is used for dlopen and for the
// IsLoaded checks.
std::string ComponentPath(const std::string& name) { return TestComponentDir() + "/lib" + name + ".so"; }

// {6F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0}: an id nothing answers.
constexpr Dorvik::GUID kOtherId = {0x6F1E2D3C, 0x4B5A, 0x4968, {0x87, 0x76, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

// Each test gets a fresh manager from libplugbay's export, made around the fixture's journal,
// which is also where the test components write their Init, Uninit and Destroyed lines.
class ComponentManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The lists name libraries beside the program: here, the test ones.
    Helper::SetProcessContext("", TestComponentDir());
    // A null export means the library could not be used at all, so the test stops here rather than
    // calling NewManager through it.
    ASSERT_NE(library.createObject, nullptr);
    manager = library.NewManager(&journal);
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    // A test that releases the manager itself sets it to null and is skipped here; otherwise this
    // Release must be the last one and return 0, so a test that keeps an extra reference fails
    // here.
    if (manager) {
      EXPECT_EQ(manager->Release(), 0);
    }
    // Undoes SetUp's process context only after the manager is gone, so the next test starts from
    // none.
    Helper::ClearProcessContext();
  }

  // Init's exception as "type: message", or "" when none came.
  std::string InitFailure(const std::string& listPath) {
    // Returns "" when Init succeeds; lastErrorCode is only written when an exception comes, so it
    // is meaningful only after a non-empty result.
    try {
      manager->Init(listPath);
    } catch (Dorvik::Exception& e) {
      lastErrorCode = e.GetErrorCode();
      return e.GetTypeName() + ": " + e.GetMessageText();
    }
    return "";
  }

  PlugbayLibrary library;
  Journal journal;
  IPlugbay* manager = nullptr;
  // Starts at -1 and is never reset between calls, so each check of it must follow a failing
  // InitFailure.
  int lastErrorCode = -1;
};

// CreateObject of every library, and QueryInterface of what it made.
TEST_F(ComponentManagerTest, CreateObjectAndQueryInterfaceOfEachLibrary) {
  // The library to open and the one id its CreateObject is expected to answer.
  struct Library {
    std::string path;
    const Dorvik::GUID* ownId;
  };
  const Library libraries[] = {
      {componenttest::ProgramDir() + "/libplugbay.so", &IID_IPlugbay},
      {ComponentPath("TestAlpha"), &IID_IComponent},
      {ComponentPath("TestBeta"), &IID_IComponent},
  };
  // For each library, CreateObject must refuse IUnknown and an unknown id without touching the out
  // pointer, reject a null out pointer, and only then make an object for its own id.
  for (const Library& lib : libraries) {
    SCOPED_TRACE(lib.path);
    void* module = dlopen(lib.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto create = reinterpret_cast<CreateObjectFunction>(dlsym(module, "CreateObject"));
    ASSERT_NE(create, nullptr);

    // A non-null value no call should write, so a CreateObject that stores anything, even null, on
    // refusal fails the comparison.
    void* sentinel = reinterpret_cast<void*>(0x1234);
    void* object = sentinel;
    EXPECT_EQ(create(&Dorvik::IID_IUnknown, &object), Dorvik::E_NOINTERFACE);
    EXPECT_EQ(object, sentinel);
    EXPECT_EQ(create(&kOtherId, &object), Dorvik::E_NOINTERFACE);
    EXPECT_EQ(object, sentinel);
    EXPECT_EQ(create(lib.ownId, nullptr), Dorvik::E_INVALIDARG);

    ASSERT_EQ(create(lib.ownId, &object), Dorvik::S_OK);
    auto* unknown = static_cast<Dorvik::IUnknown*>(object);
    struct Query {
      const Dorvik::GUID* id;
      Dorvik::HRESULT expected;
    };
    const Query queries[] = {{lib.ownId, Dorvik::S_OK}, {&Dorvik::IID_IUnknown, Dorvik::S_OK},
                             {&kOtherId, Dorvik::E_NOINTERFACE}, {&IID_IEventManager, Dorvik::E_NOINTERFACE}};
    // One reference comes from CreateObject and each successful query adds one: two successes make
    // 3, the AddRef below returns 4, and the loop then expects Release to return 3, 2, 1 and 0.
    long count = 1;
    for (const Query& q : queries) {
      void* view = sentinel;
      EXPECT_EQ(unknown->QueryInterface(*q.id, &view), q.expected);
      if (q.expected == Dorvik::S_OK) {
        EXPECT_EQ(view, object);
        ++count;
      } else {
        // Unlike a refused CreateObject, a refused QueryInterface must clear the out pointer to
        // null.
        EXPECT_EQ(view, nullptr);
      }
    }
    EXPECT_EQ(unknown->QueryInterface(*lib.ownId, nullptr), Dorvik::E_INVALIDARG);
    EXPECT_EQ(unknown->AddRef(), count + 1);  // the null query counted nothing
    for (long left = count; left >= 0; --left) EXPECT_EQ(unknown->Release(), left);
    // Closed only after the count reached 0, so no live object still runs code from the module.
    dlclose(module);
  }
}

// TestRefusing does export CreateObject but answers IComponent with E_NOINTERFACE; the list test
// uses it for the creation failure that comes after a good component.
TEST_F(ComponentManagerTest, ARefusingLibraryCreatesNothing) {
  void* module = dlopen(ComponentPath("TestRefusing").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto create = reinterpret_cast<CreateObjectFunction>(dlsym(module, "CreateObject"));
  ASSERT_NE(create, nullptr);
  void* object = nullptr;
  EXPECT_EQ(create(&IID_IComponent, &object), Dorvik::E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  dlclose(module);
}

struct ListCase {
  const char* name;
  const char* xml;           // null: the list file does not exist
  // "" means Init must succeed; {list} is replaced by the path actually written.
  const char* failure;       // "type: message", {list} for the list's path
  // The journal lines Init must leave; the test also derives from them the Uninit and Destroyed
  // lines it expects afterwards.
  std::vector<std::string> journal;  // after Init
};

// Put in front of every list body that does not start with its own declaration.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

TEST_F(ComponentManagerTest, ListsLoadTheEnabledEntriesOrRefuseWithExactMessages) {
  // Only <component> elements with enable exactly "true" load: "True", "TRUE", "false" and a
  // missing enable load nothing, other element names are skipped, and attribute order does not
  // matter. A failure after a good entry keeps that entry's Init line, and a declared utf-16
  // encoding is not honoured.
  const std::vector<ListCase> cases = {
      {"capital True, no enable, false",
       "<config><component file=\"TestAlpha.dll\" enable=\"True\"/><component file=\"TestAlpha.dll\"/>"
       "<component file=\"TestAlpha.dll\" enable=\"false\"/><component file=\"TestAlpha.dll\" enable=\"TRUE\"/>"
       "</config>",
       "", {}},
      {"enabled ones in order with their arguments",
       "<config><other file=\"TestBeta.dll\" enable=\"true\"/>"
       "<component file=\"TestAlpha.dll\" enable=\"true\" arguments=\"config\\external.js\"/>"
       "<component file=\"sub\\..\\TestBeta.dll\" enable=\"false\"/>"
       "<component enable=\"true\" file=\"TestBeta.dll\"/></config>",
       "", {"Alpha.Init(config\\external.js)", "Beta.Init()"}},
      {"wrong root", "<components><component file=\"TestAlpha.dll\" enable=\"true\"/></components>",
       "Dorvik::Exception: 无效的XML文件", {}},
      {"missing file", nullptr, "Dorvik::ArgumentException: 参数configFileName指定的路径\"{list}\"无效", {}},
      {"empty file", "", "Dorvik::ArgumentException: 参数configFileName指定的路径\"{list}\"无效", {}},
      {"unterminated", "<config><component file=\"TestAlpha.dll\" enable=\"true\"/>",
       "Dorvik::ArgumentException: 参数configFileName指定的路径\"{list}\"无效", {}},
      {"two roots", "<config/><config/>", "Dorvik::ArgumentException: 参数configFileName指定的路径\"{list}\"无效",
       {}},
      {"not UTF-16 whatever it declares",
       "<?xml version=\"1.0\" encoding=\"utf-16\"?><config><component file=\"TestAlpha.dll\" enable=\"true\" "
       "arguments=\"中文\"/></config>",
       "", {"Alpha.Init(中文)"}},
      {"empty file name after a good one",
       "<config><component file=\"TestAlpha.dll\" enable=\"true\"/><component enable=\"true\"/>"
       "<component file=\"TestBeta.dll\" enable=\"true\"/></config>",
       "Dorvik::ArgumentException: fileName不能为空", {"Alpha.Init()"}},
      {"library missing after a good one",
       "<config><component file=\"TestAlpha.dll\" enable=\"true\"/>"
       "<component file=\"..\\test-components\\Missing.dll\" enable=\"true\"/></config>",
       "Dorvik::SystemException: 加载组件失败，路径：..\\test-components\\Missing.dll", {"Alpha.Init()"}},
      {"only .. parts", "<config><component file=\"..\\..\" enable=\"true\"/></config>",
       "Dorvik::SystemException: 加载组件失败，路径：..\\..", {}},
      {"no export after a good one",
       "<config><component file=\"TestAlpha.dll\" enable=\"true\"/>"
       "<component file=\"TestNoExport.dll\" enable=\"true\"/></config>",
       "Dorvik::SystemException: 获取TestNoExport.dll模块的CreateObject导出函数失败", {"Alpha.Init()"}},
      {"refusing after a good one",
       "<config><component file=\"TestAlpha.dll\" enable=\"true\"/>"
       "<component file=\"TestRefusing.dll\" enable=\"true\"/></config>",
       "Dorvik::Exception: 创建IComponent失败", {"Alpha.Init()"}},
  };
  // The first case uses SetUp's manager; every later one starts with a new manager because each
  // pass releases its own at the end.
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!manager) manager = library.NewManager(&journal);
    journal.lines.clear();
    std::string body = c.xml ? c.xml : "";
    // The missing-file case points at a path under the test root that is never written; an empty
    // body is written as is, a body starting with "<?" keeps its own declaration, and any other
    // body gets kHead.
    std::string path = !c.xml ? testenv::Root() + "/no-such-list.xml"
                              : WriteList(body.empty() || body.starts_with("<?") ? body : kHead + body);
    std::string expected = c.failure;
    // 6 is the length of "{list}", so only the placeholder is replaced.
    if (auto at = expected.find("{list}"); at != std::string::npos) expected.replace(at, 6, path);

    EXPECT_EQ(InitFailure(path), expected);
    // All three SystemException cases (missing library, a path of only .. parts, and a library
    // without the export) must carry ENOENT.
    if (expected.starts_with("Dorvik::SystemException")) {
      EXPECT_EQ(lastErrorCode, ENOENT);
    }
    // Registered before the list is read, whatever happened to the list.
    void* events = nullptr;
    // The EventManager service must be there even when Init threw, including when the file was
    // missing or malformed.
    ASSERT_NE(manager->GetService("EventManager"), nullptr);
    EXPECT_EQ(manager->GetService("EventManager")->QueryInterface(IID_IEventManager, &events), Dorvik::S_OK);
    // Gives back the reference QueryInterface added.
    static_cast<IEventManager*>(events)->Release();
    EXPECT_EQ(journal.lines, c.journal);

    // Whatever Init kept, Uninit ends and unloads.
    journal.lines.clear();
    manager->Uninit();
    // Includes libraries whose load or creation failed, so no failed entry leaves a mapping
    // behind.
    for (const char* name : {"TestAlpha", "TestBeta", "TestNoExport", "TestRefusing"}) {
      EXPECT_FALSE(componenttest::IsLoaded(ComponentPath(name))) << name;
    }
    // The expected lines are built from the Init lines' prefixes before the first dot: every
    // Uninit in Init order, then every Destroyed in the same order; for example
    // "Alpha.Init(config\\external.js)" and "Beta.Init()" give Alpha.Uninit, Beta.Uninit,
    // Alpha.Destroyed, Beta.Destroyed.
    std::vector<std::string> ended;
    for (const std::string& line : c.journal) {
      std::string who = line.substr(0, line.find('.'));
      ended.push_back(who + ".Uninit");
    }
    for (const std::string& line : c.journal) ended.push_back(line.substr(0, line.find('.')) + ".Destroyed");
    EXPECT_EQ(journal.lines, ended);
    // Set to null afterwards so TearDown skips it and the next case makes a new one.
    EXPECT_EQ(manager->Release(), 0);
    manager = nullptr;
  }
}

// Unlike the failing lists above, an empty name is refused before the EventManager service is
// registered.
TEST_F(ComponentManagerTest, AnEmptyListNameIsRefusedBeforeAnything) {
  EXPECT_EQ(InitFailure(""), "Dorvik::ArgumentException: 参数configFileName不能为空");
  EXPECT_EQ(manager->GetService("EventManager"), nullptr);
}

// An object of the first library outlives its component, held by the
// second: releasing all before unloading any keeps its code mapped until
// its last release (ASan and the unmapped code would see it otherwise).
TEST_F(ComponentManagerTest, UninitReleasesEveryComponentBeforeUnloadingAnyLibrary) {
  // The journal below shows the object Alpha provides outliving Alpha itself: it is destroyed only
  // when Beta, which holds it, goes.
  std::string list = WriteList(std::string(kHead) +
                               "<config><component file=\"TestAlpha.dll\" enable=\"true\" arguments=\"provide\"/>"
                               "<component file=\"TestBeta.dll\" enable=\"true\" arguments=\"hold:Alpha.Object\"/>"
                               "</config>");
  manager->Init(list);
  EXPECT_NE(manager->GetService("Alpha.Object"), nullptr);
  journal.lines.clear();
  manager->Uninit();
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"Alpha.Uninit", "Beta.Uninit", "Alpha.Destroyed",
                                                     "Alpha.Object.Destroyed", "Beta.Destroyed"}));
  EXPECT_FALSE(componenttest::IsLoaded(ComponentPath("TestAlpha")));
  EXPECT_FALSE(componenttest::IsLoaded(ComponentPath("TestBeta")));
  EXPECT_EQ(manager->GetService("Alpha.Object"), nullptr);  // its Uninit took it out
  EXPECT_EQ(manager->GetService("EventManager"), nullptr);  // released, so no longer named
  EXPECT_EQ(manager->GetService("Journal"), &journal);       // others' services stay
}

// A component's Uninit that throws still leaves nothing loaded behind it;
// the first exception reaches the caller at the end.
TEST_F(ComponentManagerTest, AnUninitThatThrowsPassesOnOnceEverythingIsUnloaded) {
  // Alpha and Beta both throw from Uninit; Gamma does not, and must still get its Uninit.
  std::string list = WriteList(std::string(kHead) +
                               "<config><component file=\"TestAlpha.dll\" enable=\"true\" arguments=\"throw-uninit\"/>"
                               "<component file=\"TestBeta.dll\" enable=\"true\" arguments=\"throw-uninit\"/>"
                               "<component file=\"TestGamma.dll\" enable=\"true\"/></config>");
  manager->Init(list);
  journal.lines.clear();
  std::string failure;
  try {
    manager->Uninit();
  } catch (Dorvik::Exception& e) {
    failure = e.GetTypeName() + ": " + e.GetMessageText();
  }
  EXPECT_EQ(failure, "Dorvik::NullException: Alpha stops badly");
  // Two throwing Uninits still let every Uninit run before any component is destroyed.
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"Alpha.Uninit", "Beta.Uninit", "Gamma.Uninit", "Alpha.Destroyed",
                                                     "Beta.Destroyed", "Gamma.Destroyed"}));
  for (const char* name : {"TestAlpha", "TestBeta", "TestGamma"}) {
    EXPECT_FALSE(componenttest::IsLoaded(ComponentPath(name))) << name;
  }
}

// Beta's Init throws: Beta is released and its library unloaded, Gamma is never loaded, and Alpha
// stays loaded until Uninit.
TEST_F(ComponentManagerTest, AComponentWhoseInitThrowsIsReleasedAndItsLibraryLetGo) {
  std::string list = WriteList(std::string(kHead) +
                               "<config><component file=\"TestAlpha.dll\" enable=\"true\"/>"
                               "<component file=\"TestBeta.dll\" enable=\"true\" arguments=\"throw\"/>"
                               "<component file=\"TestGamma.dll\" enable=\"true\"/></config>");
  EXPECT_EQ(InitFailure(list), "Dorvik::ArgumentException: Beta refuses to start");
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"Alpha.Init()", "Beta.Init(throw)", "Beta.Destroyed"}));
  EXPECT_FALSE(componenttest::IsLoaded(ComponentPath("TestBeta")));
  EXPECT_FALSE(componenttest::IsLoaded(ComponentPath("TestGamma")));
  EXPECT_TRUE(componenttest::IsLoaded(ComponentPath("TestAlpha")));
  journal.lines.clear();
  manager->Uninit();
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"Alpha.Uninit", "Alpha.Destroyed"}));
}

// The same library backs two entries; the second instance fails, but the library must stay mapped
// for the first, and Uninit then ends and unloads only that one.
TEST_F(ComponentManagerTest, AFailedComponentLeavesItsLibraryToAnEarlierComponentOfIt) {
  std::string list = WriteList(std::string(kHead) +
                               "<config><component file=\"TestAlpha.dll\" enable=\"true\"/>"
                               "<component file=\"TestAlpha.dll\" enable=\"true\" arguments=\"throw\"/></config>");
  EXPECT_EQ(InitFailure(list), "Dorvik::ArgumentException: Alpha refuses to start");
  EXPECT_TRUE(componenttest::IsLoaded(ComponentPath("TestAlpha")));
  journal.lines.clear();
  manager->Uninit();
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"Alpha.Uninit", "Alpha.Destroyed"}));
  EXPECT_FALSE(componenttest::IsLoaded(ComponentPath("TestAlpha")));
}

// The fixture's manager was made around the journal, which is why a service named "Journal" is
// already registered; FirstService starts the walk and NextService stays null past the end.
TEST_F(ComponentManagerTest, ServiceRegistry) {
  Journal first, second, third;
  EXPECT_EQ(manager->FirstService(), &journal);  // only "Journal" so far
  EXPECT_EQ(manager->NextService(), nullptr);

  EXPECT_TRUE(manager->RegisterService("b", &first));
  // A name taken once is refused, and the first object stays registered under it.
  EXPECT_FALSE(manager->RegisterService("b", &second));
  EXPECT_EQ(manager->GetService("b"), &first);
  EXPECT_TRUE(manager->RegisterService("C", &third));
  EXPECT_TRUE(manager->RegisterService("a", &second));
  EXPECT_EQ(manager->GetService("nobody"), nullptr);
  EXPECT_EQ(manager->GetService("B"), nullptr);  // case matters

  // Name order, plain byte comparison: "C" < "Journal" < "a" < "b".
  std::vector<Dorvik::IUnknown*> walked;
  for (Dorvik::IUnknown* s = manager->FirstService(); s; s = manager->NextService()) walked.push_back(s);
  EXPECT_EQ(walked, (std::vector<Dorvik::IUnknown*>{&third, &journal, &second, &first}));
  EXPECT_EQ(manager->NextService(), nullptr);

  EXPECT_TRUE(manager->UnregisterService("b"));
  EXPECT_FALSE(manager->UnregisterService("b"));
  EXPECT_EQ(manager->GetService("b"), nullptr);

  struct Refusal {
    std::function<void()> call;
    const char* failure;
  };
  // Each call must throw exactly this; the refused "x" with a null object must not be registered,
  // as the last check shows.
  const Refusal refusals[] = {
      {[&] { manager->RegisterService("", &first); }, "Dorvik::ArgumentException: name不能为空"},
      {[&] { manager->RegisterService("x", nullptr); }, "Dorvik::ArgumentNullException: serviceObject不能为Null"},
      {[&] { manager->UnregisterService(""); }, "Dorvik::ArgumentException: name不能为空"},
      {[&] { manager->GetService(""); }, "Dorvik::ArgumentException: name不能为空"},
  };
  for (const Refusal& r : refusals) {
    std::string got;
    try {
      r.call();
    } catch (Dorvik::Exception& e) {
      got = e.GetTypeName() + ": " + e.GetMessageText();
    }
    EXPECT_EQ(got, r.failure);
  }
  EXPECT_EQ(manager->GetService("x"), nullptr);
}

// A manager made straight from the export, without NewManager, has no Journal service, so its
// registry is empty and this Release is its last.
TEST_F(ComponentManagerTest, AnEmptyRegistryHasNoFirstService) {
  void* object = nullptr;
  ASSERT_EQ(library.createObject(&IID_IPlugbay, &object), Dorvik::S_OK);
  auto* bare = static_cast<IPlugbay*>(object);
  EXPECT_EQ(bare->FirstService(), nullptr);
  EXPECT_EQ(bare->NextService(), nullptr);
  EXPECT_EQ(bare->Release(), 0);
}

// One copy of platform/win per process: a window a component makes is in
// the host's own window table.
TEST_F(ComponentManagerTest, AComponentsWindowIsTheHostsOwn) {
  // The "window" argument makes Alpha create a window of kTestComponentWindowClass titled "Alpha",
  // found below through the host's own window functions.
  std::string list = WriteList(std::string(kHead) +
                               "<config><component file=\"TestAlpha.dll\" enable=\"true\" arguments=\"window\"/>"
                               "</config>");
  manager->Init(list);
  HWND hwnd = win::FindWindow(kTestComponentWindowClass, "Alpha");
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(win::IsWindow(hwnd));
  EXPECT_TRUE(win::IsLocalWindow(hwnd));
  EXPECT_EQ(win::ProcessIdOfWindow(hwnd), getpid());
  // The window answers kTestDoubleMessage with twice its first parameter, so 21 gives 42, and
  // journals one "Alpha.Doubled" line.
  EXPECT_EQ(win::SendMessage(hwnd, kTestDoubleMessage, 21, 0), 42);
  EXPECT_TRUE(win::PostMessage(hwnd, kTestDoubleMessage, 1, 0));
  // The sent message has already journaled its line; the posted one is only handled while messages
  // are pumped, so 3 lines means Init plus both doublings.
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return journal.lines.size() == 3; }, 5000));
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"Alpha.Init(window)", "Alpha.Doubled", "Alpha.Doubled"}));
  manager->Uninit();
  // Alpha's Uninit destroyed the window.
  EXPECT_FALSE(win::IsWindow(hwnd));
}

// Lives on the stack and does no counting: AddRef and Release return fixed values. Each event is
// recorded as "name:event:first:second".
class RecordingHandler final : public IEventHandler {
 public:
  RecordingHandler(std::string name, std::vector<std::string>* calls) : m_name(std::move(name)), m_calls(calls) {}
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID, void**) override { return Dorvik::E_NOINTERFACE; }
  long AddRef() override { return 2; }
  long Release() override { return 1; }
  void OnEvent(const std::string& eventName, std::intptr_t first, std::intptr_t second) override {
    m_calls->push_back(m_name + ":" + eventName + ":" + std::to_string(first) + ":" + std::to_string(second));
  }

 private:
  std::string m_name;
  std::vector<std::string>* m_calls;
};

// Each test gets an EventManager from a manager initialised with an empty list.
class EventManagerTest : public ComponentManagerTest {
 protected:
  void SetUp() override {
    ComponentManagerTest::SetUp();
    manager->Init(WriteList("<config/>"));
    void* object = nullptr;
    ASSERT_EQ(manager->GetService("EventManager")->QueryInterface(IID_IEventManager, &object), Dorvik::S_OK);
    events = static_cast<IEventManager*>(object);
  }
  // Releases the event manager's reference, then ends the manager, and only then lets the base
  // fixture release it and check that its count reaches 0.
  void TearDown() override {
    events->Release();
    manager->Uninit();
    ComponentManagerTest::TearDown();
  }

  IEventManager* events = nullptr;
  std::vector<std::string> calls;
};

// Handlers run in subscription order, names and cookies are case-sensitive, Unsubscribe removes
// only the first match for its cookie, and a handler subscribed twice runs twice.
TEST_F(EventManagerTest, FiresInSubscriptionOrderAndUnsubscribesTheFirstCookie) {
  RecordingHandler a("A", &calls), b1("B1", &calls), b2("B2", &calls), other("O", &calls);
  events->Fire("nobody", 1, 2);
  EXPECT_TRUE(calls.empty());

  events->Subscribe("load", &a, "A");
  events->Subscribe("load", &b1, "B");
  events->Subscribe("other", &other, "O");
  events->Subscribe("load", &b2, "B");
  events->Fire("load", -1, 7);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:load:-1:7", "B1:load:-1:7", "B2:load:-1:7"}));

  calls.clear();
  events->Unsubscribe("B");  // the first B only
  events->Unsubscribe("Z");  // nobody: nothing
  events->Unsubscribe("b");  // case matters
  events->Fire("load", 3, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:load:3:4", "B2:load:3:4"}));

  calls.clear();
  events->Unsubscribe("B");  // the last subscription, not the first one
  events->Fire("load", 5, 6);
  events->Fire("Load", 5, 6);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:load:5:6"}));

  calls.clear();
  events->Subscribe("load", &a, "A2");  // twice: runs twice
  events->Fire("load", 0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:load:0:0", "A:load:0:0"}));
}

// Here every refusal is a plain Dorvik::Exception, not an argument type, and arguments are checked
// in order, so Subscribe("", nullptr, "") reports the event name first.
TEST_F(EventManagerTest, RefusalsInTableOrderLeaveTheListAsItWas) {
  RecordingHandler a("A", &calls);
  events->Subscribe("e", &a, "A");
  struct Refusal {
    std::function<void()> call;
    const char* message;
  };
  const Refusal refusals[] = {
      {[&] { events->Subscribe("", nullptr, ""); }, "eventName不能为空"},
      {[&] { events->Subscribe("e", nullptr, ""); }, "handler不能为Null"},
      {[&] { events->Subscribe("e", &a, ""); }, "cookie不能为空"},
      {[&] { events->Unsubscribe(""); }, "cookie不能为空"},
      {[&] { events->Fire("", 0, 0); }, "eventName不能为空"},
  };
  for (const Refusal& r : refusals) {
    std::string got;
    try {
      r.call();
    } catch (Dorvik::Exception& e) {
      got = e.GetTypeName() + ": " + e.GetMessageText();
    }
    EXPECT_EQ(got, std::string("Dorvik::Exception: ") + r.message);
  }
  // A single "A" line proves no refused call added a subscription or removed A's.
  events->Fire("e", 1, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:e:1:1"}));
}

}  // namespace
