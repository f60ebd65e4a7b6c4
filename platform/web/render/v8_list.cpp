#include "platform/web/render/v8_list.h"

#include <algorithm>

namespace web {

namespace {

void SetElement(ListValue& list, std::size_t index, const RefPtr<V8Value>& value, int depth) {
  list.SetSize(std::max(list.GetSize(), index + 1));
  if (!value) return;
  if (value->IsArray()) {
    // A page's self-containing array ends as null at the depth limit.
    if (depth >= kMaxListDepth) return;
    ListValue nested;
    int n = value->GetArrayLength();
    nested.SetSize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) SetElement(nested, static_cast<std::size_t>(i), value->GetValue(i), depth + 1);
    list.SetList(index, std::move(nested));
  } else if (value->IsString()) {
    list.SetString(index, value->GetStringValue());
  } else if (value->IsBool()) {
    list.SetBool(index, value->GetBoolValue());
  } else if (value->IsInt()) {
    list.SetInt(index, value->GetIntValue());
  } else if (value->IsDouble()) {
    list.SetDouble(index, value->GetDoubleValue());
  }
}

RefPtr<V8Value> ArrayFrom(const ListValue& list, int depth);

RefPtr<V8Value> ElementFrom(const ListValue& list, std::size_t index, int depth) {
  switch (list.GetType(index)) {
    case ValueType::kBool: return V8Value::CreateBool(list.GetBool(index));
    case ValueType::kInt: return V8Value::CreateInt(list.GetInt(index));
    case ValueType::kDouble: return V8Value::CreateDouble(list.GetDouble(index));
    case ValueType::kString: return V8Value::CreateString(list.GetString(index));
    case ValueType::kList:
      if (depth < kMaxListDepth) return ArrayFrom(list.GetList(index), depth + 1);
      break;
    case ValueType::kNull: break;
  }
  return V8Value::CreateNull();
}

RefPtr<V8Value> ArrayFrom(const ListValue& list, int depth) {
  RefPtr<V8Value> array = V8Value::CreateArray(static_cast<int>(list.GetSize()));
  if (!array) return nullptr;
  for (std::size_t i = 0; i < list.GetSize(); ++i) {
    RefPtr<V8Value> element = ElementFrom(list, i, depth);
    array->SetValue(static_cast<int>(i), element ? element : V8Value::CreateNull());
  }
  return array;
}

}  // namespace

void SetListFromV8(ListValue& list, std::size_t index, const RefPtr<V8Value>& value) {
  SetElement(list, index, value, 0);
}

RefPtr<V8Value> V8FromList(const ListValue& list, std::size_t index) { return ElementFrom(list, index, 0); }

RefPtr<V8Value> V8ArrayFromList(const ListValue& list) { return ArrayFrom(list, 0); }

}  // namespace web
