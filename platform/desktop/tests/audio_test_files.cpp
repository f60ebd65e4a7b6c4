/*
 * Writes the sound files the audio tests use. WAV tones are assembled in memory from little-endian
 * fields and written in one go; Ogg tones are encoded by a GStreamer pipeline whose filesink
 * writes the file; the broken file is a RIFF header with an impossible format length followed by
 * pseudo-random bytes. The WAV and broken writers report the stream's state after writing, and the
 * Ogg writer returns an error text that is empty on success.
 */
#include "platform/desktop/tests/audio_test_files.h"

#include <gst/gst.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace audiotest {

namespace {

// Appends the low `bytes` bytes of value, least significant first: PutLe(s, 0x1234, 2) adds 0x34,
// then 0x12.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

bool WriteToneWav(const std::string& path, int milliseconds) {
  constexpr std::uint32_t kRate = 8000;
  // 8 samples per millisecond, so 600 ms gives 4800 samples and 9600 data bytes.
  const std::uint32_t samples = kRate * static_cast<std::uint32_t>(milliseconds) / 1000;
  const std::uint32_t dataBytes = samples * 2;
  std::string bytes = "RIFF";
  // The RIFF size counts everything after this field: 4 bytes of "WAVE", the 24-byte fmt chunk and
  // the 8-byte data header make 36, plus the samples.
  PutLe(bytes, 36 + dataBytes, 4);
  bytes += "WAVEfmt ";
  PutLe(bytes, 16, 4);
  PutLe(bytes, 1, 2);  // PCM
  PutLe(bytes, 1, 2);  // mono
  PutLe(bytes, kRate, 4);
  PutLe(bytes, kRate * 2, 4);
  PutLe(bytes, 2, 2);
  PutLe(bytes, 16, 2);
  bytes += "data";
  PutLe(bytes, dataBytes, 4);
  for (std::uint32_t i = 0; i < samples; ++i) {
    double value = 8000.0 * std::sin(2.0 * M_PI * 440.0 * i / kRate);
    // Cast through int16_t first so that negative samples are stored as their two's-complement bit
    // pattern.
    PutLe(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)), 2);
  }
  return WriteBytes(path, bytes);
}

std::string WriteToneOgg(const std::string& path, int tenthsOfASecond) {
  GError* error = nullptr;
  if (!gst_init_check(nullptr, nullptr, &error)) {
    std::string why = error ? error->message : "GStreamer could not be started";
    if (error) g_error_free(error);
    return why;
  }
  // Each buffer holds 2205 samples at 22050 Hz, a tenth of a second, so num-buffers=6 encodes 0.6
  // s.
  std::string description = "audiotestsrc num-buffers=" + std::to_string(tenthsOfASecond) +
                            " samplesperbuffer=2205 ! audio/x-raw,rate=22050,channels=1 ! audioconvert !"
                            " vorbisenc ! oggmux ! filesink name=out";
  GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
  if (!pipeline) {
    std::string why = error ? error->message : "the encoding pipeline cannot be made";
    if (error) g_error_free(error);
    return why;
  }
  // gst_parse_launch can return a pipeline and still set a recoverable error, which is dropped
  // here.
  if (error) g_clear_error(&error);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  g_object_set(sink, "location", path.c_str(), nullptr);
  gst_object_unref(sink);

  std::string why;
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  GstBus* bus = gst_element_get_bus(pipeline);
  // Waits up to 30 s for end of stream or an error; a null message means neither came in time.
  GstMessage* message = gst_bus_timed_pop_filtered(
      bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (!message) {
    why = "encoding did not finish";
  } else {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError* failure = nullptr;
      gst_message_parse_error(message, &failure, nullptr);
      why = failure ? failure->message : "encoding failed";
      if (failure) g_error_free(failure);
    }
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  // Back to the NULL state before the last unref, as GStreamer needs of an element it frees.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  return why;
}

bool WriteBrokenFile(const std::string& path) {
  std::string bytes = "RIFF";
  PutLe(bytes, 4000, 4);
  bytes += "WAVEfmt ";
  PutLe(bytes, 0xFFFFFFFF, 4);  // a format chunk longer than the file
  std::uint32_t state = 12345;
  for (int i = 0; i < 2000; ++i) {
    // A linear congruential step from a fixed seed, so every run writes the same bytes; the top
    // byte of each state is kept.
    state = state * 1103515245u + 12345u;
    bytes.push_back(static_cast<char>(state >> 24));
  }
  return WriteBytes(path, bytes);
}

}  // namespace audiotest
