// A library opened the first time the program uses it, not at its start
// (what the Windows linker calls delay-loading): a program whose start never
// needs a facility does not load its library, nor all that library needs,
// at each start. The calls go through a table of the library's functions,
// typed by the declarations of the library's own header and bound once:
//
//   struct GsfFunctions { decltype(&::gsf_output_write) gsf_output_write; };
//   bool BindGsf(win::DelayLoadedLibrary& library, GsfFunctions& f) {
//     return BRELO_DELAY_BIND(library, f, gsf_output_write);
//   }
//   win::DelayLoadedTable<GsfFunctions> gsf("libgsf-1.so.114", BindGsf);
//   if (const GsfFunctions* f = gsf.Get(&why)) f->gsf_output_write(...);
//
// Such a library is not linked (no -l): its header is all the build needs.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace win {

class DelayLoadedLibrary {
 public:
  // `name`: a file name the dynamic loader finds ("libgsf-1.so.114") or a path.
  explicit DelayLoadedLibrary(std::string name) : name_(std::move(name)) {}
  DelayLoadedLibrary(const DelayLoadedLibrary&) = delete;
  DelayLoadedLibrary& operator=(const DelayLoadedLibrary&) = delete;

  const std::string& name() const { return name_; }

  // The symbol, the library opened on the first call and kept open; null
  // when the library cannot be opened (tried once) or lacks the symbol.
  // Any thread.
  void* Symbol(const char* symbol);
  // Why the last Symbol call gave null: the dynamic loader's words.
  std::string LastError() const;

  template <typename Function>
  bool Resolve(const char* symbol, Function*& function) {
    function = reinterpret_cast<Function*>(Symbol(symbol));
    return function != nullptr;
  }

 private:
  std::string name_;
  mutable std::mutex lock_;
  bool tried_ = false;
  void* handle_ = nullptr;
  std::string error_;
};

// A table of a delay-loaded library's functions (a struct of pointers, each
// named after its function), bound on the first Get.
template <typename Table>
class DelayLoadedTable {
 public:
  // Resolves every entry (BRELO_DELAY_BIND) and says whether all were found;
  // what the library needs once before use may follow.
  using Binder = bool (*)(DelayLoadedLibrary& library, Table& table);

  DelayLoadedTable(std::string libraryName, Binder bind) : name_(std::move(libraryName)), bind_(bind) {}
  DelayLoadedTable(const DelayLoadedTable&) = delete;
  DelayLoadedTable& operator=(const DelayLoadedTable&) = delete;

  // The table; null when the library or one of its functions is missing,
  // and then `why` gets the dynamic loader's words. Any thread.
  const Table* Get(std::string* why) {
    std::call_once(bound_, [this] {
      library_.emplace(TakeName());
      Table table{};
      if (bind_(*library_, table)) table_ = table;
    });
    if (!table_ && why) *why = library_->LastError();
    return table_ ? &*table_ : nullptr;
  }

  // Before the first Get: the library to open instead, for tests of a
  // machine without it. False when the table is bound to another already.
  bool UseLibraryForTest(const std::string& name) {
    std::lock_guard guard(nameLock_);
    if (!nameTaken_) name_ = name;
    return name_ == name;
  }

 private:
  std::string TakeName() {
    std::lock_guard guard(nameLock_);
    nameTaken_ = true;
    return name_;
  }

  std::mutex nameLock_;
  std::string name_;
  bool nameTaken_ = false;
  Binder bind_;
  std::once_flag bound_;
  std::optional<DelayLoadedLibrary> library_;
  std::optional<Table> table_;
};

}  // namespace win

// Resolves `table.function` by the function's own name.
#define BRELO_DELAY_BIND(library, table, function) (library).Resolve(#function, (table).function)
