// Tests of Windows-style command texts: splitting, quoting, and where a
// program finds its own command text.
#include "platform/win/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

using Words = std::vector<std::string>;

// Each row pairs a whole command text with its expected words. The first word ends at a blank
// outside quotes and keeps backslashes literally. Later words halve a run of backslashes before a
// quote, keep them elsewhere, and turn a doubled quote inside quotes into one quote while staying
// quoted. An unterminated quote runs to the end.
TEST(SplitCommandText, TableOfLines) {
  struct Case {
    const char* line;
    Words words;
  } cases[] = {
      {R"("abc" d e)", {"abc", "d", "e"}},
      {R"(p a\\b d"e f"g h)", {"p", R"(a\\b)", "de fg", "h"}},
      {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
      {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
      {R"(p a"b"" c d)", {"p", R"(ab" c d)"}},
      {R"(p """")", {"p", "\""}},
      {R"(p a "" b)", {"p", "a", "", "b"}},
      {R"(p "unterminated text)", {"p", "unterminated text"}},
      {R"(p trailing\)", {"p", R"(trailing\)"}},
      {R"(p "a\\")", {"p", R"(a\)"}},
      {"p\ta \t b", {"p", "a", "b"}},
      {"   p   a   ", {"p", "a"}},
      {R"("/opt/my app/prog" x)", {"/opt/my app/prog", "x"}},
      {R"(/bin/pr"o g"ram a)", {"/bin/pro gram", "a"}},
      {R"(C:\dir\prog.exe "a")", {R"(C:\dir\prog.exe)", "a"}},
      {R"(prog\" a)", {R"(prog\ a)"}},  // the program word has no escapes
      {R"(gw paramfile=c:\a b\p.xml projname=X correcttype=2)",
       {"gw", R"(paramfile=c:\a)", R"(b\p.xml)", "projname=X", "correcttype=2"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(win::SplitCommandText(c.line), c.words) << c.line;
}

// The same text splits two ways. As arguments, the backslash escapes the quote. As a command text,
// the first word keeps the backslash, and the quote opens a run that swallows the blank, giving
// a\b c.
TEST(SplitArgumentText, TheFirstWordFollowsTheArgumentRules) {
  EXPECT_EQ(win::SplitArgumentText(R"(a\"b "c d")"), (Words{R"(a"b)", "c d"}));
  EXPECT_EQ(win::SplitCommandText(R"(a\"b "c d")"), (Words{R"(a\b c)", "d"}));
  EXPECT_EQ(win::SplitArgumentText(""), Words{});
}

TEST(QuoteArgument, TableOfWords) {
  struct Case {
    const char* word;
    const char* quoted;
  } cases[] = {
      {"plain", "plain"},
      {R"(back\slash)", R"(back\slash)"},
      {"", R"("")"},
      {"two words", R"("two words")"},
      {"tab\there", "\"tab\there\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(ends\)", R"(ends\)"},
      {R"(ends \)", R"("ends \\")"},
      {R"(a\"b)", R"("a\\\"b")"},
  };
  for (const auto& c : cases) EXPECT_EQ(win::QuoteArgument(c.word), c.quoted) << c.word;
}

TEST(JoinArguments, SplittingGivesTheWordsBack) {
  std::mt19937 random(20240611);
  // Blanks, quotes and backslashes are the characters that change quoting. With 0 to 4 words of 0
  // to 6 characters, the rounds also produce empty words and empty lists.
  const char alphabet[] = {'a', 'b', ' ', '\t', '"', '\\', '\n', '='};
  for (int round = 0; round < 3000; ++round) {
    Words words(random() % 5);
    for (auto& word : words) {
      size_t length = random() % 7;
      for (size_t i = 0; i < length; ++i) word += alphabet[random() % sizeof alphabet];
    }
    std::string text = win::JoinArguments(words);
    ASSERT_EQ(win::SplitArgumentText(text), words) << "joined as [" << text << "]";
  }
}

TEST(GetCommandText, JoinsTheArgumentsWithoutTheProgram) {
  unsetenv(win::kCommandTextVariable);
  const char* argv[] = {"prog", "paramfile=/a b/p.xml", "x\"y", "", nullptr};
  // argv[0] is left out. The remaining words are quoted one by one, so the empty last argument
  // survives as "".
  std::string text = win::GetCommandText(4, const_cast<char**>(argv));
  EXPECT_EQ(text, R"("paramfile=/a b/p.xml" "x\"y" "")");
  EXPECT_EQ(win::GetCommandText(1, const_cast<char**>(argv)), "");
}

TEST(GetCommandText, PrefersTheHandedOverTextAndRemovesIt) {
  // The empty text is run too: a variable that is set but empty still wins over argv.
  for (const char* handedOver : {"token=abc projname=Brelo", ""}) {
    ASSERT_EQ(setenv(win::kCommandTextVariable, handedOver, 1), 0);
    const char* argv[] = {"prog", "visible", nullptr};
    EXPECT_EQ(win::GetCommandText(2, const_cast<char**>(argv)), handedOver);
    // The variable is unset once read, so the next call falls back to argv.
    EXPECT_EQ(std::getenv(win::kCommandTextVariable), nullptr);
    EXPECT_EQ(win::GetCommandText(2, const_cast<char**>(argv)), "visible");
  }
}

}  // namespace
