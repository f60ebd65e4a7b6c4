// The indicator library's functions the tray icon calls, bound when the
// first indicator is made: a desktop without a StatusNotifier host never
// loads it (see platform/win/delay_load.h).
#pragma once

// GtkStatusIcon is deprecated in GTK 3; the indicator's header uses it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libayatana-appindicator/app-indicator.h>
#pragma GCC diagnostic pop

#include <string>

namespace desktop {

inline constexpr char kAppIndicatorLibrary[] = "libayatana-appindicator3.so.1";

struct AppIndicatorFunctions {
  decltype(&::app_indicator_new) app_indicator_new;
  decltype(&::app_indicator_set_status) app_indicator_set_status;
  decltype(&::app_indicator_set_menu) app_indicator_set_menu;
  decltype(&::app_indicator_set_title) app_indicator_set_title;
};

// The table, bound on the first call (any thread); null when the library
// or one of its functions is missing, and then `why` says which.
const AppIndicatorFunctions* AppIndicators(std::string* why);

// The library the first AppIndicators call opens: for tests of a machine
// without it, before any indicator is made in the process.
void SetAppIndicatorLibraryForTest(std::string name);

}  // namespace desktop
