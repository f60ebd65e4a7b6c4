// The service object's texts: both command-text forms, the score record,
// the task server's answer and the correcting program's parameter file.
#include "browser/components/heirloom/heirloom_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using heirloom::CommandFields;

// One row of the table: its name also becomes the test's name.
struct CommandCase {
  const char* name;
  const char* text;
  CommandFields expected;
};

class CommandTextTest : public ::testing::TestWithParam<CommandCase> {};

// All five fields are compared separately, so a failure names the field that differs.
TEST_P(CommandTextTest, FieldsAreReadUpToTheFirstMissingKey) {
  const CommandCase& c = GetParam();
  CommandFields got = heirloom::ParseCommandText(c.text);
  EXPECT_EQ(got.resourceAddress, c.expected.resourceAddress);
  EXPECT_EQ(got.selectedSections, c.expected.selectedSections);
  EXPECT_EQ(got.projectName, c.expected.projectName);
  EXPECT_EQ(got.parameterFile, c.expected.parameterFile);
  EXPECT_EQ(got.typeCharacter, c.expected.typeCharacter);
}

// The first case's leading path is skipped because "resurl=" is found anywhere. MissingSectionsKey
// shows that a missing second key also leaves the resource address empty, since a value is only
// stored once the key ending it is found.
const CommandCase kCommandCases[] = {
    {"HostWithSections",
     "/opt/p/vuRaduviv/tasklane resurl=http://t/v1/tools/followread_words?a=1&versionid=V7 "
     "sectedsection=w1,w2 projname=Brelo settype=0",
     {"http://t/v1/tools/followread_words?a=1&versionid=V7", "w1,w2", "Brelo", "", "0"}},
    {"HostWithoutSections", "resurl=http://x sectedsection= projname=P settype=2",
     {"http://x", "", "P", "", "2"}},
    {"QuotesAreDropped", "\"resurl=http://x\" \"sectedsection=a\" projname=\"P\" settype=\"1\"",
     {"http://x", "a", "P", "", "1"}},
    {"MissingSettypeLeavesProjectAndType", "resurl=http://x sectedsection=a projname=P",
     {"http://x", "a", "", "", ""}},
    {"MissingSectionsKeyLeavesAllEmpty", "resurl=http://x projname=P settype=0", {"", "", "", "", ""}},
    {"KeyAtTheStartGivesAnEmptyValue", "resurl=sectedsection=projname=settype=1", {"", "", "", "", "1"}},
    {"SettypeWithoutValue", "resurl=a sectedsection=b projname=c settype=", {"a", "b", "c", "", ""}},
    {"CorrectingProgram", "gradewell paramfile=/home/t/p.json projname=Brelo correcttype=1",
     {"", "", "Brelo", "/home/t/p.json", "1"}},
    {"CorrectingProgramWithoutType", "paramfile=/p.json projname=Brelo", {"", "", "", "/p.json", ""}},
    {"HostFormWinsOverParamfile", "resurl=a sectedsection=b projname=c settype=2 paramfile=z",
     {"a", "b", "c", "", "2"}},
    {"Neither", "tasklane --verbose", {"", "", "", "", ""}},
    {"Empty", "", {"", "", "", "", ""}},
};

// The name generator turns each case's name into the parameter name shown in test output.
INSTANTIATE_TEST_SUITE_P(Forms, CommandTextTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the exact text "1" maps to 4; "", "0", "2" and "6" all give 0.
TEST(CommandMode, OnlyCorrectingTypeOneSendsWithFour) {
  EXPECT_EQ(heirloom::ModeOf("1"), 4);
  for (const char* other : {"0", "2", "6", ""}) EXPECT_EQ(heirloom::ModeOf(other), 0) << other;
}

// Each expected record has the form first&assess&score&&&versionId&moduleId&taskText5. Numbers and
// booleans appear in jsoncpp's text form, and a non-object root or non-JSON text empties all
// values.
TEST(ScoreRecord, FieldsInTheirPlaces) {
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {R"({"versionId":"A7","assess":2,"score":8,"moduleId":15})", "1001&2&8&&&A7&15&D9"},
      {R"({"score":true,"assess":"好"})", "1001&好&true&&&&&D9"},
      {R"({"versionId":null})", "1001&&&&&&&D9"},
      {"not json at all", "1001&&&&&&&D9"},
      {"[1,2]", "1001&&&&&&&D9"},
      {R"({"versionId":"a&b"})", "1001&&&&&a&b&&D9"},
  };
  // Streaming the JSON names the failing case.
  for (const Case& c : cases) {
    EXPECT_EQ(heirloom::BuildScoreRecord("1001", c.json, "D9"), c.expected) << c.json;
  }
}

// An object value must escape BuildScoreRecord as a std::exception rather than being turned into
// text.
TEST(ScoreRecord, AnObjectValueThrowsTheLibrarysText) {
  try {
    heirloom::BuildScoreRecord("1", R"({"score":{"a":1}})", "");
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    // The exact message jsoncpp throws when asString meets an object.
    EXPECT_STREQ(e.what(), "Type is not convertible to string");
  }
}

TEST(AnswerText, StatusDecidesWhatIsRead) {
  // The explicit length 14 (9 characters of JSON, the NUL, then "tail") keeps the embedded NUL,
  // which a C string literal alone would end at.
  const std::string body("{\"ret\":0}\0tail", 14);
  EXPECT_EQ(heirloom::AnswerTextOf(200, body), "{\"ret\":0}");
  EXPECT_EQ(heirloom::AnswerTextOf(302, body), "{\"ret\":0}");
  EXPECT_EQ(heirloom::AnswerTextOf(401, body), "Token失效");
  // 204 is a 2xx other than 200, and 310 lies just above the 300 to 309 range. Both give empty
  // text, like 0, 404 and 500.
  for (long status : {0L, 204L, 310L, 404L, 500L}) EXPECT_EQ(heirloom::AnswerTextOf(status, body), "") << status;
}

TEST(ShowContent, OnlyASuccessfulAnswerFiresWithTheSplitSections) {
  const std::string ok = R"({"ret":0,"errcode":0,"msg":"success","data":{}})";
  auto values = heirloom::ShowContentValues(ok, "s1,s2");
  ASSERT_TRUE(values);
  EXPECT_EQ(*values, (std::vector<std::string>{ok, "s1", "s2"}));
  // Empty sections still add one empty piece after the answer.
  EXPECT_EQ(*heirloom::ShowContentValues(ok, ""), (std::vector<std::string>{ok, ""}));

  // Each refused answer breaks one condition: ret, errcode or msg is wrong, "data" is missing, the
  // root is an array, or the text is not JSON at all.
  for (const char* refused : {
           R"({"ret":1,"errcode":0,"msg":"success","data":{}})",
           R"({"ret":0,"errcode":7,"msg":"success","data":{}})",
           R"({"ret":0,"errcode":0,"msg":"fail","data":{}})",
           R"({"ret":0,"errcode":0,"msg":"success"})",
           R"([0,0,"success",{}])",
           "Token失效",
           "",
       }) {
    EXPECT_FALSE(heirloom::ShowContentValues(refused, "s1")) << refused;
  }
  // A string "ret" makes asInt throw rather than count as a refusal.
  EXPECT_THROW(heirloom::ShowContentValues(R"({"ret":"0","errcode":0,"msg":"success","data":{}})", ""),
               std::exception);
}

TEST(Sections, EveryPieceIsKept) {
  using V = std::vector<std::string>;
  // SplitSections never returns an empty vector.
  EXPECT_EQ(heirloom::SplitSections(""), V{""});
  EXPECT_EQ(heirloom::SplitSections("a"), V{"a"});
  EXPECT_EQ(heirloom::SplitSections("a,,b,"), (V{"a", "", "b", ""}));
}

TEST(ParameterFile, TheLastEntryWins) {
  EXPECT_EQ(*heirloom::RefAnswerFileOf(R"([{"refanswerjsonfile":"/a.json"},{"refanswerjsonfile":"/b.json"}])"),
            "/b.json");
  // An element without the key does not clear a path found earlier.
  EXPECT_EQ(*heirloom::RefAnswerFileOf(R"([{"refanswerjsonfile":"/a.json"},{"other":1}])"), "/a.json");
  // An empty array is valid and gives an empty path, not nothing.
  EXPECT_EQ(*heirloom::RefAnswerFileOf("[]"), "");
  // "" is refused before parsing, "[{" is cut short, and the last text is not JSON.
  for (const char* broken : {"", "[{", "解析"}) EXPECT_FALSE(heirloom::RefAnswerFileOf(broken)) << broken;
}

}  // namespace
