/*
 * Tests the text form of a window directory and the process start time beside it. A sample with
 * two windows goes through FormatWindowDirectory and back through ParseWindowDirectory with every
 * field intact, including an empty title, non-ASCII text and property names that need escaping.
 * Each malformed text, from a cut-off file to one window whose handle carries a different process
 * id, must be refused as a whole. ProcessStartTime must answer the same for this live process
 * twice and nothing for pids 0 and -1.
 */
#include "platform/win/window_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace win;

// Packs the process id into the high 32 bits and the window number into the low ones; pid 4242
// with number 1 gives 4242 × 2^32 + 1 = 18219251269633.
HWND Handle(int pid, std::uint32_t number) {
  return reinterpret_cast<HWND>((static_cast<std::uintptr_t>(pid) << 32) | number);
}

WindowDirectory Sample() {
  // Directory of process 4242 with start time 987654, the two values the round trip checks first;
  // windows are filled in below.
  WindowDirectory directory{4242, 987654, {}};
  WindowInfo a;
  a.hwnd = Handle(4242, 1);
  a.pid = 4242;
  a.className = "ZMainFrameBrelo";
  a.title = "";
  a.visible = true;
  a.activation = 17;
  // A property name holding a percent sign and a newline, with a negative value, checks that the
  // format escapes names and keeps signs.
  a.props = {{"DEFAULTMARK_VESTRA_Brelo", 1}, {"odd name %\n", -5}};
  WindowInfo b;
  b.hwnd = Handle(4242, 2);
  b.pid = 4242;
  b.className = "pelioVestraBrowserBrelo";
  b.title = "批改作业 with blanks";
  b.minimized = true;
  b.maximized = true;
  b.activation = 18;
  directory.windows = {a, b};
  return directory;
}

TEST(WindowDirectory, RoundTripKeepsEveryField) {
  WindowDirectory original = Sample();
  auto parsed = ParseWindowDirectory(FormatWindowDirectory(original));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->pid, 4242);
  EXPECT_EQ(parsed->startTime, 987654u);
  ASSERT_EQ(parsed->windows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const WindowInfo& got = parsed->windows[i];
    const WindowInfo& want = original.windows[i];
    EXPECT_EQ(got.hwnd, want.hwnd);
    EXPECT_EQ(got.className, want.className);
    EXPECT_EQ(got.title, want.title);
    EXPECT_EQ(got.visible, want.visible);
    EXPECT_EQ(got.minimized, want.minimized);
    EXPECT_EQ(got.maximized, want.maximized);
    EXPECT_EQ(got.activation, want.activation);
    EXPECT_EQ(got.props, want.props);
  }
}

TEST(WindowDirectory, MalformedFilesAreRefusedWhole) {
  std::string good = FormatWindowDirectory(Sample());
  std::string handleOfAnotherPid = good;
  // Replaces the decimal text of window a's handle with one built for pid 99, so that window no
  // longer matches the directory's pid 4242.
  handleOfAnotherPid.replace(handleOfAnotherPid.find(std::to_string(reinterpret_cast<std::uintptr_t>(Handle(4242, 1)))),
                             std::to_string(reinterpret_cast<std::uintptr_t>(Handle(4242, 1))).size(),
                             std::to_string(reinterpret_cast<std::uintptr_t>(Handle(99, 1))));
  // Each case breaks one rule: closing line and count, nothing after the end, format name and
  // version, escapes, handle pid, property count, and a non-negative pid.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"no closing line", good.substr(0, good.rfind("end"))},
      {"wrong count", good.substr(0, good.rfind("end")) + "end 5\n"},
      {"text after the end", good + "w 1 2 3\n"},
      {"another format", "brelo-windows 2 1 1\nend 0\n"},
      {"bad escape", "brelo-windows 1 4242 1\nw 18223683928065 1 0 :a%G1 :b 0\nend 1\n"},
      {"window of another process", handleOfAnotherPid},
      {"property count lies", "brelo-windows 1 4242 1\nw 18223683928065 1 0 :a :b 3 :x 1\nend 1\n"},
      {"negative pid", "brelo-windows 1 -4 1\nend 0\n"},
  };
  for (const auto& [name, text] : cases) EXPECT_FALSE(ParseWindowDirectory(text).has_value()) << name;
  // The untouched text must still parse, so the refusals above come from the damage and not from
  // the sample.
  EXPECT_TRUE(ParseWindowDirectory(good).has_value());
}

TEST(WindowDirectory, StartTimeTellsALiveProcessFromAGoneOne) {
  EXPECT_TRUE(ProcessStartTime(getpid()).has_value());
  // Two calls must agree, so a stored start time can be compared later to tell the same process
  // from a newer one that reuses its pid.
  EXPECT_EQ(ProcessStartTime(getpid()), ProcessStartTime(getpid()));
  EXPECT_FALSE(ProcessStartTime(0).has_value());
  EXPECT_FALSE(ProcessStartTime(-1).has_value());
}

}  // namespace
