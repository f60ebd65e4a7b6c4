// The host window's command protocol without a window: which action each
// command and private message stands for, which WM_COPYDATA payloads make
// a block, and the program command's arguments, which no shell ever sees.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "browser/host/host_commands.h"
#include "browser/host/pelio_browser.h"
#include "browser/host/tests/host_test_support.h"
#include "platform/win/message.h"
#include "testing/test_env.h"

namespace {

using tasklane::HostAction;

// Several commands share an action, e.g. 10001 and 11051 both open a page, and three different
// commands close one; everything not listed, including the 10015 the host itself sends to pages,
// maps to no action.
TEST(TasklaneProtocol, CommandsMapToTheirActions) {
  struct Case {
    std::int32_t command;
    HostAction action;
  };
  const Case cases[] = {
      {10001, HostAction::kOpenPage},       {11051, HostAction::kOpenPage},
      {10006, HostAction::kClosePage},      {10013, HostAction::kClosePage},
      {11046, HostAction::kClosePage},      {10007, HostAction::kShrinkPage},
      {10009, HostAction::kLoading},        {10010, HostAction::kLoaded},
      {10011, HostAction::kPassOn},         {10012, HostAction::kRunProgram},
      {10014, HostAction::kForwardAddress},
      // Commands without effect, the page's own 10015 among them.
      {10002, HostAction::kNone},           {10003, HostAction::kNone},
      {10004, HostAction::kNone},           {10005, HostAction::kNone},
      {10008, HostAction::kNone},           {10015, HostAction::kNone},
      {10000, HostAction::kNone},           {10016, HostAction::kNone},
      {11047, HostAction::kNone},           {-1, HostAction::kNone},
      {0, HostAction::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tasklane::ActionOfCommand(c.command), c.action) << c.command;
  }
}

// The private message numbers map separately from the command numbers; 11044 has no block action
// here although it still reloads a page when sent on its own.
TEST(TasklaneProtocol, BlockMessagesMapToTheirActions) {
  struct Case {
    UINT msg;
    HostAction action;
  };
  const Case cases[] = {
      {11025, HostAction::kClosePage},  {11046, HostAction::kClosePage},
      {11031, HostAction::kTitle},      {11037, HostAction::kShrinkPage},
      {11042, HostAction::kLoading},    {11043, HostAction::kLoaded},
      {11051, HostAction::kOpenPage},   {11052, HostAction::kForwardAddress},
      // No block behind these.
      {11029, HostAction::kNone},       {11030, HostAction::kNone},
      {11032, HostAction::kNone},       {11034, HostAction::kNone},
      {11035, HostAction::kNone},       {11044, HostAction::kNone},
      {3029, HostAction::kNone},        {3030, HostAction::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tasklane::ActionOfBlockMessage(c.msg), c.action) << c.msg;
  }
}

// Declaring is process-wide and touches only the nine block messages: the three unrelated numbers
// are checked before and after to show they stay undeclared.
TEST(TasklaneProtocol, EveryBlockMessageIsDeclaredAPointerMessage) {
  const std::vector<UINT>& messages = tasklane::BlockMessages();
  ASSERT_EQ(messages.size(), 9u);
  for (UINT msg : {11029u, 11044u, 3030u}) EXPECT_FALSE(win::IsPointerMessage(msg)) << msg;
  tasklane::DeclareHostPointerMessages();
  for (UINT msg : messages) {
    EXPECT_TRUE(win::IsPointerMessage(msg)) << msg;
    // Every one but the host's own copy stands for an action.
    if (msg != tasklane::kMsgCopiedBlock) {
      EXPECT_NE(tasklane::ActionOfBlockMessage(msg), HostAction::kNone) << msg;
    }
  }
  for (UINT msg : {11029u, 11044u, 3030u}) EXPECT_FALSE(win::IsPointerMessage(msg)) << msg;
}

// The size is given separately from the bytes so that tests can claim a size other than the
// buffer's; lpData points into the string, which must outlive the structure.
COPYDATASTRUCT Payload(const std::string& bytes, std::size_t size) {
  COPYDATASTRUCT data;
  data.cbData = static_cast<DWORD>(size);
  data.lpData = bytes.data();
  return data;
}

// All four fields come back intact, including UTF-8 texts that are not ASCII.
TEST(TasklaneProtocol, AWholeBlockIsRead) {
  std::string bytes = hosttest::Block(10007, "页面-2", "额外", 120);
  COPYDATASTRUCT data = Payload(bytes, bytes.size());
  auto block = tasklane::ReadCopyData(&data);
  ASSERT_TRUE(block.has_value());
  EXPECT_EQ(block->command, 10007);
  EXPECT_EQ(block->text1, "页面-2");
  EXPECT_EQ(block->text2, "额外");
  EXPECT_EQ(block->number, 120);
  // dwData is not looked at.
  data.dwData = 77;
  EXPECT_TRUE(tasklane::ReadCopyData(&data).has_value());
}

TEST(TasklaneProtocol, PayloadsOfAnyOtherSizeAreDropped) {
  std::string bytes = hosttest::Block(10001, "http://a.example/");
  // A longer buffer whose first bytes are a whole block: the size decides.
  std::string longer = bytes + std::string(hostcmd::kBlockSize, '\0');
  for (std::size_t size : {std::size_t{0}, std::size_t{4}, hostcmd::kBlockSize - 1, hostcmd::kBlockSize + 1,
                           2 * hostcmd::kBlockSize}) {
    COPYDATASTRUCT data = Payload(longer, size);
    EXPECT_FALSE(tasklane::ReadCopyData(&data).has_value()) << size;
  }
  COPYDATASTRUCT noBytes;
  noBytes.cbData = static_cast<DWORD>(hostcmd::kBlockSize);
  EXPECT_FALSE(tasklane::ReadCopyData(&noBytes).has_value());
  // A null structure yields no block.
  EXPECT_FALSE(tasklane::ReadCopyData(nullptr).has_value());
}

TEST(TasklaneProtocol, ATextWithoutItsZeroInsideItsFieldDropsTheBlock) {
  struct Field {
    const char* name;
    std::size_t offset;
  };
  // The byte offsets of the three text fields inside the encoded block.
  for (Field field : {Field{"text1", 4}, Field{"text2", 2084}, Field{"text3", 4170}}) {
    std::string bytes = hosttest::Block(10006, "a");
    // Every unit of the field non-zero: the text would run into the next field.
    for (std::size_t i = 0; i < hostcmd::kTextUnits; ++i) {
      // Each two-byte unit is set to 'x' followed by 0, so no unit of the field is zero.
      bytes[field.offset + 2 * i] = 'x';
      bytes[field.offset + 2 * i + 1] = 0;
    }
    COPYDATASTRUCT data = Payload(bytes, bytes.size());
    EXPECT_FALSE(tasklane::ReadCopyData(&data).has_value()) << field.name;
    // The same field ending at its last unit is a whole text.
    bytes[field.offset + 2 * (hostcmd::kTextUnits - 1)] = 0;
    data = Payload(bytes, bytes.size());
    EXPECT_TRUE(tasklane::ReadCopyData(&data).has_value()) << field.name;
  }
}

// Blanks split words, double quotes keep a blank inside one word and are removed, runs of blanks
// give no empty words, and shell characters stay as they are; the program path always comes first.
TEST(TasklaneProtocol, ProgramParametersSplitIntoWordsWithoutAShell) {
  struct Case {
    const char* parameters;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"a b", {"a", "b"}},
      {"; rm -rf x", {";", "rm", "-rf", "x"}},
      {"$(x) `y` a|b >c", {"$(x)", "`y`", "a|b", ">c"}},
      {"\"two words\" end", {"two words", "end"}},
      {"  spaced   out  ", {"spaced", "out"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected{"/bin/prog"};
    expected.insert(expected.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(tasklane::ProgramArguments("/bin/prog", c.parameters), expected) << c.parameters;
  }
}

TEST(TasklaneProtocol, TheProgramGetsShellCharactersLiterally) {
  std::string folder = testenv::MakeTempDir("run");
  std::string program = hosttest::RecordingProgram(folder);
  std::string marker = folder + "/marker";
  // Both the "; touch" and the "$(touch ...)" forms would create the marker if a shell interpreted
  // the parameters.
  ASSERT_TRUE(tasklane::StartProgram(program, "; touch " + marker + " $(touch " + marker + ") \"a b\""));
  // The blank inside "$(touch marker)" splits it into two arguments, while the quoted "a b" stays
  // one.
  EXPECT_EQ(hosttest::WaitForFile(folder + "/args.txt"), ";\ntouch\n" + marker + "\n$(touch\n" + marker + ")\na b\n");
  struct stat st;
  EXPECT_NE(stat(marker.c_str(), &st), 0) << "a shell ran the parameters";
}

// An empty path or a path to nothing makes StartProgram return false.
TEST(TasklaneProtocol, AMissingProgramStartsNothing) {
  EXPECT_FALSE(tasklane::StartProgram("", "a"));
  EXPECT_FALSE(tasklane::StartProgram(testenv::Root() + "/no such program", "a"));
}

}  // namespace
