/*
 * Keeps one process-wide table of GStreamer entry points, filled from kGstreamerLibrary by
 * BindGstreamer the first time Gstreamer asks the delay-loaded table for it. Binding stops at the
 * first function that cannot be bound because the binds are chained with &&, and the table then
 * answers null with the reason in `why`. SetGstreamerLibraryForTest acts on the same static table,
 * so it must come before the first Gstreamer call.
 */
#include "platform/desktop/gstreamer_functions.h"

#include "platform/win/delay_load.h"

namespace desktop {

namespace {

bool BindGstreamer(win::DelayLoadedLibrary& library, GstreamerFunctions& f) {
  // Short-circuits: once one bind fails, the functions after it are not tried and the whole
  // binding reports failure.
  return BRELO_DELAY_BIND(library, f, gst_init_check) && BRELO_DELAY_BIND(library, f, gst_element_factory_make) &&
         BRELO_DELAY_BIND(library, f, gst_parse_bin_from_description) &&
         BRELO_DELAY_BIND(library, f, gst_element_set_state) && BRELO_DELAY_BIND(library, f, gst_element_get_state) &&
         BRELO_DELAY_BIND(library, f, gst_element_get_bus) && BRELO_DELAY_BIND(library, f, gst_element_query_duration) &&
         BRELO_DELAY_BIND(library, f, gst_element_query_position) &&
         BRELO_DELAY_BIND(library, f, gst_bus_set_sync_handler) &&
         BRELO_DELAY_BIND(library, f, gst_message_parse_error) && BRELO_DELAY_BIND(library, f, gst_mini_object_unref) &&
         BRELO_DELAY_BIND(library, f, gst_object_ref_sink) && BRELO_DELAY_BIND(library, f, gst_object_unref) &&
         BRELO_DELAY_BIND(library, f, gst_util_set_object_arg);
}

win::DelayLoadedTable<GstreamerFunctions>& GstreamerTable() {
  // A function-local static is constructed exactly once, even when the first calls come from
  // several threads at the same time.
  static win::DelayLoadedTable<GstreamerFunctions> table(kGstreamerLibrary, BindGstreamer);
  return table;
}

}  // namespace

const GstreamerFunctions* Gstreamer(std::string* why) { return GstreamerTable().Get(why); }

void SetGstreamerLibraryForTest(std::string name) { GstreamerTable().UseLibraryForTest(name); }

}  // namespace desktop
