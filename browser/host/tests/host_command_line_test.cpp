// How tasklane reads the wizard's command text: the task page and its title
// from the settype, the project name and the single-instance lock's name,
// the well-formed lines as the wizard writes them and the malformed ones
// (empty settype, trailing blank or quote, no projname, very short texts)
// that must not corrupt the project name; and the switches.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "browser/components/public/helper.h"
#include "browser/host/host_command_line.h"
#include "testing/tree_paths.h"

namespace {

constexpr char kFolder[] = "/opt/brelo/vuRaduviv";
constexpr char kWords[] = "file:///opt/brelo/taskwebpage/fllowReadWord.html";
constexpr char kSentences[] = "file:///opt/brelo/taskwebpage/fllowReadSentence.html";
constexpr char kListening[] = "file:///opt/brelo/taskwebpage/listenspeak.html";
// The start address when no page type is recognised: the program folder itself as a file address,
// with no page, an empty title and an empty page path.
constexpr char kNoPage[] = "file:///opt/brelo/vuRaduviv";

// One command text and the four things expected of it: start address, page title, project name and
// lock name.
struct Case {
  const char* what;
  const char* text;
  const char* address;
  const char* title;
  const char* project;
  const char* mutex;
};

// Worked cases: "settype=12" reads only the type's last character, 2, and so gives the listening
// page; trailing blanks, a line end or a closing quote are stripped before that character is read;
// the project name runs from the first "projname=" up to " settype=", so "projname=a projname=b
// settype=0" names "a projname=b", and "xsettype=1" stays in the name because the field is only
// found after a blank; a name of blanks becomes empty.
const Case kCases[] = {
    {"type 0", "resurl=http://tools.example/v1/tools/words?id=7 sectedsection=3,4 projname=VestraHomework settype=0",
     kWords, "选择单词", "VestraHomework", "Global\\pelioBrowserUniqueMutexVestraHomework"},
    {"type 1 after the program path", "/opt/brelo/vuRaduviv/tasklane resurl=r sectedsection= projname=三年级 作业 settype=1",
     kSentences, "选择段落", "三年级 作业", "Global\\pelioBrowserUniqueMutex三年级 作业"},
    {"type 2", "resurl=r sectedsection=s projname=abc settype=2", kListening, "选择大题", "abc",
     "Global\\pelioBrowserUniqueMutexabc"},
    {"empty settype", "resurl=r sectedsection=s projname=abc settype=", kNoPage, "", "abc",
     "Global\\pelioBrowserUniqueMutexabc"},
    {"trailing blank", "resurl=r sectedsection=s projname=abc settype=2 ", kListening, "选择大题", "abc",
     "Global\\pelioBrowserUniqueMutexabc"},
    {"trailing blanks and a line end", "projname=abc settype=0  \r\n", kWords, "选择单词", "abc",
     "Global\\pelioBrowserUniqueMutexabc"},
    {"quoted type", "projname=abc settype=\"1\"", kSentences, "选择段落", "abc", "Global\\pelioBrowserUniqueMutexabc"},
    {"a switch after the type", "projname=abc settype=1 --remote-debugging-port=9222", kSentences, "选择段落", "abc",
     "Global\\pelioBrowserUniqueMutexabc"},
    {"no projname", "resurl=r sectedsection=s settype=1", kSentences, "选择段落", "", "Global\\pelioBrowserUniqueMutex"},
    {"fewer than 10 characters", "settype=2", kListening, "选择大题", "", "Global\\pelioBrowserUniqueMutex"},
    {"a bare projname field", "projname=", kNoPage, "", "", "Global\\pelioBrowserUniqueMutex"},
    {"empty text", "", kNoPage, "", "", "Global\\pelioBrowserUniqueMutex"},
    {"unknown type", "projname=abc settype=7", kNoPage, "", "abc", "Global\\pelioBrowserUniqueMutexabc"},
    {"the type's last character counts", "projname=abc settype=12", kListening, "选择大题", "abc",
     "Global\\pelioBrowserUniqueMutexabc"},
    {"no settype field", "resurl=r projname=abc ", kNoPage, "", "abc", "Global\\pelioBrowserUniqueMutexabc"},
    {"a name holding the field's text without its blank", "projname=xsettype=1 settype=0", kWords, "选择单词",
     "xsettype=1", "Global\\pelioBrowserUniqueMutexxsettype=1"},
    {"blank name", "projname=  settype=2", kListening, "选择大题", "", "Global\\pelioBrowserUniqueMutex"},
    {"the first projname counts", "resurl=r projname=a projname=b settype=0", kWords, "选择单词", "a projname=b",
     "Global\\pelioBrowserUniqueMutexa projname=b"},
};

// Each case checks the whole result of one parse, so a field that bleeds into another shows in
// more than one expectation.
TEST(HostCommandLine, PagesTitlesProjectNamesAndMutexes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const tasklane::HostCommandLine line = tasklane::ParseHostCommandLine(c.text, kFolder);
    EXPECT_EQ(line.startAddress, c.address);
    EXPECT_EQ(line.pageTitle, c.title);
    EXPECT_EQ(line.projectName, c.project);
    // The lock name is a fixed prefix followed by the project name; an empty project leaves the
    // bare prefix.
    EXPECT_EQ(tasklane::HostMutexName(line.projectName), c.mutex);
    // A page path exists exactly when a title was chosen, so the two cannot disagree.
    EXPECT_EQ(line.pagePath.empty(), std::string(c.title).empty());
  }
}

// The page path keeps the folder as given, with "/../" still in it, while the start address
// resolves the ".." and percent-encodes the UTF-8 bytes and the blank (%20).
TEST(HostCommandLine, AddressesOfFoldersWithBlanksAndChineseAreEncoded) {
  const tasklane::HostCommandLine page =
      tasklane::ParseHostCommandLine("projname=p settype=0", "/home/ann/程序 1/vuRaduviv");
  EXPECT_EQ(page.pagePath, "/home/ann/程序 1/vuRaduviv/../taskwebpage/fllowReadWord.html");
  EXPECT_EQ(page.startAddress, "file:///home/ann/%E7%A8%8B%E5%BA%8F%201/taskwebpage/fllowReadWord.html");
  // With no page, '#' and '?' in the folder are encoded as %23 and %3F, so they cannot start a
  // fragment or query in the address; the slashes stay.
  const tasklane::HostCommandLine none = tasklane::ParseHostCommandLine("projname=p settype=", "/srv/a#b?c");
  EXPECT_EQ(none.startAddress, "file:///srv/a%23b%3Fc");
}

// Unlike the cases above, this resolves against the built program folder, so it fails if a page
// the parser names is not shipped there.
TEST(HostCommandLine, EachPageExistsBesideTheBuiltProgramFolder) {
  for (const char* type : {"0", "1", "2"}) {
    SCOPED_TRACE(type);
    const tasklane::HostCommandLine line = tasklane::ParseHostCommandLine(
        std::string("projname=p settype=") + type, testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR));
    struct stat st {};
    EXPECT_EQ(stat(line.pagePath.c_str(), &st), 0) << line.pagePath;
    // The page type is the type's character itself, '0', '1' or '2'.
    EXPECT_EQ(line.pageType, type[0]);
  }
}

TEST(HostCommandLine, ReadsThisProcesssCommandTextAndFolderFromHelper) {
  Helper::SetProcessContext("resurl=r sectedsection=s projname=五班 settype=1", "/opt/x/vuRaduviv");
  // The overload without arguments takes the command text and folder from the process context that
  // Helper holds.
  const tasklane::HostCommandLine line = tasklane::ParseHostCommandLine();
  // Cleared at once so that no later case in this process parses this text.
  Helper::ClearProcessContext();
  EXPECT_EQ(line.projectName, "五班");
  EXPECT_EQ(line.startAddress, "file:///opt/x/taskwebpage/fllowReadSentence.html");
  EXPECT_EQ(line.pageTitle, "选择段落");
}

// Switch rules: one or two leading dashes and a quoted token all count; the last occurrence wins;
// a name without '=' or with nothing after it has an empty value; the port is read only when the
// value is all digits from 1 to 65535; "portx" or a name with no dash is not the switch.
TEST(HostCommandLine, Switches) {
  struct SwitchCase {
    const char* text;
    std::optional<std::string> value;
    std::optional<int> port;
  } cases[] = {
      {"projname=a settype=1 --remote-debugging-port=9222", "9222", 9222},
      {"-remote-debugging-port=80 projname=a settype=1", "80", 80},
      {"\"--remote-debugging-port=9333\" projname=a", "9333", 9333},
      {"--remote-debugging-port=1 --remote-debugging-port=2", "2", 2},
      {"--remote-debugging-port", "", std::nullopt},
      {"--remote-debugging-port=", "", std::nullopt},
      {"--remote-debugging-port=0", "0", std::nullopt},
      {"--remote-debugging-port=65536", "65536", std::nullopt},
      {"--remote-debugging-port=65535", "65535", 65535},
      {"--remote-debugging-port=12ab", "12ab", std::nullopt},
      {"--remote-debugging-port=-5", "-5", std::nullopt},
      {"--remote-debugging-portx=1", std::nullopt, std::nullopt},
      {"remote-debugging-port=1", std::nullopt, std::nullopt},
      {"projname=a settype=1", std::nullopt, std::nullopt},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The raw value is found even where the port is refused, e.g. "0", "65536", "12ab" or "-5".
    EXPECT_EQ(tasklane::FindSwitchValue(c.text, "remote-debugging-port"), c.value);
    EXPECT_EQ(tasklane::RemoteDebuggingPort(c.text), c.port);
  }
}

}  // namespace
