// The legacy service object window.Pelio.OldJSService: a component of the
// web process's per-context component manager that lets homework pages hand
// results to the main teacher program (WM_COPYDATA to its main frame),
// close the browser host showing them, and receive task data as events.
// It reads the host's command text in either of its two forms (see
// heirloom_text.h).
#pragma once

#include <cstdint>
#include <string>

#include "browser/components/heirloom/heirloom_text.h"
#include "browser/components/public/ibindery.h"
#include "browser/components/public/ievent_manager.h"
#include "browser/components/public/iplugbay.h"

// The callback the outside sample component answers through. Not counted.
class IJScallback {
 public:
  virtual void OnResponse(const std::string& first, const std::string& second) = 0;

 protected:
  ~IJScallback() = default;
};

// {50340946-48C1-402F-9F9B-9618485A4FC1}: the outside sample component
// "Samplet". Only its callback registration is known to us.
inline constexpr Dorvik::GUID IID_ISamplet = {0x50340946, 0x48C1, 0x402F,
                                              {0x9F, 0x9B, 0x96, 0x18, 0x48, 0x5A, 0x4F, 0xC1}};
class ISamplet : public Dorvik::IUnknown {
 public:
  virtual void SetCallback(IJScallback* callback) = 0;

 protected:
  ~ISamplet() = default;
};

namespace heirloom {

// The window the main program receives results in is this class followed
// by the project name, with an empty title; the browser host's window has
// the class below and the project name as its title.
inline constexpr char kMainFrameClassPrefix[] = "ZMainFrame";
inline constexpr char kHostWindowClass[] = "pelioVestraBrowser";
inline constexpr std::uintptr_t kSelectedContentsWParam = 2;

}  // namespace heirloom

class Heirloom : public IComponent, public ICefV8Object, public IJScallback {
 public:
  Heirloom();
  virtual ~Heirloom();
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object);

  // IComponent
  void Init(IPlugbay* manager, const std::string& arguments) override;
  void Uninit(IPlugbay* manager) override;

  // ICefV8Object
  std::string GetName() override;
  bool GetFunctionNames(std::vector<std::string>& names) override;
  bool GetEventNames(std::vector<std::string>& names) override;
  std::string GetInitScript() override;
  bool Execute(const std::string& name, const web::V8ValueList& arguments,
               web::RefPtr<web::V8Value>& result) override;
  void SetObjectManager(IBindery* manager) override;
  void RaiseCorrectTask(const std::string& t1, const std::string& t2, const std::string& t3,
                        const std::string& t4, const std::string& t5, const std::string& t6) override;
  void SetTaskParams(const std::string& t1, const std::string& t2, const std::string& t3,
                     const std::string& t4, const std::string& t5, const std::string& t6,
                     const std::string& t7) override;

  // IJScallback
  void OnResponse(const std::string& first, const std::string& second) override;

 private:
  void SubmitScore(const web::V8ValueList& arguments);
  void SelectContentOK(const web::V8ValueList& arguments);
  void QuitHost();
  void InitFinsh();
  void LoadCompleted();
  void SendToMainFrame(const std::string& text, std::uintptr_t wParam);
  void Fire(const std::string& eventName, const std::vector<std::string>& values);

  IPlugbay* m_manager = nullptr;
  IEventManager* m_eventManager = nullptr;
  IBindery* m_objectManager = nullptr;
  ISamplet* m_sample = nullptr;
  // The score record's fields 4 and 5 stay empty (BuildScoreRecord).
  std::string m_taskText5;
  std::string m_taskText1, m_taskText2, m_taskText3, m_taskText4, m_taskText6, m_taskText7;
  heirloom::CommandFields m_command;
  int m_mode = 0;
  std::string m_fileTextA, m_fileTextB;
};
