// Process messages between the browser side and the web process: a name and
// a list of plain values (null, bool, 32-bit int, double, UTF-8 string,
// nested list). Both sides include this header; the list travels as the
// parameters of a WebKitUserMessage, a GVariant "av" whose elements are
// "b", "i", "d", "s", "av" or "()" for null. What arrives from the other
// process is read through ListFromVariant: anything of another shape becomes
// null, never a crash.
#pragma once

#include <glib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace web {

class ListValue;

enum class ValueType { kNull, kBool, kInt, kDouble, kString, kList };

// A nested list is shared and never changed in place, so copies stay values.
struct ListElement {
  std::variant<std::monostate, bool, std::int32_t, double, std::string, std::shared_ptr<const ListValue>> value;
  ValueType Type() const { return static_cast<ValueType>(value.index()); }
};

class ListValue {
 public:
  using Element = ListElement;

  std::size_t GetSize() const { return items_.size(); }
  // Grows with nulls when index is past the end.
  void SetSize(std::size_t size) { items_.resize(size); }
  ValueType GetType(std::size_t index) const {
    return index < items_.size() ? items_[index].Type() : ValueType::kNull;
  }

  void SetNull(std::size_t index) { At(index).value = std::monostate{}; }
  void SetBool(std::size_t index, bool v) { At(index).value = v; }
  void SetInt(std::size_t index, std::int32_t v) { At(index).value = v; }
  void SetDouble(std::size_t index, double v) { At(index).value = v; }
  void SetString(std::size_t index, std::string v) { At(index).value = std::move(v); }
  void SetList(std::size_t index, ListValue v) {
    At(index).value = std::make_shared<const ListValue>(std::move(v));
  }

  // Read as the type asked for; a different type gives the default.
  bool GetBool(std::size_t index) const { return Get<bool>(index, false); }
  std::int32_t GetInt(std::size_t index) const { return Get<std::int32_t>(index, 0); }
  double GetDouble(std::size_t index) const {
    if (GetType(index) == ValueType::kInt) return GetInt(index);
    return Get<double>(index, 0.0);
  }
  std::string GetString(std::size_t index) const { return Get<std::string>(index, std::string()); }
  ListValue GetList(std::size_t index) const;

  bool operator==(const ListValue& other) const;

 private:
  Element& At(std::size_t index) {
    if (index >= items_.size()) items_.resize(index + 1);
    return items_[index];
  }
  template <class T>
  T Get(std::size_t index, T fallback) const {
    if (index >= items_.size()) return fallback;
    if (const T* v = std::get_if<T>(&items_[index].value)) return *v;
    return fallback;
  }

  std::vector<Element> items_;
};

inline ListValue ListValue::GetList(std::size_t index) const {
  auto nested = Get<std::shared_ptr<const ListValue>>(index, nullptr);
  return nested ? *nested : ListValue();
}

inline bool operator==(const ListElement& a, const ListElement& b) {
  if (a.Type() != b.Type()) return false;
  if (a.Type() != ValueType::kList) return a.value == b.value;
  return *std::get<std::shared_ptr<const ListValue>>(a.value) == *std::get<std::shared_ptr<const ListValue>>(b.value);
}
inline bool ListValue::operator==(const ListValue& other) const { return items_ == other.items_; }

struct ProcessMessage {
  std::string name;
  ListValue arguments;
};

// Deeper lists than this arrive as null: a hostile message cannot exhaust the
// stack of the side that reads it.
inline constexpr int kMaxListDepth = 32;

namespace detail {

inline GVariant* ElementToVariant(const ListValue& list, std::size_t i, int depth);

inline GVariant* ListToVariantAt(const ListValue& list, int depth) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
  for (std::size_t i = 0; i < list.GetSize(); ++i) {
    g_variant_builder_add(&builder, "v", ElementToVariant(list, i, depth));
  }
  return g_variant_builder_end(&builder);
}

inline GVariant* ElementToVariant(const ListValue& list, std::size_t i, int depth) {
  switch (list.GetType(i)) {
    case ValueType::kBool: return g_variant_new_boolean(list.GetBool(i));
    case ValueType::kInt: return g_variant_new_int32(list.GetInt(i));
    case ValueType::kDouble: return g_variant_new_double(list.GetDouble(i));
    case ValueType::kString: return g_variant_new_string(list.GetString(i).c_str());
    case ValueType::kList:
      if (depth < kMaxListDepth) return ListToVariantAt(list.GetList(i), depth + 1);
      break;
    case ValueType::kNull: break;
  }
  return g_variant_new_tuple(nullptr, 0);
}

inline ListValue ListFromVariantAt(GVariant* variant, int depth) {
  ListValue list;
  if (!variant || !g_variant_is_of_type(variant, G_VARIANT_TYPE("av"))) return list;
  std::size_t n = g_variant_n_children(variant);
  list.SetSize(n);
  for (std::size_t i = 0; i < n; ++i) {
    GVariant* boxed = g_variant_get_child_value(variant, i);
    GVariant* v = g_variant_get_variant(boxed);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN)) {
      list.SetBool(i, g_variant_get_boolean(v));
    } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32)) {
      list.SetInt(i, g_variant_get_int32(v));
    } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
      list.SetDouble(i, g_variant_get_double(v));
    } else if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) {
      list.SetString(i, g_variant_get_string(v, nullptr));
    } else if (g_variant_is_of_type(v, G_VARIANT_TYPE("av")) && depth < kMaxListDepth) {
      list.SetList(i, ListFromVariantAt(v, depth + 1));
    }
    g_variant_unref(v);
    g_variant_unref(boxed);
  }
  return list;
}

}  // namespace detail

// A floating "av" reference, ready for webkit_user_message_new.
inline GVariant* ListToVariant(const ListValue& list) { return detail::ListToVariantAt(list, 0); }

// Null or a variant of another type gives an empty list.
inline ListValue ListFromVariant(GVariant* variant) { return detail::ListFromVariantAt(variant, 0); }

}  // namespace web
