// The window.external object: its script routes window.external.invoke to
// the service object, "add" and its event in a real page, and the plain
// parts (file test, Init refusals) without a web process.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/portico/portico.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/tests/bindery_test_support.h"
#include "platform/web/tests/render_test_page.h"
#include "testing/test_env.h"

namespace {

using webtest::RenderPage;

constexpr char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
function callback(args) { window.called = (window.called || '') + Array.prototype.join.call(args, ',') + ';'; }
</script></body></html>)";

std::string List(const std::string& porticoArguments) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n"
         "  <component file=\"Bindery.dll\" enable=\"true\" />\n"
         "  <component file=\"Portico.dll\" enable=\"true\" arguments=\"" +
         porticoArguments + "\" />\n" +
         scripttest::TestObjectEntry(
             "Pelio.OldJSService|SelectContentOK,CorrectOnlineTask,fire|_correctTask,PostDataToShowContent|") +
         "</config>\n";
}

class PorticoPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why = RenderPage::OpenDisplay();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  void Open(const std::string& porticoArguments) {
    folder_ = scripttest::MakeProgramFolder(List(porticoArguments));
    page_ = std::make_unique<RenderPage>("projname=测试", folder_, BRELO_JSOBJECT_EXTENSION_DIR);
    ASSERT_TRUE(page_->LoadHtml(kPage));
  }
  void TearDown() override { page_.reset(); }
  bool WaitForEval(const std::string& script, const std::string& expected) {
    return page_->PumpUntil([&] { return page_->Eval(script) == expected; }, 10000);
  }

  std::string folder_;
  std::unique_ptr<RenderPage> page_;
};

TEST_F(PorticoPageTest, InvokeReachesTheServiceObjectByName) {
  Open("config\\external.js");
  struct Case {
    const char* script;
    const char* expected;
  };
  for (const Case& c : std::vector<Case>{
           {"window.external.invoke('SelectContentOK', '1,2', 3)", "SelectContentOK:1,2,3"},
           {"window.external.invoke('CorrectOnlineTask')", "CorrectOnlineTask:"},
           {"String(window.external.invoke('NoSuchName', 1))", "undefined"},
           {"String(window.external.invoke('toString'))", "undefined"},
           {"window.external.inited", "true"},
           {"typeof external1.add", "function"},
       }) {
    EXPECT_EQ(page_->Eval(c.script), c.expected) << c.script;
  }
}

TEST_F(PorticoPageTest, ServiceEventsReachTheCallbackOnlyAfterTheFirstInvoke) {
  Open("config\\external.js");
  page_->Eval("Pelio.OldJSService.fire('_correctTask', 'early')");
  ASSERT_TRUE(page_->PumpUntil(
      [] {
        return scripttest::ReadBrowserLog().find("object [Pelio.OldJSService] 's event [_correctTask] is invalid") !=
               std::string::npos;
      },
      10000));
  EXPECT_EQ(page_->Eval("String(window.called)"), "undefined");
  page_->Eval("window.external.invoke('NoSuchName')");
  page_->Eval("Pelio.OldJSService.fire('_correctTask', 'a')");
  page_->Eval("Pelio.OldJSService.fire('PostDataToShowContent', 'b')");
  EXPECT_TRUE(WaitForEval("String(window.called)", "a,7;b,7;"));
}

TEST_F(PorticoPageTest, AddReturnsTheSumThenFiresOnaddWithOneAndTwo) {
  Open("config\\external.js");
  EXPECT_EQ(page_->Eval("external1.onadd = function (a, b) { window.onaddArgs = [a, b, this === external1].join(); };"
                        "external1.add(2, 3) + ' ' + String(window.onaddArgs)"),
            "5 undefined");
  EXPECT_TRUE(WaitForEval("String(window.onaddArgs)", "1,2,true"));
  EXPECT_EQ(page_->Eval("external1.add(2147483647, 1)"), "-2147483648");
  EXPECT_EQ(page_->Eval("external1.add(4)"), "4");
}

TEST_F(PorticoPageTest, AMissingScriptIsLoggedAndTheObjectIsBoundWithoutIt) {
  Open("config\\missing.js");
  EXPECT_EQ(page_->Eval("typeof external1.add + ' ' + typeof (window.external && window.external.invoke)"),
            "function undefined");
  std::string line = "external object javascript file not exists, " + folder_ + "/config/missing.js";
  ASSERT_TRUE(page_->PumpUntil([&] { return scripttest::ReadBrowserLog().find(line) != std::string::npos; }, 10000))
      << "log: " << scripttest::ReadBrowserLog() << " want: " << line;
}

// Without a web process.

TEST(PorticoFileTest, IsExistFileFindsFilesAndFoldersAndNeverThrows) {
  std::string folder = testenv::MakeTempDir("exist");
  testenv::WriteFile(folder + "/a.js", "x");
  const std::map<std::string, bool> cases = {
      {"", false},
      {folder + "/a.js", true},
      {folder, true},
      {folder + "/missing.js", false},
      {folder + "/a.js/below", false},
      {std::string(5000, 'x'), false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(Portico::IsExistFile(name), expected) << name.substr(0, 80);
}

// A manager with or without an event manager and a bindery.
class FakeManager final : public IPlugbay {
 public:
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID, void**) override { return Dorvik::E_NOINTERFACE; }
  long AddRef() override { return 2; }
  long Release() override { return 1; }
  void Init(const std::string&) override {}
  void Uninit() override {}
  bool RegisterService(const std::string& name, Dorvik::IUnknown* object) override {
    return services.emplace(name, object).second;
  }
  bool UnregisterService(const std::string& name) override { return services.erase(name) > 0; }
  Dorvik::IUnknown* GetService(const std::string& name) override {
    auto it = services.find(name);
    return it == services.end() ? nullptr : it->second;
  }
  Dorvik::IUnknown* FirstService() override { return nullptr; }
  Dorvik::IUnknown* NextService() override { return nullptr; }
  std::map<std::string, Dorvik::IUnknown*> services;
};

TEST(PorticoInitTest, RefusalsCarryTheirMessages) {
  auto* portico = new ComObject<Portico>();
  FakeManager manager;
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const std::vector<Case> cases = {
      {[&] { portico->Init(nullptr, ""); }, "Init 参数manager不能为空 "},
      {[&] { portico->Uninit(nullptr); }, "Uninit 参数manager不能为空 "},
      {[&] { portico->Init(&manager, ""); }, "EventManager对象为空 "},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Dorvik::Exception& e) {
      EXPECT_EQ(e.GetMessageText(), c.message);
    }
  }
  EXPECT_TRUE(manager.services.empty()) << "a refused Init registers nothing";
  portico->Release();
}

}  // namespace
