// Unit tests and self-study against the stand-in's own state over
// 127.0.0.1: the classes' unit tests and books paged as the service keeps
// them, the hand-ins to a unit test or a chapter read with their class and
// kind, counts that follow the last-receive date, and refusals that leave
// the caller's values and the cache alone. Answers of every shape are
// covered by the canned-answer tests of web_api_homework_test.cpp.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "records/do_work_record.h"
#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_homework.h"
#include "standins/service/endpoint_checks.h"
#include "standins/service/homework_store.h"
#include "store/work_records_db.h"

namespace {

namespace demo = standin::demo;
using Rows = std::vector<std::vector<std::string>>;

// A last-receive date earlier than every demo hand-in, so counts since it include them all, as
// checked at the end of the counts test.
constexpr char kNoRecvDateText[] = "1997-07-01 14:25:12";
constexpr std::int32_t kFirstClass = demo::kClasses[0].classId;   // studies 3056 and 3061
constexpr std::int32_t kSecondClass = demo::kClasses[1].classId;  // studies 3056
constexpr std::int32_t kThirdClass = demo::kClasses[2].classId;   // studies 3058 and 3057
constexpr std::int32_t kOtherTeachersClass = demo::kClasses[3].classId;  // the demo teacher teaches there too
// A class id that no demo class uses, for the refusals.
constexpr std::int32_t kNoSuchClass = 52999;

std::string Text(std::int64_t number) { return std::to_string(number); }

class UnitTestWorkTest : public service_test::SignedInWorkTest {
 protected:
  // The class's unit tests in the order given: code id, whether handed in.
  Rows UnitTestsOf(std::int32_t classId) {
    // Rows are ordered by publish time, then by code id. Each row is a code id and the EXISTS flag
    // as 1 or 0.
    return Standin("SELECT t.code_id, EXISTS (SELECT 1 FROM unit_test_submissions s WHERE s.code_id = t.code_id"
                   " AND s.class_id = t.class_id) FROM unit_tests t WHERE t.class_id = " + Text(classId) +
                   " ORDER BY t.published_at, t.code_id");
  }
};

// ---- Lists -------------------------------------------------------------------------

TEST_F(UnitTestWorkTest, UnitTestsOfTheTaughtClassesArePagedNewestFirstAndCached) {
  // Each case gives the class ids sent, the list for the SQL IN clause, and the page size.
  struct Case {
    std::string classIds;
    std::string inList;
    std::int32_t pageSize;
  };
  // The third case sends the second class twice, with an empty id between. Its expected rows name
  // each class once, so the answer must hold each class's tests once.
  const std::vector<Case> cases{
      {Text(kFirstClass), Text(kFirstClass), 10},
      {Text(kFirstClass) + "," + Text(kThirdClass), Text(kFirstClass) + "," + Text(kThirdClass), 4},
      {Text(kSecondClass) + ",," + Text(kFirstClass) + "," + Text(kSecondClass),
       Text(kFirstClass) + "," + Text(kSecondClass), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classIds);
    Rows expected = Standin("SELECT t.code_id, t.class_id, r.resource_name FROM unit_tests t JOIN chapter_resources r"
                            " ON r.resource_id = t.resource_id WHERE t.class_id IN (" + c.inList +
                            ") ORDER BY t.published_at DESC, t.code_id DESC, t.class_id");
    // Each list must be longer than half a page. With pages of 4, that means at least three tests.
    ASSERT_GT(expected.size(), static_cast<std::size_t>(c.pageSize) / 2);
    // Ceiling division: 13 rows in pages of 4 give (13 + 3) / 4 = 4 pages.
    const std::int32_t pages =
        static_cast<std::int32_t>((expected.size() + static_cast<std::size_t>(c.pageSize) - 1) / c.pageSize);
    std::vector<UnitTestWorkRecord> tests;
    // Pages are fetched in turn into one vector, and the sum is compared with the whole list, so
    // each call appends its page.
    for (std::int32_t page = 1; page <= pages; ++page) {
      std::int32_t pageCount = -1;
      ASSERT_EQ(client_->GetClassUnitTestWorks(tests, c.classIds, page, c.pageSize, pageCount), 1);
      EXPECT_EQ(pageCount, pages);
    }
    std::vector<UnitTestWorkRecord> wanted;
    for (const auto& row : expected) {
      wanted.push_back({std::stoi(row[0]), std::stoi(row[1]), row[2], 0, 0});
      // Every listed test is cached under its code-and-class key, with text that contains its
      // resource name.
      EXPECT_NE(LoadUnitTestJob(MakeCodeClassKey(wanted.back().codeId, wanted.back().classId)).find(row[2]),
                std::string::npos);
    }
    EXPECT_EQ(tests, wanted);
    // A page past the end is an empty success.
    std::vector<UnitTestWorkRecord> none;
    std::int32_t pageCount = -1;
    // Page pages + 1 returns 1, adds nothing, and still reports the page count.
    EXPECT_EQ(client_->GetClassUnitTestWorks(none, c.classIds, pages + 1, c.pageSize, pageCount), 1);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(pageCount, pages);
  }
}

TEST_F(UnitTestWorkTest, BooksOfTheTaughtClassesNameTheClassesThatStudyThem) {
  // The classes are sent out of order, yet books come in product id order, each naming the classes
  // that study it as wanted lists them.
  const std::string classIds = Text(kThirdClass) + "," + Text(kFirstClass) + "," + Text(kSecondClass);
  const std::vector<std::pair<std::int32_t, std::string>> wanted{
      {3056, Text(kFirstClass) + "," + Text(kSecondClass)},
      {3057, Text(kThirdClass)},
      {3058, Text(kThirdClass)},
      {3061, Text(kFirstClass)},
  };
  // Page sizes 4, 3 and 1 over four books give 1, 2 and 4 pages. With size 3, the last page holds
  // a single book.
  for (std::int32_t pageSize : {4, 3, 1}) {
    SCOPED_TRACE(pageSize);
    const std::int32_t pages = static_cast<std::int32_t>((wanted.size() + pageSize - 1) / pageSize);
    std::vector<ServiceProductRecord> books;
    for (std::int32_t page = 1; page <= pages; ++page) {
      std::int32_t pageCount = -1;
      ASSERT_EQ(client_->GetSelfLearnBooks(books, classIds, page, pageSize, pageCount), 1);
      EXPECT_EQ(pageCount, pages);
    }
    // All pages are gathered into one list, one entry per book.
    ASSERT_EQ(books.size(), wanted.size());
    for (std::size_t i = 0; i < books.size(); ++i) {
      EXPECT_EQ(books[i].productId, wanted[i].first);
      EXPECT_EQ(books[i].classIds, wanted[i].second);
      Rows book = Standin("SELECT product_name, cover FROM books WHERE package_id = " + Text(wanted[i].first));
      ASSERT_EQ(book.size(), 1u);
      EXPECT_EQ(books[i].productName, book[0][0]);
      EXPECT_EQ(books[i].cover, book[0][1]);
    }
  }
}

// ---- Hand-ins ---------------------------------------------------------------------

// The submission columns as the stand-in keeps them, in the order served.
void ExpectSubmissions(const std::vector<DoWorkRecord>& works, const Rows& expected, std::int32_t classId,
                       std::int32_t workType) {
  // Compares each record with the row of the same index, in the query's column order. Fields the
  // query lacks are checked against fixed values: the package URL built from the work id, one
  // submission, a positive duration, the class and the work type.
  ASSERT_EQ(works.size(), expected.size());
  for (std::size_t i = 0; i < works.size(); ++i) {
    const DoWorkRecord& work = works[i];
    SCOPED_TRACE(work.strDoWorkId);
    EXPECT_EQ(work.strDoWorkId, expected[i][0]);
    EXPECT_EQ(Text(work.nUserId), expected[i][1]);
    EXPECT_EQ(work.strUserName, expected[i][2]);
    EXPECT_EQ(Text(work.nSubmitDate), expected[i][3]);
    // The score is compared as a float, within float tolerance, because the row holds it as text.
    EXPECT_FLOAT_EQ(work.fActualScore, std::stof(expected[i][4]));
    EXPECT_EQ(work.strVersionId, expected[i][5]);
    EXPECT_EQ(work.strResourceName, expected[i][6]);
    EXPECT_EQ(work.strPackageId, expected[i][7]);
    EXPECT_EQ(work.strDoWorkPackageUrl, "http://download.brelo.example/dowork/" + work.strDoWorkId + "/Res.zip");
    EXPECT_EQ(work.nSubmitCount, 1);
    EXPECT_GT(work.nWorkLong, 0);
    EXPECT_EQ(work.nClassID, classId);
    EXPECT_EQ(work.eWorkType, workType);
  }
}

TEST_F(UnitTestWorkTest, UnitTestHandInsAreThoseOfTheClassAndTestAndCached) {
  for (std::int32_t classId : {kFirstClass, kThirdClass}) {
    const Rows tests = UnitTestsOf(classId);
    ASSERT_EQ(tests.size(), 6u) << "three units of two books";
    for (const auto& test : tests) {
      const std::int32_t codeId = std::stoi(test[0]);
      SCOPED_TRACE(Text(classId) + " " + test[0]);
      Rows expected = Standin(
          "SELECT s.do_work_id, s.user_id, u.real_name, s.submit_date, s.actual_score, r.version_id,"
          " r.resource_name, c.package_id FROM unit_test_submissions s JOIN users u ON u.user_id = s.user_id"
          " JOIN unit_tests t ON t.code_id = s.code_id AND t.class_id = s.class_id"
          " JOIN chapter_resources r ON r.resource_id = t.resource_id"
          " JOIN chapter_modules m ON m.package_catalogue_id = r.package_catalogue_id"
          " JOIN book_catalogue c ON c.catalogue_id = m.catalogue_id"
          " WHERE s.class_id = " + Text(classId) + " AND s.code_id = " + test[0] +
          " ORDER BY s.submit_date, s.do_work_id");
      // The list's EXISTS flag agrees with the submissions found, and the check runs for every
      // test, with or without hand-ins.
      EXPECT_EQ(expected.empty(), test[1] == "0");
      std::vector<DoWorkRecord> works;
      ASSERT_EQ(client_->GetStudentUnitTestWorks(classId, codeId, works), 1);
      ExpectSubmissions(works, expected, classId, 2);
      for (const DoWorkRecord& work : works) {
        EXPECT_EQ(work.nCodeId, codeId);
        EXPECT_EQ(work.nModuleId, 5);
      }
      // A successful read is cached even when a test has no hand-ins.
      EXPECT_FALSE(LoadUnitTestSubmitWorks(classId, codeId).empty());
    }
  }
}

TEST_F(UnitTestWorkTest, SelfStudyHandInsAreThoseOfTheChapterAndCached) {
  // Each case names a class, a book's package id, one chapter id as text, and whether that chapter
  // has hand-ins.
  struct Case {
    std::int32_t classId;
    std::int32_t packageId;
    std::string chapterId;
    bool handedIn;
  };
  const std::vector<Case> cases{
      {kFirstClass, 3056, "30562", true},
      {kFirstClass, 3061, "30612", true},
      {kSecondClass, 3056, "30562", true},
      {kThirdClass, 3057, "30573", false},  // nobody studied unit 3 yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapterId + " of " + Text(c.classId));
    // Unlike unit tests, the package id comes from the submission itself, and the chapter is
    // matched as quoted text.
    Rows expected = Standin(
        "SELECT s.do_work_id, s.user_id, u.real_name, s.submit_date, s.actual_score, r.version_id,"
        " r.resource_name, s.package_id FROM self_learn_submissions s JOIN users u ON u.user_id = s.user_id"
        " JOIN chapter_resources r ON r.resource_id = s.resource_id WHERE s.class_id = " + Text(c.classId) +
        " AND s.package_id = " + Text(c.packageId) + " AND s.c_id = '" + c.chapterId +
        "' ORDER BY s.submit_date, s.do_work_id");
    EXPECT_EQ(expected.empty(), !c.handedIn);
    std::vector<DoWorkRecord> works;
    ASSERT_EQ(client_->GetSelfLearnWorks(c.classId, c.chapterId, c.packageId, works), 1);
    // Self-study hand-ins are work type 3 with module 10 and no code id.
    ExpectSubmissions(works, expected, c.classId, 3);
    for (const DoWorkRecord& work : works) {
      EXPECT_EQ(work.strCId, c.chapterId);
      EXPECT_EQ(work.nModuleId, 10);
      EXPECT_EQ(work.nCodeId, 0);
    }
    // Cached even for the chapter that has no hand-ins.
    EXPECT_FALSE(LoadAutoLearningSubmitWorks(c.classId, c.chapterId, c.packageId).empty());
  }
}

// ---- Counts -------------------------------------------------------------------------

TEST_F(UnitTestWorkTest, NewHandInCountsFollowTheLastReceiveDate) {
  const Rows tests = UnitTestsOf(kFirstClass);
  ASSERT_FALSE(tests.empty());
  const std::string codeId = tests[0][0];
  Rows times = Standin("SELECT submit_date FROM unit_test_submissions WHERE class_id = " + Text(kFirstClass) +
                       " AND code_id = " + codeId + " ORDER BY submit_date");
  // More than four hand-ins, so the middle time splits them. With six sorted times, index 3 is the
  // middle, and the two after it are counted.
  ASSERT_GT(times.size(), 4u);
  const std::int64_t middle = std::stoll(times[times.size() / 2][0]);
  const std::int64_t last = std::stoll(times.back()[0]);
  for (const std::string& lastDate :
       {std::string(kNoRecvDateText), standin::ServiceTimeText(middle), standin::ServiceTimeText(last)}) {
    SCOPED_TRACE(lastDate);
    std::optional<std::int64_t> since = standin::ParseServiceTime(lastDate);
    ASSERT_TRUE(since);
    Rows unitCount = Standin("SELECT COUNT(*) FROM unit_test_submissions WHERE class_id = " + Text(kFirstClass) +
                             " AND code_id = " + codeId + " AND submit_date > " + Text(*since));
    // Forgetting the earlier requests leaves exactly one recorded request per path for this date.
    ASSERT_TRUE(service_.ForgetRequests());
    std::int32_t count = -1;
    ASSERT_EQ(client_->GetPaperWorkAddCount(std::stoi(codeId), kFirstClass, lastDate, count), 1);
    EXPECT_EQ(Text(count), unitCount[0][0]);

    // Only chapters with new hand-ins appear, in chapter id order.
    Rows chapterCounts = Standin("SELECT c_id, COUNT(*) FROM self_learn_submissions WHERE class_id = " +
                                 Text(kFirstClass) + " AND package_id = 3056 AND submit_date > " + Text(*since) +
                                 " GROUP BY c_id ORDER BY c_id");
    std::vector<SelfLearnAddCount> wanted;
    for (const auto& row : chapterCounts) wanted.push_back({row[0], std::stoi(row[1])});
    std::vector<SelfLearnAddCount> counts;
    ASSERT_EQ(client_->GetSelfLearnAddCount(3056, kFirstClass, lastDate, counts), 1);
    EXPECT_EQ(counts, wanted);
    // The date's blank travels percent-encoded and arrives as sent.
    for (const char* path : {"/v5/vestrawork/getPaperWorkAddCount", "/v5/vestrawork/getSelfLearnAddCount"}) {
      std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(path);
      ASSERT_EQ(sent.size(), 1u) << path;
      EXPECT_EQ(sent[0].params["lastDate"], lastDate);
      // The raw target holds no blank; the blank after the date's first ten characters travels as
      // %20.
      EXPECT_EQ(sent[0].target.find(' '), std::string::npos) << sent[0].target;
      EXPECT_NE(sent[0].target.find("lastDate=" + lastDate.substr(0, 10) + "%20"), std::string::npos)
          << sent[0].target;
    }
  }
  // The dates chosen cut the lists: all, about half, nothing new.
  std::int32_t all = 0;
  // From the early date every submission counts; from the last time, none does.
  std::int32_t none = -1;
  ASSERT_EQ(client_->GetPaperWorkAddCount(std::stoi(codeId), kFirstClass, kNoRecvDateText, all), 1);
  ASSERT_EQ(client_->GetPaperWorkAddCount(std::stoi(codeId), kFirstClass, standin::ServiceTimeText(last), none), 1);
  EXPECT_EQ(all, static_cast<std::int32_t>(times.size()));
  EXPECT_EQ(none, 0);
  std::vector<SelfLearnAddCount> allChapters;
  ASSERT_EQ(client_->GetSelfLearnAddCount(3056, kFirstClass, kNoRecvDateText, allChapters), 1);
  std::vector<std::string> studied;
  for (const SelfLearnAddCount& chapter : allChapters) studied.push_back(chapter.cId);
  // Chapters studied since the early date, in chapter id order.
  EXPECT_EQ(studied, (std::vector<std::string>{"30561", "30562"}))
      << "the first two units were studied, the first with work of every kind";
}

// ---- Refusals -----------------------------------------------------------------------

TEST_F(UnitTestWorkTest, TheServiceRefusesWhatTheClassesDoNotHold) {
  // Code ids of the first unit test in three classes: the first class's own, the second class's,
  // and one from the class the demo teacher shares with another teacher.
  const std::int32_t firstCode = std::stoi(UnitTestsOf(kFirstClass)[0][0]);
  const std::int32_t otherCode = std::stoi(UnitTestsOf(kSecondClass)[0][0]);
  const std::int32_t foreignCode = std::stoi(UnitTestsOf(kOtherTeachersClass)[0][0]);
  struct Case {
    std::string what;
    std::function<int()> call;
  };
  std::vector<UnitTestWorkRecord> tests;
  std::vector<ServiceProductRecord> books;
  std::vector<DoWorkRecord> works;
  std::vector<SelfLearnAddCount> counts;
  // -7 marks an output that no refusal touched; count must still hold it after every case.
  std::int32_t pageCount = -7;
  std::int32_t count = -7;
  // Each call is one the service refuses, from an unknown id in a list to a date it cannot read,
  // and each must return 0.
  const std::vector<Case> cases{
      {"unit tests with a class that does not exist",
       [&] { return client_->GetClassUnitTestWorks(tests, Text(kFirstClass) + "," + Text(kNoSuchClass), 1, 10,
                                                   pageCount); }},
      {"unit tests of no class", [&] { return client_->GetClassUnitTestWorks(tests, "", 1, 10, pageCount); }},
      {"unit tests paged by 0", [&] { return client_->GetClassUnitTestWorks(tests, Text(kFirstClass), 1, 0, pageCount); }},
      {"books of a class that does not exist",
       [&] { return client_->GetSelfLearnBooks(books, Text(kNoSuchClass), 1, 4, pageCount); }},
      {"books from page 0", [&] { return client_->GetSelfLearnBooks(books, Text(kFirstClass), 0, 4, pageCount); }},
      {"hand-ins to a test in a class that does not exist",
       [&] { return client_->GetStudentUnitTestWorks(kNoSuchClass, foreignCode, works); }},
      {"hand-ins to a test given to the other teacher's class only",
       [&] { return client_->GetStudentUnitTestWorks(kFirstClass, foreignCode, works); }},
      {"hand-ins to another class's test", [&] { return client_->GetStudentUnitTestWorks(kFirstClass, otherCode, works); }},
      {"hand-ins to a chapter of a book the class does not study",
       [&] { return client_->GetSelfLearnWorks(kFirstClass, "30581", 3058, works); }},
      {"hand-ins to a chapter in a class that does not exist",
       [&] { return client_->GetSelfLearnWorks(kNoSuchClass, "30561", 3056, works); }},
      {"count of another class's test",
       [&] { return client_->GetPaperWorkAddCount(otherCode, kFirstClass, kNoRecvDateText, count); }},
      {"count since a date the service cannot read",
       [&] { return client_->GetPaperWorkAddCount(firstCode, kFirstClass, "昨天", count); }},
      {"chapter counts of a book the class does not study",
       [&] { return client_->GetSelfLearnAddCount(3057, kFirstClass, kNoRecvDateText, counts); }},
      {"chapter counts since a date the service cannot read",
       [&] { return client_->GetSelfLearnAddCount(3056, kFirstClass, "2023-13-01 00:00:00", counts); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), 0);
  }
  // Every refused call left its output list empty and count unchanged.
  EXPECT_TRUE(tests.empty());
  EXPECT_TRUE(books.empty());
  EXPECT_TRUE(works.empty());
  EXPECT_TRUE(counts.empty());
  EXPECT_EQ(count, -7);
  EXPECT_TRUE(LoadUnitTestSubmitWorks(kFirstClass, foreignCode).empty()) << "a refusal is not cached";
  // Nor is a refused read of another class's test, or of a chapter of a book the class does not
  // study.
  EXPECT_TRUE(LoadUnitTestSubmitWorks(kFirstClass, otherCode).empty());
  EXPECT_TRUE(LoadAutoLearningSubmitWorks(kFirstClass, "30581", 3058).empty());
}

}  // namespace
