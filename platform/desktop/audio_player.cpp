#include "platform/desktop/audio_player.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/desktop/gstreamer_functions.h"
#include "platform/win/message.h"

namespace desktop {

namespace {

// The bus notice posted to the player's window: wParam the serial of the
// file it concerns, lParam one of the kinds below.
constexpr UINT kMsgBusNotice = WM_APP + 0x41;
constexpr LPARAM kNoticeEndOfStream = 1;
constexpr LPARAM kNoticeError = 2;

struct GstStart {
  const GstreamerFunctions* gst = nullptr;  // null when it could not be started
  std::string why;
};

const GstStart& StartGstreamer() {
  static const GstStart start = [] {
    GstStart result;
    const GstreamerFunctions* gst = Gstreamer(&result.why);
    if (!gst) {
      result.why = "GStreamer cannot be loaded: " + result.why;
      return result;
    }
    GError* error = nullptr;
    if (gst->gst_init_check(nullptr, nullptr, &error)) {
      result.gst = gst;
    } else {
      result.why = error ? error->message : "GStreamer could not be started";
    }
    if (error) g_error_free(error);
    return result;
  }();
  return start;
}

// Only called once StartGstreamer has succeeded: a pipeline exists.
const GstreamerFunctions& Gst() { return *StartGstreamer().gst; }

std::uint32_t NanosecondsToMs(gint64 ns) {
  if (ns <= 0) return 0;
  gint64 ms = ns / GST_MSECOND;
  return ms > static_cast<gint64>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(ms);
}

}  // namespace

// One playbin for one file. The bus's sync handler runs on whichever thread
// posts (mostly GStreamer's streaming threads): it only records an error's
// text and posts a notice, never touches the player itself.
//
// GStreamer hands the object to its threads inside libraries the thread
// checker cannot see into, so the hand-over and the last use are made
// visible here: `armed` publishes the fields before the first handler call,
// and every call holds `lock`, which the destructor takes again once the
// threads have stopped.
struct AudioPlayer::Pipeline {
  GstElement* playbin = nullptr;
  HWND window = nullptr;
  std::uint64_t serial = 0;
  std::atomic<bool> armed{false};
  std::mutex lock;
  std::string errorText;

  ~Pipeline() {
    if (!playbin) return;
    // Joins the streaming threads: no handler call outlives this object.
    Gst().gst_element_set_state(playbin, GST_STATE_NULL);
    GstBus* bus = Gst().gst_element_get_bus(playbin);
    Gst().gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    Gst().gst_object_unref(bus);
    Gst().gst_object_unref(playbin);
    std::lock_guard last(lock);
  }

  static GstBusSyncReply OnSyncMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<Pipeline*>(data);
    if (self->armed.load(std::memory_order_acquire)) self->Handle(message);
    // Nothing waits on the bus: every message is done with here, and a
    // handler that drops a message releases it.
    Gst().gst_mini_object_unref(GST_MINI_OBJECT_CAST(message));
    return GST_BUS_DROP;
  }

  void Handle(GstMessage* message) {
    std::lock_guard guard(lock);
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_EOS:
        win::PostMessage(window, kMsgBusNotice, static_cast<WPARAM>(serial), kNoticeEndOfStream);
        break;
      case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        Gst().gst_message_parse_error(message, &error, &debug);
        if (errorText.empty()) errorText = error && error->message ? error->message : "unknown error";
        if (error) g_error_free(error);
        g_free(debug);
        win::PostMessage(window, kMsgBusNotice, static_cast<WPARAM>(serial), kNoticeError);
        break;
      }
      default:
        break;
    }
  }
};

bool AudioPlayer::IsAvailable(std::string* why) {
  const GstStart& start = StartGstreamer();
  if (why) *why = start.why;
  return start.gst != nullptr;
}

AudioPlayer::AudioPlayer() {
  window_ = win::CreateMessageWindow({"BreloAudioPlayer", "", nullptr, 0, 0},
                                     [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                       if (msg == kMsgBusNotice) OnBusNotice(wParam, lParam);
                                       return 0;
                                     });
}

AudioPlayer::~AudioPlayer() {
  pipeline_.reset();
  // Notices still queued for the window are dropped with it.
  if (window_) win::DestroyWindow(window_);
}

bool AudioPlayer::Open(const std::string& path) {
  Close();
  ++serial_;
  auto fail = [this](std::string why) {
    pipeline_.reset();
    error_ = std::move(why);
    failed_ = true;
    ended_ = true;
    return false;
  };
  if (path.empty()) return fail("no file named");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("no such file: " + path);
  std::string why;
  if (!IsAvailable(&why)) return fail(why);
  if (!window_) return fail("no message window for the player's notices");

  auto pipeline = std::make_unique<Pipeline>();
  pipeline->window = window_;
  pipeline->serial = serial_;
  pipeline->playbin = Gst().gst_element_factory_make("playbin", nullptr);
  if (!pipeline->playbin) return fail("GStreamer's playbin element is missing");
  Gst().gst_object_ref_sink(pipeline->playbin);

  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, &error);
  if (!uri) {
    std::string text = error ? error->message : "the path cannot be made an address";
    if (error) g_error_free(error);
    return fail(text);
  }
  g_object_set(pipeline->playbin, "uri", uri, nullptr);
  g_free(uri);
  // Sound only: a file with pictures in it opens no video window.
  Gst().gst_util_set_object_arg(G_OBJECT(pipeline->playbin), "flags", "audio");

  const char* sinkText = std::getenv(kAudioSinkVariable);
  if (sinkText && *sinkText) {
    GstElement* sink = Gst().gst_parse_bin_from_description(sinkText, TRUE, &error);
    if (!sink) {
      std::string text = std::string("the audio sink \"") + sinkText + "\" cannot be made";
      if (error) text += std::string(": ") + error->message;
      if (error) g_error_free(error);
      return fail(text);
    }
    if (error) g_clear_error(&error);  // a warning beside a usable element
    g_object_set(pipeline->playbin, "audio-sink", sink, nullptr);
  }

  pipeline->armed.store(true, std::memory_order_release);
  GstBus* bus = Gst().gst_element_get_bus(pipeline->playbin);
  Gst().gst_bus_set_sync_handler(bus, &Pipeline::OnSyncMessage, pipeline.get(), nullptr);
  Gst().gst_object_unref(bus);

  pipeline_ = std::move(pipeline);
  // Reads the file's head in the background; the length is known once it is.
  if (Gst().gst_element_set_state(pipeline_->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
    return fail(ErrorText().empty() ? "the file cannot be played" : ErrorText());
  }
  return true;
}

bool AudioPlayer::Play() {
  if (!pipeline_ || failed_) return false;
  if (Gst().gst_element_set_state(pipeline_->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    error_ = ErrorText().empty() ? "the file cannot be played" : ErrorText();
    failed_ = true;
    ended_ = true;
    return false;
  }
  return true;
}

void AudioPlayer::Close() {
  pipeline_.reset();
  ++serial_;  // notices of the closed file are not ours any more
  ended_ = false;
  failed_ = false;
  error_.clear();
}

bool AudioPlayer::IsOpen() const { return pipeline_ != nullptr; }

std::uint32_t AudioPlayer::LengthMs() {
  if (!pipeline_) return 0;
  // While the head is still being read a demuxer may answer with a guess
  // from the byte size (Ogg does); only a settled pipeline knows the length.
  GstState state = GST_STATE_NULL;
  if (Gst().gst_element_get_state(pipeline_->playbin, &state, nullptr, 0) != GST_STATE_CHANGE_SUCCESS ||
      state < GST_STATE_PAUSED) {
    return 0;
  }
  gint64 duration = 0;
  if (!Gst().gst_element_query_duration(pipeline_->playbin, GST_FORMAT_TIME, &duration)) return 0;
  return NanosecondsToMs(duration);
}

std::uint32_t AudioPlayer::PositionMs() {
  gint64 position = 0;
  if (!pipeline_ || !Gst().gst_element_query_position(pipeline_->playbin, GST_FORMAT_TIME, &position)) return 0;
  return NanosecondsToMs(position);
}

bool AudioPlayer::HasEnded() const { return ended_; }

bool AudioPlayer::HasFailed() const { return failed_; }

std::string AudioPlayer::ErrorText() const {
  if (!error_.empty() || !pipeline_) return error_;
  std::lock_guard lock(pipeline_->lock);
  return pipeline_->errorText;
}

void AudioPlayer::OnBusNotice(WPARAM serial, LPARAM kind) {
  if (!pipeline_ || serial != static_cast<WPARAM>(serial_)) return;
  if (kind == kNoticeError) {
    error_ = ErrorText();
    failed_ = true;
    // Stops the streaming threads now rather than at the next Open.
    Gst().gst_element_set_state(pipeline_->playbin, GST_STATE_NULL);
  }
  ended_ = true;
}

}  // namespace desktop
