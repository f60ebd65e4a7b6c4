// Sound files the audio tests make for themselves: a WAV written byte by
// byte and an Ogg Vorbis file encoded by GStreamer, both a tone of the
// given length, and a file that only looks like one.
#pragma once

#include <string>

namespace audiotest {

// 16-bit mono PCM at 8000 Hz, a 440 Hz tone; false when it cannot be written.
bool WriteToneWav(const std::string& path, int milliseconds);
// Vorbis in Ogg, mono at 22050 Hz, a whole number of tenths of a second;
// empty when written, else why not.
std::string WriteToneOgg(const std::string& path, int tenthsOfASecond);
// A RIFF header followed by garbage: a player must fail on it, not crash.
bool WriteBrokenFile(const std::string& path);

}  // namespace audiotest
