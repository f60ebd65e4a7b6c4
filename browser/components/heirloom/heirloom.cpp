/*
 * Implements the "Pelio.OldJSService" script object. Init parses the process command text, takes
 * the event manager, hooks the optional Samplet callback, registers with the object manager and as
 * the "Heirloom" service. Page calls come through Execute. Score submission and content selection
 * send WM_COPYDATA to this project's main frame window, and cancel posts a quit to the host.
 * InitFinsh reads the files named by the texts SetTaskParams stored and fires _correctTask.
 * LoadCompleted fetches the answer on a worker thread and fires PostDataToShowContent. Events go
 * through the object manager given to SetObjectManager; without one they are dropped.
 */
#include "browser/components/heirloom/heirloom.h"

#include <dlfcn.h>
#include <glib.h>

#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "browser/components/heirloom/heirloom_box.h"
#include "browser/components/public/component_services.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/logger.h"
#include "platform/http/http_transfer.h"
#include "platform/http/http_url.h"
#include "platform/web/render/render_process.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Dotted, so the object manager builds it as Pelio, then OldJSService, under window.
constexpr char kObjectName[] = "Pelio.OldJSService";
constexpr char kCorrectTaskEvent[] = "_correctTask";
constexpr char kShowContentEvent[] = "PostDataToShowContent";
constexpr char kResponseEvent[] = "_response";

// The task server gets 10 s to resolve and 60 s to connect, then 30 s of
// silence in either direction ends the exchange.
http::HttpTimeouts LoadTimeouts() {
  http::HttpTimeouts timeouts;
  // The resolve and connect allowances form one budget: 10000 + 60000 = 70000 ms.
  timeouts.connectMs = 10000 + 60000;
  timeouts.lowSpeedBytesPerSecond = 1;
  // Below 1 byte per second for 30 seconds counts as silence.
  timeouts.lowSpeedSeconds = 30;
  return timeouts;
}

// A worker may still be waiting for the task server when the component
// manager unloads its libraries: once one has been started, this library
// stays loaded for the life of the process.
void KeepLibraryLoaded() {
  // Only the first caller pins the library; later workers find it already held.
  static std::once_flag once;
  std::call_once(once, [] {
    Dl_info info{};
    // dladdr finds this library's file from one of its own functions. If that fails, the library
    // is simply not pinned.
    if (dladdr(reinterpret_cast<void*>(&KeepLibraryLoaded), &info) == 0 || !info.dli_fname) return;
    // RTLD_NOLOAD only marks the library already loaded; the handle is kept
    // on purpose.
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  });
}

// The whole file, or nothing when it cannot be opened, is empty or cannot
// be read whole.
std::optional<std::string> ReadComponentFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A zero-byte file is treated like a missing one.
  if (in.bad() || content.empty()) return std::nullopt;
  return content;
}

// Read as UTF-8 and written again: bytes that are not UTF-8 become U+FFFD.
std::string AsUtf8(const std::string& bytes) {
  // glib returns a new NUL-terminated string, which is copied before g_free releases it.
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

// The task server's answer text: empty for any failure.
std::string FetchAnswer(const std::string& address) {
  std::optional<http::HttpUrl> url = http::SplitHttpUrl(address);
  if (!url) return {};
  http::HttpTransfer transfer(*url);
  transfer.SetTimeouts(LoadTimeouts());
  std::string body;
  http::HttpResult result = transfer.Perform([&](std::string_view bytes, long) {
    // The total is checked before appending, so a body of exactly kMaxAnswerBytes is accepted.
    if (body.size() + bytes.size() > http::kMaxAnswerBytes) return false;
    body.append(bytes);
    return true;
  });
  if (!result.complete) {
    Logger::Instance().LogWarn("LoadCompleted: the request for [%s] failed: %s", address.c_str(),
                               result.errorDetail.c_str());
    return {};
  }
  // Any completed transfer, whatever its status, is judged by AnswerTextOf.
  return heirloom::AnswerTextOf(result.status, body);
}

V8ValueHolderList HoldersOf(const std::vector<std::string>& values) {
  V8ValueHolderList holders;
  holders.reserve(values.size());
  for (const std::string& value : values) holders.push_back(std::make_shared<const V8ValueHolder>(value));
  return holders;
}

}  // namespace

Heirloom::Heirloom() = default;

// Releases the three counted references; m_manager is not counted.
Heirloom::~Heirloom() {
  if (m_sample) m_sample->Release();
  if (m_objectManager) m_objectManager->Release();
  if (m_eventManager) m_eventManager->Release();
}

Dorvik::HRESULT Heirloom::InternalQueryInterface(Dorvik::REFIID iid, void** object) {
  if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
    *object = static_cast<IComponent*>(this);
    return Dorvik::S_OK;
  }
  if (iid == IID_ICefV8Object) {
    *object = static_cast<ICefV8Object*>(this);
    return Dorvik::S_OK;
  }
  return Dorvik::E_NOINTERFACE;
}

void Heirloom::Init(IPlugbay* manager, const std::string& /*arguments*/) {
  // Parsed before the null check, so m_command is updated even when Init throws.
  m_command = heirloom::ParseCommandText(Helper::GetCommandText());
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Init 参数manager不能为空 ");

  IEventManager* eventManager = Dorvik::AcquireEventManager(manager);
  if (m_eventManager) m_eventManager->Release();
  m_eventManager = eventManager;

  // Samplet is optional. If it is absent or lacks ISamplet, no callback is set. Any earlier view
  // is released, so a repeated Init keeps one reference.
  if (Dorvik::IUnknown* sample = manager->GetService("Samplet")) {
    void* view = nullptr;
    if (sample->QueryInterface(IID_ISamplet, &view) == Dorvik::S_OK && view) {
      if (m_sample) m_sample->Release();
      m_sample = static_cast<ISamplet*>(view);
      m_sample->SetCallback(static_cast<IJScallback*>(this));
    }
  }

  Dorvik::RegisterWithObjectManager(manager, static_cast<ICefV8Object*>(this));

  manager->RegisterService("Heirloom", static_cast<IComponent*>(this));
  m_manager = manager;
  // The mode comes from the type character and later becomes the wParam of score records.
  m_mode = heirloom::ModeOf(m_command.typeCharacter);
}

void Heirloom::Uninit(IPlugbay* manager) {
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Uninit 参数manager不能为空 ");
  if (m_manager) m_manager->UnregisterService("Heirloom");
  m_manager = nullptr;
  if (m_eventManager) m_eventManager->Release();
  m_eventManager = nullptr;
}

std::string Heirloom::GetName() { return kObjectName; }

// Appends to `names` without clearing it, so the result is always true.
bool Heirloom::GetFunctionNames(std::vector<std::string>& names) {
  for (const char* name : {"VestraSubmitScore", "CorrectOnlineTask", "InitFinsh", "LoadCompleted", "SelectContentOK",
                           "SelectContentCancle"}) {
    names.emplace_back(name);
  }
  return !names.empty();
}

bool Heirloom::GetEventNames(std::vector<std::string>& names) {
  names.emplace_back(kCorrectTaskEvent);
  names.emplace_back(kShowContentEvent);
  return !names.empty();
}

std::string Heirloom::GetInitScript() { return {}; }

// Both score names share SubmitScore. The result is never set, and unknown names return false, so
// Bindery's handler gets nothing to return to the script.
bool Heirloom::Execute(const std::string& name, const web::V8ValueList& arguments,
                       web::RefPtr<web::V8Value>& /*result*/) {
  if (name == "VestraSubmitScore" || name == "CorrectOnlineTask") {
    SubmitScore(arguments);
  } else if (name == "SelectContentOK") {
    SelectContentOK(arguments);
  } else if (name == "SelectContentCancle") {
    QuitHost();
  } else if (name == "InitFinsh") {
    InitFinsh();
  } else if (name == "LoadCompleted") {
    LoadCompleted();
  } else {
    return false;
  }
  return true;
}

// AddRef comes before Release, so passing the current manager again cannot drop it to zero.
void Heirloom::SetObjectManager(IBindery* manager) {
  if (manager) manager->AddRef();
  if (m_objectManager) m_objectManager->Release();
  m_objectManager = manager;
}

void Heirloom::SetTaskParams(const std::string& t1, const std::string& t2, const std::string& t3,
                             const std::string& t4, const std::string& t5, const std::string& t6,
                             const std::string& t7) {
  m_taskText1 = t1;
  m_taskText2 = t2;
  m_taskText3 = t3;
  m_taskText4 = t4;
  m_taskText5 = t5;
  m_taskText6 = t6;
  m_taskText7 = t7;
}

// For type "6", only file A's text is fired. Otherwise six values go out, and t2 and t3 are
// replaced by the two file texts. When the parameter file path contains "VideoExplanation.json",
// t5 becomes "1". InitFinsh passes m_taskText6 as t5 and m_taskText7 as t6.
void Heirloom::RaiseCorrectTask(const std::string& t1, const std::string& /*t2*/, const std::string& /*t3*/,
                                const std::string& t4, const std::string& t5, const std::string& t6) {
  if (m_command.typeCharacter == "6") {
    Fire(kCorrectTaskEvent, {m_fileTextA});
    return;
  }
  const bool videoExplanation = m_command.parameterFile.find("VideoExplanation.json") != std::string::npos;
  Fire(kCorrectTaskEvent, {t1, m_fileTextA, m_fileTextB, t4, videoExplanation ? std::string("1") : t5, t6});
}

void Heirloom::OnResponse(const std::string& first, const std::string& second) {
  Fire(kResponseEvent, {first, second});
}

// Without an object manager, the event is dropped.
void Heirloom::Fire(const std::string& eventName, const std::vector<std::string>& values) {
  if (!m_objectManager) return;
  m_objectManager->FireEvent(static_cast<ICefV8Object*>(this), eventName, HoldersOf(values));
}

// Anything but exactly two strings does nothing. The mode is sent as wParam.
void Heirloom::SubmitScore(const web::V8ValueList& arguments) {
  if (arguments.size() != 2 || !arguments[0] || !arguments[1] || !arguments[0]->IsString() ||
      !arguments[1]->IsString()) {
    return;
  }
  // Throws for an object or array value: the page sees the JSON library's text.
  std::string record = heirloom::BuildScoreRecord(arguments[0]->GetStringValue(), arguments[1]->GetStringValue(),
                                                  m_taskText5);
  SendToMainFrame(record, static_cast<std::uintptr_t>(m_mode));
}

// Elements that are not strings leave empty slots: ['a', 1, 'b'] becomes "a,,b". The host is told
// to quit only after the synchronous send returns.
void Heirloom::SelectContentOK(const web::V8ValueList& arguments) {
  if (arguments.empty() || !arguments[0] || !arguments[0]->IsArray()) return;
  const web::RefPtr<web::V8Value>& list = arguments[0];
  std::string joined;
  const int length = list->GetArrayLength();
  for (int i = 0; i < length; ++i) {
    if (i > 0) joined += ',';
    web::RefPtr<web::V8Value> element = list->GetValue(i);
    if (element && element->IsString()) joined += element->GetStringValue();
  }
  SendToMainFrame(joined, heirloom::kSelectedContentsWParam);
  QuitHost();
}

// Only the host that shows this project's pages: another project's host,
// or another teacher program's, keeps running.
void Heirloom::QuitHost() {
  HWND host = win::FindWindow(heirloom::kHostWindowClass, m_command.projectName.c_str());
  if (host) win::PostMessage(host, WM_QUIT, 0, 0);
}

// The window is found by the class prefix plus the project name and an empty title; without it,
// nothing is sent.
void Heirloom::SendToMainFrame(const std::string& text, std::uintptr_t wParam) {
  const std::string frameClass = heirloom::kMainFrameClassPrefix + m_command.projectName;
  HWND frame = win::FindWindow(frameClass.c_str(), "");
  if (!frame) return;
  std::optional<std::string> bytes = win::Utf8ToUtf16LeBytes(text);
  if (!bytes) {
    Logger::Instance().LogWarn("A text for [%s] is not UTF-8 and was not sent", frameClass.c_str());
    return;
  }
  // Two zero bytes form one UTF-16 NUL, and cbData counts them.
  bytes->append(2, '\0');  // the receivers read up to the terminating NUL
  COPYDATASTRUCT data;
  data.dwData = 0;
  data.cbData = static_cast<DWORD>(bytes->size());
  data.lpData = bytes->data();
  // SendMessage waits for the receiver, so the local data and bytes stay valid while it reads
  // them.
  win::SendMessage(frame, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&data));
}

void Heirloom::InitFinsh() {
  if (m_command.typeCharacter == "6") {
    // For type "6", the parameter file's reference answer path replaces m_taskText2. If it cannot
    // be read or parsed, no event is fired.
    std::optional<std::string> content = ReadComponentFile(m_command.parameterFile);
    std::optional<std::string> refAnswerFile = content ? heirloom::RefAnswerFileOf(*content) : std::nullopt;
    if (!refAnswerFile) {
      Logger::Instance().LogError("The parameter file [%s] is not JSON", m_command.parameterFile.c_str());
      // To the browser side's web context, not to the page's view: the view
      // belongs to whichever component made it, the context to the program.
      const web::ProcessMessage box = heirloom::MakeMessageBoxMessage({heirloom::kParameterFileBrokenText, true});
      if (!web::SendProcessMessage(0, box)) {
        Logger::Instance().LogError("The box [%s] could not reach the browser side",
                                    heirloom::kParameterFileBrokenText);
      }
      return;
    }
    m_taskText2 = *refAnswerFile;
  }
  // A missing file leaves the earlier text in place.
  if (std::optional<std::string> a = ReadComponentFile(m_taskText2)) m_fileTextA = AsUtf8(*a);
  if (std::optional<std::string> b = ReadComponentFile(m_taskText3)) m_fileTextB = AsUtf8(*b);
  RaiseCorrectTask(m_taskText1, {}, {}, m_taskText4, m_taskText6, m_taskText7);
}

// The request runs on a worker so the page stays live while the task
// server is slow; the event reaches the page through the object manager,
// which delivers on the render thread.
void Heirloom::LoadCompleted() {
  // The references are taken on the calling thread before the worker starts. The address and
  // sections are copied, so the worker never reads m_command.
  KeepLibraryLoaded();
  ICefV8Object* self = static_cast<ICefV8Object*>(this);
  IBindery* objects = m_objectManager;
  self->AddRef();
  if (objects) objects->AddRef();
  std::thread([self, objects, address = m_command.resourceAddress, sections = m_command.selectedSections] {
    std::optional<std::vector<std::string>> values;
    try {
      // An empty answer is passed on as it is. A throw or an empty optional means no event is
      // fired.
      values = heirloom::ShowContentValues(FetchAnswer(address), sections);
    } catch (const std::exception& e) {
      Logger::Instance().LogWarn("LoadCompleted: the answer of [%s] is malformed: %s", address.c_str(), e.what());
    }
    if (values && objects) objects->FireEvent(self, kShowContentEvent, HoldersOf(*values));
    // The last references go on the render thread, where the object lives.
    auto release = [self, objects] {
      if (objects) objects->Release();
      self->Release();
    };
    // If the post fails, the references are released on the worker instead.
    if (!web::PostTask(web::ThreadId::kRenderer, release)) release();
  }).detach();
}
