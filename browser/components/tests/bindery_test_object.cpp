// A script object component for the object manager's tests, configured by
// its list entry's arguments: "name|functions|events|init script" (lists
// comma-separated, the script last and taken whole). Its functions:
//   throwKind(kind)   throws the kind of value the name says
//   fire(event, text) fires the event from a worker thread with the text and 7
//   whoami()          the entry's name followed by "#" and its tag
//   any other name    the name, ":" and the arguments joined with ","
#include <sstream>
#include <stdexcept>
#include <thread>

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/ibindery.h"
#include "browser/components/public/iplugbay.h"

namespace {

// Drops empty parts, so "a,,b" gives {a, b}, an empty text gives nothing, and "#empty" split on
// '#' gives just {"empty"}.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// QueryInterface, AddRef and Release stay pure here, so the object can only be made through
// ComObject<TestScriptObject>, which must supply them.
class TestScriptObject : public IComponent, public ICefV8Object {
 public:
  // Gives back the manager reference SetObjectManager took.
  virtual ~TestScriptObject() {
    if (m_objectManager) m_objectManager->Release();
  }
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object) {
    // IUnknown answers with the IComponent pointer, one identity for both; an unknown id returns
    // E_NOINTERFACE and leaves *object unwritten.
    if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
      *object = static_cast<IComponent*>(this);
    } else if (iid == IID_ICefV8Object) {
      *object = static_cast<ICefV8Object*>(this);
    } else {
      return Dorvik::E_NOINTERFACE;
    }
    return Dorvik::S_OK;
  }
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override = 0;
  long AddRef() override = 0;
  long Release() override = 0;

  void Init(IPlugbay* manager, const std::string& arguments) override {
    std::size_t at = 0;
    std::vector<std::string> fields;
    // Takes three '|'-separated fields, and whatever follows the third bar, bars included, is the
    // init script: "late|echo||x|y" gives "late", "echo", "" and script "x|y". With no bar at all,
    // "abc" gives "abc", two empty fields and an empty script.
    for (int i = 0; i < 3; ++i) {
      std::size_t bar = arguments.find('|', at);
      fields.push_back(arguments.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      at = bar == std::string::npos ? arguments.size() : bar + 1;
    }
    // "a.b.c#first" gives name a.b.c and tag first; with no '#' the tag is empty.
    std::vector<std::string> nameAndTag = Split(fields[0], '#');
    m_name = nameAndTag.empty() ? std::string() : nameAndTag[0];
    m_tag = nameAndTag.size() > 1 ? nameAndTag[1] : std::string();
    // Splitting "#empty" dropped its empty name and kept "empty", so the name is cleared here to
    // test the refusal of an empty name.
    if (fields[0] == "#empty") m_name.clear();
    m_functions = Split(fields[1], ',');
    m_events = Split(fields[2], ',');
    m_script = arguments.substr(at);
    void* view = nullptr;
    // Registering is what leads the bindery to call SetObjectManager on this object; without a
    // "Bindery" service the object stays unregistered and fire does nothing. The interface view is
    // released at once.
    Dorvik::IUnknown* bindery = manager->GetService("Bindery");
    if (bindery && Dorvik::Succeeded(bindery->QueryInterface(IID_IBindery, &view))) {
      static_cast<IBindery*>(view)->RegisterObject(this);
      static_cast<IBindery*>(view)->Release();
    }
  }
  void Uninit(IPlugbay*) override {}

  std::string GetName() override { return m_name; }
  // Appends to the caller's vector and answers whether it is non-empty afterwards, which counts
  // names it already held.
  bool GetFunctionNames(std::vector<std::string>& names) override {
    names.insert(names.end(), m_functions.begin(), m_functions.end());
    return !names.empty();
  }
  bool GetEventNames(std::vector<std::string>& names) override {
    names.insert(names.end(), m_events.begin(), m_events.end());
    return !names.empty();
  }
  std::string GetInitScript() override { return m_script; }

  bool Execute(const std::string& name, const web::V8ValueList& arguments, web::RefPtr<web::V8Value>& result) override {
    // A missing argument reads as an empty text.
    auto text = [&](std::size_t i) { return i < arguments.size() ? arguments[i]->GetStringValue() : std::string(); };
    if (name == "throwKind") {
      std::string kind = text(0);
      if (kind == "dorvik") DORVIK_THROW(ExceptionImpl, "组件异常");
      if (kind == "argnull") DORVIK_THROW(ArgumentNullExceptionImpl, "参数不能为空 ");
      if (kind == "system") DORVIK_THROW_SYSTEM_CODE("系统异常", 5);
      if (kind == "std") throw std::runtime_error("标准异常");
      if (kind == "string") throw std::string("窄字符串");
      if (kind == "wstring") throw std::wstring(L"宽字符串");
      if (kind == "cstr") throw "窄指针";
      if (kind == "wcstr") throw L"宽指针";
      // Any other kind, the empty one included, throws an int.
      throw 42;
    }
    if (name == "fire") {
      std::string event = text(0);
      std::string value = text(1);
      IBindery* manager = m_objectManager;
      // Off the render thread, as a component's worker would.
      std::thread worker([this, manager, event, value] {
        if (!manager) return;
        manager->FireEvent(this, event,
                           {std::make_shared<V8ValueHolder>(value), std::make_shared<V8ValueHolder>(std::int32_t{7})});
      });
      worker.join();
      return true;
    }
    if (name == "whoami") {
      result = web::V8Value::CreateString(m_name + "#" + m_tag);
      return true;
    }
    // echo('x', 2) gives "echo:x,2"; with no arguments, just "echo:".
    std::string joined = name + ":";
    for (std::size_t i = 0; i < arguments.size(); ++i) joined += (i ? "," : "") + text(i);
    result = web::V8Value::CreateString(joined);
    return true;
  }
  void SetObjectManager(IBindery* manager) override {
    // The new manager is taken before the old is released, so passing the same manager again never
    // drops its last reference; null only releases.
    if (manager) manager->AddRef();
    if (m_objectManager) m_objectManager->Release();
    m_objectManager = manager;
  }
  void RaiseCorrectTask(const std::string&, const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&) override {}
  void SetTaskParams(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&, const std::string&) override {}

 private:
  std::string m_name;
  std::string m_tag;
  std::vector<std::string> m_functions;
  std::vector<std::string> m_events;
  std::string m_script;
  // Null until SetObjectManager gives one; fire then does nothing.
  IBindery* m_objectManager = nullptr;
};

}  // namespace

// Answers only IID_IComponent, handing out the new object as its IComponent pointer; null
// arguments give E_INVALIDARG.
extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!iid || !object) return Dorvik::E_INVALIDARG;
  if (!(*iid == IID_IComponent)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<IComponent*>(new ComObject<TestScriptObject>());
  return Dorvik::S_OK;
}
