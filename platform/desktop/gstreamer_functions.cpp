#include "platform/desktop/gstreamer_functions.h"

#include <optional>

#include "platform/win/delay_load.h"

namespace desktop {

namespace {

std::string& GstreamerLibraryName() {
  static std::string name = kGstreamerLibrary;
  return name;
}

std::optional<GstreamerFunctions> BindGstreamer(win::DelayLoadedLibrary& library) {
  GstreamerFunctions f;
  if (BRELO_DELAY_BIND(library, f, gst_init_check) && BRELO_DELAY_BIND(library, f, gst_element_factory_make) &&
      BRELO_DELAY_BIND(library, f, gst_parse_bin_from_description) &&
      BRELO_DELAY_BIND(library, f, gst_element_set_state) && BRELO_DELAY_BIND(library, f, gst_element_get_state) &&
      BRELO_DELAY_BIND(library, f, gst_element_get_bus) && BRELO_DELAY_BIND(library, f, gst_element_query_duration) &&
      BRELO_DELAY_BIND(library, f, gst_element_query_position) &&
      BRELO_DELAY_BIND(library, f, gst_bus_set_sync_handler) &&
      BRELO_DELAY_BIND(library, f, gst_message_parse_error) && BRELO_DELAY_BIND(library, f, gst_mini_object_unref) &&
      BRELO_DELAY_BIND(library, f, gst_object_ref_sink) && BRELO_DELAY_BIND(library, f, gst_object_unref) &&
      BRELO_DELAY_BIND(library, f, gst_util_set_object_arg)) {
    return f;
  }
  return std::nullopt;
}

}  // namespace

const GstreamerFunctions* Gstreamer(std::string* why) {
  static win::DelayLoadedLibrary library(GstreamerLibraryName());
  static const std::optional<GstreamerFunctions> table = BindGstreamer(library);
  if (!table && why) *why = library.LastError();
  return table ? &*table : nullptr;
}

void SetGstreamerLibraryForTest(std::string name) { GstreamerLibraryName() = std::move(name); }

}  // namespace desktop
