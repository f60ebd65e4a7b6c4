// A machine without GStreamer or the indicator library: both are opened on
// first use, so here they are named after files that do not exist before
// anything in the process uses them. Playing fails through the player's
// errors, the tray goes on without an indicator, and nothing crashes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/appindicator_functions.h"
#include "platform/desktop/audio_player.h"
#include "platform/desktop/gstreamer_functions.h"
#include "platform/desktop/tray_icon.h"
#include "platform/win/message.h"
#include "testing/test_env.h"

namespace {

constexpr char kAbsentGstreamer[] = "libbrelo-absent-gstreamer.so.0";
constexpr char kAbsentIndicator[] = "libbrelo-absent-indicator.so.1";

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(WithoutGstreamer, FilesFailToOpenWithTheReasonAndThePlayerStaysUsable) {
  desktop::SetGstreamerLibraryForTest(kAbsentGstreamer);
  std::string why;
  EXPECT_EQ(desktop::Gstreamer(&why), nullptr);
  EXPECT_NE(why.find(kAbsentGstreamer), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(desktop::AudioPlayer::IsAvailable(&why));
  EXPECT_NE(why.find(kAbsentGstreamer), std::string::npos) << why;

  // An existing file, so that the player gets as far as GStreamer.
  const std::string path = testenv::MakeTempDir("sounds") + "/tone.wav";
  testenv::WriteFile(path, std::string(64, 'R'));
  desktop::AudioPlayer player;
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    EXPECT_FALSE(player.Open(path));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_TRUE(player.HasEnded());
    EXPECT_TRUE(player.HasFailed());
    EXPECT_NE(player.ErrorText().find(kAbsentGstreamer), std::string::npos) << player.ErrorText();
    EXPECT_FALSE(player.Play());
    EXPECT_EQ(player.LengthMs(), 0u);
    EXPECT_EQ(player.PositionMs(), 0u);
  }
  player.Close();
  EXPECT_FALSE(player.HasFailed());
  EXPECT_TRUE(player.ErrorText().empty());
}

TEST(WithoutIndicatorLibrary, AnIndicatorIsRefusedOnceSaidAndTheShownIconStays) {
  desktop::SetAppIndicatorLibraryForTest(kAbsentIndicator);
  std::string why;
  EXPECT_EQ(desktop::AppIndicators(&why), nullptr);
  EXPECT_NE(why.find(kAbsentIndicator), std::string::npos) << why;
  const char* display = std::getenv("DISPLAY");
  ASSERT_TRUE(display && *display) << "no X display: this test needs one (.ci/lib.sh brelo_start_xvfb)";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK could not open the display " << display;
  HWND window = win::CreateMessageWindow({"TrayTestWindow", "", nullptr, 0, 0},
                                         [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  ASSERT_NE(window, nullptr);
  const desktop::TrayIconData data{window, 128, 1154, "", "王丽华(1000086)"};

  desktop::TrayIcon icon;
  ASSERT_TRUE(icon.Add(data, desktop::TrayKind::kStatusIcon));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(icon.Add(data, desktop::TrayKind::kIndicator));
  EXPECT_FALSE(icon.Add(data, desktop::TrayKind::kIndicator));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(said, kAbsentIndicator), 1u) << said;

  EXPECT_TRUE(icon.IsAdded());
  EXPECT_EQ(icon.Kind(), desktop::TrayKind::kStatusIcon);
  EXPECT_NE(icon.NativeStatusIcon(), nullptr);
  EXPECT_EQ(icon.NativeIndicatorMenu(), nullptr);
  icon.SetMenuRows({{"退出", 6}}, 2824, 0);  // kept for an indicator that never comes
  EXPECT_EQ(icon.NativeIndicatorMenu(), nullptr);
  icon.Remove();
  EXPECT_FALSE(icon.IsAdded());
  win::DestroyWindow(window);
}

}  // namespace
