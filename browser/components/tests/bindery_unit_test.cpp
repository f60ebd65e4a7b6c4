// The object manager without a web process: its refusals, name order and
// the references it takes and gives back, events posted from many threads.
#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/components/bindery/bindery.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/tests/fake_plugbay.h"
#include "platform/web/render/render_thread.h"

namespace {

// A script object that counts its references and keeps its manager.
class CountedObject final : public ICefV8Object {
 public:
  explicit CountedObject(std::string name) : name_(std::move(name)) {}
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID, void**) override { return Dorvik::E_NOINTERFACE; }
  long AddRef() override { return ++count; }
  long Release() override { return --count; }
  std::string GetName() override { return name_; }
  bool GetFunctionNames(std::vector<std::string>&) override { return false; }
  bool GetEventNames(std::vector<std::string>&) override { return false; }
  std::string GetInitScript() override { return ""; }
  bool Execute(const std::string&, const web::V8ValueList&, web::RefPtr<web::V8Value>&) override { return false; }
  void SetObjectManager(IBindery* manager) override {
    if (manager) manager->AddRef();
    if (this->manager) this->manager->Release();
    this->manager = manager;
  }
  void RaiseCorrectTask(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&) override {}
  void SetTaskParams(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&, const std::string&) override {}
  std::atomic<long> count{1};
  IBindery* manager = nullptr;

 private:
  std::string name_;
};

// The render thread is the process's: a case that made this thread it leaves
// it behind, and a later case of the program run whole would see its events
// posted instead of dropped. Each case starts in a process without one.
class BinderyTest : public ::testing::Test {
 protected:
  void SetUp() override { web::ForgetRenderThreadForTesting(); }
  void TearDown() override { web::ForgetRenderThreadForTesting(); }
};

TEST_F(BinderyTest, InitAndUninitRefusalsCarryTheirMessages) {
  auto* bindery = new ComObject<Bindery>();
  componenttest::FakePlugbay manager;
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {[&] { bindery->Init(nullptr, ""); }, "Init 参数manager不能为空 "},
           {[&] { bindery->Uninit(nullptr); }, "Uninit 参数manager不能为空 "},
           {[&] { bindery->Init(&manager, ""); }, "EventManager对象为空 "},
       }) {
    try {
      c.call();
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Dorvik::Exception& e) {
      EXPECT_EQ(e.GetMessageText(), c.message);
    }
  }
  EXPECT_TRUE(manager.services.empty());
  bindery->Release();
}

TEST_F(BinderyTest, RegisterObjectRefusesEmptyWindowAndTakenNames) {
  auto* bindery = new ComObject<Bindery>();
  CountedObject first("a.b"), second("a.b"), window("window"), empty(""), other("Zed");
  struct Case {
    CountedObject* object;
    bool accepted;
  };
  for (const Case& c : std::vector<Case>{{&first, true}, {&second, false}, {&window, false}, {&empty, false},
                                         {&other, true}}) {
    EXPECT_EQ(bindery->RegisterObject(c.object), c.accepted) << c.object->GetName();
    EXPECT_EQ(c.object->count.load(), c.accepted ? 2 : 1) << c.object->GetName();
    EXPECT_EQ(c.object->manager != nullptr, c.accepted) << c.object->GetName();
  }
  std::vector<std::string> names;
  for (const auto& [name, bound] : bindery->BoundObjects()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Zed", "a.b"}));

  // No render thread here: the event is dropped and every reference given back.
  bindery->FireEvent(&first, "onx", {std::make_shared<V8ValueHolder>(std::string("x"))});
  EXPECT_EQ(first.count.load(), 2);

  // Release drops every object, whatever context it names.
  bindery->OnContextReleased(nullptr);
  EXPECT_TRUE(bindery->BoundObjects().empty());
  EXPECT_EQ(first.count.load(), 1);
  EXPECT_EQ(other.count.load(), 1);
  first.SetObjectManager(nullptr);
  other.SetObjectManager(nullptr);
  bindery->Release();
}

TEST_F(BinderyTest, EventsFiredFromManyThreadsAreTakenByTheRenderThread) {
  // This thread with its GLib loop plays the render thread.
  web::SetRenderThread();
  auto* bindery = new ComObject<Bindery>();
  CountedObject object("a.b");
  ASSERT_TRUE(bindery->RegisterObject(&object));
  constexpr int kThreads = 4;
  constexpr int kEvents = 50;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEvents; ++i) {
        bindery->FireEvent(&object, "onx", {std::make_shared<V8ValueHolder>(std::int32_t{t * kEvents + i})});
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_GT(object.count.load(), 2) << "the posted tasks hold the object until they run";
  // Not bound into a context: each task finds no script object and lets go.
  for (int spins = 0; object.count.load() > 2 && spins < 100000; ++spins) g_main_context_iteration(nullptr, FALSE);
  EXPECT_EQ(object.count.load(), 2);
  bindery->OnContextReleased(nullptr);
  object.SetObjectManager(nullptr);
  EXPECT_EQ(bindery->Release(), 0);
}

}  // namespace
