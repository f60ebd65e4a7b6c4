// SqlValue: one value bound to a statement parameter (NULL, integer, real,
// UTF-8 text or blob). Statements take their values as a list of these, so
// no value is ever spliced into SQL text.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class SqlValue {
 public:
  using Blob = std::vector<std::uint8_t>;
  using Variant = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

  SqlValue() = default;  // NULL
  SqlValue(std::nullptr_t) {}
  // Every integer type, bool included; unsigned 64-bit values above the
  // signed range wrap, as SQLite stores 64-bit signed integers.
  template <std::integral T>
  SqlValue(T number) : value_(static_cast<std::int64_t>(number)) {}
  template <std::floating_point T>
  SqlValue(T number) : value_(static_cast<double>(number)) {}
  SqlValue(const char* text) : value_(std::string(text ? text : "")) {}
  SqlValue(std::string_view text) : value_(std::string(text)) {}
  SqlValue(std::string text) : value_(std::move(text)) {}
  SqlValue(Blob bytes) : value_(std::move(bytes)) {}

  const Variant& Get() const { return value_; }

 private:
  Variant value_;
};

using SqlParams = std::vector<SqlValue>;
