// A component library for the component manager's tests, built several
// times under different names (TEST_COMPONENT_NAME) and kinds:
//   TEST_COMPONENT_REFUSING  CreateObject refuses every id
//   TEST_COMPONENT_NO_EXPORT no CreateObject at all
// Its arguments, separated by ';', choose what Init does:
//   provide        registers "<name>.Object", an object of this library
//   hold:<service> keeps a counted reference to that service until the
//                  component is destroyed
//   window         makes a message window that doubles kTestDoubleMessage
//   throw          throws an ArgumentException after recording "Init"
//   throw-uninit   its Uninit throws a NullException after recording
// Everything it does goes to the "Journal" service as "<name>.<event>".
#include <string>
#include <vector>

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/iplugbay.h"
#include "browser/components/tests/test_journal.h"
#include "platform/win/message.h"

#ifndef TEST_COMPONENT_NAME
#error TEST_COMPONENT_NAME names the component
#endif

namespace {

const std::string kName = TEST_COMPONENT_NAME;

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

class ProvidedObject : public Dorvik::IUnknown {
 public:
  explicit ProvidedObject(ITestJournal* journal) : m_journal(journal) {}
  virtual ~ProvidedObject() {
    if (m_journal) m_journal->Record(kName + ".Object.Destroyed");
  }
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object) {
    if (iid == Dorvik::IID_IUnknown) {
      *object = static_cast<Dorvik::IUnknown*>(this);
      return Dorvik::S_OK;
    }
    return Dorvik::E_NOINTERFACE;
  }

 private:
  ITestJournal* m_journal;
};

class TestComponent : public IComponent {
 public:
  virtual ~TestComponent() {
    if (m_held) m_held->Release();
    if (m_provided) m_provided->Release();
    Record("Destroyed");
  }
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object) {
    if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
      *object = static_cast<IComponent*>(this);
      return Dorvik::S_OK;
    }
    return Dorvik::E_NOINTERFACE;
  }

  void Init(IPlugbay* manager, const std::string& arguments) override {
    if (Dorvik::IUnknown* journal = manager->GetService("Journal")) {
      void* view = nullptr;
      if (journal->QueryInterface(IID_ITestJournal, &view) == Dorvik::S_OK) {
        m_journal = static_cast<ITestJournal*>(view);
        m_journal->Release();  // the test keeps the journal alive
      }
    }
    Record("Init(" + arguments + ")");
    for (const std::string& word : Split(arguments)) {
      if (word == "provide") {
        m_provided = new ComObject<ProvidedObject>(m_journal);
        manager->RegisterService(kName + ".Object", m_provided);
      } else if (word.rfind("hold:", 0) == 0) {
        Dorvik::IUnknown* service = manager->GetService(word.substr(5));
        if (service) service->QueryInterface(Dorvik::IID_IUnknown, reinterpret_cast<void**>(&m_held));
      } else if (word == "window") {
        m_window = win::CreateMessageWindow({kTestComponentWindowClass, kName, nullptr, 0, 0},
                                            [this](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
                                              if (msg != kTestDoubleMessage) return 0;
                                              Record("Doubled");
                                              return static_cast<LRESULT>(w * 2);
                                            });
      } else if (word == "throw-uninit") {
        m_throwInUninit = true;
      } else if (word == "throw") {
        DORVIK_THROW(ArgumentExceptionImpl, kName + " refuses to start");
      }
    }
  }

  void Uninit(IPlugbay* manager) override {
    if (m_provided) manager->UnregisterService(kName + ".Object");
    if (m_window) win::DestroyWindow(m_window);
    m_window = nullptr;
    Record("Uninit");
    if (m_throwInUninit) DORVIK_THROW(NullExceptionImpl, kName + " stops badly");
  }

 private:
  void Record(const std::string& event) {
    if (m_journal) m_journal->Record(kName + "." + event);
  }

  ITestJournal* m_journal = nullptr;
  Dorvik::IUnknown* m_provided = nullptr;
  Dorvik::IUnknown* m_held = nullptr;
  HWND m_window = nullptr;
  bool m_throwInUninit = false;
};

}  // namespace

#ifndef TEST_COMPONENT_NO_EXPORT
extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!iid || !object) return Dorvik::E_INVALIDARG;
#ifdef TEST_COMPONENT_REFUSING
  return Dorvik::E_NOINTERFACE;
#else
  if (!(*iid == IID_IComponent)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<IComponent*>(new ComObject<TestComponent>());
  return Dorvik::S_OK;
#endif
}
#endif
