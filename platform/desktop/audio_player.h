// Sound files played one at a time, as the program's players need them:
// open a file, read its length and position in milliseconds, play it,
// learn that it has ended (its end of stream, or an error) and close it.
//
// AudioPlayer is the real one, a GStreamer playbin. It never blocks the
// thread that drives it: opening starts the pipeline and returns, and the
// bus messages that matter (end of stream, error) travel from GStreamer's
// streaming threads to the driving thread as posted messages of a message
// window of its own, so they arrive through that thread's GLib main loop
// like every other message. A thread that drives a player must run its
// message loop (or pump) for HasEnded to turn true.
//
// Where the sound goes: the environment variable BRELO_AUDIO_SINK, when set
// and not empty, is a GStreamer element description (e.g. "fakesink" or
// "fakesink sync=true", which the tests use); otherwise GStreamer picks the
// desktop's audio output itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/types.h"

namespace desktop {

inline constexpr char kAudioSinkVariable[] = "BRELO_AUDIO_SINK";

class IAudioPlayer {
 public:
  virtual ~IAudioPlayer() = default;

  // Closes whatever was open and opens the file (a local path in UTF-8).
  // False when it cannot even be started (empty path, missing file, no
  // GStreamer, a sink description that does not parse); then nothing is
  // open. A file that turns out unreadable later ends with an error.
  virtual bool Open(const std::string& path) = 0;
  // Starts (or resumes) playing the open file; false when none is open or
  // it has failed.
  virtual bool Play() = 0;
  // Stops and forgets the open file; nothing is reported for it afterwards.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

  // The open file's length and the position played, in milliseconds; 0
  // while not known yet (before the file is read far enough) or when none
  // is open.
  virtual std::uint32_t LengthMs() = 0;
  virtual std::uint32_t PositionMs() = 0;

  // The open file has ended: played to its end, or failed. Stays true
  // until the next Open or Close.
  virtual bool HasEnded() const = 0;
  // It ended by an error; ErrorText says which.
  virtual bool HasFailed() const = 0;
  virtual std::string ErrorText() const = 0;
};

class AudioPlayer : public IAudioPlayer {
 public:
  // On the thread that will drive it: its message window belongs there.
  AudioPlayer();
  ~AudioPlayer() override;
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  bool Open(const std::string& path) override;
  bool Play() override;
  void Close() override;
  bool IsOpen() const override;
  std::uint32_t LengthMs() override;
  std::uint32_t PositionMs() override;
  bool HasEnded() const override;
  bool HasFailed() const override;
  std::string ErrorText() const override;

  // Whether GStreamer could be started in this process; when not, why.
  static bool IsAvailable(std::string* why = nullptr);

 private:
  struct Pipeline;
  void OnBusNotice(WPARAM serial, LPARAM kind);

  HWND window_ = nullptr;
  std::unique_ptr<Pipeline> pipeline_;
  std::uint64_t serial_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace desktop
