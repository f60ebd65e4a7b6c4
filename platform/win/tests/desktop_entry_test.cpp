// Desktop entries: Exec quoting and escaping, reading back what was written
// and what other programs write, and the autostart entry in the private
// test HOME.
#include "platform/win/desktop_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/shell_folders.h"
#include "testing/test_env.h"

namespace {

// Each field stresses a rule. The program path holds a blank; the arguments hold backslashes,
// quotes, percent, dollar, backquote, an empty word, a newline, a field-code lookalike, an
// apostrophe, '=' and non-ASCII text; the comment holds a tab and a newline.
win::DesktopEntry SampleEntry() {
  win::DesktopEntry entry;
  entry.name = "Brelo 教师";
  entry.program = "/opt/My Apps/brelo";
  entry.arguments = {"--autostart", "C:\\Users\\ann", "say \"hi\"", "50%", "$HOME", "`cmd`",
                     "",            "two\nlines",   "中文",       "%f",  "it's", "a=b"};
  entry.icon = "/opt/My Apps/brelo.png";
  entry.comment = "Homework\tfor teachers\nsecond line";
  return entry;
}

// Blanks, empty text, quote, backslash, dollar, backquote, apostrophe and semicolon force quotes,
// and inside them quote, backslash, dollar and backquote take a backslash. A percent is doubled
// without quotes. Each quoted form is also split back behind a program word.
TEST(DesktopEntry, QuotesExecArgumentsByTheRules) {
  struct Case {
    const char* argument;
    const char* quoted;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"--flag=value", "--flag=value"},
      {"two words", "\"two words\""},
      {"", "\"\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir", "\"C:\\\\dir\""},
      {"$HOME", "\"\\$HOME\""},
      {"`cmd`", "\"\\`cmd\\`\""},
      {"50%", "50%%"},
      {"it's", "\"it's\""},
      {"a;b", "\"a;b\""},
      {"中文", "中文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(win::QuoteExecArgument(c.argument), c.quoted);
    auto split = win::SplitExecValue(std::string("/bin/x ") + c.quoted);
    ASSERT_TRUE(split);
    EXPECT_EQ(*split, (std::vector<std::string>{"/bin/x", c.argument}));
  }
}

// Field codes such as %U are dropped, a %f inside a word leaves the rest of the word, and %% gives
// one percent. An unterminated quote, an empty value, or a program word that is empty or only a
// field code gives nullopt.
TEST(DesktopEntry, SplitsExecValuesWrittenByOthers) {
  using Words = std::vector<std::string>;
  struct Case {
    const char* exec;
    std::optional<Words> words;
  };
  const Case cases[] = {
      {"brelo %U", Words{"brelo"}},
      {"brelo --open=%f -x", Words{"brelo", "--open=", "-x"}},
      {"  brelo   a\tb ", Words{"brelo", "a", "b"}},
      {"\"/opt/a b/brelo\" \"\"", Words{"/opt/a b/brelo", ""}},
      {"brelo 100%%", Words{"brelo", "100%"}},
      {"brelo \"unterminated", std::nullopt},
      {"", std::nullopt},
      {"%f", std::nullopt},
      {"\"\" x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exec);
    EXPECT_EQ(win::SplitExecValue(c.exec), c.words);
  }
}

TEST(DesktopEntry, WritesAndReadsBackEveryField) {
  std::string path = testenv::Root() + "/brelo.desktop";
  win::DesktopEntry entry = SampleEntry();
  ASSERT_TRUE(win::WriteDesktopEntry(path, entry));
  EXPECT_EQ(win::ReadDesktopEntry(path), entry);

  // ReadExecLine gives the program first, then the arguments.
  auto exec = win::ReadExecLine(path);
  ASSERT_TRUE(exec);
  ASSERT_EQ(exec->size(), entry.arguments.size() + 1);
  EXPECT_EQ(exec->front(), entry.program);
  EXPECT_EQ(std::vector<std::string>(exec->begin() + 1, exec->end()), entry.arguments);

  // The two escaping layers as they appear in the file: the quoted
  // argument's backslashes are doubled, then doubled again as a string value.
  std::string text = testenv::ReadFile(path);
  EXPECT_NE(text.find("Exec=\"/opt/My Apps/brelo\" --autostart \"C:\\\\\\\\Users\\\\\\\\ann\""),
            std::string::npos)
      << text;
  // The comment's tab and newline are written as \t and \n escapes, keeping the value on one line.
  EXPECT_NE(text.find("Comment=Homework\\tfor teachers\\nsecond line\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // An ordinary entry is written with mode 0644.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(DesktopEntry, DesktopLauncherIsExecutableAndBlanksSurvive) {
  std::string path = testenv::Root() + "/launcher.desktop";
  win::DesktopEntry entry = SampleEntry();
  entry.name = " padded name ";
  // With the third argument true, the file is made 0755. The padded name reads back equal, so its
  // blanks are kept rather than trimmed.
  ASSERT_TRUE(win::WriteDesktopEntry(path, entry, true));
  EXPECT_EQ(win::ReadDesktopEntry(path), entry);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(DesktopEntry, RefusesFieldsThatCannotBeWritten) {
  const std::string path = testenv::Root() + "/refused.desktop";
  auto withName = [](std::string name) {
    win::DesktopEntry e = SampleEntry();
    e.name = std::move(name);
    return e;
  };
  win::DesktopEntry noProgram = SampleEntry();
  noProgram.program.clear();
  win::DesktopEntry equalsInProgram = SampleEntry();
  equalsInProgram.program = "/bin/a=b";
  win::DesktopEntry badArgument = SampleEntry();
  badArgument.arguments.push_back("bell\a");
  // The cases are a control character in the name, a byte that is not UTF-8, no program, '=' in
  // the program, and a control character in an argument. Each is refused by both
  // FormatDesktopEntry and WriteDesktopEntry, and no file is left behind.
  const win::DesktopEntry cases[] = {withName("bell\a"), withName("\xFF"), noProgram,
                                     equalsInProgram, badArgument};
  for (const auto& entry : cases) {
    EXPECT_FALSE(win::FormatDesktopEntry(entry));
    EXPECT_FALSE(win::WriteDesktopEntry(path, entry));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
  }
}

TEST(DesktopEntry, ReadsTheEntryGroupOfAForeignFile) {
  const char* text =
      "# made by another tool\n"
      "[Other Group]\nExec=wrong\n"
      "[Desktop Entry]\r\n"
      "Name[zh_CN]=本地化\n"
      "Name = Brelo\r\n"
      "Exec=/usr/bin/brelo --start %U\n"
      "Icon=brelo\n"
      "[Desktop Action New]\nExec=/usr/bin/brelo --new\n";
  // Only the [Desktop Entry] group is read: groups before and after it are ignored. A localized
  // Name[...] key does not replace Name, blanks around '=' and CR line ends are accepted, and %U
  // is dropped from Exec.
  auto entry = win::ParseDesktopEntry(text);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "Brelo");
  EXPECT_EQ(entry->program, "/usr/bin/brelo");
  EXPECT_EQ(entry->arguments, std::vector<std::string>{"--start"});
  EXPECT_EQ(entry->icon, "brelo");
  EXPECT_FALSE(win::ParseDesktopEntry("Exec=/bin/x\n"));                 // no group
  EXPECT_FALSE(win::ParseDesktopEntry("[Desktop Entry]\nName=x\n"));     // no Exec
  EXPECT_FALSE(win::ReadDesktopEntry(testenv::Root() + "/missing.desktop"));
}

TEST(DesktopEntry, AutostartEnableDisable) {
  // The path is built from XDG_CONFIG_HOME as autostart/<name>.desktop.
  std::string expected = std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/Brelo.desktop";
  EXPECT_EQ(win::AutostartEntryPath("Brelo"), expected);
  EXPECT_FALSE(win::IsAutostartEnabled("Brelo"));

  ASSERT_TRUE(win::EnableAutostart("Brelo", SampleEntry()));
  EXPECT_TRUE(win::IsAutostartEnabled("Brelo"));
  EXPECT_EQ(win::ReadDesktopEntry(expected), SampleEntry());

  ASSERT_TRUE(win::DisableAutostart("Brelo"));
  EXPECT_FALSE(win::IsAutostartEnabled("Brelo"));
  EXPECT_NE(access(expected.c_str(), F_OK), 0);
  // Disabling again succeeds when the file is already gone.
  EXPECT_TRUE(win::DisableAutostart("Brelo"));  // nothing left to remove
}

// The entry counts as enabled only when the file parses with an Exec key and has neither
// Hidden=true nor X-GNOME-Autostart-enabled=false. Hidden=false keeps it on.
TEST(DesktopEntry, AutostartSwitchedOffInsideTheFile) {
  std::string path = *win::AutostartEntryPath("Brelo");
  ASSERT_TRUE(win::MakeFolders(win::ConfigHome() + "/autostart"));
  const char* cases[] = {
      "[Desktop Entry]\nExec=/bin/brelo\nHidden=true\n",
      "[Desktop Entry]\nExec=/bin/brelo\nX-GNOME-Autostart-enabled=false\n",
      "[Desktop Entry]\nName=no program\n",
      "not a desktop entry",
  };
  for (const char* text : cases) {
    testenv::WriteFile(path, text);
    EXPECT_FALSE(win::IsAutostartEnabled("Brelo")) << text;
  }
  testenv::WriteFile(path, "[Desktop Entry]\nExec=/bin/brelo\nHidden=false\n");
  EXPECT_TRUE(win::IsAutostartEnabled("Brelo"));
}

// The refused names are empty, dot, dot-dot, a name with a slash or newline, and a 201-character
// name. Every call refuses them and creates nothing, not even the autostart folder, while a name
// with non-ASCII letters and a blank gets a path.
TEST(DesktopEntry, HostileAutostartNamesAreRefused) {
  const char* names[] = {"", ".", "..", "../escape", "a/b", "/abs", "new\nline"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(win::AutostartEntryPath(name), std::nullopt);
    EXPECT_FALSE(win::EnableAutostart(name, SampleEntry()));
    EXPECT_FALSE(win::IsAutostartEnabled(name));
    EXPECT_FALSE(win::DisableAutostart(name));
  }
  EXPECT_FALSE(win::AutostartEntryPath(std::string(201, 'x')));
  EXPECT_NE(access((win::ConfigHome() + "/escape.desktop").c_str(), F_OK), 0);
  EXPECT_NE(access((win::ConfigHome() + "/autostart").c_str(), F_OK), 0);
  EXPECT_TRUE(win::AutostartEntryPath("布雷洛 Brelo"));
}

}  // namespace
