// Script values, functions with native handlers and script contexts in the
// web process, over the JavaScriptCore GLib API. Everything here is used on
// the render thread only (the web process's main loop): see render_thread.h
// for getting there from another thread.
//
// Values are counted handles. Undefined, null, bool, int, double and string
// values can be made anywhere on the render thread, even with no context
// entered (an event's arguments are built before its context is known);
// they take a context's form when they are stored into an object, passed to
// a function or returned to script. Objects, arrays and functions belong to
// the context that is current when they are made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _JSCContext JSCContext;
typedef struct _JSCValue JSCValue;

namespace web {

template <class T>
using RefPtr = std::shared_ptr<T>;

class V8Context;
class V8Handler;
class V8Value;
using V8ValueList = std::vector<RefPtr<V8Value>>;

// Property attributes, combinable.
enum V8PropertyAttribute : unsigned {
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,    // page script cannot assign it
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,    // not listed by for-in and Object.keys
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,  // delete and redefinition fail
};

// The native side of script functions. One handler may serve many functions:
// it is told which one was called.
class V8Handler {
 public:
  virtual ~V8Handler() = default;
  // `object` is the call's `this` (undefined when the caller gave none).
  // Return true when the call was handled; then a non-empty `exception` is
  // thrown in script as an Error with that message, otherwise `retval` (null
  // pointer: undefined) is the call's result. A call not handled yields
  // undefined.
  virtual bool Execute(const std::string& name, RefPtr<V8Value> object, const V8ValueList& arguments,
                       RefPtr<V8Value>& retval, std::string& exception) = 0;
};

class V8Value : public std::enable_shared_from_this<V8Value> {
 public:
  enum class Kind { kUndefined, kNull, kBool, kInt, kDouble, kString, kObject, kArray, kFunction };

  static RefPtr<V8Value> CreateUndefined();
  static RefPtr<V8Value> CreateNull();
  static RefPtr<V8Value> CreateBool(bool value);
  static RefPtr<V8Value> CreateInt(std::int32_t value);
  static RefPtr<V8Value> CreateDouble(double value);
  static RefPtr<V8Value> CreateString(const std::string& utf8);
  // These three need a current context (V8Context::GetCurrentContext);
  // without one they answer null pointers.
  static RefPtr<V8Value> CreateObject();
  static RefPtr<V8Value> CreateArray(int length);
  static RefPtr<V8Value> CreateFunction(const std::string& name, RefPtr<V8Handler> handler);

  ~V8Value();
  V8Value(const V8Value&) = delete;
  V8Value& operator=(const V8Value&) = delete;

  bool IsValid() const;  // false once its context has been released
  Kind GetKind() const;
  bool IsUndefined() const { return GetKind() == Kind::kUndefined; }
  bool IsNull() const { return GetKind() == Kind::kNull; }
  bool IsBool() const { return GetKind() == Kind::kBool; }
  // A number that is a whole 32-bit value; IsDouble is true for any number.
  bool IsInt() const;
  bool IsDouble() const;
  bool IsString() const { return GetKind() == Kind::kString; }
  // Arrays and functions are objects too.
  bool IsObject() const;
  bool IsArray() const { return GetKind() == Kind::kArray; }
  bool IsFunction() const { return GetKind() == Kind::kFunction; }

  // Same script value: one object for objects, equal values for the rest.
  bool IsSame(const RefPtr<V8Value>& other) const;

  bool GetBoolValue() const;
  std::int32_t GetIntValue() const;
  double GetDoubleValue() const;
  // Strings as they are; other values as script's String() would write them.
  std::string GetStringValue() const;

  // Objects. Keys are UTF-8. GetValue of a missing key answers undefined;
  // on a non-object every call answers false or null.
  bool HasValue(const std::string& key) const;
  RefPtr<V8Value> GetValue(const std::string& key) const;
  bool SetValue(const std::string& key, const RefPtr<V8Value>& value,
                unsigned attributes = V8_PROPERTY_ATTRIBUTE_NONE);
  bool DeleteValue(const std::string& key);
  std::vector<std::string> GetKeys() const;

  // Arrays.
  int GetArrayLength() const;
  RefPtr<V8Value> GetValue(int index) const;
  bool SetValue(int index, const RefPtr<V8Value>& value);

  // Functions.
  std::string GetFunctionName() const;
  // Calls the function in `context` with `object` as `this` (null pointer:
  // undefined). Answers the result, or null when the call threw: the
  // exception's text is then HasException/GetExceptionText until the next
  // call.
  RefPtr<V8Value> ExecuteFunctionWithContext(const RefPtr<V8Context>& context, const RefPtr<V8Value>& object,
                                             const V8ValueList& arguments);
  RefPtr<V8Value> ExecuteFunction(const RefPtr<V8Value>& object, const V8ValueList& arguments);
  bool HasException() const { return hasException_; }
  const std::string& GetExceptionText() const { return exceptionText_; }
  void ClearException() {
    hasException_ = false;
    exceptionText_.clear();
  }

  // The JavaScriptCore value (a new reference, the caller unrefs it) in the
  // given context; plain values take that context's form.
  JSCValue* ToJsc(JSCContext* context) const;
  // Wraps a JavaScriptCore value (adds a reference).
  static RefPtr<V8Value> FromJsc(JSCValue* value);

 private:
  V8Value();
  static RefPtr<V8Value> MakePlain(Kind kind);

  Kind plainKind_ = Kind::kUndefined;
  bool boolValue_ = false;
  double number_ = 0;
  std::string string_;
  JSCValue* jsc_ = nullptr;  // owned reference; null for a plain value
  bool hasException_ = false;
  std::string exceptionText_;
};

// The script context of one frame, from the frame's "window-object-cleared"
// to the next one for that frame or the end of its page.
class V8Context : public std::enable_shared_from_this<V8Context> {
 public:
  ~V8Context();
  V8Context(const V8Context&) = delete;
  V8Context& operator=(const V8Context&) = delete;

  // The context entered last on this thread (a native function's own context
  // during its call), else null.
  static RefPtr<V8Context> GetCurrentContext();
  static RefPtr<V8Context> GetEnteredContext() { return GetCurrentContext(); }
  static bool InContext() { return GetCurrentContext() != nullptr; }

  bool IsValid() const { return jsc_ != nullptr; }
  std::uint64_t GetPageId() const { return pageId_; }
  std::uint64_t GetFrameId() const { return frameId_; }
  bool IsMainFrame() const { return mainFrame_; }
  RefPtr<V8Value> GetGlobal();
  // Makes this the current context until the matching Exit. False when the
  // context was released.
  bool Enter();
  bool Exit();
  bool IsSame(const RefPtr<V8Context>& other) const;
  // Runs script text: true and the result, or false and the exception's
  // text ("TypeError: message" for errors, the value's text for anything
  // else thrown).
  bool Eval(const std::string& code, RefPtr<V8Value>& retval, std::string& exception);

  JSCContext* GetJsc() const { return jsc_; }

  // Made and ended by the extension glue; found again by the native
  // function calls it runs.
  static RefPtr<V8Context> Create(JSCContext* context, std::uint64_t pageId, std::uint64_t frameId,
                                  bool mainFrame);
  static RefPtr<V8Context> Find(JSCContext* context);
  void Release();

 private:
  V8Context() = default;

  JSCContext* jsc_ = nullptr;  // owned reference until Release
  std::uint64_t pageId_ = 0;
  std::uint64_t frameId_ = 0;
  bool mainFrame_ = false;
};

// Keeps a context entered for a scope.
class V8ContextScope {
 public:
  explicit V8ContextScope(RefPtr<V8Context> context) : context_(std::move(context)) {
    entered_ = context_ && context_->Enter();
  }
  ~V8ContextScope() {
    if (entered_) context_->Exit();
  }
  V8ContextScope(const V8ContextScope&) = delete;
  V8ContextScope& operator=(const V8ContextScope&) = delete;
  bool Entered() const { return entered_; }

 private:
  RefPtr<V8Context> context_;
  bool entered_ = false;
};

}  // namespace web
