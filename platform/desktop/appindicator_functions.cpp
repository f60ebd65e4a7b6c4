/*
 * Binds the indicator library's four functions into one shared table, built on the first
 * AppIndicators call; the test hook changes which library that first call opens.
 */
#include "platform/desktop/appindicator_functions.h"

#include "platform/win/delay_load.h"

namespace desktop {

namespace {

bool BindAppIndicator(win::DelayLoadedLibrary& library, AppIndicatorFunctions& f) {
  // The && chain stops at the first function that does not bind, so the table is usable only when
  // all four resolve.
  return BRELO_DELAY_BIND(library, f, app_indicator_new) && BRELO_DELAY_BIND(library, f, app_indicator_set_status) &&
         BRELO_DELAY_BIND(library, f, app_indicator_set_menu) && BRELO_DELAY_BIND(library, f, app_indicator_set_title);
}

win::DelayLoadedTable<AppIndicatorFunctions>& AppIndicatorTable() {
  // A function-local static: built once, even under concurrent first calls, and shared by both
  // functions below.
  static win::DelayLoadedTable<AppIndicatorFunctions> table(kAppIndicatorLibrary, BindAppIndicator);
  return table;
}

}  // namespace

const AppIndicatorFunctions* AppIndicators(std::string* why) { return AppIndicatorTable().Get(why); }

void SetAppIndicatorLibraryForTest(std::string name) { AppIndicatorTable().UseLibraryForTest(name); }

}  // namespace desktop
