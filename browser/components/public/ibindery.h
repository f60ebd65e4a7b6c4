// The script-object side of the component framework: the object manager
// that builds native objects into each page's script context, the contract
// every script object keeps, and the holders events carry their arguments
// in. The virtual order is part of the contract.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "browser/components/public/dorvik.h"
#include "platform/web/render/render_thread.h"
#include "platform/web/render/v8_value.h"

class ICefV8Object;

// {C567D4A1-3534-476D-9EDA-CEAAEFF468CC}
inline constexpr Dorvik::GUID IID_IBindery = {0xC567D4A1, 0x3534, 0x476D,
                                              {0x9E, 0xDA, 0xCE, 0xAA, 0xEF, 0xF4, 0x68, 0xCC}};
// {4EBE01D7-68BE-4503-A30E-473CF82F4846}
inline constexpr Dorvik::GUID IID_ICefV8ContextHandler = {0x4EBE01D7, 0x68BE, 0x4503,
                                                          {0xA3, 0x0E, 0x47, 0x3C, 0xF8, 0x2F, 0x48, 0x46}};
// {9377CF16-B5E0-41FE-A69A-F031A2CA20C6}
inline constexpr Dorvik::GUID IID_ICefV8Object = {0x9377CF16, 0xB5E0, 0x41FE,
                                                  {0xA6, 0x9A, 0xF0, 0x31, 0xA2, 0xCA, 0x20, 0xC6}};

// One plain event argument, a text or a 32-bit number, made on any thread
// and turned into a script value only on the render thread.
class V8ValueHolder {
 public:
  explicit V8ValueHolder(std::string text) : m_value(std::move(text)) {}
  explicit V8ValueHolder(std::int32_t number) : m_value(number) {}

  // Null off the render thread.
  web::RefPtr<web::V8Value> CreateV8Value() const {
    if (!web::CurrentlyOn(web::ThreadId::kRenderer)) return nullptr;
    if (const auto* text = std::get_if<std::string>(&m_value)) return web::V8Value::CreateString(*text);
    return web::V8Value::CreateInt(std::get<std::int32_t>(m_value));
  }

 private:
  std::variant<std::string, std::int32_t> m_value;
};
using V8ValueHolderRef = std::shared_ptr<const V8ValueHolder>;
using V8ValueHolderList = std::vector<V8ValueHolderRef>;

class IBindery : public Dorvik::IUnknown {
 public:
  // False for an empty name, "window" or a name already bound.
  virtual bool RegisterObject(ICefV8Object* object) = 0;
  // Any thread; returns at once, the event reaches the page on the render
  // thread.
  virtual void FireEvent(ICefV8Object* object, const std::string& eventName, const V8ValueHolderList& arguments) = 0;

 protected:
  ~IBindery() = default;
};

class ICefV8ContextHandler : public Dorvik::IUnknown {
 public:
  virtual void OnContextCreated(web::RefPtr<web::V8Context> context) = 0;
  virtual void OnContextReleased(web::RefPtr<web::V8Context> context) = 0;

 protected:
  ~ICefV8ContextHandler() = default;
};

class ICefV8Object : public Dorvik::IUnknown {
 public:
  // The path under window; "a.b" nests.
  virtual std::string GetName() = 0;
  // Append; true when the list is not empty.
  virtual bool GetFunctionNames(std::vector<std::string>& names) = 0;
  virtual bool GetEventNames(std::vector<std::string>& names) = 0;
  virtual std::string GetInitScript() = 0;
  // May throw; what it throws reaches the page as a script exception.
  virtual bool Execute(const std::string& name, const web::V8ValueList& arguments,
                       web::RefPtr<web::V8Value>& result) = 0;
  // Counted; an earlier manager is released.
  virtual void SetObjectManager(IBindery* manager) = 0;
  virtual void RaiseCorrectTask(const std::string& t1, const std::string& t2, const std::string& t3,
                                const std::string& t4, const std::string& t5, const std::string& t6) = 0;
  virtual void SetTaskParams(const std::string& t1, const std::string& t2, const std::string& t3,
                             const std::string& t4, const std::string& t5, const std::string& t6,
                             const std::string& t7) = 0;

 protected:
  ~ICefV8Object() = default;
};
