/*
 * Supplies what the service object's tests need around it. FakeEventManager and FakeBindery answer
 * QueryInterface for IUnknown and their own interface. FakeBindery records the objects registered
 * with it and turns each fired event into a list of strings on the render thread, queued for
 * WaitForEvent to hand back oldest first. HeirloomLibrary loads libHeirloom.so from the program
 * folder and makes components through its CreateObject export. PeerWindow starts
 * heirloom_window_peer and waits for its window to appear, and CopyLine builds the line that peer
 * prints for one received text, for comparing with PeerWindow::Lines.
 */
#include "browser/components/tests/heirloom_test_support.h"

#include <dlfcn.h>
#include <glib.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/web/render/render_thread.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace heirloomtest {

Dorvik::HRESULT FakeEventManager::QueryInterface(Dorvik::REFIID iid, void** object) {
  if (!object) return Dorvik::E_INVALIDARG;
  *object = nullptr;
  // Only IUnknown and IID_IEventManager are answered, and each answer adds a reference for the
  // caller to release. Any other id leaves *object null and returns E_NOINTERFACE.
  if (iid == Dorvik::IID_IUnknown || iid == IID_IEventManager) {
    *object = static_cast<IEventManager*>(this);
    AddRef();
    return Dorvik::S_OK;
  }
  return Dorvik::E_NOINTERFACE;
}

// Makes the constructing thread the render thread. FireEvent's tasks therefore run here, where
// CreateV8Value can succeed.
FakeBindery::FakeBindery() { web::SetRenderThread(); }

Dorvik::HRESULT FakeBindery::QueryInterface(Dorvik::REFIID iid, void** object) {
  if (!object) return Dorvik::E_INVALIDARG;
  *object = nullptr;
  if (iid == Dorvik::IID_IUnknown || iid == IID_IBindery) {
    *object = static_cast<IBindery*>(this);
    AddRef();
    return Dorvik::S_OK;
  }
  return Dorvik::E_NOINTERFACE;
}

// Keeps the raw pointer without adding a reference, then gives the object this bindery as its
// manager.
bool FakeBindery::RegisterObject(ICefV8Object* object) {
  registered.push_back(object);
  object->SetObjectManager(this);
  return true;
}

void FakeBindery::FireEvent(ICefV8Object* object, const std::string& eventName,
                            const V8ValueHolderList& arguments) {
  // Calls made off the render thread are counted so a test can check whether the object fired from
  // a worker.
  if (!web::CurrentlyOn(web::ThreadId::kRenderer)) ++firedFromOtherThreads;
  // The reference keeps the object alive until the posted task runs; the task releases it. The
  // task also captures this, so the bindery must outlive every pending task.
  object->AddRef();
  web::PostTask(web::ThreadId::kRenderer, [this, object, eventName, arguments] {
    FiredEvent event{eventName, {}};
    for (const V8ValueHolderRef& holder : arguments) {
      web::RefPtr<web::V8Value> value = holder->CreateV8Value();
      // A holder that cannot make a value leaves a marker string, so the argument count stays
      // right.
      event.values.push_back(value ? value->GetStringValue() : "<not on the render thread>");
    }
    events.push_back(std::move(event));
    object->Release();
  });
}

// Each pass runs one non-blocking GLib iteration, pumps window messages and sleeps 2 ms. Events
// only arrive through tasks on this thread, so waiting without pumping would never see one.
std::optional<FiredEvent> FakeBindery::WaitForEvent(int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (events.empty() && std::chrono::steady_clock::now() < until) {
    g_main_context_iteration(nullptr, FALSE);
    win::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // On timeout there is no event. With timeoutMs 0 the deadline has already passed, so the queue
  // is checked once without pumping.
  if (events.empty()) return std::nullopt;
  // Events come out in the order they were queued, and each is removed once returned.
  FiredEvent first = events.front();
  events.erase(events.begin());
  return first;
}

std::string ProgramDir() { return testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR); }

HeirloomLibrary::HeirloomLibrary() {
  // RTLD_NOW makes a library with unresolved symbols fail to load here rather than at first call.
  // RTLD_LOCAL keeps its symbols out of the global namespace.
  m_module = dlopen((ProgramDir() + "/libHeirloom.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  // createObject stays null when loading or the lookup fails; NewComponent then returns null.
  if (m_module) createObject = reinterpret_cast<CreateObjectFunction>(dlsym(m_module, "CreateObject"));
}

HeirloomLibrary::~HeirloomLibrary() {
  // Unloading runs the library's code out of reach, so objects made by it must be released before
  // this destructor runs.
  if (m_module) dlclose(m_module);
}

IComponent* HeirloomLibrary::NewComponent() {
  void* object = nullptr;
  // Any result other than S_OK gives null, as does a library that did not load.
  if (!createObject || createObject(&IID_IComponent, &object) != Dorvik::S_OK) return nullptr;
  return static_cast<IComponent*>(object);
}

namespace {
std::vector<std::string> PeerArguments(const std::string& className, const std::string& title, int copies,
                                       int seconds, bool quiet) {
  // The peer sits beside the test executable, and its arguments follow its usage line; "quiet" is
  // added only when asked.
  std::vector<std::string> argv{testenv::ExecutableDir() + "/heirloom_window_peer", className, title,
                                std::to_string(copies), std::to_string(seconds)};
  if (quiet) argv.push_back("quiet");
  return argv;
}
}  // namespace

PeerWindow::PeerWindow(const std::string& className, const std::string& title, int copies, int seconds, bool quiet)
    : m_process(PeerArguments(className, title, copies, seconds, quiet)) {
  // The wait lasts up to 10 seconds and ends early if the peer exits. A window is accepted only
  // when its owner is this peer's pid, so a same-named window from another process is not taken.
  // Ready stays false otherwise.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int code = 0;
  while (std::chrono::steady_clock::now() < until && !m_process.HasEnded(code)) {
    HWND found = win::FindWindow(className.c_str(), title.c_str());
    if (found && win::ProcessIdOfWindow(found) == m_process.Pid()) {
      m_ready = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int PeerWindow::Wait() { return m_process.Wait(); }

std::vector<std::string> PeerWindow::Lines() {
  std::vector<std::string> lines;
  std::istringstream in(m_process.Output());
  // getline drops each '\n', and a final line without one is still kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string CopyLine(unsigned long wParam, const std::string& text) {
  // Counts UTF-8 characters, and the one added unit is for the terminating zero, each unit taken
  // as two bytes. For example, wParam 5 and "abc" give 3 characters, (3+1)*2 = 8, so the line is
  // "copy 5 0 8 abc"; dwData is always 0.
  const std::size_t units = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  return "copy " + std::to_string(wParam) + " 0 " + std::to_string((units + 1) * 2) + " " + text;
}

}  // namespace heirloomtest
