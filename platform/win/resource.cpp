// The table of embedded resources. Libraries register and unregister while
// other threads may look up, so the table is guarded.
#include "platform/win/resource.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace win {

namespace {

struct Entry {
  std::string type;  // case-folded
  std::string id;    // case-folded
  std::string_view bytes;
};

struct Table {
  std::mutex lock;
  std::vector<Entry> entries;  // later registrations after earlier ones
};

// Built on first use, so registrations from static initialisers in any
// order find it ready.
Table& ResourceTable() {
  static Table table;
  return table;
}

std::string FoldResourceName(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return folded;
}

}  // namespace

std::optional<std::string_view> FindResource(std::string_view type, std::string_view id) {
  std::string foldedType = FoldResourceName(type);
  std::string foldedId = FoldResourceName(id);
  Table& table = ResourceTable();
  std::lock_guard guard(table.lock);
  for (auto it = table.entries.rbegin(); it != table.entries.rend(); ++it) {
    if (it->type == foldedType && it->id == foldedId) return it->bytes;
  }
  return std::nullopt;
}

std::optional<std::string_view> FindResource(std::string_view type, unsigned id) {
  return FindResource(type, std::to_string(id));
}

void RegisterResource(std::string_view type, std::string_view id, const void* data,
                      std::size_t size) {
  Table& table = ResourceTable();
  std::lock_guard guard(table.lock);
  table.entries.push_back({FoldResourceName(type), FoldResourceName(id), {static_cast<const char*>(data), size}});
}

void UnregisterResource(std::string_view type, std::string_view id, const void* data) {
  std::string foldedType = FoldResourceName(type);
  std::string foldedId = FoldResourceName(id);
  Table& table = ResourceTable();
  std::lock_guard guard(table.lock);
  std::erase_if(table.entries, [&](const Entry& e) {
    return e.bytes.data() == data && e.type == foldedType && e.id == foldedId;
  });
}

}  // namespace win
