// The sound-list player: first over a scripted back end on the manual
// clock (the order and count of its progress and end messages, items that
// end by their end of stream rather than by their position, Stop, empty and
// refused paths anywhere in the list, the caller's text), then over the
// GStreamer back end on a fake sink with files the test makes itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/audio_player.h"
#include "platform/desktop/tests/audio_test_files.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/clock.h"
#include "platform/win/message.h"
#include "testing/test_env.h"
#include "ui/midi.h"

namespace {

using toolkit::testing::ScopedManualClock;

struct Posted {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A message window that keeps what the player posts to it.
class Owner {
 public:
  Owner() {
    hwnd_ = win::CreateMessageWindow({"MidiOwner", "", nullptr, 0, 0},
                                     [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                       if (msg == CMidi::kMsgProgress || msg == CMidi::kMsgListEnded)
                                         posted.push_back({msg, wParam, lParam});
                                       return 0;
                                     });
  }
  ~Owner() { win::DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

  // The messages as text: each 0x7F1 by its wParam, 0x7F0 as "end".
  std::string Trace() const {
    std::string text;
    for (const Posted& p : posted) {
      if (!text.empty()) text += ' ';
      text += p.msg == CMidi::kMsgListEnded ? "end" : std::to_string(p.wParam);
    }
    return text;
  }
  // The same with runs of equal numbers written once.
  std::string Runs() const {
    std::string text;
    std::string last;
    for (const Posted& p : posted) {
      std::string word = p.msg == CMidi::kMsgListEnded ? "end" : std::to_string(p.wParam);
      if (word == last && word != "end") continue;
      if (!text.empty()) text += ' ';
      text += word;
      last = word;
    }
    return text;
  }
  int Ends() const {
    return static_cast<int>(std::count_if(posted.begin(), posted.end(),
                                           [](const Posted& p) { return p.msg == CMidi::kMsgListEnded; }));
  }
  bool Ended() const { return Ends() > 0; }

  std::vector<Posted> posted;

 private:
  HWND hwnd_ = nullptr;
};

// What the scripted back end does with a file: its reported length, when
// its end of stream comes, whether it ends by an error then, and whether
// it can be opened at all. Time is the clock of platform/win.
struct Script {
  std::uint32_t lengthMs = 0;
  std::uint32_t endsAtMs = 0;
  bool error = false;
  bool opens = true;
};

class ScriptedPlayer : public desktop::IAudioPlayer {
 public:
  ScriptedPlayer(std::map<std::string, Script> scripts, std::vector<std::string>& log)
      : scripts_(std::move(scripts)), log_(log) {}

  bool Open(const std::string& path) override {
    Close();
    log_.push_back("open " + path);
    auto found = scripts_.find(path);
    if (found == scripts_.end() || !found->second.opens) {
      refused_ = true;
      return false;
    }
    script_ = found->second;
    open_ = true;
    return true;
  }
  bool Play() override {
    if (!open_) return false;
    log_.push_back("play");
    startMs_ = win::GetClock().NowMs();
    playing_ = true;
    return true;
  }
  void Close() override {
    if (open_) log_.push_back("close");
    open_ = playing_ = refused_ = false;
  }
  bool IsOpen() const override { return open_; }
  std::uint32_t LengthMs() override { return open_ ? script_.lengthMs : 0; }
  std::uint32_t PositionMs() override { return playing_ ? std::min<std::uint32_t>(Elapsed(), script_.lengthMs) : 0; }
  bool HasEnded() const override { return refused_ || (playing_ && Elapsed() >= script_.endsAtMs); }
  bool HasFailed() const override { return refused_ || (HasEnded() && script_.error); }
  std::string ErrorText() const override { return HasFailed() ? "scripted failure" : ""; }

 private:
  std::uint32_t Elapsed() const { return static_cast<std::uint32_t>(win::GetClock().NowMs() - startMs_); }

  std::map<std::string, Script> scripts_;
  std::vector<std::string>& log_;
  Script script_;
  bool open_ = false;
  bool playing_ = false;
  bool refused_ = false;
  std::uint64_t startMs_ = 0;
};

// Three files of 250 ms each, ending with their end of stream.
std::map<std::string, Script> ThreeTones() {
  return {{"a.wav", {250, 250}}, {"b.wav", {250, 250}}, {"c.wav", {250, 250}}};
}

class MidiTest : public ::testing::Test {
 protected:
  std::unique_ptr<CMidi> MakePlayer(std::map<std::string, Script> scripts) {
    return std::make_unique<CMidi>(std::make_unique<ScriptedPlayer>(std::move(scripts), log_));
  }
  // Moves the clock on a poll at a time until the list has ended (or the
  // limit is reached).
  void RunUntilEnd(int limitMs = 5000) {
    for (int t = 0; t < limitMs && !owner_.Ended(); t += 100) clock_.Advance(100);
  }

  ScopedManualClock clock_;
  Owner owner_;
  std::vector<std::string> log_;
};

TEST_F(MidiTest, ThreeFilesPostTheirNumbersAtEachPollThenOneEnd) {
  auto midi = MakePlayer(ThreeTones());
  midi->PlayList(owner_.hwnd(), 100, {"a.wav", "b.wav", "c.wav"}, "w-17");
  EXPECT_TRUE(midi->IsPlaying());
  RunUntilEnd();
  // Each file is polled at 100, 200 and 300 ms of its own time; its end
  // shows at the third poll, and the next file starts at once.
  EXPECT_EQ(owner_.Trace(), "1 1 1 2 2 2 3 3 3 end");
  for (const Posted& p : owner_.posted) EXPECT_EQ(p.lParam, reinterpret_cast<LPARAM>(midi.get()));
  EXPECT_EQ(owner_.posted.back().wParam, 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"open a.wav", "play", "close", "open b.wav", "play", "close",
                                            "open c.wav", "play", "close"}));
  EXPECT_FALSE(midi->IsPlaying());
  EXPECT_EQ(midi->GetIndex(), 3);

  // Nothing more: the timer has stopped, and a Stop after the end does not
  // tell the end again.
  clock_.Advance(1000);
  midi->Stop();
  clock_.Advance(100);
  EXPECT_EQ(owner_.Ends(), 1);
  EXPECT_EQ(owner_.posted.size(), 10u);
}

TEST_F(MidiTest, AnItemEndsWithItsEndOfStreamNotWhenItsPositionReachesItsLength) {
  struct Case {
    Script script;
    const char* trace;
  };
  const Case cases[] = {
      // The position sits at the length for two polls before the stream ends.
      {{200, 450}, "1 1 1 1 1 end"},
      // The stream ends before the position has reached the reported length.
      {{900, 150}, "1 1 end"},
      // A length that could not be read (0) does not end the item at once.
      {{0, 300}, "1 1 1 end"},
      // An error part way ends the item like an end of stream.
      {{800, 250, true}, "1 1 1 end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    owner_.posted.clear();
    auto midi = MakePlayer({{"x.ogg", c.script}});
    midi->PlayList(owner_.hwnd(), 100, {"x.ogg"}, "");
    RunUntilEnd();
    EXPECT_EQ(owner_.Trace(), c.trace);
  }
}

TEST_F(MidiTest, StopWhileTheSecondItemPlaysClosesItAndPostsNothing) {
  auto midi = MakePlayer(ThreeTones());
  midi->PlayList(owner_.hwnd(), 100, {"a.wav", "b.wav", "c.wav"}, "w-17");
  while (owner_.posted.empty() || owner_.posted.back().wParam != 2) clock_.Advance(100);
  ASSERT_EQ(owner_.Trace(), "1 1 1 2");
  midi->Stop();
  EXPECT_FALSE(midi->IsPlaying());
  EXPECT_EQ(log_.back(), "close");
  clock_.Advance(2000);
  midi->Stop();
  clock_.Advance(100);
  EXPECT_EQ(owner_.Trace(), "1 1 1 2");
  EXPECT_EQ(midi->GetUserText(), "w-17");
}

TEST_F(MidiTest, EmptyAndRefusedPathsArePassedOverWhereverTheyStand) {
  struct Case {
    std::vector<std::string> files;
    const char* runs;
  };
  const Case cases[] = {
      {{"", "b.wav", "c.wav"}, "2 3 end"},
      {{"a.wav", "", "c.wav"}, "1 3 end"},
      {{"a.wav", "b.wav", ""}, "1 2 end"},
      {{"a.wav", "", "", "c.wav"}, "1 4 end"},
      {{"", "", ""}, "end"},
      {{""}, "end"},
      {{"a.wav", "missing.wav", "c.wav"}, "1 3 end"},
      {{"missing.wav", "", "missing.wav"}, "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.files));
    owner_.posted.clear();
    auto midi = MakePlayer(ThreeTones());
    midi->PlayList(owner_.hwnd(), 100, c.files, "w-9");
    RunUntilEnd();
    clock_.Advance(500);
    EXPECT_EQ(owner_.Runs(), c.runs);
    EXPECT_EQ(owner_.Ends(), 1);
    EXPECT_EQ(owner_.posted.back().msg, CMidi::kMsgListEnded);
    EXPECT_FALSE(midi->IsPlaying());
  }
}

TEST_F(MidiTest, AnEmptyListPostsNothingAndStartsNoTimer) {
  auto midi = MakePlayer(ThreeTones());
  midi->PlayList(owner_.hwnd(), 100, {}, "w-1");
  EXPECT_FALSE(midi->IsPlaying());
  clock_.Advance(1000);
  midi->Stop();
  clock_.Advance(100);
  EXPECT_TRUE(owner_.posted.empty());
  EXPECT_TRUE(log_.empty());
}

TEST_F(MidiTest, TheCallersTextComesBackUntilTheNextListEvenAfterTheEnd) {
  auto midi = MakePlayer(ThreeTones());
  EXPECT_EQ(midi->GetUserText(), "");
  midi->PlayList(owner_.hwnd(), 100, {"a.wav"}, "do-work-4711");
  EXPECT_EQ(midi->GetUserText(), "do-work-4711");
  RunUntilEnd();
  ASSERT_EQ(owner_.Ends(), 1);
  // The pages look the row up by it when the end arrives.
  EXPECT_EQ(midi->GetUserText(), "do-work-4711");
  midi->PlayList(owner_.hwnd(), 100, {}, "do-work-4712");
  EXPECT_EQ(midi->GetUserText(), "do-work-4712");
}

TEST_F(MidiTest, ANewListStopsTheOldOneQuietlyAndStartsFromItsFirstItem) {
  auto midi = MakePlayer(ThreeTones());
  midi->PlayList(owner_.hwnd(), 100, {"a.wav", "b.wav"}, "first");
  while (owner_.posted.size() < 4) clock_.Advance(100);
  ASSERT_EQ(owner_.Trace(), "1 1 1 2");
  owner_.posted.clear();
  midi->PlayList(owner_.hwnd(), 100, {"c.wav", "a.wav"}, "second");
  RunUntilEnd();
  EXPECT_EQ(owner_.Trace(), "1 1 1 2 2 2 end");
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "open c.wav"), 1);
}

TEST_F(MidiTest, APlayerDestroyedWhilePlayingPostsNothingMore) {
  auto midi = MakePlayer(ThreeTones());
  midi->PlayList(owner_.hwnd(), 100, {"a.wav", "b.wav"}, "");
  clock_.Advance(100);
  midi.reset();
  EXPECT_EQ(log_.back(), "close");
  clock_.Advance(1000);
  EXPECT_EQ(owner_.Trace(), "1");
}

// ---- The GStreamer back end --------------------------------------------------

TEST(MidiWithGstreamer, RealFilesPlayInOrderPastEmptyAndBrokenOnesAndTheListEndsOnce) {
  ASSERT_EQ(setenv(desktop::kAudioSinkVariable, "fakesink sync=true", 1), 0);
  std::string why;
  ASSERT_TRUE(desktop::AudioPlayer::IsAvailable(&why)) << why;
  const std::string folder = testenv::MakeTempDir("录音 sounds");
  const std::string wav = folder + "/第一段 tone.wav";
  const std::string broken = folder + "/broken.wav";
  const std::string ogg = folder + "/张 同学 录音.ogg";
  ASSERT_TRUE(audiotest::WriteToneWav(wav, 400));
  ASSERT_TRUE(audiotest::WriteBrokenFile(broken));
  ASSERT_EQ(audiotest::WriteToneOgg(ogg, 5), "");

  Owner owner;
  CMidi midi;
  midi.PlayList(owner.hwnd(), 100, {wav, "", broken, ogg}, "do-work-1");
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return owner.Ended(); }, 20000)) << owner.Trace();
  win::PumpMessagesUntil([] { return false; }, 300);

  EXPECT_EQ(owner.Runs().substr(0, 2), "1 ") << owner.Trace();
  EXPECT_NE(owner.Runs().find("4 end"), std::string::npos) << owner.Trace();
  EXPECT_EQ(owner.Ends(), 1);
  EXPECT_EQ(owner.posted.back().msg, CMidi::kMsgListEnded);
  WPARAM previous = 0;
  int brokenPolls = 0;
  for (const Posted& p : owner.posted) {
    EXPECT_EQ(p.lParam, reinterpret_cast<LPARAM>(&midi));
    if (p.msg != CMidi::kMsgProgress) continue;
    EXPECT_GE(p.wParam, previous) << owner.Trace();
    EXPECT_NE(p.wParam, 2u) << "the empty path was played";
    previous = p.wParam;
    if (p.wParam == 3) ++brokenPolls;
  }
  // The broken file ends as soon as its error is known, not after a length.
  EXPECT_LE(brokenPolls, 3) << owner.Trace();
  EXPECT_FALSE(midi.IsPlaying());
  EXPECT_EQ(midi.GetUserText(), "do-work-1");
}

}  // namespace
