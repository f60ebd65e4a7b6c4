/*
 * Binds libgsf's output functions into one table for the whole process, built on first use through
 * a function-local static and handed out by Gsf. BindGsf joins its binds with &&, so it gives
 * false at the first function that cannot be bound and binds none after it.
 */
#include "platform/xls/gsf_functions.h"

#include "platform/win/delay_load.h"

namespace xls {
namespace {

bool BindGsf(win::DelayLoadedLibrary& library, GsfFunctions& f) {
  return BRELO_DELAY_BIND(library, f, gsf_output_stdio_new) && BRELO_DELAY_BIND(library, f, gsf_outfile_msole_new) &&
         BRELO_DELAY_BIND(library, f, gsf_outfile_new_child) && BRELO_DELAY_BIND(library, f, gsf_output_write) &&
         BRELO_DELAY_BIND(library, f, gsf_output_close) && BRELO_DELAY_BIND(library, f, gsf_output_is_closed) &&
         BRELO_DELAY_BIND(library, f, gsf_output_error) && BRELO_DELAY_BIND(library, f, gsf_output_set_error);
}

win::DelayLoadedTable<GsfFunctions>& GsfTable() {
  static win::DelayLoadedTable<GsfFunctions> table(kGsfLibraryName, BindGsf);
  return table;
}

}  // namespace

// Only changes the table's library name, so it has effect only before the first Gsf call opens the
// library.
void SetGsfLibraryName(const std::string& name) { GsfTable().UseLibraryForTest(name); }

const GsfFunctions* Gsf(std::string* why) { return GsfTable().Get(why); }

}  // namespace xls
