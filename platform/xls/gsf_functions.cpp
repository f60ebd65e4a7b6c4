#include "platform/xls/gsf_functions.h"

#include <optional>

#include "platform/win/delay_load.h"

namespace xls {
namespace {

std::string& LibraryName() {
  static std::string name = kGsfLibraryName;
  return name;
}

}  // namespace

void SetGsfLibraryName(const std::string& name) { LibraryName() = name; }

const GsfFunctions* Gsf(std::string* why) {
  static win::DelayLoadedLibrary library(LibraryName());
  static const std::optional<GsfFunctions> table = []() -> std::optional<GsfFunctions> {
    GsfFunctions f{};
    const bool bound = BRELO_DELAY_BIND(library, f, gsf_output_stdio_new) &&
                       BRELO_DELAY_BIND(library, f, gsf_outfile_msole_new) &&
                       BRELO_DELAY_BIND(library, f, gsf_outfile_new_child) &&
                       BRELO_DELAY_BIND(library, f, gsf_output_write) &&
                       BRELO_DELAY_BIND(library, f, gsf_output_close) &&
                       BRELO_DELAY_BIND(library, f, gsf_output_is_closed) &&
                       BRELO_DELAY_BIND(library, f, gsf_output_error) &&
                       BRELO_DELAY_BIND(library, f, gsf_output_set_error);
    if (bound) return f;
    return std::nullopt;
  }();
  if (!table && why) *why = library.LastError();
  return table ? &*table : nullptr;
}

}  // namespace xls
