// The service object in this process, with a component manager and an
// object manager of the test's own: its library's export and views, its
// initialisation checks, what it sends to a main frame and a browser host in
// another process for each form of command text, the task event, and the
// task server's answers fetched on a worker (the stand-in service).
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <json/json.h>

#include "browser/components/heirloom/heirloom.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"
#include "browser/components/tests/heirloom_test_support.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"

namespace {

using heirloomtest::CopyLine;
using heirloomtest::FakeBindery;
using heirloomtest::FakeEventManager;
using heirloomtest::FakePlugbay;
using heirloomtest::FiredEvent;
using heirloomtest::PeerWindow;

constexpr char kScoreJson[] = R"({"versionId":"A7","assess":2,"score":8,"moduleId":15})";
constexpr char kScoreRecord[] = "1001&2&8&&&A7&15&D9";

// A unique project name, so that windows of other tests never answer.
std::string ProjectName(const std::string& stem) { return stem + "-" + std::to_string(getpid()); }

// One object of the component, initialised with a command text against the
// test's managers.
class Harness {
 public:
  // The process context is set before the object is made, and the EventManager and Bindery entries
  // go into the registry before Init, since InitAndUninitCheckTheirManagers shows that Init throws
  // when it finds no event manager.
  explicit Harness(const std::string& commandText) {
    Helper::SetProcessContext(commandText, heirloomtest::ProgramDir());
    plugbay.services["EventManager"] = &events;
    plugbay.services["Bindery"] = &bindery;
    object = new ComObject<Heirloom>();
    object->Init(&plugbay, "");
  }
  // Teardown runs in the reverse order: Uninit takes the object out of the registry while plugbay
  // still exists, Release drops the test's reference, and only then is the process context
  // cleared. The members are destroyed after this body, so the managers outlive the object's last
  // call into them.
  ~Harness() {
    object->Uninit(&plugbay);
    static_cast<IComponent*>(object)->Release();
    Helper::ClearProcessContext();
  }
  // Runs one script function by name and requires that it leaves result null; the return value of
  // Execute is not checked here, only the missing result.
  void Call(const std::string& name, const web::V8ValueList& arguments = {}) {
    web::RefPtr<web::V8Value> result;
    object->Execute(name, arguments, result);
    EXPECT_EQ(result, nullptr) << name << " sets no result";
  }

  FakeEventManager events;
  FakeBindery bindery;
  FakePlugbay plugbay;
  Heirloom* object = nullptr;
};

// Wraps each text as a script string value, in order; an empty vector gives an empty argument
// list.
web::V8ValueList Texts(const std::vector<std::string>& texts) {
  web::V8ValueList list;
  for (const std::string& text : texts) list.push_back(web::V8Value::CreateString(text));
  return list;
}

// A script context in this process (no web process), for arrays.
class ScriptContext {
 public:
  // The scope is entered for the object's whole life, so values made by Eval, such as the arrays
  // passed to SelectContentOK, belong to an entered context when the component reads them.
  ScriptContext() : jsc_(jsc_context_new()) {
    context_ = web::V8Context::Create(jsc_, 1, 1, true);
    scope_ = std::make_unique<web::V8ContextScope>(context_);
  }
  // Undoes construction in reverse: the scope is left before the context is released, and the
  // JavaScriptCore context is unreferenced last.
  ~ScriptContext() {
    scope_.reset();
    context_->Release();
    g_object_unref(jsc_);
  }
  // A failed evaluation is reported with its exception text, and the value is returned as Eval
  // left it.
  web::RefPtr<web::V8Value> Eval(const std::string& code) {
    web::RefPtr<web::V8Value> value;
    std::string exception;
    EXPECT_TRUE(context_->Eval(code, value, exception)) << exception;
    return value;
  }

 private:
  JSCContext* jsc_;
  web::RefPtr<web::V8Context> context_;
  std::unique_ptr<web::V8ContextScope> scope_;
};

TEST(HeirloomLibrary, CreateObjectAnswersTheComponentOnly) {
  heirloomtest::HeirloomLibrary library;
  ASSERT_NE(library.createObject, nullptr);
  struct Case {
    const Dorvik::GUID* iid;
    bool withOut;
    Dorvik::HRESULT expected;
  };
  // Only IID_IComponent is accepted by the export; IID_IUnknown is refused here although the
  // object's own QueryInterface in the next test answers it, and a null iid counts as an argument
  // error.
  const Case cases[] = {
      {&IID_IComponent, true, Dorvik::S_OK},
      {&Dorvik::IID_IUnknown, true, Dorvik::E_NOINTERFACE},
      {&IID_ICefV8Object, true, Dorvik::E_NOINTERFACE},
      {&IID_IBindery, true, Dorvik::E_NOINTERFACE},
      {nullptr, true, Dorvik::E_INVALIDARG},
      {&IID_IComponent, false, Dorvik::E_INVALIDARG},
  };
  for (const Case& c : cases) {
    // Starts non-null so the cases can check that a failing export clears the out pointer instead
    // of leaving it as it was.
    void* object = reinterpret_cast<void*>(1);
    // withOut false passes a null out pointer, which the last case expects to be refused with
    // E_INVALIDARG even for IID_IComponent.
    Dorvik::HRESULT hr = library.createObject(c.iid, c.withOut ? &object : nullptr);
    EXPECT_EQ(hr, c.expected);
    if (hr == Dorvik::S_OK) {
      ASSERT_NE(object, nullptr);
      // A count of 0 after one Release shows the export handed over an object holding a single
      // reference.
      EXPECT_EQ(static_cast<IComponent*>(object)->Release(), 0);
    } else if (c.withOut) {
      EXPECT_EQ(object, nullptr);
    }
  }
}

TEST(HeirloomLibrary, QueryInterfaceGivesThePrimaryAndScriptObjectViews) {
  heirloomtest::HeirloomLibrary library;
  IComponent* component = library.NewComponent();
  ASSERT_NE(component, nullptr);
  struct Case {
    const Dorvik::GUID* iid;
    Dorvik::HRESULT expected;
    bool primary;
  };
  // IUnknown and IComponent are expected to give back the component pointer itself, ICefV8Object a
  // separate view recognised by its name, and the manager interfaces nothing.
  const Case cases[] = {
      {&Dorvik::IID_IUnknown, Dorvik::S_OK, true}, {&IID_IComponent, Dorvik::S_OK, true},
      {&IID_ICefV8Object, Dorvik::S_OK, false},    {&IID_IBindery, Dorvik::E_NOINTERFACE, false},
      {&IID_IEventManager, Dorvik::E_NOINTERFACE, false},
  };
  for (const Case& c : cases) {
    void* view = nullptr;
    EXPECT_EQ(component->QueryInterface(*c.iid, &view), c.expected);
    if (c.expected != Dorvik::S_OK) {
      EXPECT_EQ(view, nullptr);
      continue;
    }
    ASSERT_NE(view, nullptr);
    if (c.primary) {
      EXPECT_EQ(view, static_cast<void*>(component));
      static_cast<Dorvik::IUnknown*>(view)->Release();
    } else {
      auto* script = static_cast<ICefV8Object*>(view);
      EXPECT_EQ(script->GetName(), "Pelio.OldJSService");
      script->Release();
    }
  }
  // A null out pointer is refused before any interface is looked at.
  EXPECT_EQ(component->QueryInterface(IID_IComponent, nullptr), Dorvik::E_INVALIDARG);
  // The final count of 0 shows that each successful QueryInterface added exactly one reference,
  // and the loop released each of them.
  EXPECT_EQ(component->Release(), 0);
}

TEST(HeirloomObject, ListsItsFunctionsAndEvents) {
  ComObject<Heirloom>* object = new ComObject<Heirloom>();
  // Starts with an entry so the test shows that GetFunctionNames appends its names after what the
  // vector already holds instead of replacing it.
  std::vector<std::string> functions{"earlier"};
  EXPECT_TRUE(object->GetFunctionNames(functions));
  EXPECT_EQ(functions, (std::vector<std::string>{"earlier", "VestraSubmitScore", "CorrectOnlineTask", "InitFinsh",
                                                 "LoadCompleted", "SelectContentOK", "SelectContentCancle"}));
  std::vector<std::string> events;
  EXPECT_TRUE(object->GetEventNames(events));
  EXPECT_EQ(events, (std::vector<std::string>{"_correctTask", "PostDataToShowContent"}));
  EXPECT_EQ(object->GetInitScript(), "");
  EXPECT_EQ(object->GetName(), "Pelio.OldJSService");
  static_cast<IComponent*>(object)->Release();
}

TEST(HeirloomObject, InitAndUninitCheckTheirManagers) {
  FakeEventManager events;
  FakePlugbay noEvents;
  FakePlugbay withEvents;
  withEvents.services["EventManager"] = &events;
  FakePlugbay wrongEvents;
  // So Init finds an entry under EventManager but no event-manager view of it, and is expected to
  // report the same NullException as when the entry is missing.
  wrongEvents.services["EventManager"] = &noEvents;  // answers IPlugbay, not IEventManager

  struct Case {
    IPlugbay* manager;
    bool init;
    const char* typeName;
    const char* message;
  };
  // Messages are compared exactly, trailing space included; type names only by containment.
  const Case cases[] = {
      {nullptr, true, "ArgumentNullException", "Init 参数manager不能为空 "},
      {&noEvents, true, "NullException", "EventManager对象为空 "},
      {&wrongEvents, true, "NullException", "EventManager对象为空 "},
      {nullptr, false, "ArgumentNullException", "Uninit 参数manager不能为空 "},
  };
  for (const Case& c : cases) {
    ComObject<Heirloom>* object = new ComObject<Heirloom>();
    try {
      if (c.init) {
        object->Init(c.manager, "");
      } else {
        object->Uninit(c.manager);
      }
      // Reached only when the call returned normally instead of throwing.
      ADD_FAILURE() << c.message << " was not thrown";
    } catch (const Dorvik::Exception& e) {
      EXPECT_EQ(e.GetMessageText(), c.message);
      EXPECT_NE(e.GetTypeName().find(c.typeName), std::string::npos) << e.GetTypeName();
    }
    static_cast<IComponent*>(object)->Release();
  }
  EXPECT_EQ(events.count, 1);
}

TEST(HeirloomObject, RegistersAsScriptObjectAndServiceAndLeavesOnUninit) {
  FakeEventManager events;
  FakeBindery bindery;
  FakePlugbay plugbay;
  plugbay.services["EventManager"] = &events;
  plugbay.services["Bindery"] = &bindery;
  ComObject<Heirloom>* object = new ComObject<Heirloom>();
  object->Init(&plugbay, "ignored");
  // Init registers exactly one script object with the bindery, and it is the object's ICefV8Object
  // view.
  ASSERT_EQ(bindery.registered.size(), 1u);
  EXPECT_EQ(bindery.registered[0], static_cast<ICefV8Object*>(object));
  EXPECT_EQ(bindery.count, 2) << "only the object's own reference stays";
  // The event manager's count goes from 2 back to 1 at Uninit, while the bindery's only falls to 1
  // at the final Release, so the object keeps its bindery reference until it is destroyed.
  EXPECT_EQ(events.count, 2);
  // Init also puts the component itself into the registry under Heirloom, and Uninit takes that
  // entry out again.
  EXPECT_EQ(plugbay.GetService("Heirloom"), static_cast<IComponent*>(object));
  object->Uninit(&plugbay);
  EXPECT_EQ(plugbay.GetService("Heirloom"), nullptr);
  EXPECT_EQ(events.count, 1);
  static_cast<IComponent*>(object)->Release();
  EXPECT_EQ(bindery.count, 1);
}

// The score record and its wParam for each form of command text, sent to a
// main frame in another process; calls of the wrong shape send nothing.
TEST(HeirloomSend, ScoreRecordsGoToTheProjectsMainFrameWithTheMode) {
  const std::string project = ProjectName("成绩");
  struct Case {
    std::string commandText;
    unsigned long mode;
  };
  // Expected modes: settype=1 and correcttype=1 send with mode 4, every other form with 0; the
  // quoted paramfile form shows that a first word in quotes is read like the rest.
  const std::vector<Case> cases = {
      {"resurl=http://h/x sectedsection=s1 projname=" + project + " settype=0", 0},
      {"resurl=http://h/x sectedsection=s1 projname=" + project + " settype=1", 4},
      {"resurl=http://h/x sectedsection=s1 projname=" + project + " settype=2", 0},
      {"\"paramfile=/p/a.json\" projname=" + project + " correcttype=1", 4},
      {"paramfile=/p/a.json projname=" + project + " correcttype=0", 0},
      {"paramfile=/p/a.json projname=" + project + " correcttype=6", 0},
  };
  // Waits for twice the number of cases, matching the two lines each case adds to expected; one
  // frame serves all cases, so the lines are compared in send order at the end.
  PeerWindow frame("ZMainFrame" + project, "", static_cast<int>(cases.size() * 2));
  ASSERT_TRUE(frame.Ready());
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandText);
    Harness harness(c.commandText);
    // Only the fifth task parameter is set; it becomes the last field of both records, D9.
    harness.object->SetTaskParams("", "", "", "", "D9", "", "");
    // The first three calls have the wrong shape (three arguments, a number as the id, a single
    // argument) and each is expected to send nothing.
    harness.Call("VestraSubmitScore", Texts({"1001", kScoreJson, "three"}));
    harness.Call("VestraSubmitScore", {web::V8Value::CreateInt(1001), web::V8Value::CreateString(kScoreJson)});
    harness.Call("CorrectOnlineTask", Texts({"1001"}));
    // Sends kScoreRecord; the next call, with text that is not JSON, still sends, with every field
    // but the id and D9 left empty.
    harness.Call("VestraSubmitScore", Texts({"1001", kScoreJson}));
    harness.Call("CorrectOnlineTask", Texts({"1001", "not json"}));
    expected.push_back(CopyLine(c.mode, kScoreRecord));
    expected.push_back(CopyLine(c.mode, "1001&&&&&&&D9"));
  }
  EXPECT_EQ(frame.Wait(), 0);
  EXPECT_EQ(frame.Lines(), expected);
}

TEST(HeirloomSend, AJsonObjectValueReachesThePageAsAnException) {
  Harness harness("resurl=http://h/x sectedsection=s projname=" + ProjectName("x") + " settype=0");
  web::RefPtr<web::V8Value> result;
  // A JSON object as a field value makes Execute throw, and the exception is expected to pass out
  // of Execute instead of being caught inside it; the page test shows the text of such an
  // exception reaching the page.
  EXPECT_THROW(harness.object->Execute("VestraSubmitScore", Texts({"1", R"({"score":{"a":1}})"}), result),
               std::exception);
}

// Without the project's main frame (class "ZMainFrame" + project name, empty
// title) every text is lost: windows that differ only in the title, the
// project or a longer class get nothing, and each call returns to the page
// as usual, without a result or an exception.
TEST(HeirloomSend, NoMainFrameLosesTheTextQuietly) {
  const std::string project = ProjectName("无窗口");
  // Three near misses of the main frame: the right class with a title, a class with a suffix after
  // the project, and a class one character short of the full name.
  PeerWindow titled("ZMainFrame" + project, "标题", 1, 2);
  PeerWindow otherProject("ZMainFrame" + project + "-其他", "", 1, 2);
  PeerWindow prefix("ZMainFrame" + project.substr(0, project.size() - 1), "", 1, 2);
  ASSERT_TRUE(titled.Ready() && otherProject.Ready() && prefix.Ready());
  Harness harness("resurl=http://h/x sectedsection=s projname=" + project + " settype=1");
  harness.object->SetTaskParams("", "", "", "", "D9", "", "");
  ScriptContext script;
  struct Case {
    const char* function;
    web::V8ValueList arguments;
  };
  const Case cases[] = {
      {"VestraSubmitScore", Texts({"1001", kScoreJson})},
      {"CorrectOnlineTask", Texts({"1001", kScoreJson})},
      {"SelectContentOK", {script.Eval("['a','b']")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    web::RefPtr<web::V8Value> result;
    // Each known function makes Execute return true and throw nothing, even though no window takes
    // the text.
    EXPECT_NO_THROW(EXPECT_TRUE(harness.object->Execute(c.function, c.arguments, result)));
    EXPECT_EQ(result, nullptr);
  }
  web::RefPtr<web::V8Value> result;
  // An unknown name makes Execute return false, still without a result.
  EXPECT_FALSE(harness.object->Execute("UnknownFunction", Texts({"1001"}), result));
  EXPECT_EQ(result, nullptr);
  for (PeerWindow* peer : {&titled, &otherProject, &prefix}) {
    // Wait returning 4 with no lines is the outcome the other tests also expect from a window that
    // is sent nothing.
    EXPECT_EQ(peer->Wait(), 4) << "a window that is not the main frame was sent a text";
    EXPECT_TRUE(peer->Lines().empty());
  }
}

// The chosen contents go to the main frame with wParam 2, then the host
// showing this project's pages quits; another project's host keeps running.
TEST(HeirloomSend, SelectedContentsThenOnlyTheRightHostQuits) {
  const std::string project = ProjectName("选择");
  struct Case {
    const char* function;
    const char* array;  // script; null: no argument
    std::vector<std::string> sent;
    bool quits;
  };
  // Elements are joined with commas in array order; a non-string element such as 7 leaves an empty
  // field, so ['中文', 7, 'z'] becomes "中文,,z", and an empty array still sends an empty text. A
  // string instead of an array, or no argument, sends nothing and the host keeps running;
  // SelectContentCancle sends nothing but still makes the project's host quit.
  const Case cases[] = {
      {"SelectContentOK", "['a','b','c']", {CopyLine(2, "a,b,c")}, true},
      {"SelectContentOK", "[]", {CopyLine(2, "")}, true},
      {"SelectContentOK", "['中文', 7, 'z']", {CopyLine(2, "中文,,z")}, true},
      {"SelectContentOK", "'a,b'", {}, false},
      {"SelectContentOK", nullptr, {}, false},
      {"SelectContentCancle", "['a']", {}, true},
  };
  ScriptContext script;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + (c.array ? c.array : ""));
    // New windows for each case, so each Wait reflects only this case's call; both hosts share the
    // host window class and differ by title, the project name or "Other".
    PeerWindow frame("ZMainFrame" + project, "", 0, 2);
    PeerWindow other(heirloom::kHostWindowClass, "Other", 0, 2);
    PeerWindow host(heirloom::kHostWindowClass, project, 0, 2);
    ASSERT_TRUE(frame.Ready() && other.Ready() && host.Ready());
    Harness harness("resurl=http://h/x sectedsection=s projname=" + project + " settype=1");
    web::V8ValueList arguments;
    if (c.array) arguments.push_back(script.Eval(c.array));
    harness.Call(c.function, arguments);
    // Going by the page test's messages, 5 means the host was made to quit and 4 that it ran until
    // its own time was up.
    EXPECT_EQ(host.Wait(), c.quits ? 5 : 4);
    EXPECT_EQ(other.Wait(), 4) << "another project's host never quits";
    EXPECT_EQ(frame.Wait(), 4);
    EXPECT_EQ(frame.Lines(), c.sent);
  }
}

// Returns the full path so it can be written into another file's contents, as the parameter files
// below do.
std::string WriteFile(const std::string& folder, const std::string& name, const std::string& content) {
  const std::string path = folder + "/" + name;
  testenv::WriteFile(path, content);
  return path;
}

TEST(HeirloomTask, InitFinshFiresTheTaskEventForEachCommandForm) {
  const std::string folder = testenv::MakeTempDir("heirloom");
  const std::string first = WriteFile(folder, "first.json", "{\"first\":1}");
  const std::string second = WriteFile(folder, "second.json", "{\"答案\":\"第二\"}");
  // The byte 0xFF is not valid UTF-8; the expected event value has it replaced by the replacement
  // character, whose UTF-8 bytes are EF BF BD.
  const std::string fileB = WriteFile(folder, "b.json", "B\xff");
  // A parameter file of two entries; for correcttype=6 only the second entry's file content is
  // fired.
  const std::string parameters = WriteFile(
      folder, "params.json",
      "[{\"refanswerjsonfile\":\"" + first + "\"},{\"refanswerjsonfile\":\"" + second + "\"}]");
  const std::string video = WriteFile(folder, "VideoExplanation.json", "[]");
  struct Case {
    std::string commandText;
    std::vector<std::string> taskTexts;  // seven
    std::vector<std::string> values;
  };
  // Traces: correcttype=6 fires one value, the content of second.json, ignoring the task texts;
  // settype=0 fires six empty values from seven empty texts; settype=2 reads the second and third
  // task texts as file paths and drops the fifth, giving t1, the first file's content, B with the
  // bad byte replaced, t4, t6, t7; correcttype=2 turns the missing file and the empty path into
  // empty values, puts "1" in the fifth place and drops t5 and t6.
  const std::vector<Case> cases = {
      {"paramfile=" + parameters + " projname=P correcttype=6",
       {"t1", "", "", "t4", "t5", "t6", "t7"},
       {"{\"答案\":\"第二\"}"}},
      {"resurl=http://h/x sectedsection=s projname=P settype=0", {"", "", "", "", "", "", ""}, {"", "", "", "", "", ""}},
      {"resurl=http://h/x sectedsection=s projname=P settype=2",
       {"t1", first, fileB, "t4", "t5", "t6", "t7"},
       {"t1", "{\"first\":1}", "B\xef\xbf\xbd", "t4", "t6", "t7"}},
      {"paramfile=" + video + " projname=P correcttype=2",
       {"t1", folder + "/missing", "", "t4", "t5", "t6", "t7"},
       {"t1", "", "", "t4", "1", "t7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandText);
    Harness harness(c.commandText);
    const auto& t = c.taskTexts;
    harness.object->SetTaskParams(t[0], t[1], t[2], t[3], t[4], t[5], t[6]);
    harness.Call("InitFinsh", Texts({"ignored"}));
    // The event is fired through the bindery, which records it; a case fails if none comes within
    // 5 s.
    std::optional<FiredEvent> event = harness.bindery.WaitForEvent(5000);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->name, "_correctTask");
    EXPECT_EQ(event->values, c.values);
  }
}

TEST(HeirloomTask, OnResponseFiresOnlyWithAnObjectManager) {
  Harness harness("resurl=http://h/x sectedsection=s projname=P settype=0");
  // OnResponse fires _response with its two texts unchanged.
  static_cast<IJScallback*>(harness.object)->OnResponse("一", "two");
  std::optional<FiredEvent> event = harness.bindery.WaitForEvent(5000);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->name, "_response");
  EXPECT_EQ(event->values, (std::vector<std::string>{"一", "two"}));
  // Without an object manager neither OnResponse nor RaiseCorrectTask fires anything; the 200 ms
  // wait gives a late event the chance to show.
  harness.object->SetObjectManager(nullptr);
  static_cast<IJScallback*>(harness.object)->OnResponse("a", "b");
  harness.object->RaiseCorrectTask("a", "", "", "", "", "");
  EXPECT_FALSE(harness.bindery.WaitForEvent(200));
}

// The task server: the stand-in on the tools host, asked on a worker.
class HeirloomLoad : public ::testing::Test {
 protected:
  // Every canned answer, hold and request count in the fixture uses this one path.
  static constexpr char kPath[] = "/v1/tools/followread_words";
  static constexpr char kWordList[] = "v3058-202";

  void SetUp() override {
    // The tests cannot run without the service process, so its error is shown when it is not
    // running.
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
  }

  std::string AuthQuery() {
    // The module resources must load before the service is asked for the query.
    EXPECT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    return service_.AuthQueryFor("demo", standin::demo::kTeacherPassword);
  }

  // The resurl points at the tools host with kPath and the given query, and the sections text
  // follows as sectedsection.
  std::string CommandText(const std::string& query, const std::string& sections) {
    return "resurl=http://tools.brelo.example" + std::string(kPath) + "?" + query +
           " sectedsection=" + sections + " projname=P settype=0";
  }

  // The request reached the service and its worker had time to fire.
  bool Asked(FakeBindery& bindery, std::size_t count) {
    // Polls every 20 ms for up to 10 s until the service has logged count requests to kPath, then
    // waits 700 ms more so a worker given the answer has time to fire; true only if the request
    // arrived and no event came.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (service_.RequestsTo(kPath).size() < count && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return service_.RequestsTo(kPath).size() >= count && !bindery.WaitForEvent(700);
  }

  standin::testing::StandinServiceProcess service_;
};

TEST_F(HeirloomLoad, ASuccessFiresTheAnswerAndEverySectionFromAWorker) {
  // The sections "s1,,s3," split on commas into four values, keeping the empty one in the middle
  // and the trailing one: s1, "", s3, "".
  Harness harness(CommandText(AuthQuery() + "&versionid=" + kWordList, "s1,,s3,"));
  harness.Call("LoadCompleted", Texts({"ignored"}));
  std::optional<FiredEvent> event = harness.bindery.WaitForEvent(20000);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->name, "PostDataToShowContent");
  // One value for the answer text plus the four sections.
  ASSERT_EQ(event->values.size(), 5u);
  Json::Value answer;
  std::istringstream(event->values[0]) >> answer;
  EXPECT_EQ(answer["ret"].asInt(), 0) << event->values[0];
  EXPECT_EQ(answer["data"]["versionId"].asString(), kWordList);
  EXPECT_GE(answer["data"]["list"].size(), 2u);
  EXPECT_EQ(std::vector<std::string>(event->values.begin() + 1, event->values.end()),
            (std::vector<std::string>{"s1", "", "s3", ""}));
  // Exactly one event was fired from a thread other than the caller's, so the answer is handled on
  // a worker.
  EXPECT_EQ(harness.bindery.firedFromOtherThreads, 1);
}

TEST_F(HeirloomLoad, FailuresAndErrorAnswersFireNothing) {
  struct Case {
    const char* what;
    int status;
    const char* body;
  };
  // Only status 200 with ret the number 0, errcode 0, msg "success" and a data member fires; a 401
  // or 500 with a good body, a body that is not JSON, or ret given as the text "0" does not.
  const Case cases[] = {
      {"token expired", 401, R"({"ret":0,"errcode":0,"msg":"success","data":{}})"},
      {"server error", 500, R"({"ret":0,"errcode":0,"msg":"success","data":{}})"},
      {"not json", 200, "<html>busy</html>"},
      {"ret not 0", 200, R"({"ret":1,"errcode":0,"msg":"success","data":{}})"},
      {"errcode not 0", 200, R"({"ret":0,"errcode":3,"msg":"success","data":{}})"},
      {"msg not success", 200, R"({"ret":0,"errcode":0,"msg":"失败","data":{}})"},
      {"no data", 200, R"({"ret":0,"errcode":0,"msg":"success"})"},
      {"ret a text", 200, R"({"ret":"0","errcode":0,"msg":"success","data":{}})"},
  };
  // One object across all cases; asked counts the requests so far, and Asked waits for the next
  // one.
  Harness harness(CommandText("versionid=x", "s1"));
  std::size_t asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(service_.QueueCannedAnswer(kPath, c.status, c.body));
    harness.Call("LoadCompleted");
    EXPECT_TRUE(Asked(harness.bindery, ++asked));
  }
  // The same object fires for a success afterwards: nothing was lost.
  ASSERT_TRUE(service_.QueueCannedAnswer(kPath, 200, R"({"ret":0,"errcode":0,"msg":"success","data":{}})"));
  harness.Call("LoadCompleted");
  std::optional<FiredEvent> event = harness.bindery.WaitForEvent(10000);
  ASSERT_TRUE(event);
  // The event carries the answer body unchanged and the single section.
  EXPECT_EQ(event->values, (std::vector<std::string>{R"({"ret":0,"errcode":0,"msg":"success","data":{}})", "s1"}));
}

// The call returns while the server holds the request, and a request that
// never gets its answer ends at the receive time-out with no event.
TEST_F(HeirloomLoad, AHeldRequestNeitherBlocksTheCallerNorFires) {
  Harness harness(CommandText("versionid=x", "s1"));
  ASSERT_TRUE(service_.HoldNext(kPath));
  const auto start = std::chrono::steady_clock::now();
  harness.Call("LoadCompleted");
  // The call must return within 2 s although the server has not answered, since the request runs
  // on the worker.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(service_.WaitUntilHeld(kPath));
  // 34 s leaves a margin over the 30 s receive time-out.
  EXPECT_FALSE(harness.bindery.WaitForEvent(34000)) << "the receive time-out is 30 s";
  EXPECT_TRUE(service_.Release(kPath));
  // The answer given on release comes too late and fires nothing.
  EXPECT_FALSE(harness.bindery.WaitForEvent(1000)) << "an answer after the time-out is not used";
}

}  // namespace
