// A web-logic object of the tests' own: it records every call as a line
// "<name>:<call>[ <argument>]" in a journal the test keeps, and makes no
// browser. ShowDevTools answers with 11038 as the real one does.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/public/inavcore.h"
#include "browser/components/public/navcore_messages.h"
#include "platform/win/message.h"

namespace pagehosttest {

using Journal = std::shared_ptr<std::vector<std::string>>;

// The counting every web-logic object of the tests shares: made with one
// reference, deleted at the last release.
class CountedNavcore : public Dorvik::INavcore {
 public:
  // The out pointer is nulled before the interface check. On success the count rises, as the
  // caller owns that reference.
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override {
    if (!object) return Dorvik::E_INVALIDARG;
    *object = nullptr;
    if (!(iid == Dorvik::IID_IUnknown) && !(iid == IID_INavcore)) return Dorvik::E_NOINTERFACE;
    *object = static_cast<Dorvik::INavcore*>(this);
    AddRef();
    return Dorvik::S_OK;
  }
  long AddRef() override { return ++m_count; }
  // OnLastRelease runs before the delete, so "released" is the last line the journal gets from
  // this object.
  long Release() override {
    long left = --m_count;
    if (left == 0) {
      OnLastRelease();
      delete this;
    }
    return left;
  }

 protected:
  virtual ~CountedNavcore() = default;
  virtual void OnLastRelease() {}

 private:
  // Starts at 1: the reference the creator holds.
  std::atomic<long> m_count{1};
};

class FakeNavcore final : public CountedNavcore {
 public:
  FakeNavcore(std::string name, Journal journal) : m_name(std::move(name)), m_journal(std::move(journal)) {}

  // Records the window for ShowDevTools, and fails only on an empty address, which lets tests
  // drive MakePage's failure path. For example, the name "a", the address "x", true and 0 give
  // "a:InitCefObject x close 0".
  bool InitCefObject(HWND hostWindow, const std::string& startUrl, bool closeAfterDownload,
                     std::int32_t topOffset) override {
    m_host = hostWindow;
    Note("InitCefObject", startUrl + (closeAfterDownload ? " close" : " keep") + " " + std::to_string(topOffset));
    return !startUrl.empty();
  }
  bool LoadUrl(const std::string& url) override { return Note("LoadUrl", url); }
  bool CloseBrowser() override { return Note("CloseBrowser"); }
  bool GoForward() override { return Note("GoForward"); }
  bool GoBack() override { return Note("GoBack"); }
  bool Reload() override { return Note("Reload"); }
  bool StopLoad() override { return Note("StopLoad"); }
  bool ResizeBrowser(std::int32_t sizeKind) override { return Note("ResizeBrowser", std::to_string(sizeKind)); }
  // Writes "page" when the target is the window given to InitCefObject. The send is synchronous,
  // so the local string outlives the receiver's read.
  bool ShowDevTools(HWND target) override {
    Note("ShowDevTools", target == m_host ? "page" : "other");
    std::string address = "http://127.0.0.1:9/inspector";
    win::SendMessage(target, navcore::kMsgDevToolsAddress, 0, reinterpret_cast<LPARAM>(address.c_str()));
    return true;
  }
  std::string GetUrl() override { return {}; }
  void SetCloseMode(std::int32_t, std::int32_t) override { Note("SetCloseMode"); }
  void ForwardToHandler() override { Note("ForwardToHandler"); }
  void SetFocus() override { Note("SetFocus"); }

  HWND Host() const { return m_host; }

 private:
  void OnLastRelease() override { Note("released"); }
  // Always returns true, so every call that reports through Note tells its caller it succeeded.
  bool Note(const std::string& call, const std::string& argument = {}) {
    m_journal->push_back(m_name + ":" + call + (argument.empty() ? "" : " " + argument));
    return true;
  }

  std::string m_name;
  Journal m_journal;
  HWND m_host = nullptr;
};

}  // namespace pagehosttest
