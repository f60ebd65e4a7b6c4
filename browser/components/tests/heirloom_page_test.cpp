// window.Pelio.OldJSService in a real web process: the script-component
// extension loads the shipped program folder's config/jsobject.xml into each
// page, with the host's command text handed over. Results reach a main
// frame and browser hosts in other processes (heirloom_window_peer); the task
// server is the stand-in; the parameter file's box reaches the browser side.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "browser/components/heirloom/heirloom.h"
#include "browser/components/heirloom/heirloom_box.h"
#include "browser/components/tests/heirloom_test_support.h"
#include "platform/web/tests/render_test_page.h"
#include "platform/win/message.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using heirloomtest::CopyLine;
using heirloomtest::PeerWindow;
using webtest::RenderPage;

// The same JSON as in the component test; no task parameters are set in this file, so the expected
// records end with an empty field.
constexpr char kScoreJson[] = R"({"versionId":"A7","assess":2,"score":8,"moduleId":15})";
constexpr char kWordsPath[] = "/v1/tools/followread_words";

// Events land in window.events as JSON lines.
constexpr char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
window.events = [];
Pelio.OldJSService.PostDataToShowContent = function() {
  window.events.push('PostDataToShowContent:' + JSON.stringify(Array.prototype.slice.call(arguments)));
};
Pelio.OldJSService._correctTask = function() {
  window.events.push('_correctTask:' + JSON.stringify(Array.prototype.slice.call(arguments)));
};
</script></body></html>)";

std::string ProjectName(const std::string& stem) { return stem + "-" + std::to_string(getpid()); }

class HeirloomPageTest : public ::testing::Test {
 protected:
  // OpenDisplay returns a reason text when no display can be opened, and the test is then skipped
  // instead of failed.
  void SetUp() override {
    std::string why = RenderPage::OpenDisplay();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override { page_.reset(); }

  void Open(const std::string& commandText) {
    // The old page is destroyed before the new one is made, so two pages never run at once.
    page_.reset();
    page_ = std::make_unique<RenderPage>(commandText, testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR),
                                         testenv::BuildPath(BRELO_JSOBJECT_EXTENSION_DIR));
    ASSERT_TRUE(page_->LoadHtml(kPage));
    // Checks that the extension has put Pelio.OldJSService into the page before any test calls it.
    ASSERT_EQ(page_->Eval("typeof Pelio.OldJSService.LoadCompleted"), "function");
  }
  // The first event not read yet, or empty.
  std::string NextEvent(int timeoutMs) {
    std::string event;
    // Pumps the page until a queued event is taken or timeoutMs passes; events are taken from the
    // front, in the order they were fired.
    page_->PumpUntil(
        [&] {
          event = page_->Eval("window.events.length ? window.events.shift() : ''");
          return !event.empty();
        },
        timeoutMs);
    return event;
  }

  std::unique_ptr<RenderPage> page_;
};

// Each form of command text: the score record with its mode, then (in the
// browser host's form) the chosen contents with wParam 2 and the quit of the
// host titled with the project only.
TEST_F(HeirloomPageTest, CommandTextsDecideWhereAndHowResultsGo) {
  const std::string project = ProjectName("页面");
  struct Case {
    std::string commandText;
    unsigned long mode;
  };
  const std::vector<Case> cases = {
      {"resurl=http://h/x sectedsection=s1 projname=" + project + " settype=0", 0},
      {"resurl=http://h/x sectedsection=s1 projname=" + project + " settype=1", 4},
      {"resurl=http://h/x sectedsection=s1 projname=" + project + " settype=2", 0},
      {"paramfile=/p/a.json projname=" + project + " correcttype=1", 4},
      {"paramfile=/p/a.json projname=" + project + " correcttype=6", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandText);
    // Expects the two lines each case sends.
    PeerWindow frame("ZMainFrame" + project, "", 2);
    ASSERT_TRUE(frame.Ready());
    Open(c.commandText);
    // String() of the result shows that VestraSubmitScore gives the page nothing back.
    EXPECT_EQ(page_->Eval("String(Pelio.OldJSService.VestraSubmitScore('1001', '" + std::string(kScoreJson) + "'))"),
              "undefined");
    // Three arguments, or a number as the id, send nothing; a text id with JSON holding only score
    // sends "x&&9&&&&&", the score in the third field.
    page_->Eval("Pelio.OldJSService.VestraSubmitScore('1001', '{}', 'third')");
    page_->Eval("Pelio.OldJSService.CorrectOnlineTask(1001, '{}')");
    page_->Eval("Pelio.OldJSService.CorrectOnlineTask('x', '{\"score\":9}')");
    EXPECT_EQ(frame.Wait(), 0);
    EXPECT_EQ(frame.Lines(), (std::vector<std::string>{CopyLine(c.mode, "1001&2&8&&&A7&15&"),
                                                       CopyLine(c.mode, "x&&9&&&&&")}));
  }
  // A score given as an array cannot become a text; the exception reaches the page, and Eval gives
  // its text prefixed with "exception: ".
  const std::string thrown = page_->Eval("Pelio.OldJSService.VestraSubmitScore('1', '{\"score\":[1]}')");
  EXPECT_EQ(thrown.rfind("exception: ", 0), 0u) << thrown;
  EXPECT_NE(thrown.find("Error: std::exception - Type is not convertible to string"), std::string::npos) << thrown;

  // settype=0 here where the component test used settype=1, so SelectContentOK sends with wParam 2
  // and makes the project's host quit in either form.
  PeerWindow frame("ZMainFrame" + project, "", 1);
  PeerWindow other(heirloom::kHostWindowClass, "Other", 0, 4);
  PeerWindow host(heirloom::kHostWindowClass, project, 0, 10);
  ASSERT_TRUE(frame.Ready() && other.Ready() && host.Ready());
  Open("resurl=http://h/x sectedsection=s1 projname=" + project + " settype=0");
  page_->Eval("Pelio.OldJSService.SelectContentOK(['a', 'b', 'c'])");
  EXPECT_EQ(frame.Wait(), 0);
  EXPECT_EQ(frame.Lines(), (std::vector<std::string>{CopyLine(2, "a,b,c")}));
  EXPECT_EQ(host.Wait(), 5) << "the project's host quits";
  EXPECT_EQ(other.Wait(), 4) << "the other host runs until its own time is up";
}

TEST_F(HeirloomPageTest, CancelOnlyQuitsTheHost) {
  const std::string project = ProjectName("取消");
  PeerWindow frame("ZMainFrame" + project, "", 0, 4);
  PeerWindow host(heirloom::kHostWindowClass, project, 0, 10);
  ASSERT_TRUE(frame.Ready() && host.Ready());
  Open("resurl=http://h/x sectedsection=s1 projname=" + project + " settype=0");
  page_->Eval("Pelio.OldJSService.SelectContentCancle()");
  EXPECT_EQ(host.Wait(), 5);
  EXPECT_EQ(frame.Wait(), 4);
  EXPECT_TRUE(frame.Lines().empty());
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& content) {
  const std::string path = folder + "/" + name;
  testenv::WriteFile(path, content);
  return path;
}

TEST_F(HeirloomPageTest, InitFinshReadsTheSecondEntrysFileOrAsksForTheBox) {
  const std::string folder = testenv::MakeTempDir("params");
  const std::string first = WriteFile(folder, "1.json", "{\"n\":1}");
  const std::string second = WriteFile(folder, "2.json", "{\"n\":\"第二\"}");
  const std::string parameters =
      WriteFile(folder, "p.json",
                "[{\"refanswerjsonfile\":\"" + first + "\"},{\"refanswerjsonfile\":\"" + second + "\"}]");
  Open("paramfile=" + parameters + " projname=P correcttype=6");
  page_->Eval("Pelio.OldJSService.InitFinsh()");
  // The file's JSON arrives as a single string value, so its quotes are escaped once by
  // JSON.stringify and again in this C++ literal.
  EXPECT_EQ(NextEvent(10000), "_correctTask:[\"{\\\"n\\\":\\\"第二\\\"}\"]");

  // The browser host's form: six empty values.
  Open("resurl=http://h/x sectedsection=s1 projname=P settype=1");
  page_->Eval("Pelio.OldJSService.InitFinsh()");
  EXPECT_EQ(NextEvent(10000), "_correctTask:[\"\",\"\",\"\",\"\",\"\",\"\"]");

  // Truncated JSON, a missing file and an empty file all end InitFinsh the same way: a message-box
  // request to the browser side with quitAfter set, and no _correctTask event.
  for (const std::string& broken : {WriteFile(folder, "broken.json", "[{\"refanswerjsonfile\":"),
                                    folder + "/missing.json", WriteFile(folder, "empty.json", "")}) {
    SCOPED_TRACE(broken);
    Open("paramfile=" + broken + " projname=P correcttype=6");
    page_->Eval("Pelio.OldJSService.InitFinsh()");
    RenderPage::Received received;
    ASSERT_TRUE(page_->WaitForMessage(heirloom::kMessageBoxMessage, received));
    heirloom::MessageBoxRequest request;
    ASSERT_TRUE(heirloom::ReadMessageBoxMessage(received.message, request));
    EXPECT_EQ(request.text, "解析json文件失败!");
    EXPECT_TRUE(request.quitAfter);
    EXPECT_EQ(NextEvent(300), "") << "nothing else of the step is done";

    // The browser side shows it and ends its loop.
    std::vector<std::string> shown;
    // The shower records the text instead of showing a box, and is reset afterwards so later code
    // gets the usual one.
    heirloom::SetMessageBoxShower([&](const std::string& text) { shown.push_back(text); });
    EXPECT_TRUE(heirloom::HandleBrowserMessage(received.message));
    heirloom::SetMessageBoxShower(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"解析json文件失败!"}));
    // The handled request left a quit pending, so PumpMessages returns false and the loop that
    // follows ends at once with 0.
    EXPECT_FALSE(win::PumpMessages()) << "a quit is pending";
    EXPECT_EQ(win::RunMessageLoop(), 0) << "the pending quit ends the loop at once";
  }
  web::ProcessMessage other;
  other.name = heirloom::kMessageBoxMessage;
  // An int argument is not the request's shape, so the handler refuses it.
  other.arguments.SetInt(0, 3);
  EXPECT_FALSE(heirloom::HandleBrowserMessage(other)) << "a message of another shape is refused";
}

class HeirloomLoadPageTest : public HeirloomPageTest {
 protected:
  void SetUp() override {
    HeirloomPageTest::SetUp();
    // When the base skipped for lack of a display, the service is not required.
    if (IsSkipped()) return;
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
  }
  std::string AuthQuery() {
    EXPECT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    return service_.AuthQueryFor("demo", standin::demo::kTeacherPassword);
  }
  void OpenFor(const std::string& query, const std::string& sections) {
    Open("resurl=http://tools.brelo.example" + std::string(kWordsPath) + "?" + query + " sectedsection=" + sections +
         " projname=P settype=0");
  }
  bool WaitForRequests(std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (service_.RequestsTo(kWordsPath).size() < count && std::chrono::steady_clock::now() < until) {
      // Pumps the page for 20 ms a turn instead of sleeping, so the page keeps running while the
      // test waits for the service to log count requests.
      page_->PumpUntil([] { return false; }, 20);
    }
    return service_.RequestsTo(kWordsPath).size() >= count;
  }

  standin::testing::StandinServiceProcess service_;
};

TEST_F(HeirloomLoadPageTest, AValidAnswerReachesThePageWithItsSections) {
  OpenFor(AuthQuery() + "&versionid=v3058-202", "s1,s2");
  page_->Eval("Pelio.OldJSService.LoadCompleted()");
  const std::string event = NextEvent(20000);
  const std::string prefix = "PostDataToShowContent:";
  ASSERT_EQ(event.rfind(prefix, 0), 0u) << event;
  Json::Value values;
  std::istringstream(event.substr(prefix.size())) >> values;
  // The answer plus the two sections from "s1,s2".
  ASSERT_EQ(values.size(), 3u);
  Json::Value answer;
  // The first value is itself JSON text and is parsed a second time.
  std::istringstream(values[0].asString()) >> answer;
  EXPECT_EQ(answer["msg"].asString(), "success");
  EXPECT_GE(answer["data"]["list"].size(), 2u);
  EXPECT_EQ(values[1].asString(), "s1");
  EXPECT_EQ(values[2].asString(), "s2");
}

TEST_F(HeirloomLoadPageTest, ErrorAnswersFireNothingAndAHeldRequestLeavesThePageLive) {
  OpenFor("versionid=x", "s1");
  struct Case {
    const char* what;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {"token expired", 401, R"({"ret":0,"errcode":0,"msg":"success","data":{}})"},
      {"server error", 500, R"({"ret":0,"errcode":0,"msg":"success","data":{}})"},
      {"not json", 200, "not json"},
      {"ret not 0", 200, R"({"ret":2,"errcode":0,"msg":"success","data":{}})"},
  };
  std::size_t asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(service_.QueueCannedAnswer(kWordsPath, c.status, c.body));
    page_->Eval("Pelio.OldJSService.LoadCompleted()");
    ASSERT_TRUE(WaitForRequests(++asked));
    // Once each request has arrived, 700 ms without an event shows the answer was dropped.
    EXPECT_EQ(NextEvent(700), "");
  }

  // The time-out itself is the component test's (it takes 30 s); here the
  // page goes on answering while the server holds the request.
  ASSERT_TRUE(service_.HoldNext(kWordsPath));
  // Queued after the hold, this is the answer the held request gets once released.
  ASSERT_TRUE(service_.QueueCannedAnswer(kWordsPath, 200, R"({"ret":0,"errcode":0,"msg":"success","data":{}})"));
  const auto start = std::chrono::steady_clock::now();
  // LoadCompleted returns to the page at once although the request is held.
  EXPECT_EQ(page_->Eval("String(Pelio.OldJSService.LoadCompleted())"), "undefined");
  ASSERT_TRUE(service_.WaitUntilHeld(kWordsPath));
  // The page still evaluates script while the request is held.
  EXPECT_EQ(page_->Eval("6 * 7"), "42");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(NextEvent(300), "");
  ASSERT_TRUE(service_.Release(kWordsPath));
  // After release the event carries the queued answer with the single section.
  EXPECT_EQ(NextEvent(10000), R"(PostDataToShowContent:["{\"ret\":0,\"errcode\":0,\"msg\":\"success\",\"data\":{}}","s1"])");
}

}  // namespace
