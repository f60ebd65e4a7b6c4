#include "platform/desktop/appindicator_functions.h"

#include <optional>

#include "platform/win/delay_load.h"

namespace desktop {

namespace {

std::string& AppIndicatorLibraryName() {
  static std::string name = kAppIndicatorLibrary;
  return name;
}

std::optional<AppIndicatorFunctions> BindAppIndicator(win::DelayLoadedLibrary& library) {
  AppIndicatorFunctions f;
  if (BRELO_DELAY_BIND(library, f, app_indicator_new) && BRELO_DELAY_BIND(library, f, app_indicator_set_status) &&
      BRELO_DELAY_BIND(library, f, app_indicator_set_menu) && BRELO_DELAY_BIND(library, f, app_indicator_set_title)) {
    return f;
  }
  return std::nullopt;
}

}  // namespace

const AppIndicatorFunctions* AppIndicators(std::string* why) {
  static win::DelayLoadedLibrary library(AppIndicatorLibraryName());
  static const std::optional<AppIndicatorFunctions> table = BindAppIndicator(library);
  if (!table && why) *why = library.LastError();
  return table ? &*table : nullptr;
}

void SetAppIndicatorLibraryForTest(std::string name) { AppIndicatorLibraryName() = std::move(name); }

}  // namespace desktop
