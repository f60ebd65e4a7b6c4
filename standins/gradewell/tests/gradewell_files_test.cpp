// What gradewell reads from outside and the rules of what it sends back:
// check files, answer files (with the NUL bytes and the "null" of the
// teacher program's write-back), reference files and their media, scores,
// answer records, batch notices, scripts, and who may be marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standins/gradewell/gradewell_files.h"
#include "standins/gradewell/gradewell_script.h"
#include "standins/gradewell/gradewell_session.h"
#include "testing/test_env.h"

namespace gradewell {
namespace {

using namespace std::string_literals;

// One check-file entry with every key the reader knows, the keys in alphabetical order; the first
// test puts a UTF-8 byte-order mark before it to show the mark is skipped.
const char kEntry[] =
    R"({"ResourceName":"Unit 1","ballowmarking":1,"bcurrentcheckitem":1,"checkedresource":"听说模考一",)"
    R"("doworkid":"w9","mediadir":"/m/Res","refanswerjsonfile":"/m/Res/refAnswer.json","score":"12.50",)"
    R"("useranswerjsonfile":"/m/Res/userAnswer.json","userid":12,"username":"李小明"})";

TEST(GradewellCheckFile, ReadsEveryKeyOfAnEntry) {
  std::vector<CheckEntry> entries;
  std::string error;
  ASSERT_TRUE(ParseCheckFile("\xEF\xBB\xBF["s + kEntry + "]", entries, error)) << error;
  ASSERT_EQ(entries.size(), 1u);
  const CheckEntry& e = entries[0];
  EXPECT_EQ(e.userId, 12);
  EXPECT_EQ(e.userName, "李小明");
  EXPECT_EQ(e.refAnswerFile, "/m/Res/refAnswer.json");
  EXPECT_EQ(e.userAnswerFile, "/m/Res/userAnswer.json");
  EXPECT_EQ(e.mediaDir, "/m/Res");
  EXPECT_EQ(e.doWorkId, "w9");
  EXPECT_EQ(e.checkedResource, "听说模考一");
  EXPECT_EQ(e.resourceName, "Unit 1");
  EXPECT_EQ(e.score, "12.50");
  // ballowmarking 1 and bcurrentcheckitem 1 are integers in the file and come out as the booleans
  // allowMarking and current.
  EXPECT_TRUE(e.allowMarking);
  EXPECT_TRUE(e.current);
}

// A key of the wrong type fails the whole file and the error names the key, and the item too once
// the list has more than one, e.g. "第2项的\"username\"" for the second entry; text after the JSON
// fails as invalid JSON.
TEST(GradewellCheckFile, TableOfShapes) {
  struct Case {
    std::string text;
    bool ok;
    std::size_t count;
    std::string errorPart;
  } cases[] = {
      {"[]", true, 0, ""},
      {R"([{"userid":5}])", true, 1, ""},  // missing keys read as empty
      {R"([{"userid":5,"score":70}])", true, 1, ""},  // a number for the score
      {"", false, 0, "不是有效的JSON"},
      {"{}", false, 0, "不是学生列表"},
      {"[1]", false, 0, "第1项不是对象"},
      {R"([{"userid":"12"}])", false, 0, "\"userid\"不是整数"},
      {R"([{"userid":1},{"username":3}])", false, 0, "第2项的\"username\"不是文本"},
      {R"([{"ballowmarking":"1"}])", false, 0, "\"ballowmarking\"不是整数"},
      {R"([{"userid":1}] x)", false, 0, "不是有效的JSON"},
  };
  for (const Case& c : cases) {
    // Each case starts with one stale entry, so a success must replace the vector and every
    // failure must leave it empty.
    std::vector<CheckEntry> entries{CheckEntry()};
    std::string error;
    EXPECT_EQ(ParseCheckFile(c.text, entries, error), c.ok) << c.text;
    EXPECT_EQ(entries.size(), c.count) << c.text;
    if (!c.ok) {
      EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " gave " << error;
    }
  }
}

// Module answer files hold items keyed by versionId, each with a score, an assess value and its
// answer parts; the three strings show what each kind of item adds.
TEST(GradewellAnswerFile, ReadsEachModulesItems) {
  const std::string listen =
      R"([{"versionId":"q7","score":2,"assess":1,"answers":[{"answerType":2,"content":"media/q7.wav"},)"
      R"({"answerType":1,"content":"hello"}]},{"versionId":"q8","score":1.5,"assess":3,"answers":[]}])";
  std::vector<AnswerItem> items;
  std::string error;
  ASSERT_TRUE(ParseAnswerFile(listen, items, error)) << error;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].versionId, "q7");
  EXPECT_DOUBLE_EQ(items[0].score, 2);
  EXPECT_EQ(items[0].assess, 1);
  ASSERT_EQ(items[0].answers.size(), 2u);
  EXPECT_EQ(items[0].answers[0].content, "media/q7.wav");
  EXPECT_EQ(items[0].answers[0].answerType, 2);
  // This part has no score or assess of its own, so scored stays false; in the online answer below
  // the part carries both, and scored turns true with score 1.25 and assess 2.
  EXPECT_FALSE(items[0].answers[0].scored);
  EXPECT_FALSE(items[0].video);

  const std::string online = R"([{"versionId":"a","score":3,"assess":1,"answers":[{"content":"x","answerType":1,"assess":2,"score":1.25}]}])";
  ASSERT_TRUE(ParseAnswerFile(online, items, error)) << error;
  ASSERT_EQ(items[0].answers.size(), 1u);
  EXPECT_TRUE(items[0].answers[0].scored);
  EXPECT_DOUBLE_EQ(items[0].answers[0].score, 1.25);
  EXPECT_EQ(items[0].answers[0].assess, 2);

  // An item with masteredStatus, learnCount and the key "learnRecods" reads as a video item, and
  // that key's entries fill learnRecords.
  const std::string video = R"([{"versionId":"v","masteredStatus":1,"learnCount":3,"learnRecods":[{"count":2,"type":1}]}])";
  ASSERT_TRUE(ParseAnswerFile(video, items, error)) << error;
  EXPECT_TRUE(items[0].video);
  EXPECT_EQ(items[0].masteredStatus, 1);
  EXPECT_EQ(items[0].learnCount, 3);
  ASSERT_EQ(items[0].learnRecords.size(), 1u);
  EXPECT_EQ(items[0].learnRecords[0].count, 2);
  EXPECT_EQ(items[0].learnRecords[0].type, 1);
}

// After the JSON, trailing NULs are accepted, and "null" (alone, padded with spaces or followed by
// NULs) means no items. A NUL followed by more text fails. Of two items with one versionId only
// the first is kept, so the count is 1 and its score stays unset.
TEST(GradewellAnswerFile, TableOfWriteBacksAndBrokenFiles) {
  const std::string one = R"([{"versionId":"q7","score":3.5,"assess":1,"answers":[]}])";
  struct Case {
    std::string bytes;
    bool ok;
    std::size_t count;
  } cases[] = {
      {one, true, 1},
      {one + "\0\0\0\0"s, true, 1},          // the teacher program's write-back
      {"\xEF\xBB\xBF" + one, true, 1},       // a byte-order mark
      {"null\0\0\0\0"s, true, 0},            // written back with no item
      {"null", true, 0},
      {" null \n", true, 0},
      {"[]", true, 0},
      {R"([{"versionId":"q7"},{"versionId":"q7","score":9}])", true, 1},  // the first of one id stays
      {"[{\"versionId\":\"q7\"}]\0x"s, false, 0},  // a NUL inside
      {"nul", false, 0},
      {"{}", false, 0},
      {"[1]", false, 0},
      {R"([{"versionId":7}])", false, 0},
      {R"([{"score":"3"}])", false, 0},
      {R"([{"answers":{}}])", false, 0},
      {R"([{"answers":[3]}])", false, 0},
      {R"([{"learnRecods":[{"count":"2"}]}])", false, 0},
      {R"([{"assess":1.5}])", false, 0},
      {"[", false, 0},
      {"", false, 0},
      {std::string(100000, '['), false, 0},  // nesting past the reader's limit
  };
  for (const Case& c : cases) {
    std::vector<AnswerItem> items{AnswerItem()};
    std::string error;
    EXPECT_EQ(ParseAnswerFile(c.bytes, items, error), c.ok) << testing::PrintToString(c.bytes);
    EXPECT_EQ(items.size(), c.count) << testing::PrintToString(c.bytes);
    // The error is set exactly when the reader refuses, never on success.
    EXPECT_EQ(error.empty(), c.ok) << error;
  }
}

// Lines for items come first, then questions. A question gives "content  参考答案：answers（n分）" with
// several answers joined by " / ". An item gives its answer content with "（n分）". Media follow the
// same order, and byVersion holds only what belongs to each item's versionId.
TEST(GradewellReferenceFile, LinesAndMediaOfTheWholeAndOfEachVersion) {
  const std::string text = R"({"questions":[
      {"sid":1,"content":"模仿朗读：Hello","answer":["Hello"],"score":8,"file_url":"file:///v/Res/read.mp3"},
      {"sid":2,"content":"情景问答","answer":["My name's Amy.","I'm Amy."],"score":6}],
    "items":[{"versionId":"q7","answers":[{"content":"hello"}],"score":2,"file_url":"http://h.example/media/q7.mp3"}]})";
  ReferenceInfo info;
  std::string error;
  ASSERT_TRUE(ParseReferenceFile(text, info, error)) << error;
  EXPECT_EQ(info.whole.lines, (std::vector<std::string>{"hello（2分）", "模仿朗读：Hello  参考答案：Hello（8分）",
                                                        "情景问答  参考答案：My name's Amy. / I'm Amy.（6分）"}));
  EXPECT_EQ(info.whole.media,
            (std::vector<std::string>{"http://h.example/media/q7.mp3", "file:///v/Res/read.mp3"}));
  ASSERT_EQ(info.byVersion.count("q7"), 1u);
  EXPECT_EQ(info.byVersion["q7"].lines, (std::vector<std::string>{"hello（2分）"}));
  EXPECT_EQ(info.byVersion["q7"].media, (std::vector<std::string>{"http://h.example/media/q7.mp3"}));

  // The info still holds the lines of the call above, so this shows a failed read clears them.
  EXPECT_FALSE(ParseReferenceFile("{", info, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(info.whole.lines.empty());
}

TEST(GradewellReferenceFile, MediaAddressesAreFoundOnceInOrder) {
  struct Case {
    std::string text;
    std::vector<std::string> addresses;
  } cases[] = {
      {R"({"file_url":"a.mp3","x":"http://h/b.mp3","y":["http://h/b.mp3","file:///c.wav"]})",
       {"a.mp3", "http://h/b.mp3", "file:///c.wav"}},
      {R"({"file_url":"","z":"letv://v/1"})", {}},  // empty values and other schemes are no media
      {R"({"file_url":"letv://v/1"})", {"letv://v/1"}},  // unless named as a file_url
      {R"(["https://h/a.mp3", "plain text"])", {"https://h/a.mp3"}},
      {R"({"file_url":"http:\/\/h\/a.mp3"})", {"http://h/a.mp3"}},  // escaped slashes read whole
      {"not json", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CollectMediaAddresses(c.text), c.addresses) << c.text;
}

// A relative address joins the media dir, with backslashes turned to slashes and no doubled slash.
// A file URL with an empty or localhost host becomes its path, and an absolute path stays.
// Anything else gives "": other schemes, any ".." step, a drive-letter host, and a relative
// address with no media dir.
TEST(GradewellMediaPaths, LocalFilesStayWhereTheyMayBeRead) {
  struct Case {
    std::string address;
    std::string mediaDir;
    std::string path;
  } cases[] = {
      {"media/q7.wav", "/w/Res", "/w/Res/media/q7.wav"},
      {"media\\q7.wav", "/w/Res/", "/w/Res/media/q7.wav"},
      {"file:///v/Res/read.mp3", "/w/Res", "/v/Res/read.mp3"},
      {"file://localhost/v/a.mp3", "", "/v/a.mp3"},
      {"/abs/a.wav", "", "/abs/a.wav"},
      {"http://h/a.mp3", "/w/Res", ""},
      {"letv://v/1", "/w/Res", ""},
      {"../x.wav", "/w/Res", ""},
      {"media/../../x.wav", "/w/Res", ""},
      {"file:///v/../etc/x", "", ""},
      {"file://C:/x.wav", "", ""},
      {"a.wav", "", ""},
      {"", "/w/Res", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalMediaPath(c.address, c.mediaDir), c.path) << c.address;
  // The extension test ignores case and looks only at the end of the last path part, so "a.wav/b"
  // and a bare "wav" are not sounds, and neither is an mp4.
  EXPECT_TRUE(IsSoundFile("/a/b.WAV"));
  EXPECT_TRUE(IsSoundFile("x.mp3"));
  EXPECT_FALSE(IsSoundFile("x.mp4"));
  EXPECT_FALSE(IsSoundFile("a.wav/b"));
  EXPECT_FALSE(IsSoundFile("wav"));
}

// The package head must be a JSON object with an integer moduleId, a leading byte-order mark
// allowed; anything else gives 0. By file name, the directories are ignored and listeningspeaking,
// VideoExplanation and OnlineAnswer map to 15, 123 and 124.
TEST(GradewellModules, FromThePackageHeadOrTheCheckFileName) {
  EXPECT_EQ(ModuleOfPackageHead(R"({"moduleId":15})"), 15);
  EXPECT_EQ(ModuleOfPackageHead("\xEF\xBB\xBF{\"moduleId\":124}"), 124);
  EXPECT_EQ(ModuleOfPackageHead(R"({"moduleId":"15"})"), 0);
  EXPECT_EQ(ModuleOfPackageHead("[15]"), 0);
  EXPECT_EQ(ModuleOfCheckFileName("/d/Brelo/listeningspeaking.json"), 15);
  EXPECT_EQ(ModuleOfCheckFileName("VideoExplanation.json"), 123);
  EXPECT_EQ(ModuleOfCheckFileName("/d/OnlineAnswer.json"), 124);
  EXPECT_EQ(ModuleOfCheckFileName("/d/other.json"), 0);
}

// Accepted: digits with at most two decimals, 0 to 1000, spaces around allowed. A sign, exponent,
// comma, or a point with no digit on one side is refused, and a refusal leaves the value at -7.
// FormatScore drops trailing zeros, so "3.50" becomes 3.5 and then "3.5".
TEST(GradewellScores, TypedTextAndItsRecordForm) {
  struct Case {
    std::string text;
    bool ok;
    double value;
    std::string formatted;
  } cases[] = {
      {"3.5", true, 3.5, "3.5"}, {"3.50", true, 3.5, "3.5"}, {" 10 ", true, 10, "10"},   {"0", true, 0, "0"},
      {"0.25", true, 0.25, "0.25"}, {"1000", true, 1000, "1000"}, {"1000.01", false, 0, ""}, {"3.", false, 0, ""},
      {".5", false, 0, ""},     {"3.125", false, 0, ""},  {"-1", false, 0, ""},       {"1e2", false, 0, ""},
      {"", false, 0, ""},       {"abc", false, 0, ""},    {"1,5", false, 0, ""},
  };
  for (const Case& c : cases) {
    double value = -7;
    EXPECT_EQ(ParseScoreText(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
      EXPECT_EQ(FormatScore(value), c.formatted) << c.text;
    } else {
      EXPECT_EQ(value, -7) << c.text;
    }
  }
}

// A record reads user&assess&score, two empty fields, then versionId&module&doWorkId. An '&' or
// '|' in a text field would split it wrongly, so such a field, or an empty versionId or doWorkId,
// gives "". A batch notice joins user&total pairs with '|'.
TEST(GradewellRecords, AnswerRecordsAndBatchNotices) {
  EXPECT_EQ(MakeAnswerRecord(12, 1, 3.5, "q7", 15, "w9"), "12&1&3.5&&&q7&15&w9");
  EXPECT_EQ(MakeAnswerRecord(7, 3, 0.25, "v-1", 124, "d"), "7&3&0.25&&&v-1&124&d");
  EXPECT_EQ(MakeAnswerRecord(12, 1, 3.5, "q&7", 15, "w9"), "");
  EXPECT_EQ(MakeAnswerRecord(12, 1, 3.5, "q7", 15, "w|9"), "");
  EXPECT_EQ(MakeAnswerRecord(12, 1, 3.5, "", 15, "w9"), "");
  EXPECT_EQ(MakeAnswerRecord(12, 1, 3.5, "q7", 15, ""), "");
  EXPECT_EQ(MakeBatchNotice({{12, 5.5}, {13, 0}}), "12&5.5|13&0");
  EXPECT_EQ(MakeBatchNotice({}), "");
}

TEST(GradewellScript, CommandsAndTheirMistakes) {
  std::vector<ScriptCommand> commands;
  std::string error;
  ASSERT_TRUE(ParseScript("# marking\nstudent 12\n\nitem q7\nscore 3.5  # typed\nassess 1\nplay 1\nfinish\nstate\n"
                          "shot /tmp/a.png\nquit\n",
                          commands, error))
      << error;
  using Kind = ScriptCommand::Kind;
  std::vector<Kind> kinds;
  for (const ScriptCommand& c : commands) kinds.push_back(c.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kStudent, Kind::kItem, Kind::kScore, Kind::kAssess, Kind::kPlay,
                                      Kind::kFinish, Kind::kState, Kind::kShot, Kind::kQuit}));
  EXPECT_EQ(commands[2].argument, "3.5");
  EXPECT_EQ(commands[2].line, 5);

  for (const char* bad : {"jump 3", "student", "finish now", "score 1 2"}) {
    commands.assign(1, ScriptCommand());
    EXPECT_FALSE(ParseScript(std::string("state\n") + bad, commands, error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_EQ(commands.size(), 1u);
  }
}

// doWorkId is "w" plus the user id, so record texts can be checked, e.g. "w12".
StudentWork Student(std::int64_t userId, bool allow, std::vector<AnswerItem> items) {
  StudentWork work;
  work.entry.userId = userId;
  work.entry.doWorkId = "w" + std::to_string(userId);
  work.entry.allowMarking = allow;
  work.items = std::move(items);
  return work;
}

AnswerItem Item(const std::string& versionId, double score, int assess) {
  AnswerItem item;
  item.versionId = versionId;
  item.score = score;
  item.assess = assess;
  return item;
}

// Types 0 and 3 send records with wParam 0 and the batch with 1, while type 1 uses 4 and 5. Type 6
// or a student not allowed sends nothing and sets an error. Traced: q7 goes 0 to 3.5, q8 keeps
// score 2 with assess 3, so the total is 5.5 and q8's record still carries score 2.
TEST(GradewellSession, WhoMayBeMarkedAndWhatIsSent) {
  struct Case {
    int correctType;
    bool allow;
    bool sends;
    std::uintptr_t recordWParam;
    std::uintptr_t batchWParam;
  } cases[] = {
      {0, true, true, 0, 1}, {1, true, true, 4, 5}, {3, true, true, 0, 1},
      {0, false, false, 0, 0}, {1, false, false, 0, 0}, {6, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("correcttype " + std::to_string(c.correctType) + (c.allow ? " allowed" : " not allowed"));
    MarkingSession session;
    session.Reset({Student(12, c.allow, {Item("q7", 0, 1), Item("q8", 2, 2)})}, 15, c.correctType);
    EXPECT_EQ(session.CanMark(0), c.sends);
    std::string error;
    std::optional<Outgoing> score = session.SetScore(0, 0, "3.5", error);
    std::optional<Outgoing> assess = session.SetAssess(0, 1, 3, error);
    std::optional<Outgoing> batch = session.Finish(error);
    ASSERT_EQ(score.has_value(), c.sends);
    ASSERT_EQ(assess.has_value(), c.sends);
    ASSERT_EQ(batch.has_value(), c.sends);
    if (!c.sends) {
      EXPECT_FALSE(error.empty());
      // q7 stays 0 and q8 stays 2, so the total is unchanged at 2.
      EXPECT_DOUBLE_EQ(session.Total(0), 2);  // nothing changed
      continue;
    }
    EXPECT_EQ(score->text, "12&1&3.5&&&q7&15&w12");
    EXPECT_EQ(score->wParam, c.recordWParam);
    EXPECT_EQ(assess->text, "12&3&2&&&q8&15&w12");
    EXPECT_EQ(batch->wParam, c.batchWParam);
    EXPECT_EQ(batch->text, "12&5.5");
    EXPECT_DOUBLE_EQ(session.Total(0), 5.5);
  }
}

// Refused in turn: a score that is no number, item index 3 and student index 5 past their lists,
// assess 5, and a versionId with '&' that no record can carry. None of them touches a score, an
// assess value or the changed flag.
TEST(GradewellSession, BadInputsChangeNothing) {
  MarkingSession session;
  session.Reset({Student(12, true, {Item("q7", 1, 1)}), Student(13, true, {Item("a&b", 1, 1)})}, 15, 0);
  std::string error;
  EXPECT_FALSE(session.SetScore(0, 0, "abc", error));
  EXPECT_FALSE(session.SetScore(0, 3, "1", error));
  EXPECT_FALSE(session.SetScore(5, 0, "1", error));
  EXPECT_FALSE(session.SetAssess(0, 0, 5, error));
  EXPECT_FALSE(session.SetScore(1, 0, "2", error));  // an id that cannot travel
  EXPECT_DOUBLE_EQ(session.Students()[0].items[0].score, 1);
  EXPECT_EQ(session.Students()[0].items[0].assess, 1);
  EXPECT_DOUBLE_EQ(session.Students()[1].items[0].score, 1);
  EXPECT_FALSE(session.Students()[0].changed);
  EXPECT_FALSE(session.Students()[1].changed);
}

// FirstCurrent gives the index of the entry with current set. ApplyReply finds the student by user
// id, reads lParam as thousandths (5500 becomes 5.5) and returns the index, or -1 for an unknown
// id.
TEST(GradewellSession, RepliesAndTheChosenStudent) {
  MarkingSession session;
  StudentWork second = Student(13, true, {});
  second.entry.current = true;
  session.Reset({Student(12, true, {}), second}, 124, 0);
  EXPECT_EQ(session.FirstCurrent(), 1);
  EXPECT_EQ(session.ApplyReply(13, 5500), 1);
  ASSERT_TRUE(session.Students()[1].confirmedTotal.has_value());
  EXPECT_DOUBLE_EQ(*session.Students()[1].confirmedTotal, 5.5);
  EXPECT_EQ(session.ApplyReply(99, 1), -1);
}

// The name check.json implies no module, so ModuleId 15 comes from main.json. A broken reference
// file or a missing answer file only sets that student's error and the load still succeeds.
TEST(GradewellSession, LoadsTheFilesACheckFileNames) {
  const std::string dir = testenv::MakeTempDir("hand");
  testenv::WriteFile(dir + "/main.json", R"({"moduleId":15})");
  testenv::WriteFile(dir + "/userAnswer.json", R"([{"versionId":"q7","score":2,"assess":1,"answers":[]}])"s + "\0\0\0\0"s);
  testenv::WriteFile(dir + "/ref.json", "[");
  testenv::WriteFile(dir + "/check.json",
                     R"([{"userid":12,"useranswerjsonfile":")" + dir + R"(/userAnswer.json","mediadir":")" + dir +
                         R"(","refanswerjsonfile":")" + dir + R"(/ref.json","ballowmarking":1},)" +
                         R"({"userid":13,"useranswerjsonfile":")" + dir + R"(/none.json"}])");
  MarkingSession session;
  std::string error;
  ASSERT_TRUE(session.Load(dir + "/check.json", 0, error)) << error;
  EXPECT_EQ(session.ModuleId(), 15);
  ASSERT_EQ(session.Students().size(), 2u);
  EXPECT_EQ(session.Students()[0].items.size(), 1u);
  EXPECT_TRUE(session.Students()[0].answerError.empty());
  EXPECT_FALSE(session.Students()[0].referenceError.empty());
  EXPECT_FALSE(session.Students()[1].answerError.empty());

  // Load fails on a missing file, an empty path, or a file that is not a student list, and also on
  // a list with no students.
  for (const std::string& bad : {dir + "/missing.json", std::string(), dir + "/ref.json"}) {
    MarkingSession none;
    EXPECT_FALSE(none.Load(bad, 0, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  testenv::WriteFile(dir + "/empty.json", "[]");
  EXPECT_FALSE(session.Load(dir + "/empty.json", 0, error));
}

}  // namespace
}  // namespace gradewell
