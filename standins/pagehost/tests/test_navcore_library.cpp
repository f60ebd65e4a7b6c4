// A stand-in for libNavcore.so, loaded by file name as the page manager
// loads the real one: CreateObject gives components that answer INavcore
// and write each call into one journal of the library, which the test
// reads through TestNavcoreJournal ("<object number>:<call>" lines).
#include <string>

#include "browser/components/public/inavcore.h"

namespace {

// One journal for every object this library makes; each journaled call appends a line such as
// "2:LoadUrl about:blank". The text is never cleared, so it keeps lines from objects already
// released.
std::string g_journal;
// Counts the objects constructed so far. Each object's number comes from it, so the first is 1 and
// numbers are never reused.
int g_made = 0;

class LibraryNavcore : public IComponent, public Dorvik::INavcore {
 public:
  LibraryNavcore() : m_number(++g_made) {}
  // Destruction also leaves a line, e.g. "1:released".
  virtual ~LibraryNavcore() { Note("released"); }
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object) {
    if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
      *object = static_cast<IComponent*>(this);
    } else if (iid == IID_INavcore) {
      *object = static_cast<Dorvik::INavcore*>(this);
    } else {
      return Dorvik::E_NOINTERFACE;
    }
    return Dorvik::S_OK;
  }
  void Init(IPlugbay*, const std::string&) override {}
  void Uninit(IPlugbay*) override {}
  bool InitCefObject(HWND, const std::string& url, bool, std::int32_t) override {
    return Note("InitCefObject " + url);
  }
  bool LoadUrl(const std::string& url) override { return Note("LoadUrl " + url); }
  bool CloseBrowser() override { return Note("CloseBrowser"); }
  // These calls leave no line in the journal.
  bool GoForward() override { return false; }
  bool GoBack() override { return false; }
  bool Reload() override { return Note("Reload"); }
  bool StopLoad() override { return false; }
  bool ResizeBrowser(std::int32_t) override { return true; }
  bool ShowDevTools(HWND) override { return false; }
  std::string GetUrl() override { return {}; }
  void SetCloseMode(std::int32_t, std::int32_t) override {}
  void ForwardToHandler() override {}
  void SetFocus() override {}

  // Left pure, so only the ComObject wrapper built in CreateObject can be instantiated; that
  // wrapper must supply them.
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override = 0;
  long AddRef() override = 0;
  long Release() override = 0;

 private:
  // Always returns true, so every journaled call reports success to the page manager.
  bool Note(const std::string& call) {
    g_journal += std::to_string(m_number) + ":" + call + "\n";
    return true;
  }
  int m_number;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!iid || !object) return Dorvik::E_INVALIDARG;
  // Only IID_IComponent is accepted here. INavcore is reached afterwards through QueryInterface on
  // the returned object.
  if (!(*iid == IID_IComponent)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<IComponent*>(new ComObject<LibraryNavcore>());
  return Dorvik::S_OK;
}

// The pointer stays valid only until the next journal line is appended.
extern "C" __attribute__((visibility("default"))) const char* TestNavcoreJournal() { return g_journal.c_str(); }
