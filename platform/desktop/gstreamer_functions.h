// GStreamer's functions the audio player calls, bound when it first plays:
// a program that never plays a sound does not load GStreamer and all it
// needs at its start (see platform/win/delay_load.h).
#pragma once

#include <gst/gst.h>

#include <string>

namespace desktop {

inline constexpr char kGstreamerLibrary[] = "libgstreamer-1.0.so.0";

struct GstreamerFunctions {
  decltype(&::gst_init_check) gst_init_check;
  decltype(&::gst_element_factory_make) gst_element_factory_make;
  decltype(&::gst_parse_bin_from_description) gst_parse_bin_from_description;
  decltype(&::gst_element_set_state) gst_element_set_state;
  decltype(&::gst_element_get_state) gst_element_get_state;
  decltype(&::gst_element_get_bus) gst_element_get_bus;
  decltype(&::gst_element_query_duration) gst_element_query_duration;
  decltype(&::gst_element_query_position) gst_element_query_position;
  decltype(&::gst_bus_set_sync_handler) gst_bus_set_sync_handler;
  decltype(&::gst_message_parse_error) gst_message_parse_error;
  decltype(&::gst_mini_object_unref) gst_mini_object_unref;
  decltype(&::gst_object_ref_sink) gst_object_ref_sink;
  decltype(&::gst_object_unref) gst_object_unref;
  decltype(&::gst_util_set_object_arg) gst_util_set_object_arg;
};

// The table, bound on the first call (any thread); null when the library
// or one of its functions is missing, and then `why` says which.
const GstreamerFunctions* Gstreamer(std::string* why);

// The library the first Gstreamer call opens: for tests of a machine
// without it, before anything in the process plays.
void SetGstreamerLibraryForTest(std::string name);

}  // namespace desktop
