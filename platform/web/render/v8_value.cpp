/*
 * Wraps JavaScriptCore GLib values and contexts in counted handles. A V8Value either holds a
 * JSCValue reference, or, for undefined, null, bool, number and string values made with no
 * context, plain fields that ToJsc turns into a value of whichever context receives them.
 * V8Context objects are listed in a process-wide registry keyed by their JSCContext, so native
 * callbacks can find theirs. A per-thread stack of entered contexts names the current one, which
 * the object, array and function factories need. Script functions pair a variadic native function,
 * CallNative, with a per-context script wrapper that passes `this` as the first argument, and
 * every JavaScriptCore call's pending exception is read and cleared so none leaks into the next
 * call.
 */
#include "platform/web/render/v8_value.h"

#include <jsc/jsc.h>

#include <cmath>
#include <exception>
#include <map>
#include <utility>

namespace web {

namespace {

// The live contexts, so that a native function's call finds its own. Never
// destroyed: contexts kept in other static objects end after it at exit.
std::map<JSCContext*, std::weak_ptr<V8Context>>& Registry() {
  // The map holds weak pointers, so it never keeps a V8Context alive. An entry whose context has
  // died stays until Release erases it or Create replaces it for the same JSCContext, and Find
  // answers null for it through lock().
  static auto* registry = new std::map<JSCContext*, std::weak_ptr<V8Context>>;
  return *registry;
}

// Stack of entered contexts for this thread: Enter pushes, Exit removes, and the back is the
// current context. The entries are strong references, so an entered context stays alive until its
// scope exits even if every other owner lets go.
thread_local std::vector<RefPtr<V8Context>> t_entered;

// The native context of the top of the entered stack, or null when nothing is entered;
// CreateObject, CreateArray and CreateFunction answer null in that case.
JSCContext* CurrentJsc() {
  RefPtr<V8Context> current = V8Context::GetCurrentContext();
  return current ? current->GetJsc() : nullptr;
}

// Takes a JSCValue reference that a JavaScriptCore call handed over.
RefPtr<V8Value> Adopt(JSCValue* value) {
  // A null result, as from a failed JavaScriptCore call, becomes a null pointer with nothing to
  // unref. FromJsc adds a reference of its own, so dropping the handed-over one leaves exactly one
  // reference from this call, held by the wrapper.
  if (!value) return nullptr;
  RefPtr<V8Value> wrapped = V8Value::FromJsc(value);
  g_object_unref(value);
  return wrapped;
}

// Exception text of the context's pending exception, which is cleared.
bool TakeException(JSCContext* context, std::string& text) {
  // With nothing pending this answers false and leaves text untouched. Clearing matters: a later
  // call that checks for an exception would otherwise see this stale one and report a failure of
  // its own.
  JSCException* exception = jsc_context_get_exception(context);
  if (!exception) return false;
  char* s = jsc_exception_to_string(exception);
  text = s ? s : "";
  g_free(s);
  jsc_context_clear_exception(context);
  return true;
}

bool IsWholeInt(double v) {
  return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0 && std::trunc(v) == v &&
         !(v == 0 && std::signbit(v));
}

// Owned by the native function made in CreateFunction and deleted by that function's destroy
// notify, so the name and handler live as long as JavaScriptCore keeps the function.
struct FunctionData {
  std::string name;
  RefPtr<V8Handler> handler;
};

// Script functions made by CreateFunction call this with `this` first: the
// GLib API hands native functions their arguments only, so a script wrapper
// passes the receiver along.
JSCValue* CallNative(GPtrArray* args, gpointer data) {
  // The data pointer is the FunctionData given to jsc_value_new_function_variadic in
  // CreateFunction.
  auto* function = static_cast<FunctionData*>(data);
  JSCContext* jsc = jsc_context_get_current();
  // The running context is looked up in the registry and entered for the handler's call, so
  // GetCurrentContext and the Create factories work inside Execute; an unregistered context gives
  // a scope that enters nothing.
  V8ContextScope scope(V8Context::Find(jsc));
  RefPtr<V8Value> object;
  V8ValueList arguments;
  // Argument 0 is the receiver the script wrapper passes first. For obj.f(1, 2) the array holds
  // obj, 1, 2, so object is obj and arguments is [1, 2]. FromJsc adds its own references, so the
  // array's entries stay owned by JavaScriptCore.
  for (guint i = 0; args && i < args->len; ++i) {
    RefPtr<V8Value> value = V8Value::FromJsc(static_cast<JSCValue*>(g_ptr_array_index(args, i)));
    if (i == 0) {
      object = std::move(value);
    } else {
      arguments.push_back(std::move(value));
    }
  }
  RefPtr<V8Value> retval;
  std::string exception;
  bool handled = false;
  // A C++ exception must not unwind through JavaScriptCore's frames.
  try {
    handled = function->handler->Execute(function->name, object, arguments, retval, exception);
  } catch (const std::exception& e) {
    handled = true;
    exception = e.what();
    if (exception.empty()) exception = "native function failed";
  } catch (...) {
    handled = true;
    exception = "native function failed";
  }
  // A handled call with exception text throws it in the running context; undefined is what
  // JavaScriptCore gets back beside the pending exception. A handled call with a null retval, or
  // an unhandled call, also yields undefined.
  if (handled && !exception.empty()) {
    jsc_context_throw(jsc, exception.c_str());
    return jsc_value_new_undefined(jsc);
  }
  // ToJsc answers a new reference, which becomes the native function's return value; a plain
  // retval takes this context's form here.
  if (handled && retval) return retval->ToJsc(jsc);
  return jsc_value_new_undefined(jsc);
}

// Script source of a factory taking the native function and a name. The function it returns
// forwards its own `this` and arguments to native, and its name property reports the given name,
// which GetFunctionName reads.
constexpr char kWrapperFactory[] =
    "(function(native, name) {"
    "  var f = function() { return native(this, ...arguments); };"
    "  Object.defineProperty(f, 'name', {value: name});"
    "  return f;"
    "})";
// Key under which the compiled factory is attached to its JSCContext as GObject data, so each
// context compiles it once and g_object_unref drops it when the data is replaced or the context
// object is finalized.
constexpr char kWrapperFactoryKey[] = "brelo-web-function-factory";

// Answers a borrowed pointer: the reference is held by the context's data, so callers must not
// unref it. On failure the exception is cleared and nothing is cached, so the next call tries
// again.
JSCValue* WrapperFactory(JSCContext* jsc) {
  auto* factory = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(jsc), kWrapperFactoryKey));
  if (factory) return factory;
  factory = jsc_context_evaluate(jsc, kWrapperFactory, -1);
  std::string ignored;
  if (TakeException(jsc, ignored) || !factory || !jsc_value_is_function(factory)) {
    if (factory) g_object_unref(factory);
    return nullptr;
  }
  g_object_set_data_full(G_OBJECT(jsc), kWrapperFactoryKey, factory, g_object_unref);
  return factory;
}

}  // namespace

// --- values --------------------------------------------------------------

V8Value::V8Value() = default;

// Only values made by FromJsc hold jsc_; plain values have no reference to drop.
V8Value::~V8Value() {
  if (jsc_) g_object_unref(jsc_);
}

// A plain value carries its kind in plainKind_ and no JSCValue, so it needs no context until ToJsc
// is called.
RefPtr<V8Value> V8Value::MakePlain(Kind kind) {
  RefPtr<V8Value> value(new V8Value());
  value->plainKind_ = kind;
  return value;
}

RefPtr<V8Value> V8Value::CreateUndefined() { return MakePlain(Kind::kUndefined); }
RefPtr<V8Value> V8Value::CreateNull() { return MakePlain(Kind::kNull); }

RefPtr<V8Value> V8Value::CreateBool(bool v) {
  RefPtr<V8Value> value = MakePlain(Kind::kBool);
  value->boolValue_ = v;
  return value;
}

// The int is kept in number_ as a double, which holds every int32 exactly.
RefPtr<V8Value> V8Value::CreateInt(std::int32_t v) {
  RefPtr<V8Value> value = MakePlain(Kind::kInt);
  value->number_ = v;
  return value;
}

RefPtr<V8Value> V8Value::CreateDouble(double v) {
  RefPtr<V8Value> value = MakePlain(Kind::kDouble);
  value->number_ = v;
  return value;
}

RefPtr<V8Value> V8Value::CreateString(const std::string& utf8) {
  RefPtr<V8Value> value = MakePlain(Kind::kString);
  value->string_ = utf8;
  return value;
}

RefPtr<V8Value> V8Value::CreateObject() {
  JSCContext* jsc = CurrentJsc();
  if (!jsc) return nullptr;
  return Adopt(jsc_value_new_object(jsc, nullptr, nullptr));
}

// A missing context or a negative length answers null. A positive length is set by assigning the
// length property, so CreateArray(3) gives an array of length 3 with no elements set; zero skips
// the assignment.
RefPtr<V8Value> V8Value::CreateArray(int length) {
  JSCContext* jsc = CurrentJsc();
  if (!jsc || length < 0) return nullptr;
  RefPtr<V8Value> array = Adopt(jsc_value_new_array(jsc, G_TYPE_NONE));
  if (array && length > 0) {
    JSCValue* n = jsc_value_new_number(jsc, length);
    jsc_value_object_set_property(array->jsc_, "length", n);
    g_object_unref(n);
  }
  return array;
}

// Builds a native variadic function holding FunctionData, then calls the per-context factory with
// it and the name. The script wrapper it returns is what callers get. If the factory throws or
// gives a non-function, the exception is cleared and null is returned.
RefPtr<V8Value> V8Value::CreateFunction(const std::string& name, RefPtr<V8Handler> handler) {
  JSCContext* jsc = CurrentJsc();
  if (!jsc || !handler) return nullptr;
  JSCValue* factory = WrapperFactory(jsc);
  if (!factory) return nullptr;
  auto* data = new FunctionData{name, std::move(handler)};
  // The native function takes its arguments as one GPtrArray and returns a JSCValue, which is the
  // signature CallNative has; the lambda is the destroy notify that deletes the FunctionData.
  JSCValue* native = jsc_value_new_function_variadic(
      jsc, nullptr, G_CALLBACK(CallNative), data, [](gpointer p) { delete static_cast<FunctionData*>(p); },
      JSC_TYPE_VALUE);
  JSCValue* jsName = jsc_value_new_string(jsc, name.c_str());
  // Arguments are given as type and value pairs ended by G_TYPE_NONE.
  JSCValue* wrapped = jsc_value_function_call(factory, JSC_TYPE_VALUE, native, JSC_TYPE_VALUE, jsName, G_TYPE_NONE);
  // Once the factory has run, the wrapper's closure refers to native, so dropping these local
  // references leaves native alive as long as the wrapper.
  g_object_unref(jsName);
  g_object_unref(native);
  std::string ignored;
  if (TakeException(jsc, ignored) || !wrapped || !jsc_value_is_function(wrapped)) {
    if (wrapped) g_object_unref(wrapped);
    return nullptr;
  }
  return Adopt(wrapped);
}

// Each call makes a new wrapper with its own added reference; two wrappers of one script value
// share the JSCValue pointer, which IsSame compares.
RefPtr<V8Value> V8Value::FromJsc(JSCValue* value) {
  if (!value) return nullptr;
  RefPtr<V8Value> wrapped(new V8Value());
  wrapped->jsc_ = JSC_VALUE(g_object_ref(value));
  return wrapped;
}

// A wrapped value answers its own JSCValue with an added reference, whatever context is passed. A
// plain value needs a context and answers null without one. Ints and doubles both become numbers,
// so CreateInt(5) and CreateDouble(5.0) give the same script value; kUndefined and any unlisted
// kind become undefined.
JSCValue* V8Value::ToJsc(JSCContext* context) const {
  if (jsc_) return JSC_VALUE(g_object_ref(jsc_));
  if (!context) return nullptr;
  switch (plainKind_) {
    case Kind::kNull: return jsc_value_new_null(context);
    case Kind::kBool: return jsc_value_new_boolean(context, boolValue_);
    case Kind::kInt:
    case Kind::kDouble: return jsc_value_new_number(context, number_);
    case Kind::kString: return jsc_value_new_string(context, string_.c_str());
    default: return jsc_value_new_undefined(context);
  }
}

// Plain values belong to no context and are always valid. A wrapped value is valid while its
// JSCContext has a live registry entry whose V8Context has not been released; a JSCContext never
// passed to Create counts as invalid.
bool V8Value::IsValid() const {
  if (!jsc_) return true;
  RefPtr<V8Context> context = V8Context::Find(jsc_value_get_context(jsc_));
  return context && context->IsValid();
}

// Plain values answer the kind they were made with. Wrapped numbers are split by value: a script 7
// reads as kInt, while 7.5 or -0 read as kDouble. Functions are tested before arrays, and whatever
// remains is kObject.
V8Value::Kind V8Value::GetKind() const {
  if (!jsc_) return plainKind_;
  if (jsc_value_is_undefined(jsc_)) return Kind::kUndefined;
  if (jsc_value_is_null(jsc_)) return Kind::kNull;
  if (jsc_value_is_boolean(jsc_)) return Kind::kBool;
  if (jsc_value_is_number(jsc_)) return IsWholeInt(jsc_value_to_double(jsc_)) ? Kind::kInt : Kind::kDouble;
  if (jsc_value_is_string(jsc_)) return Kind::kString;
  if (jsc_value_is_function(jsc_)) return Kind::kFunction;
  if (jsc_value_is_array(jsc_)) return Kind::kArray;
  return Kind::kObject;
}

bool V8Value::IsInt() const {
  // For a plain value the test goes by value as well as kind: CreateDouble(7.0) has kind kDouble
  // but is an int here, as a wrapped 7 would be.
  if (!jsc_) return plainKind_ == Kind::kInt || (plainKind_ == Kind::kDouble && IsWholeInt(number_));
  return GetKind() == Kind::kInt;
}

bool V8Value::IsDouble() const {
  Kind kind = GetKind();
  return kind == Kind::kInt || kind == Kind::kDouble;
}

bool V8Value::IsObject() const {
  Kind kind = GetKind();
  return kind == Kind::kObject || kind == Kind::kArray || kind == Kind::kFunction;
}

// Order matters: the same wrapper, then one shared JSCValue, then any object on either side means
// different. Numbers compare as doubles across kinds and across plain and wrapped values, so
// CreateInt(3) and a script 3 are the same, while NaN never equals itself. Other kinds must match,
// and undefined equals undefined and null equals null, but not each other.
bool V8Value::IsSame(const RefPtr<V8Value>& other) const {
  if (!other) return false;
  if (other.get() == this) return true;
  // Each context keeps one wrapper per script value, so one object is one
  // pointer.
  if (jsc_ && other->jsc_ && jsc_ == other->jsc_) return true;
  if (IsObject() || other->IsObject()) return false;
  Kind kind = GetKind();
  Kind otherKind = other->GetKind();
  bool numbers = (kind == Kind::kInt || kind == Kind::kDouble) &&
                 (otherKind == Kind::kInt || otherKind == Kind::kDouble);
  if (numbers) return GetDoubleValue() == other->GetDoubleValue();
  if (kind != otherKind) return false;
  switch (kind) {
    case Kind::kBool: return GetBoolValue() == other->GetBoolValue();
    case Kind::kString: return GetStringValue() == other->GetStringValue();
    default: return true;  // undefined, null
  }
}

// A wrapped value answers true only for a script boolean true: truthy non-booleans such as 1 or
// "x" answer false.
bool V8Value::GetBoolValue() const {
  if (!jsc_) return plainKind_ == Kind::kBool ? boolValue_ : false;
  return jsc_value_is_boolean(jsc_) && jsc_value_to_boolean(jsc_);
}

// A plain number is converted by a C++ cast, so 2.9 gives 2; a wrapped number uses
// JavaScriptCore's int32 conversion. Non-numbers answer 0.
std::int32_t V8Value::GetIntValue() const {
  if (!jsc_) return IsDouble() ? static_cast<std::int32_t>(number_) : 0;
  return jsc_value_is_number(jsc_) ? jsc_value_to_int32(jsc_) : 0;
}

double V8Value::GetDoubleValue() const {
  if (!jsc_) return IsDouble() ? number_ : 0.0;
  return jsc_value_is_number(jsc_) ? jsc_value_to_double(jsc_) : 0.0;
}

std::string V8Value::GetStringValue() const {
  if (!jsc_) {
    switch (plainKind_) {
      case Kind::kString: return string_;
      case Kind::kNull: return "null";
      case Kind::kBool: return boolValue_ ? "true" : "false";
      case Kind::kInt: return std::to_string(static_cast<std::int32_t>(number_));
      case Kind::kDouble: {
        char buffer[G_ASCII_DTOSTR_BUF_SIZE];
        // g_ascii_dtostr writes a dot as the decimal separator whatever the locale.
        return g_ascii_dtostr(buffer, sizeof buffer, number_);
      }
      default: return "undefined";
    }
  }
  // Converting a wrapped object can raise a script exception, which is cleared so no later call
  // sees it; a null result gives empty text.
  char* s = jsc_value_to_string(jsc_);
  std::string text = s ? s : "";
  g_free(s);
  if (JSCContext* context = jsc_value_get_context(jsc_)) jsc_context_clear_exception(context);
  return text;
}

bool V8Value::HasValue(const std::string& key) const {
  // Plain values and non-objects answer false without touching JavaScriptCore.
  return jsc_ && IsObject() && jsc_value_object_has_property(jsc_, key.c_str());
}

RefPtr<V8Value> V8Value::GetValue(const std::string& key) const {
  if (!jsc_ || !IsObject()) return nullptr;
  return Adopt(jsc_value_object_get_property(jsc_, key.c_str()));
}

bool V8Value::SetValue(const std::string& key, const RefPtr<V8Value>& value, unsigned attributes) {
  if (!jsc_ || !value || !IsObject() || !IsValid()) return false;
  JSCContext* context = jsc_value_get_context(jsc_);
  JSCValue* v = value->ToJsc(context);
  if (!v) return false;
  // A pending exception is cleared before the write, so TakeException afterwards reports only a
  // failure of this write, such as a setter that throws.
  jsc_context_clear_exception(context);
  // NONE takes the plain assignment path, which leaves an existing property's flags as they are.
  // Any other set defines the property, turning each V8 attribute into a missing permission:
  // READONLY alone gives ENUMERABLE and CONFIGURABLE but not WRITABLE.
  if (attributes == V8_PROPERTY_ATTRIBUTE_NONE) {
    jsc_value_object_set_property(jsc_, key.c_str(), v);
  } else {
    unsigned flags = 0;
    if (!(attributes & V8_PROPERTY_ATTRIBUTE_READONLY)) flags |= JSC_VALUE_PROPERTY_WRITABLE;
    if (!(attributes & V8_PROPERTY_ATTRIBUTE_DONTENUM)) flags |= JSC_VALUE_PROPERTY_ENUMERABLE;
    if (!(attributes & V8_PROPERTY_ATTRIBUTE_DONTDELETE)) flags |= JSC_VALUE_PROPERTY_CONFIGURABLE;
    jsc_value_object_define_property_data(jsc_, key.c_str(), static_cast<JSCValuePropertyFlags>(flags), v);
  }
  g_object_unref(v);
  std::string ignored;
  return !TakeException(context, ignored);
}

bool V8Value::DeleteValue(const std::string& key) {
  if (!jsc_ || !IsObject()) return false;
  JSCContext* context = jsc_value_get_context(jsc_);
  bool deleted = jsc_value_object_delete_property(jsc_, key.c_str());
  std::string ignored;
  // TakeException runs first, so the exception is cleared even when the delete failed; true needs
  // both a reported delete and no exception.
  return !TakeException(context, ignored) && deleted;
}

std::vector<std::string> V8Value::GetKeys() const {
  std::vector<std::string> keys;
  if (!jsc_ || !IsObject()) return keys;
  char** names = jsc_value_object_enumerate_properties(jsc_);
  // Lists what JavaScriptCore enumerates, so properties set with DONTENUM are left out; a null
  // list gives no keys.
  for (char** p = names; p && *p; ++p) keys.emplace_back(*p);
  g_strfreev(names);
  return keys;
}

int V8Value::GetArrayLength() const {
  // Plain values and non-arrays answer 0; the length is read through the length property.
  if (!jsc_ || !IsArray()) return 0;
  RefPtr<V8Value> length = GetValue("length");
  return length ? length->GetIntValue() : 0;
}

RefPtr<V8Value> V8Value::GetValue(int index) const {
  // Index reads accept any object, not only arrays; negative indexes answer null.
  if (!jsc_ || !IsObject() || index < 0) return nullptr;
  return Adopt(jsc_value_object_get_property_at_index(jsc_, static_cast<guint>(index)));
}

bool V8Value::SetValue(int index, const RefPtr<V8Value>& value) {
  if (!jsc_ || !value || !IsObject() || index < 0 || !IsValid()) return false;
  JSCContext* context = jsc_value_get_context(jsc_);
  JSCValue* v = value->ToJsc(context);
  // As in the key form, the exception is cleared before the write and read after it, so false
  // reports only this write's failure.
  jsc_context_clear_exception(context);
  jsc_value_object_set_property_at_index(jsc_, static_cast<guint>(index), v);
  g_object_unref(v);
  std::string ignored;
  return !TakeException(context, ignored);
}

std::string V8Value::GetFunctionName() const {
  // Reads the name property, which the wrapper from CreateFunction sets to the name it was given;
  // a non-string name answers empty.
  if (!IsFunction()) return std::string();
  RefPtr<V8Value> name = GetValue("name");
  return name && name->IsString() ? name->GetStringValue() : std::string();
}

RefPtr<V8Value> V8Value::ExecuteFunctionWithContext(const RefPtr<V8Context>& context, const RefPtr<V8Value>& object,
                                                    const V8ValueList& arguments) {
  // The last call's exception is cleared first, so HasException describes only this call, even
  // when it returns early.
  ClearException();
  if (!IsFunction() || !IsValid()) return nullptr;
  JSCContext* jsc = jsc_value_get_context(jsc_);
  if (context && context->GetJsc() != jsc) return nullptr;  // a function runs in its own context only
  // With no context given, the function's registered context is entered, so native handlers it
  // reaches find their context.
  V8ContextScope scope(context ? context : V8Context::Find(jsc));
  // fn.call(this, ...arguments) gives the function its receiver.
  std::vector<JSCValue*> params;
  params.reserve(arguments.size() + 1);
  // The call runs as fn.call(receiver, ...args), so params[0] is the receiver; a null object or
  // argument becomes undefined. Every entry is a new reference and all are released after the
  // call.
  params.push_back(object ? object->ToJsc(jsc) : jsc_value_new_undefined(jsc));
  for (const RefPtr<V8Value>& argument : arguments) {
    params.push_back(argument ? argument->ToJsc(jsc) : jsc_value_new_undefined(jsc));
  }
  jsc_context_clear_exception(jsc);
  JSCValue* result = jsc_value_object_invoke_methodv(jsc_, "call", static_cast<guint>(params.size()), params.data());
  for (JSCValue* p : params) g_object_unref(p);
  std::string text;
  // The text is kept on this value and any partial result dropped, so a null result means the call
  // threw or could not run, and HasException tells the two apart.
  if (TakeException(jsc, text)) {
    if (result) g_object_unref(result);
    hasException_ = true;
    exceptionText_ = text;
    return nullptr;
  }
  return Adopt(result);
}

RefPtr<V8Value> V8Value::ExecuteFunction(const RefPtr<V8Value>& object, const V8ValueList& arguments) {
  return ExecuteFunctionWithContext(nullptr, object, arguments);
}

// --- contexts ------------------------------------------------------------

V8Context::~V8Context() { Release(); }

// The native context gains a reference owned until Release. Registering replaces any earlier entry
// for the same JSCContext, so Find answers the newest context.
RefPtr<V8Context> V8Context::Create(JSCContext* context, std::uint64_t pageId, std::uint64_t frameId,
                                    bool mainFrame) {
  if (!context) return nullptr;
  RefPtr<V8Context> created(new V8Context());
  created->jsc_ = JSC_CONTEXT(g_object_ref(context));
  created->pageId_ = pageId;
  created->frameId_ = frameId;
  created->mainFrame_ = mainFrame;
  Registry()[context] = created;
  return created;
}

RefPtr<V8Context> V8Context::Find(JSCContext* context) {
  if (!context) return nullptr;
  auto it = Registry().find(context);
  if (it == Registry().end()) return nullptr;
  return it->second.lock();
}

// The entry is erased only if it belongs to this context or has expired, so releasing an old
// context leaves a newer one for the same JSCContext registered. From the destructor this
// context's own entry is already expired and is erased. Nulling jsc_ makes a second Release do
// nothing and makes this context's values fail IsValid.
void V8Context::Release() {
  if (!jsc_) return;
  auto it = Registry().find(jsc_);
  if (it != Registry().end() && (it->second.expired() || it->second.lock().get() == this)) Registry().erase(it);
  g_object_unref(jsc_);
  jsc_ = nullptr;
}

RefPtr<V8Context> V8Context::GetCurrentContext() {
  return t_entered.empty() ? nullptr : t_entered.back();
}

RefPtr<V8Value> V8Context::GetGlobal() {
  if (!jsc_) return nullptr;
  return Adopt(jsc_context_get_global_object(jsc_));
}

bool V8Context::Enter() {
  if (!jsc_) return false;
  // Each Enter pushes a strong reference, so entering twice needs two Exits.
  t_entered.push_back(shared_from_this());
  return true;
}

bool V8Context::Exit() {
  // Searches from the top and removes the most recent entry for this context, so nested enters
  // unwind one at a time even when exits come out of order; false when this context was never
  // entered. std::next(it).base() is the forward iterator of the same element.
  for (auto it = t_entered.rbegin(); it != t_entered.rend(); ++it) {
    if (it->get() == this) {
      t_entered.erase(std::next(it).base());
      return true;
    }
  }
  return false;
}

bool V8Context::IsSame(const RefPtr<V8Context>& other) const {
  // Two contexts over one JSCContext count as the same.
  return other && (other.get() == this || (jsc_ && other->jsc_ == jsc_));
}

bool V8Context::Eval(const std::string& code, RefPtr<V8Value>& retval, std::string& exception) {
  retval = nullptr;
  exception.clear();
  if (!jsc_) {
    exception = "the context was released";
    return false;
  }
  // The context is entered while the script runs, so native functions it calls find it.
  V8ContextScope scope(shared_from_this());
  jsc_context_clear_exception(jsc_);
  // The explicit size means the whole string is evaluated, including any embedded NUL bytes.
  JSCValue* result = jsc_context_evaluate(jsc_, code.data(), static_cast<gssize>(code.size()));
  // On an exception retval stays null and the exception text is filled in.
  if (TakeException(jsc_, exception)) {
    if (result) g_object_unref(result);
    return false;
  }
  retval = Adopt(result);
  return true;
}

}  // namespace web
