// A library opened the first time the program uses it, not at its start
// (what the Windows linker calls delay-loading): a program whose start never
// needs a facility does not load its library, nor all that library needs,
// at each start. The calls go through a table of the library's functions,
// resolved once, typed by the declarations of the library's own header:
//
//   struct GsfFunctions { decltype(&::gsf_output_write) gsf_output_write; };
//   const GsfFunctions* Gsf(std::string* why) {
//     static win::DelayLoadedLibrary library("libgsf-1.so.114");
//     static const std::optional<GsfFunctions> table = []() -> std::optional<GsfFunctions> {
//       GsfFunctions f;
//       if (BRELO_DELAY_BIND(library, f, gsf_output_write)) return f;
//       return std::nullopt;
//     }();
//     if (!table && why) *why = library.LastError();
//     return table ? &*table : nullptr;
//   }
//
// Such a library is not linked (no -l): its header is all the build needs.
#pragma once

#include <mutex>
#include <string>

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

}  // namespace win

// Resolves `table.function` by the function's own name.
#define BRELO_DELAY_BIND(library, table, function) (library).Resolve(#function, (table).function)
