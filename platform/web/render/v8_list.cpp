/*
 * Converts between script values and ListValue recursively. Script-to-list goes through SetElement
 * with a Budget: the lenient entry gets an unlimited budget and leaves null past the depth limit,
 * while the checked entry refuses and reports the remaining count. List-to-script goes through
 * ElementFrom and ArrayFrom, where lists deeper than kMaxListDepth become null.
 */
#include "platform/web/render/v8_list.h"

#include <algorithm>
#include <limits>

namespace web {

namespace {

// What is left of a conversion's element budget, and whether an array past
// it or past the depth limit refuses the whole value or only becomes null.
struct Budget {
  bool refuse;
  std::size_t elementsLeft;
};

bool SetElement(ListValue& list, std::size_t index, const RefPtr<V8Value>& value, int depth, Budget& budget) {
  // The list grows first, so even a null or unconverted value leaves a null element at `index`.
  list.SetSize(std::max(list.GetSize(), index + 1));
  if (!value) return true;
  if (value->IsArray()) {
    int length = value->GetArrayLength();
    // The nested list sits one level below `list`: a self-containing array
    // stops at the depth limit, a huge sparse one at the budget.
    if (depth >= kMaxListDepth || length < 0 || static_cast<std::size_t>(length) > budget.elementsLeft)
      return !budget.refuse;
    // Charged by length before descending, so sparse arrays pay for every slot. With a budget of
    // 10, [[1,2],[3]] charges 2, then 2, then 1, leaving 5.
    budget.elementsLeft -= static_cast<std::size_t>(length);
    ListValue nested;
    nested.SetSize(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
      // Only the checked mode ever returns false, and the partly filled nested list is then
      // dropped.
      if (!SetElement(nested, static_cast<std::size_t>(i), value->GetValue(i), depth + 1, budget)) return false;
    }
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
  return true;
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
  // Without a current context no array is made, and the whole conversion gives null.
  if (!array) return nullptr;
  for (std::size_t i = 0; i < list.GetSize(); ++i) {
    RefPtr<V8Value> element = ElementFrom(list, i, depth);
    array->SetValue(static_cast<int>(i), element ? element : V8Value::CreateNull());
  }
  return array;
}

}  // namespace

void SetListFromV8(ListValue& list, std::size_t index, const RefPtr<V8Value>& value) {
  Budget unlimited{false, std::numeric_limits<std::size_t>::max()};
  SetElement(list, index, value, 0, unlimited);
}

bool SetListFromV8Checked(ListValue& list, std::size_t index, const RefPtr<V8Value>& value,
                          std::size_t& elementsLeft) {
  Budget budget{true, elementsLeft};
  bool ok = SetElement(list, index, value, 0, budget);
  // Written back even on failure, so the caller sees what was spent.
  elementsLeft = budget.elementsLeft;
  return ok;
}

RefPtr<V8Value> V8FromList(const ListValue& list, std::size_t index) { return ElementFrom(list, index, 0); }

RefPtr<V8Value> V8ArrayFromList(const ListValue& list) { return ArrayFrom(list, 0); }

}  // namespace web
