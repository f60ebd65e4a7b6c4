// The GStreamer player on a fake sink: files the test makes itself (a WAV
// written by hand, an Ogg Vorbis file, one under a name with blanks and
// Chinese) are read, played to their end and reported ended on the thread
// that drives the player; broken and missing files fail without a crash;
// a closed file reports nothing more; a sink that cannot be made is
// refused.
#include "platform/desktop/audio_player.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/desktop/tests/audio_test_files.h"
#include "platform/win/message.h"
#include "testing/test_env.h"

namespace {

using desktop::AudioPlayer;

// A generous limit for one pump: the longest tone here lasts 3000 ms, so running out means the
// awaited event never came.
constexpr DWORD kWaitMs = 15000;

class AudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Real time, so that positions move as they would for a listener.
    ASSERT_EQ(setenv(desktop::kAudioSinkVariable, "fakesink sync=true", 1), 0);
    std::string why;
    ASSERT_TRUE(AudioPlayer::IsAvailable(&why)) << why;
    folder_ = testenv::MakeTempDir("sounds");
  }

  // The result is taken as whether `done` held before `ms` ran out, which is why callers assert
  // it.
  bool PumpUntil(const std::function<bool()>& done, DWORD ms = kWaitMs) { return win::PumpMessagesUntil(done, ms); }

  std::string folder_;
};

struct SoundCase {
  const char* name;
  bool ogg;
  int lengthMs;
};

TEST_F(AudioPlayerTest, FilesPlayToTheirEndWithTheirLengthAndAMovingPosition) {
  const SoundCase cases[] = {
      {"tone.wav", false, 600},
      {"tone.ogg", true, 600},
      {"张 同学 的 录音 1.ogg", true, 500},
      {"朗读 第二段.wav", false, 500},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder_ + "/" + c.name;
    if (c.ogg) {
      // WriteToneOgg takes tenths of a second, so 600 ms becomes 6 buffers of a tenth each; an
      // empty string means the file was written.
      ASSERT_EQ(audiotest::WriteToneOgg(path, c.lengthMs / 100), "");
    } else {
      ASSERT_TRUE(audiotest::WriteToneWav(path, c.lengthMs));
    }
    AudioPlayer player;
    ASSERT_TRUE(player.Open(path)) << player.ErrorText();
    EXPECT_TRUE(player.IsOpen());
    EXPECT_FALSE(player.HasEnded());
    // The length is waited for with messages pumped rather than read right after Open.
    ASSERT_TRUE(PumpUntil([&] { return player.LengthMs() > 0; })) << player.ErrorText();
    // 60 ms either way: a 600 ms case passes anywhere from 540 to 660.
    EXPECT_NEAR(static_cast<int>(player.LengthMs()), c.lengthMs, 60);

    ASSERT_TRUE(player.Play());
    std::uint32_t seen = 0;
    // The largest position seen is kept, because the reading taken once the end has arrived need
    // not be the highest.
    ASSERT_TRUE(PumpUntil([&] {
      seen = std::max(seen, player.PositionMs());
      return player.HasEnded();
    })) << "no end of stream";
    EXPECT_FALSE(player.HasFailed()) << player.ErrorText();
    EXPECT_GT(seen, 0u) << "the position moved while it played";
    EXPECT_LE(seen, player.LengthMs() + 60);
    player.Close();
    EXPECT_FALSE(player.IsOpen());
    // Closing clears the ended state along with the file.
    EXPECT_FALSE(player.HasEnded());
  }
}

TEST_F(AudioPlayerTest, BrokenFilesEndWithAnErrorAndTheNextFilePlays) {
  const std::string broken = folder_ + "/broken.wav";
  const std::string noise = folder_ + "/noise.ogg";
  const std::string good = folder_ + "/good.wav";
  ASSERT_TRUE(audiotest::WriteBrokenFile(broken));
  // 3000 identical bytes under an .ogg name.
  testenv::WriteFile(noise, std::string(3000, '\x5A'));
  ASSERT_TRUE(audiotest::WriteToneWav(good, 300));

  AudioPlayer player;
  for (const std::string& path : {broken, noise}) {
    SCOPED_TRACE(path);
    // Open may refuse the file at once or accept it and fail only while playing; either way the
    // player must end up ended and failed.
    if (player.Open(path)) {
      player.Play();
      ASSERT_TRUE(PumpUntil([&] { return player.HasEnded(); }));
    }
    EXPECT_TRUE(player.HasEnded());
    EXPECT_TRUE(player.HasFailed());
    EXPECT_FALSE(player.ErrorText().empty());
    EXPECT_FALSE(player.Play()) << "a failed file does not start again";
  }
  ASSERT_TRUE(player.Open(good)) << player.ErrorText();
  EXPECT_FALSE(player.HasFailed()) << "the failure went with the broken file";
  ASSERT_TRUE(player.Play());
  ASSERT_TRUE(PumpUntil([&] { return player.HasEnded(); }));
  EXPECT_FALSE(player.HasFailed()) << player.ErrorText();
}

TEST_F(AudioPlayerTest, MissingFilesAndEmptyPathsAreRefusedAtOnce) {
  AudioPlayer player;
  // An empty path, a file that does not exist and a directory.
  for (const std::string& path : {std::string(), folder_ + "/nobody.wav", folder_}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(player.Open(path));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_TRUE(player.HasEnded());
    EXPECT_TRUE(player.HasFailed());
    EXPECT_FALSE(player.ErrorText().empty());
    EXPECT_EQ(player.LengthMs(), 0u);
    EXPECT_EQ(player.PositionMs(), 0u);
  }
}

TEST_F(AudioPlayerTest, AClosedFileReportsNothingMoreAndAFileOpenedAfterItIsNotEndedByIt) {
  const std::string shortTone = folder_ + "/short.wav";
  const std::string longTone = folder_ + "/long.wav";
  ASSERT_TRUE(audiotest::WriteToneWav(shortTone, 200));
  ASSERT_TRUE(audiotest::WriteToneWav(longTone, 3000));
  AudioPlayer player;
  ASSERT_TRUE(player.Open(shortTone));
  ASSERT_TRUE(player.Play());
  // Its end of stream may already be on its way to the window.
  ASSERT_TRUE(PumpUntil([&] { return player.PositionMs() >= 150; }));
  ASSERT_TRUE(player.Open(longTone));
  ASSERT_TRUE(player.Play());
  // The condition never holds, so this pumps for the full 600 ms, long enough for the short tone's
  // end to arrive.
  PumpUntil([] { return false; }, 600);
  EXPECT_FALSE(player.HasEnded()) << "the short file's end was taken for the long one's";
  // At least 200 ms, the short tone's whole length, shows the long file is the one playing.
  EXPECT_GE(player.PositionMs(), 200u);

  player.Close();
  // Gives a late notice 200 ms to be delivered before the state is checked.
  PumpUntil([] { return false; }, 200);
  EXPECT_FALSE(player.HasEnded());
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(AudioPlayerTest, APlayerDestroyedWhilePlayingStopsCleanly) {
  const std::string tone = folder_ + "/tone.ogg";
  ASSERT_EQ(audiotest::WriteToneOgg(tone, 20), "");
  // Each round destroys a player at the end of the loop body while its 2-second tone is still
  // playing.
  for (int i = 0; i < 3; ++i) {
    AudioPlayer player;
    ASSERT_TRUE(player.Open(tone));
    ASSERT_TRUE(player.Play());
    // The result is ignored: what matters is reaching the destructor mid-play, whether or not the
    // position had moved yet.
    PumpUntil([&] { return player.PositionMs() > 0; }, 2000);
  }
  // Notices of the destroyed players went with their windows.
  EXPECT_TRUE(win::PumpMessages());
}

TEST_F(AudioPlayerTest, ASinkThatCannotBeMadeIsRefusedWithItsName) {
  const std::string tone = folder_ + "/tone.wav";
  ASSERT_TRUE(audiotest::WriteToneWav(tone, 200));
  ASSERT_EQ(setenv(desktop::kAudioSinkVariable, "no-such-sink-element", 1), 0);
  AudioPlayer player;
  EXPECT_FALSE(player.Open(tone));
  EXPECT_TRUE(player.HasFailed());
  // The element's name must appear in the error text.
  EXPECT_NE(player.ErrorText().find("no-such-sink-element"), std::string::npos) << player.ErrorText();
}

}  // namespace
