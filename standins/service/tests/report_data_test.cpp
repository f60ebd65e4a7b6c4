// The demo data the report page shows, read through the web client against
// the stand-in program: the class report's recent weeks, hand-ins counted
// by their module within the asked range (simulated homework and unit
// tests), and the video answers' statuses, missing items, unstudied mastered
// items and falling scores.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "standins/service/demo_messages_video.h"

namespace {

namespace demo = standin::demo;
using service_test::StandinRows;
using Rows = std::vector<std::vector<std::string>>;

// Seconds in a day. Every bound passed to the report is in seconds since the epoch, the unit Now()
// gives.
constexpr std::int64_t kDay = 24 * 3600;
// The widest module list the tests ask for. The hand-in test finds the video module under 123 and
// online answers under 124.
constexpr char kEveryModule[] = "5,10,15,123,124";

// Decimal text of a number, used both for the report's time arguments and for numbers spliced into
// SQL.
std::string Text(std::int64_t number) { return std::to_string(number); }

std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

class ReportDataTest : public service_test::SignedInTest {
 protected:
  // The report call is expected to answer 1. Whatever it filled is returned even when it did not,
  // so the callers' size and content checks then fail visibly.
  std::vector<StudentWorkReport> Report(std::int32_t classId, const std::string& modules, std::int64_t begin,
                                        std::int64_t end) {
    std::vector<StudentWorkReport> report;
    EXPECT_EQ(client_->GetDoWorkClassReport(classId, modules, Text(begin), Text(end), report), 1);
    return report;
  }

  // Writes the stand-in's database beside the running program, as a
  // student's app would hand in.
  bool Execute(const std::string& sql) {
    // The open result gates the rest: the busy wait and the statements run only after a successful
    // open. Close runs either way, since SQLite can hand back a handle on a failed open.
    sqlite3* db = nullptr;
    bool done = sqlite3_open_v2((service_.dataFolder() + "/standin.db").c_str(), &db, SQLITE_OPEN_READWRITE,
                                nullptr) == SQLITE_OK;
    if (done) sqlite3_busy_timeout(db, 5000);
    // sqlite3_exec runs every statement in sql, so one call may insert several rows; any error
    // makes the result false.
    done = done && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
  }

  Rows Standin(const std::string& sql) { return StandinRows(service_, sql); }
};

// Students with at least one line, by user id.
std::map<std::int32_t, std::vector<ModuleWorkStat>> WithWork(const std::vector<StudentWorkReport>& report) {
  // Idle students are dropped, so a test can compare against a map that names only the students
  // who should have lines. A repeated user id keeps its last report.
  std::map<std::int32_t, std::vector<ModuleWorkStat>> students;
  for (const StudentWorkReport& student : report) {
    if (!student.workReport.empty()) students[student.userId] = student.workReport;
  }
  return students;
}

TEST_F(ReportDataTest, TheLastFourWeeksHoldEachStudentsRecentWorkByPlaceAndModule) {
  const std::int64_t now = Now();
  // The demo teacher's three classes; the fourth is read as the second teacher in its own test.
  for (const demo::DemoClass& taught : {demo::kClasses[0], demo::kClasses[1], demo::kClasses[2]}) {
    SCOPED_TRACE(taught.name);
    const std::int64_t from = now - demo::kRecentWorkDays * kDay;
    // First the page's three modules, then follow-reading alone, over the same recent window, so
    // the second report can be matched against one line of the first.
    const std::vector<StudentWorkReport> all = Report(taught.classId, "5,10,15", from, now);
    const std::vector<StudentWorkReport> reading = Report(taught.classId, "10", from, now);
    // Every student of the class gets a row; idle ones get an empty work report.
    ASSERT_EQ(all.size(), static_cast<std::size_t>(taught.studentCount));
    ASSERT_EQ(reading.size(), all.size());
    int idle = 0;
    for (std::size_t place = 0; place < all.size(); ++place) {
      SCOPED_TRACE(all[place].userId);
      std::vector<std::int32_t> modules;
      std::vector<std::int32_t> counts;
      std::vector<std::int32_t> expectedCounts;
      for (const ModuleWorkStat& line : all[place].workReport) {
        modules.push_back(line.moduleId);
        counts.push_back(line.workCount);
        // workLong is in seconds here, so a student with 3 works must show at least 180.
        EXPECT_GE(line.workLong, 60 * line.workCount) << "a minute or more each";
      }
      // The report's order must follow the demo's student order, because a student's place in it
      // is what RecentWorkCount is asked about. Module indexes 0, 1 and 2 stand for 5, 10 and 15,
      // matching the order of the lines.
      const bool hasWork = demo::RecentWorkCount(static_cast<std::int64_t>(place), 0) > 0;
      if (hasWork) {
        for (int m = 0; m < 3; ++m) {
          expectedCounts.push_back(
              static_cast<std::int32_t>(demo::RecentWorkCount(static_cast<std::int64_t>(place), m)));
        }
        EXPECT_EQ(modules, (std::vector<std::int32_t>{5, 10, 15}));
        ASSERT_EQ(reading[place].workReport.size(), 1u);
        // Asking for module 10 alone yields the same line as the middle line of the full report.
        EXPECT_EQ(reading[place].workReport[0], all[place].workReport[1]);
      } else {
        ++idle;
        // An idle student has no lines, so counts and expectedCounts both stay empty and the check
        // after this branch still holds.
        EXPECT_TRUE(reading[place].workReport.empty());
      }
      EXPECT_EQ(counts, expectedCounts);
    }
    // Integer division, so a class whose size is not a multiple of kStudentsPerRecentIdle rounds
    // its idle count down.
    EXPECT_EQ(idle, taught.studentCount / demo::kStudentsPerRecentIdle);
    // The history ends half a day before seeding and begins 27 days before.
    EXPECT_TRUE(WithWork(Report(taught.classId, kEveryModule, now - kDay / 2, now + kDay)).empty());
    // This window ends exactly at from. Since both ends of a range are counted, as the unit-test
    // cases show, it also proves no work sits at that instant.
    EXPECT_TRUE(WithWork(Report(taught.classId, kEveryModule, now - 40 * kDay, from)).empty());
  }
}

TEST_F(ReportDataTest, TheSecondTeachersClassOfFortyFiveHasItsRecentWorkToo) {
  // A fresh client replaces client_, so Report asks as the second teacher, whose class this is.
  ZWebApiObj& other = service_test::FreshClient();
  client_ = &other;
  service_test::BecomeSignedInUser(demo::kSecondTeacherUserId);
  TokenRecord token;
  // The token request must succeed before this client makes the report call.
  ASSERT_EQ(other.RequestToken(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword, token), "success");
  ASSERT_STREQ(demo::kClasses[3].name, "初一(5)班");
  const std::int64_t now = Now();
  const std::vector<StudentWorkReport> report =
      Report(demo::kClasses[3].classId, "5,10,15", now - demo::kRecentWorkDays * kDay, now);
  ASSERT_EQ(report.size(), 45u);
  int works = 0;
  for (const StudentWorkReport& student : report) {
    for (const ModuleWorkStat& line : student.workReport) works += line.workCount;
  }
  EXPECT_EQ(WithWork(report).size(), 40u);
  // Works summed over every student and module must come to 240, the same as six for each of the
  // 40 working students. How they are split is not checked.
  EXPECT_EQ(works, 40 * 6);
}

// The simulated hand-ins of the newest homework (follow-reading,
// listening-speaking, online answer) count at their time under their
// content's module; the history before them stays outside the range.
TEST_F(ReportDataTest, SimulatedHomeworkHandInsCountUnderTheirContentsModule) {
  const std::int64_t start = Now();
  // Nothing may be in the range before the simulation, so every line found afterwards comes from
  // it.
  ASSERT_TRUE(WithWork(Report(demo::kClasses[0].classId, kEveryModule, start, start + kDay)).empty());
  // Three hand-ins are simulated, and 0 is the expected result.
  ASSERT_EQ(service_.SimulateHandIns(3), 0);
  // The rows handed in since start are joined to their work for its class and ordered by content.
  // Rows 0, 1 and 2 are therefore the follow-reading, listening-speaking and online-answer
  // hand-ins.
  const Rows handedIn = Standin(
      "SELECT s.user_id, s.work_long, w.class_id FROM homework_submissions s JOIN homework_works w"
      " ON w.work_id = s.work_id WHERE s.submit_date >= " + Text(start) + " ORDER BY s.content_index");
  ASSERT_EQ(handedIn.size(), 3u);
  ASSERT_EQ(handedIn[0][2], Text(demo::kClasses[0].classId));
  // Only the first row's student is kept, because the expected maps below give all three lines to
  // that one student.
  const std::int32_t student = std::stoi(handedIn[0][0]);
  const std::int32_t reading = std::stoi(handedIn[0][1]);
  const std::int32_t speaking = std::stoi(handedIn[1][1]);
  const std::int32_t answering = std::stoi(handedIn[2][1]);

  // The end lies a minute ahead, so hand-ins stamped during the simulation stay inside the range.
  const std::int64_t end = Now() + 60;
  struct Case {
    const char* name;
    std::string modules;
    std::int64_t begin;
    std::vector<ModuleWorkStat> lines;
  };
  // Each line is module, count and work length. Lines follow the order of the asked modules, as
  // '124,10' shows, and asking for module 123 alone yields nothing.
  const std::vector<Case> cases{
      {"all modules", kEveryModule, start, {{10, 1, reading}, {15, 1, speaking}, {124, 1, answering}}},
      {"the page's modules", "5,10,15", start, {{10, 1, reading}, {15, 1, speaking}}},
      {"follow-reading", "10", start, {{10, 1, reading}}},
      {"in asked order", "124,10", start, {{124, 1, answering}, {10, 1, reading}}},
      {"video only", "123", start, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::int32_t, std::vector<ModuleWorkStat>> expected;
    // An empty case means no student has work, so the expected map stays empty.
    if (!c.lines.empty()) expected[student] = c.lines;
    EXPECT_EQ(WithWork(Report(demo::kClasses[0].classId, c.modules, c.begin, end)), expected);
  }
  // The hand-ins belong to the first class only.
  EXPECT_TRUE(WithWork(Report(demo::kClasses[1].classId, kEveryModule, start, end)).empty()) << "another class";
}

// Unit-test hand-ins count as module 5 at their submit date, the range's
// ends included.
TEST_F(ReportDataTest, UnitTestHandInsCountAsModuleFiveWithinTheBounds) {
  const std::int32_t classId = demo::kClasses[0].classId;
  // These are the class's unit tests with no submission yet, so the two rows inserted below are
  // the only ones for the chosen test.
  const Rows open = Standin("SELECT code_id FROM unit_tests WHERE class_id = " + Text(classId) +
                            " AND code_id NOT IN (SELECT code_id FROM unit_test_submissions) ORDER BY code_id");
  ASSERT_FALSE(open.empty());
  const std::int32_t first = demo::kFirstStudentUserId;
  const std::int32_t second = demo::kFirstStudentUserId + 1;
  const std::int64_t when = 978350400;  // 2001-01-01, long before any demo work
  // Two submissions to the first open unit test, 100 seconds apart, by the first two demo
  // students. 777 and 223 come back as their lines' work lengths, and when and when + 100 are
  // their submit dates.
  ASSERT_TRUE(Execute("INSERT INTO unit_test_submissions VALUES ('t1'," + open[0][0] + "," + Text(classId) + "," +
                      Text(first) + ",1," + Text(when) + ",777,1,80,''),('t2'," + open[0][0] + "," + Text(classId) +
                      "," + Text(second) + ",1," + Text(when + 100) + ",223,1,60,'')"));
  using Lines = std::map<std::int32_t, std::vector<ModuleWorkStat>>;
  struct Case {
    const char* name;
    std::string modules;
    std::int64_t begin;
    std::int64_t end;
    Lines expected;
  };
  // begin == end still finds the first hand-in, and when + 1 leaves it out, so both bounds are
  // inclusive. For example, 'both ends' runs from when to when + 100 and finds both.
  const std::vector<Case> cases{
      {"one instant", "5,10,15", when, when, {{first, {{5, 1, 777}}}}},
      {"both ends", "5", when, when + 100, {{first, {{5, 1, 777}}}, {second, {{5, 1, 223}}}}},
      {"after the first", "5,10,15", when + 1, when + 100, {{second, {{5, 1, 223}}}}},
      {"other modules", "10,15", when, when + 100, {}},
      {"just before", "5,10,15", when - kDay, when - 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithWork(Report(classId, c.modules, c.begin, c.end)), c.expected);
  }
}

// What the mastery panel meets in every work and self-study of the demo
// teacher's first class, and over all its classes.
struct VideoFindings {
  // Answers marked not mastered, summed over every item of every student and resource.
  int notMastered = 0;
  // Items marked mastered yet never studied (learnCount 0).
  int unstudiedMastered = 0;
  // Student and resource pairs with fewer answers than the paper has items.
  int studentsMissingItems = 0;
  // Student and resource pairs whose score is below the student's first score.
  int falling = 0;
};

class VideoAnswersTest : public ReportDataTest {
 protected:
  // One resource's answers against its paper and first scores.
  void Inspect(const std::vector<UserVideoAnswersRecord>& answers, const std::vector<UserFirstScoreRecord>& first,
               const std::string& versionId, VideoFindings& found) {
    std::vector<ExaminationOrderItem> order;
    // The paper's item order; its length is the item count each student's answers are measured
    // against.
    ASSERT_EQ(client_->GetExaminationOrder(versionId, order), 1);
    std::map<std::string, float> firstScores;
    // First scores keyed by user id; a repeated user keeps the last score.
    for (const UserFirstScoreRecord& score : first) firstScores[score.userId] = score.actualScore;
    // A fatal check here or below leaves only this helper, so found may be only partly counted.
    ASSERT_FALSE(answers.empty());
    for (const UserVideoAnswersRecord& student : answers) {
      SCOPED_TRACE(student.userId);
      // Every answering student needs a first score; otherwise the lookup below would insert a
      // zero.
      ASSERT_EQ(firstScores.count(student.userId), 1u);
      // Strictly below, so a score equal to the first one does not count as falling.
      if (student.actualScore < firstScores[student.userId]) ++found.falling;
      if (student.userAnswers.size() < order.size()) ++found.studentsMissingItems;
      for (const VideoWorkAnswerItem& item : student.userAnswers) {
        // Only the two demo status values are allowed.
        ASSERT_TRUE(item.masteredStatus == demo::kVideoItemMastered ||
                    item.masteredStatus == demo::kVideoItemNotMastered)
            << item.masteredStatus << ": 0 would read as no item";
        if (item.masteredStatus == demo::kVideoItemNotMastered) {
          ++found.notMastered;
          EXPECT_GT(item.learnCount, 0) << "studied at least once";
        } else if (item.learnCount == 0) {
          ++found.unstudiedMastered;
          EXPECT_TRUE(item.learnRecods.empty());
        }
      }
    }
  }

  // Works published to the class and their contents come first, then the class's self-study
  // resources. Each resource's first scores and answers are read and inspected into the same
  // findings.
  VideoFindings InspectClass(const std::string& classId) {
    VideoFindings found;
    std::vector<VideoWorkPublishRecord> works;
    // EXPECT rather than ASSERT, so a failed call leaves its list empty and the walk goes on; an
    // empty answer list then fails in Inspect.
    EXPECT_EQ(client_->GetVideoWorkPublishRecords(classId, works), 1);
    for (const VideoWorkPublishRecord& work : works) {
      std::vector<WorkContentRecord> contents;
      EXPECT_EQ(client_->GetWorkContents(work.workId, contents), 1);
      for (const WorkContentRecord& content : contents) {
        SCOPED_TRACE(work.workId + " " + content.versionId);
        std::vector<UserFirstScoreRecord> first;
        std::vector<UserVideoAnswersRecord> answers;
        EXPECT_EQ(client_->GetFirstWorkScore(work.workId, content.versionId, content.parentVersionId,
                                             content.resourceType, first),
                  1);
        EXPECT_EQ(client_->GetUserVideoWorkAnswers(work.workId, content.versionId, answers), 1);
        Inspect(answers, first, content.versionId, found);
      }
    }
    std::vector<VideoSelfLearnRecord> studied;
    EXPECT_EQ(client_->GetVideoWorkSelfLearnRecords(classId, studied), 1);
    for (const VideoSelfLearnRecord& resource : studied) {
      SCOPED_TRACE("self-study " + resource.versionId);
      std::vector<UserFirstScoreRecord> first;
      std::vector<UserVideoAnswersRecord> answers;
      EXPECT_EQ(client_->GetFirstVideoWorkLearnSelfScore(classId, resource.versionId, resource.packageId,
                                                         resource.cId, first),
                1);
      EXPECT_EQ(client_->GetSelfLearnVideoWorkAnswers(classId, resource.versionId, resource.packageId, resource.cId,
                                                      answers),
                1);
      Inspect(answers, first, resource.versionId, found);
    }
    return found;
  }
};

TEST_F(VideoAnswersTest, EachClassHasUnmasteredMissingAndUnstudiedItemsAndFallingScores) {
  // Each of the demo teacher's three classes must show all four cases at least once, across works
  // and self-study together.
  for (const demo::DemoClass& taught : {demo::kClasses[0], demo::kClasses[1], demo::kClasses[2]}) {
    SCOPED_TRACE(taught.name);
    const VideoFindings found = InspectClass(Text(taught.classId));
    EXPECT_GT(found.notMastered, 0);
    EXPECT_GT(found.unstudiedMastered, 0);
    EXPECT_GT(found.studentsMissingItems, 0);
    EXPECT_GT(found.falling, 0);
  }
}

}  // namespace
