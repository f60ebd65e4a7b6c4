// What the service object's tests share: a component manager, an event
// manager and an object manager of the tests' own that record what the
// object does with them, the events delivered on this thread as the real
// object manager delivers them, and the windows in another process that
// receive what it sends.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/components/heirloom/heirloom.h"
#include "browser/components/tests/fake_plugbay.h"
#include "testing/peer_process.h"

namespace heirloomtest {

using componenttest::FakePlugbay;

struct FiredEvent {
  std::string name;
  std::vector<std::string> values;
};

// Counted only for show: the test owns these on its stack.
class FakeEventManager final : public IEventManager {
 public:
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override;
  long AddRef() override { return ++count; }
  long Release() override { return --count; }
  void Subscribe(const std::string&, IEventHandler*, const std::string&) override {}
  void Unsubscribe(const std::string&) override {}
  void Fire(const std::string&, std::intptr_t, std::intptr_t) override {}
  long count = 1;
};

// Events are turned into values on the render thread (this test's thread,
// made so by the constructor) and kept in order.
class FakeBindery final : public IBindery {
 public:
  FakeBindery();
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override;
  long AddRef() override { return ++count; }
  long Release() override { return --count; }
  bool RegisterObject(ICefV8Object* object) override;
  void FireEvent(ICefV8Object* object, const std::string& eventName, const V8ValueHolderList& arguments) override;

  // Runs this thread's loop until an event arrives or the time is up.
  std::optional<FiredEvent> WaitForEvent(int timeoutMs);

  std::vector<ICefV8Object*> registered;
  std::vector<FiredEvent> events;
  std::atomic<long> count{1};
  std::atomic<int> firedFromOtherThreads{0};
};

// libHeirloom.so from the host's program folder in the build.
class HeirloomLibrary {
 public:
  HeirloomLibrary();
  ~HeirloomLibrary();
  CreateObjectFunction createObject = nullptr;
  // A new object's component view (count 1), or null.
  IComponent* NewComponent();

 private:
  void* m_module = nullptr;
};

std::string ProgramDir();

// A window of another process (heirloom_window_peer), found by this process
// before the constructor returns.
class PeerWindow {
 public:
  PeerWindow(const std::string& className, const std::string& title, int copies, int seconds = 20,
             bool quiet = false);
  bool Ready() const { return m_ready; }
  // Waits for the peer to end: its exit code and its lines.
  int Wait();
  std::vector<std::string> Lines();
  testenv::PeerProcess& Process() { return m_process; }

 private:
  testenv::PeerProcess m_process;
  bool m_ready = false;
};

// "copy <wParam> <dwData> <cbData> <text>" as the peer writes it for a text.
std::string CopyLine(unsigned long wParam, const std::string& text);

}  // namespace heirloomtest
