// The merge rules of the collected-work details, one table per module,
// with files that exist or not on the disk: the same submission twice,
// better and newer submissions of one student, files that were missing,
// modules without a rule; the unit-test cards left out, logged with their
// texts and reported to the service once each while online; and the
// indexed list the batches merge through, which must answer as the linear
// look-ups do.
#include "userdata/merge_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "userdata/tests/work_details_test_support.h"

namespace {

using details_test::Record;
using details_test::TestFiles;
using details_test::UserLogLines;

// How a record's file is given.
enum class File { kEmpty, kPresent, kMissing };

// One incoming record; `tag` marks the copy so that the table can tell which
// one the list kept.
struct In {
  // The tag becomes the record's resource name and the stem of its file names, so the tables
  // identify the kept copy by it and two copies of one submission never share a file.
  const char* tag;
  const char* doWorkId;
  std::int32_t userId;
  const char* versionId;
  // With these defaults, a short initialiser such as {"a", "d1", 7, "v1"} gives a record with
  // score 0, count 0, date 0, an empty comment and all three files present.
  float score = 0.0f;
  std::int32_t submitCount = 0;
  std::int32_t submitDate = 0;
  const char* comment = "";
  // The three file fields follow the comment in aggregate order. For example, {..., "c1",
  // F::kPresent, F::kMissing} leaves main present, makes ref missing and keeps user at its
  // default.
  File main = File::kPresent;
  File ref = File::kPresent;
  File user = File::kPresent;
};

// What the list holds afterwards, in order.
struct Out {
  std::string tag;
  std::string doWorkId;
  std::int32_t submitCount;
  std::string comment;
  // The defaulted equality compares all four fields memberwise, so EXPECT_EQ on two vectors of Out
  // checks both the order and every field.
  bool operator==(const Out&) const = default;
};

// gtest uses this printer to show mismatched Out values in failure messages.
std::ostream& operator<<(std::ostream& out, const Out& o) {
  return out << "{" << o.tag << ", " << o.doWorkId << ", " << o.submitCount << ", \"" << o.comment << "\"}";
}

// Maps the chosen file state to a path: an empty string, or the path TestFiles gives for a present
// or missing file of that name. The trailing return covers a value outside the three enumerators.
std::string PathOf(const TestFiles& files, File file, const std::string& name) {
  switch (file) {
    case File::kEmpty: return {};
    case File::kPresent: return files.Present(name);
    case File::kMissing: return files.Missing(name);
  }
  return {};
}

// This is a template because each module's answer content is a different type. The
// requires-expression in if constexpr is checked at compile time, so the reference path is set
// only on content types that have that member. Tag "first" gives "first-main.json" and
// "first-user.json".
template <typename Content>
void SetFiles(Content& content, const TestFiles& files, const In& in) {
  const std::string stem = std::string(in.tag) + "-";
  content.strMainJsonFile = PathOf(files, in.main, stem + "main.json");
  content.strUserAnswersJsonFile = PathOf(files, in.user, stem + "user.json");
  if constexpr (requires { content.strRefAnswerJsonFile; })
    content.strRefAnswerJsonFile = PathOf(files, in.ref, stem + "ref.json");
}

// Starts from the shared Record helper and overlays the scoring fields. The switch then picks
// which module's answer content gets the files. Module ids with no case of their own fill the
// online-answer content, so records of modules without a rule still carry files.
DoWorkRecord Make(std::int32_t moduleId, const In& in, const TestFiles& files) {
  DoWorkRecord record = Record(moduleId, in.doWorkId, in.userId, in.versionId);
  record.strResourceName = in.tag;
  record.fActualScore = in.score;
  record.nSubmitCount = in.submitCount;
  record.nSubmitDate = in.submitDate;
  record.strCommentContent = in.comment;
  switch (moduleId) {
    case kModuleFollowRead: SetFiles(record.AnswersContentOfTongBuGenDu, files, in); break;
    case kModuleListenSpeak: SetFiles(record.AnswersContentOfTingShuoMoKao, files, in); break;
    case kModuleVideoExplain: SetFiles(record.AnswersContentOfVideoExplan, files, in); break;
    case kModuleOnlineAnswer: SetFiles(record.AnswersContentOfOnlineAnswer, files, in); break;
    default: SetFiles(record.AnswersContentOfOnlineAnswer, files, in); break;
  }
  return record;
}

// Reduces each record to the four fields the tables compare, keeping list order.
std::vector<Out> Summary(const std::vector<DoWorkRecord>& list) {
  std::vector<Out> out;
  for (const DoWorkRecord& r : list) out.push_back({r.strResourceName, r.strDoWorkId, r.nSubmitCount, r.strCommentContent});
  return out;
}

// One named scenario: the records merged in order and the list expected afterwards.
struct RuleCase {
  const char* name;
  std::vector<In> incoming;
  std::vector<Out> expected;
};

// Merges every case's records one after the other into an empty list.
void RunRuleTable(std::int32_t moduleId, const std::vector<RuleCase>& cases) {
  // Each case gets fresh files, a fresh context and an empty list, so no state carries from one
  // case to the next. These modules are expected to queue no service reports at all.
  for (const RuleCase& c : cases) {
    // The trace puts the module and case name on any failure inside this iteration.
    SCOPED_TRACE(std::string("module ") + std::to_string(moduleId) + ": " + c.name);
    TestFiles files;
    DetailMergeContext context;
    std::vector<DoWorkRecord> list;
    for (const In& in : c.incoming) MergeDetailRecord(Make(moduleId, in, files), list, context);
    EXPECT_EQ(Summary(list), c.expected);
    EXPECT_TRUE(context.reports.empty());
  }
}

TEST(MergeRules, FollowReadKeepsOneRecordPerSubmissionAndTheBetterOfAStudentsSubmissions) {
  using F = File;
  // In this module a student and resource keep only the better submission. For example, in "higher
  // score replaces": first is score 5 with count 3, second is score 6 with count 1. Second wins,
  // and the count stays max(3, 1) = 3. Only a missing or empty main file in the stored copy makes
  // the same submission be replaced whole.
  RunRuleTable(kModuleFollowRead, {
      {"the same submission twice copies only the comment",
       {{"first", "d1", 7, "v1", 5.0f, 1, 0, "c1"}, {"second", "d1", 7, "v1", 5.0f, 1, 0, "c2"}},
       {{"first", "d1", 1, "c2"}}},
      {"the same submission whose first copy lost its main file is replaced whole",
       {{"first", "d1", 7, "v1", 9.0f, 4, 0, "c1", F::kMissing}, {"second", "d1", 7, "v1", 2.0f, 1, 0, "c2"}},
       {{"second", "d1", 1, "c2"}}},
      {"an empty main path counts as missing too",
       {{"first", "d1", 7, "v1", 9.0f, 4, 0, "c1", F::kEmpty}, {"second", "d1", 7, "v1", 2.0f, 1, 0, "c2"}},
       {{"second", "d1", 1, "c2"}}},
      {"both copies without the main file: the comment only",
       {{"first", "d1", 7, "v1", 5.0f, 2, 0, "c1", F::kMissing},
        {"second", "d1", 7, "v1", 5.0f, 1, 0, "c2", F::kMissing}},
       {{"first", "d1", 2, "c2"}}},
      {"the same submission with a higher score replaces it, keeping the larger submit count",
       {{"first", "d1", 7, "v1", 5.0f, 3, 0, "c1"}, {"second", "d1", 7, "v1", 6.0f, 1, 0, "c2"}},
       {{"second", "d1", 3, "c2"}}},
      {"another submission with a higher score wins and keeps the larger submit count",
       {{"first", "d1", 7, "v1", 5.0f, 3, 0, "c1"}, {"second", "d2", 7, "v1", 8.0f, 1, 0, "c2"}},
       {{"second", "d2", 3, "c2"}}},
      {"another submission with a lower score leaves the first, submit count raised, comment kept",
       {{"first", "d1", 7, "v1", 8.0f, 1, 0, "c1"}, {"second", "d2", 7, "v1", 5.0f, 4, 0, "c2"}},
       {{"first", "d1", 4, "c1"}}},
      {"equal scores keep the record already in the list",
       {{"first", "d1", 7, "v1", 5.0f, 2, 0, "c1"}, {"second", "d2", 7, "v1", 5.0f, 1, 0, "c2"}},
       {{"first", "d1", 2, "c1"}}},
      {"other students and other resources are added",
       {{"a", "d1", 7, "v1"}, {"b", "d2", 8, "v1"}, {"c", "d3", 7, "v2"}},
       {{"a", "d1", 0, ""}, {"b", "d2", 0, ""}, {"c", "d3", 0, ""}}},
  });
}

// Records here are matched only by submission id. Two ids of one student and resource are both
// kept, and a higher score under the same id still changes only the comment.
TEST(MergeRules, ListeningKeepsOneRecordPerSubmissionOnly) {
  using F = File;
  RunRuleTable(kModuleListenSpeak, {
      {"the same submission twice copies only the comment",
       {{"first", "d1", 7, "v1", 5.0f, 1, 0, "c1"}, {"second", "d1", 7, "v1", 9.0f, 2, 0, "c2"}},
       {{"first", "d1", 1, "c2"}}},
      {"the first copy's main file missing: the second replaces it",
       {{"first", "d1", 7, "v1", 5.0f, 1, 0, "c1", F::kMissing}, {"second", "d1", 7, "v1", 1.0f, 2, 0, "c2"}},
       {{"second", "d1", 2, "c2"}}},
      {"the second copy's main file missing: the comment only",
       {{"first", "d1", 7, "v1", 5.0f, 1, 0, "c1"}, {"second", "d1", 7, "v1", 9.0f, 2, 0, "c2", F::kMissing}},
       {{"first", "d1", 1, "c2"}}},
      {"two submissions of one student and resource are both kept",
       {{"first", "d1", 7, "v1", 5.0f, 1, 10}, {"second", "d2", 7, "v1", 9.0f, 2, 20}},
       {{"first", "d1", 1, ""}, {"second", "d2", 2, ""}}},
  });
}

// Modules 123 and 124 share one rule, each on its own result.
TEST(MergeRules, VideoAndOnlineAnswerPreferTheNewerSubmissionAndTakeMissingFiles) {
  using F = File;
  // A missing main, reference or user-answers file in the stored copy causes whole replacement,
  // but only when the new copy has that file. Across submissions the later submit date wins
  // whatever the score, so date 20 beats date 10 even at score 1 against 9, and equal dates keep
  // the first.
  const std::vector<RuleCase> cases = {
      {"the same submission twice copies only the comment",
       {{"first", "d1", 7, "v1", 5.0f, 1, 10, "c1"}, {"second", "d1", 7, "v1", 9.0f, 2, 20, "c2"}},
       {{"first", "d1", 1, "c2"}}},
      {"main file missing in the first copy: replaced whole",
       {{"first", "d1", 7, "v1", 5.0f, 1, 10, "c1", F::kMissing}, {"second", "d1", 7, "v1", 9.0f, 2, 20, "c2"}},
       {{"second", "d1", 2, "c2"}}},
      {"reference file missing in the first copy: replaced whole",
       {{"first", "d1", 7, "v1", 5.0f, 1, 10, "c1", F::kPresent, F::kMissing},
        {"second", "d1", 7, "v1", 9.0f, 2, 20, "c2"}},
       {{"second", "d1", 2, "c2"}}},
      {"user answers missing in the first copy: replaced whole",
       {{"first", "d1", 7, "v1", 5.0f, 1, 10, "c1", F::kPresent, F::kPresent, F::kMissing},
        {"second", "d1", 7, "v1", 9.0f, 2, 20, "c2"}},
       {{"second", "d1", 2, "c2"}}},
      {"a file missing in both copies replaces nothing",
       {{"first", "d1", 7, "v1", 5.0f, 1, 10, "c1", F::kPresent, F::kMissing},
        {"second", "d1", 7, "v1", 9.0f, 2, 20, "c2", F::kPresent, F::kMissing}},
       {{"first", "d1", 1, "c2"}}},
      {"the second copy missing what the first has: the comment only",
       {{"first", "d1", 7, "v1", 5.0f, 1, 10, "c1"},
        {"second", "d1", 7, "v1", 9.0f, 2, 20, "c2", F::kMissing, F::kMissing, F::kMissing}},
       {{"first", "d1", 1, "c2"}}},
      {"a later submission of the student and resource wins whole",
       {{"first", "d1", 7, "v1", 9.0f, 3, 10, "c1"}, {"second", "d2", 7, "v1", 1.0f, 1, 20, "c2"}},
       {{"second", "d2", 1, "c2"}}},
      {"an earlier submission changes nothing",
       {{"first", "d1", 7, "v1", 1.0f, 1, 20, "c1"}, {"second", "d2", 7, "v1", 9.0f, 3, 10, "c2"}},
       {{"first", "d1", 1, "c1"}}},
      {"an equal submit date keeps the first",
       {{"first", "d1", 7, "v1", 1.0f, 1, 20, "c1"}, {"second", "d2", 7, "v1", 9.0f, 3, 20, "c2"}},
       {{"first", "d1", 1, "c1"}}},
  };
  // The same expectations run unchanged against both module ids.
  RunRuleTable(kModuleVideoExplain, cases);
  RunRuleTable(kModuleOnlineAnswer, cases);
}

// Neither a new id nor a record sharing id, user and version with the kept one ("d0", 7, "v1")
// changes the list. So unruled modules neither append, replace nor copy comments.
TEST(MergeRules, RecordsOfAModuleWithoutARuleAreDropped) {
  // One file set serves every iteration because the list is rebuilt from scratch each time.
  TestFiles files;
  for (std::int32_t moduleId : {0, 6, 11, kModuleNone}) {
    SCOPED_TRACE(moduleId);
    DetailMergeContext context;
    std::vector<DoWorkRecord> list = {Make(kModuleFollowRead, {"kept", "d0", 7, "v1"}, files)};
    MergeDetailRecord(Make(moduleId, {"new", "d1", 8, "v1"}, files), list, context);
    MergeDetailRecord(Make(moduleId, {"same id", "d0", 7, "v1", 9.0f, 5, 5, "c"}, files), list, context);
    EXPECT_EQ(Summary(list), (std::vector<Out>{{"kept", "d0", 0, ""}}));
  }
}

// ---- Unit-test cards -------------------------------------------------------

constexpr std::int32_t kClass = 52011;
// Every card carries this code id; together with the class and user it forms the per-student key
// the card rules match on.
constexpr std::int32_t kCode = 9;

// The defaults describe a readable card of kClass with a present A picture.
struct Card {
  const char* doWorkId;
  std::int32_t userId;
  std::int32_t submitDate = 0;
  const char* comment = "";
  bool valid = true;           // card file present and answers known
  bool sideBRead = true;       // B and C pictures differ
  std::int32_t classId = kClass;
};

// The A picture is present or missing according to valid. The B path is only composed, not
// created. Giving C the same path as B is how a card whose B side was not read is expressed. One
// empty answer object is added so each card has a reference answer entry.
DoWorkRecord MakeCard(const Card& card, const TestFiles& files, const std::string& tag) {
  DoWorkRecord record = Record(kModuleUnitTest, card.doWorkId, card.userId, "paper");
  record.strResourceName = tag;
  record.nClassID = card.classId;
  record.nCodeId = kCode;
  record.nSubmitDate = card.submitDate;
  record.strCommentContent = card.comment;
  UnitTestCorrectResult& result = record.scorrectresult;
  // Including both the tag and the id in the stem gives every card its own picture paths, so log
  // lines can be matched to a specific card.
  const std::string stem = tag + "-" + card.doWorkId;
  result.strPicALocalPath = card.valid ? files.Present(stem + "-A.jpg") : files.Missing(stem + "-A.jpg");
  result.strPicBLocalPath = files.folder() + "/" + stem + "-B.jpg";
  result.strPicCLocalPath = card.sideBRead ? files.folder() + "/" + stem + "-C.jpg" : result.strPicBLocalPath;
  result.ReferAnswer.AnswersObj.push_back({});
  return record;
}

struct CardCase {
  const char* name;
  std::vector<Card> cards;
  // "tag|user name|comment" of each record kept, in order
  std::vector<std::string> kept;
  // Expected only in the online pass; the offline pass expects none.
  std::vector<MergeServiceReport> reports;  // online
  std::vector<std::string> log;             // with "%A:<n>" for the A picture of card n, "%B:<n>" for B
};

using Report = MergeServiceReport;

// Each case is merged twice, online and then offline, with identical expectations for the kept
// records and the log.
TEST(MergeRules, UnitTestCardsAreFilteredLoggedAndReportedOnceOnline) {
  // The class's members: user 1 is 李雷, user 2 is 韩梅梅; 99 belongs to none.
  auto findClassStudent = [](std::int32_t classId, std::int32_t userId, ZStudentObj& out) {
    static const std::map<std::int32_t, std::string> members = {{1, "李雷"}, {2, "韩梅梅"}};
    auto found = members.find(userId);
    if (classId != kClass || found == members.end()) return false;
    out.userId = userId;
    out.userName = found->second;
    return true;
  };
  // Reports are expected in card order, one per card, including the kept student's single user
  // report. The user name in a kept record comes from the roster lookup. In the last case, the
  // replacing copy keeps its own empty name, giving "card1||c2".
  const std::vector<CardCase> cases = {
      {"a card without a student number stays out",
       {{"d1", 0}},
       {},
       {{Report::kInvalidWork, "d1", "答题卡学生ID未填涂或图片无法识别", 0, {}}},
       {"单元测试--排除无法识别的作业--DoWorkID=d1  资源:%A:0"}},
      {"a student who is not in the class stays out although the card was read",
       {{"d1", 99}},
       {},
       {{Report::kInvalidWork, "d1", "非班级学生", 0, {}}},
       {"单元测试--排除非班级成员的的作业--DoWorkID=d1  ClassID:52011  UserID:99  资源:%A:0"}},
      {"a member of another class stays out",
       {{"d1", 1, 0, "", true, true, 52012}},
       {},
       {{Report::kInvalidWork, "d1", "非班级学生", 0, {}}},
       {"单元测试--排除非班级成员的的作业--DoWorkID=d1  ClassID:52012  UserID:1  资源:%A:0"}},
      {"a card whose B side was not read stays out",
       {{"d1", 1, 0, "", true, false}},
       {},
       {{Report::kInvalidWork, "d1", "答题卡B面图片无法识别", 0, {}}},
       {"单元测试--答题卡B面识别不出--DoWorkID=d1  资源:%B:0"}},
      {"a new identified student is reported once and takes the member's name",
       {{"d1", 1}},
       {"card0|李雷|"},
       {{Report::kWorkUser, "d1", {}, 1, "李雷"}},
       {}},
      {"three bad cards are reported once each",
       {{"d1", 0}, {"d2", 99}, {"d3", 2, 0, "", true, false}, {"d4", 2}},
       {"card3|韩梅梅|"},
       {{Report::kInvalidWork, "d1", "答题卡学生ID未填涂或图片无法识别", 0, {}},
        {Report::kInvalidWork, "d2", "非班级学生", 0, {}},
        {Report::kInvalidWork, "d3", "答题卡B面图片无法识别", 0, {}},
        {Report::kWorkUser, "d4", {}, 2, "韩梅梅"}},
       {"单元测试--排除无法识别的作业--DoWorkID=d1  资源:%A:0",
        "单元测试--排除非班级成员的的作业--DoWorkID=d2  ClassID:52011  UserID:99  资源:%A:1",
        "单元测试--答题卡B面识别不出--DoWorkID=d3  资源:%B:2"}},
      {"two cards of one student: the later submit date wins",
       {{"d1", 1, 100}, {"d2", 1, 200}},
       {"card1|李雷|"},
       {{Report::kWorkUser, "d1", {}, 1, "李雷"}},
       {"单元测试--将作业:d2 资源:%A:1 覆盖 作业:d1 资源:%A:0"}},
      {"two cards of one student with equal dates: the first stays and the duplicate is logged",
       {{"d1", 1, 100}, {"d2", 1, 100}},
       {"card0|李雷|"},
       {{Report::kWorkUser, "d1", {}, 1, "李雷"}},
       {"单元测试--排除重复的作业:d2  UserID:1 Name:李雷  资源:%A:1"}},
      {"an earlier card of the student stays out as a duplicate",
       {{"d1", 1, 200}, {"d2", 1, 100}},
       {"card0|李雷|"},
       {{Report::kWorkUser, "d1", {}, 1, "李雷"}},
       {"单元测试--排除重复的作业:d2  UserID:1 Name:李雷  资源:%A:1"}},
      {"the same card twice copies only the comment",
       {{"d1", 1, 100, "c1"}, {"d1", 1, 300, "c2"}},
       {"card0|李雷|c2"},
       {{Report::kWorkUser, "d1", {}, 1, "李雷"}},
       {}},
      {"the same card whose first copy was not valid is replaced whole",
       {{"d1", 1, 100, "c1", false}, {"d1", 1, 300, "c2"}},
       {"card1||c2"},
       {{Report::kWorkUser, "d1", {}, 1, "李雷"}},
       {}},
  };
  // One log capture spans every run; Mark and Since bracket the lines each case produces.
  UserLogLines log;
  // The offline pass reuses the online cases, changing only the expected reports, which must be
  // empty.
  for (const bool offline : {false, true}) {
    for (const CardCase& c : cases) {
      SCOPED_TRACE(std::string(offline ? "offline: " : "online: ") + c.name);
      TestFiles files;
      std::vector<DoWorkRecord> cards;
      for (std::size_t i = 0; i < c.cards.size(); ++i)
        cards.push_back(MakeCard(c.cards[i], files, "card" + std::to_string(i)));
      DetailMergeContext context;
      context.offline = offline;
      context.findClassStudent = findClassStudent;
      std::vector<DoWorkRecord> list;
      // Marking right before the merges makes Since return only this case's lines.
      log.Mark();
      for (const DoWorkRecord& card : cards) MergeDetailRecord(card, list, context);

      std::vector<std::string> kept;
      for (const DoWorkRecord& r : list)
        kept.push_back(r.strResourceName + "|" + r.strUserName + "|" + r.strCommentContent);
      EXPECT_EQ(kept, c.kept);
      EXPECT_EQ(context.reports, offline ? std::vector<MergeServiceReport>{} : c.reports);
      std::vector<std::string> expectedLog;
      // The line is taken by value so its placeholders can be rewritten. For each card i, the
      // first "%A:i" and "%B:i" are replaced with that card's actual A and B paths. For example,
      // "%A:1" becomes cards[1]'s A picture path.
      for (std::string line : c.log) {
        for (std::size_t i = 0; i < cards.size(); ++i) {
          const std::string n = std::to_string(i);
          for (auto [mark, path] : {std::pair{"%A:" + n, cards[i].scorrectresult.strPicALocalPath},
                                    std::pair{"%B:" + n, cards[i].scorrectresult.strPicBLocalPath}})
            if (auto at = line.find(mark); at != std::string::npos) line.replace(at, mark.size(), path);
        }
        expectedLog.push_back(line);
      }
      EXPECT_EQ(log.Since(), expectedLog);
    }
  }
}

// ---- The indexed list ------------------------------------------------------

// Random appends and replacements over few distinct keys, so that keys
// repeat and records change keys: after each step every look-up of the
// index must give the record the linear look-up gives.
TEST(DetailRecordList, AnswersAsTheLinearLookupsDoThroughAppendsAndReplacements) {
  // A fixed seed makes the walk repeatable, so a reported step number reproduces the same state.
  std::mt19937 random(20240522);
  // Returns a value from 0 to n-1 by taking the generator output modulo n.
  auto pick = [&](int n) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(n)); };
  auto randomRecord = [&] {
    // Twelve ids, four users, three versions and two classes and codes keep the key space small,
    // so keys collide often.
    DoWorkRecord r = Record(kModuleFollowRead, "d" + std::to_string(pick(12)), pick(4), "v" + std::to_string(pick(3)));
    r.nClassID = pick(2);
    r.nCodeId = pick(2);
    r.nSubmitCount = pick(1000);
    return r;
  };
  std::vector<DoWorkRecord> records;
  for (int i = 0; i < 10; ++i) records.push_back(randomRecord());
  // The list wraps the vector itself. The identity assert after each step checks that Append and
  // Replace write into records, so the linear look-ups see the same data the index does.
  DetailRecordList list(records);
  for (int step = 0; step < 400; ++step) {
    // A third of the steps append; the rest replace, falling back to an append if the vector is
    // empty.
    if (pick(3) == 0 || records.empty())
      list.Append(randomRecord());
    else
      list.Replace(records[static_cast<std::size_t>(pick(static_cast<int>(records.size())))], randomRecord());
    ASSERT_EQ(&list.records(), &records);
    // Every id, user/version pair and user/class/code triple in range is probed, including ones no
    // record holds, so both hits and misses are compared.
    for (int d = 0; d < 12; ++d)
      ASSERT_EQ(list.FindByDoWorkId("d" + std::to_string(d)), FindRecordByDoWorkId(records, "d" + std::to_string(d)))
          << "step " << step;
    for (std::int32_t user = 0; user < 4; ++user) {
      for (int v = 0; v < 3; ++v)
        ASSERT_EQ(list.FindByUserAndVersion(user, "v" + std::to_string(v)),
                  FindRecordByUserAndVersion(records, user, "v" + std::to_string(v)))
            << "step " << step;
      for (std::int32_t classId = 0; classId < 2; ++classId)
        for (std::int32_t codeId = 0; codeId < 2; ++codeId)
          ASSERT_EQ(list.FindByUserClassCode(user, classId, codeId),
                    FindRecordByUserClassCode(records, user, classId, codeId))
              << "step " << step;
    }
  }
  // Guards against a walk that collapsed onto a few keys: more than six of the twelve ids must
  // remain.
  std::set<std::string> ids;
  for (const DoWorkRecord& r : records) ids.insert(r.strDoWorkId);
  EXPECT_GT(ids.size(), 6u) << "the walk should have covered many keys";
}

// Records 0 and 2 share id "d1"; only record 0 is overwritten, and its whole content is replaced,
// user id included.
TEST(DetailRecordList, ReplaceByDoWorkIdOverwritesOnlyTheFirstRecordWithThatId) {
  std::vector<DoWorkRecord> list = {Record(kModuleListenSpeak, "d1", 1, "v"), Record(kModuleListenSpeak, "d2", 2, "v"),
                                    Record(kModuleListenSpeak, "d1", 3, "v")};
  DoWorkRecord update = Record(kModuleListenSpeak, "d1", 9, "v");
  update.strCommentContent = "new";
  ReplaceRecordByDoWorkId(update, list);
  EXPECT_EQ(list[0], update);
  EXPECT_EQ(list[1].nUserId, 2);
  EXPECT_EQ(list[2].nUserId, 3);
  // An id that is absent leaves the list unchanged, with no append.
  ReplaceRecordByDoWorkId(Record(kModuleListenSpeak, "d9", 1, "v"), list);
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], update);
}

}  // namespace
