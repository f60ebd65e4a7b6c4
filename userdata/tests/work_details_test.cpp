// The collected-work details in memory: their keys; counting and collecting
// the entries of one homework by its exact id (work "12" never takes "123");
// reads that leave an empty entry; updates that find their record or change
// nothing, a unit-test record under its class and paper; removal; the
// published works stored under the work id of every class; and pages that
// read while a worker merges (a case ThreadSanitizer watches).
#include "userdata/work_details.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "userdata/tests/work_details_test_support.h"

namespace {

using details_test::Record;

// Reduces records to their do-work ids in order, so that a whole vector can be compared in one
// expectation and repeated ids can be spotted through a set.
std::vector<std::string> DoWorkIds(const std::vector<DoWorkRecord>& records) {
  std::vector<std::string> ids;
  for (const DoWorkRecord& r : records) ids.push_back(r.strDoWorkId);
  return ids;
}

// Builds an offline merge context whose student lookup accepts only the given user ids and fills
// in the student's id and a generated name. The set is captured by copy, so the lambda does not
// depend on the argument outliving this call. The tests expect merges under this context to drop
// the records of non-members.
DetailMergeContext MembersOnly(std::set<std::int32_t> members) {
  DetailMergeContext context;
  context.offline = true;
  context.findClassStudent = [members](std::int32_t, std::int32_t userId, ZStudentObj& out) {
    if (!members.count(userId)) return false;
    out.userId = userId;
    out.userName = "学生" + std::to_string(userId);
    return true;
  };
  return context;
}

// Builds a unit-test record on paper "paper" for one code. Its resource name "Unit <code>" is what
// GetUnitTestResourceName is expected to give back. The B and C picture paths carry the do-work
// id, so each card's correction result differs from the others.
DoWorkRecord Card(const std::string& doWorkId, std::int32_t userId, std::int32_t codeId) {
  DoWorkRecord card = Record(kModuleUnitTest, doWorkId, userId, "paper");
  card.nCodeId = codeId;
  card.strResourceName = "Unit " + std::to_string(codeId);
  card.scorrectresult.strPicBLocalPath = "/b-" + doWorkId;
  card.scorrectresult.strPicCLocalPath = "/c-" + doWorkId;
  return card;
}

// A work key puts the version in brackets after the work id, and an empty version still leaves
// "[]". A unit-test key joins class and code with '|', and negative ids are printed as they are.
// DetailKeys returns these same texts.
TEST(WorkDetailKeys, AreTheTextsTheEntriesAreFoundBy) {
  EXPECT_EQ(MakeWorkDetailKey("12", "v-1"), "WorkID=12[v-1]");
  EXPECT_EQ(MakeWorkDetailKey("52011_3058_30585", ""), "WorkID=52011_3058_30585[]");
  EXPECT_EQ(MakeUnitTestDetailKey(52011, 9), "ClassID=52011|CodeID=9");
  EXPECT_EQ(MakeUnitTestDetailKey(-1, 0), "ClassID=-1|CodeID=0");
}

// The ids "123", "312" and "1_12_x" all contain "12" as text, so a match on a prefix or substring
// would count them under "12". The cases expect only the entries keyed exactly "WorkID=12[...]" to
// be counted. "12[va]" checks that an id holding a bracket is not split into a work id and a
// version.
TEST(WorkDetails, CountAndCollectTakeExactlyTheEntriesOfOneHomework) {
  ZWorkDetails details;
  DetailMergeContext context;
  // Resources merged in reverse key order: collecting goes by key.
  details.MergeWorkDetails("12", {Record(kModuleListenSpeak, "12-b", 1, "vb"), Record(kModuleListenSpeak, "12-a", 1, "va")},
                           context);
  details.MergeWorkDetails("123", {Record(kModuleListenSpeak, "123-a", 1, "va"),
                                   Record(kModuleListenSpeak, "123-b", 1, "vb")},
                           context);
  // Keys that merely contain "12": another id ending in it, a self-study key.
  details.MergeWorkDetails("312", {Record(kModuleListenSpeak, "312-a", 1, "va")}, context);
  details.MergeWorkDetails("1_12_x", {Record(kModuleListenSpeak, "s-a", 1, "va")}, context);

  struct Case {
    const char* workId;
    int count;
    std::vector<std::string> collected;
  } cases[] = {
      {"12", 2, {"12-a", "12-b"}},  {"123", 2, {"123-a", "123-b"}}, {"312", 1, {"312-a"}},
      {"1_12_x", 1, {"s-a"}},       {"1", 0, {}},                    {"2", 0, {}},
      {"", 0, {}},                  {"12[va]", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workId);
    EXPECT_EQ(details.CountWorkDetails(c.workId), c.count);
    // Out starts with one record so the test can show that CollectWorkDetails appends. It also
    // returns 1 when nothing matches, as with "1", "2" and "".
    std::vector<DoWorkRecord> out = {Record(kModuleListenSpeak, "before", 0, "")};
    EXPECT_EQ(details.CollectWorkDetails(c.workId, out), 1);
    std::vector<std::string> expected = {"before"};
    expected.insert(expected.end(), c.collected.begin(), c.collected.end());
    EXPECT_EQ(DoWorkIds(out), expected) << "appended after what out held";
  }
}

// Copying, counting a unit test or asking for its resource name on an unknown key each leave an
// empty entry behind. DetailKeys later lists four keys, sorted, although nothing was merged.
TEST(WorkDetails, ReadsLeaveAnEmptyEntryWhoseCountStaysZero) {
  ZWorkDetails details;
  std::vector<DoWorkRecord> out = {Record(kModuleListenSpeak, "stale", 0, "")};
  EXPECT_EQ(details.CopyDetails(MakeWorkDetailKey("77", "v"), out), 1);
  EXPECT_TRUE(out.empty()) << "the copy replaces what out held";
  EXPECT_EQ(details.CountWorkDetails("77"), 0);
  EXPECT_EQ(details.CountUnitTestDetails(52011, 9), 0);
  EXPECT_EQ(details.GetUnitTestResourceName(52013, 4), "");
  // Record() leaves the work id empty, so this update only adds the empty entry "WorkID=[v2]" and
  // stores no record: CountWorkDetails("") stays 0.
  details.UpdateWorkDetail(Record(kModuleOnlineAnswer, "d", 1, "v2"));
  EXPECT_EQ(details.DetailKeys(),
            (std::vector<std::string>{"ClassID=52011|CodeID=9", "ClassID=52013|CodeID=4", "WorkID=77[v]", "WorkID=[v2]"}));
  EXPECT_EQ(details.CountWorkDetails("77"), 0);
  EXPECT_EQ(details.CountWorkDetails(""), 0);
}

TEST(WorkDetails, UpdateOverwritesTheRecordWithItsDoWorkIdOrChangesNothing) {
  ZWorkDetails details;
  DetailMergeContext context;
  details.MergeWorkDetails("12", {Record(kModuleOnlineAnswer, "d1", 1, "v"), Record(kModuleOnlineAnswer, "d2", 2, "v")},
                           context);
  std::vector<DoWorkRecord> before;
  details.CopyDetails(MakeWorkDetailKey("12", "v"), before);

  // The work id is set so the update goes to the entry of work 12 with version v. The do-work id
  // d9 matches no stored record, so nothing changes.
  DoWorkRecord unknown = Record(kModuleOnlineAnswer, "d9", 1, "v");
  unknown.strWorkId = "12";
  details.UpdateWorkDetail(unknown);
  std::vector<DoWorkRecord> after;
  details.CopyDetails(MakeWorkDetailKey("12", "v"), after);
  EXPECT_EQ(after, before) << "an unknown do-work id changes nothing";

  // before[1] is d2. The update replaces that record whole and keeps its position, while d1 stays
  // as it was.
  DoWorkRecord known = before[1];
  known.strWorkId = "12";
  known.fActualScore = 8.5f;
  known.strCommentContent = "好";
  details.UpdateWorkDetail(known);
  details.CopyDetails(MakeWorkDetailKey("12", "v"), after);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], known);
}

TEST(WorkDetails, AUnitTestRecordIsUpdatedUnderItsClassAndPaperEvenWithAWorkId) {
  ZWorkDetails details;
  DetailMergeContext context = MembersOnly({1, 2});
  // With members {1, 2}, card c3 of user 3 is dropped, leaving 2 records.
  details.MergeUnitTestDetails(52011, 9, {Card("c1", 1, 9), Card("c2", 2, 9), Card("c3", 3, 9)}, context);
  EXPECT_EQ(details.CountUnitTestDetails(52011, 9), 2) << "user 3 is not a member";
  EXPECT_EQ(details.GetUnitTestResourceName(52011, 9), "Unit 9");
  std::vector<DoWorkRecord> merged;
  details.CopyDetails(MakeUnitTestDetailKey(52011, 9), merged);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].nClassID, 52011) << "the merge gives the records their class";

  // The record is a unit-test record. Even though it carries work id "12", the update goes to its
  // ClassID/CodeID entry and creates no entry under the work id.
  DoWorkRecord update = merged[1];
  update.strWorkId = "12";
  update.strCommentContent = "已批改";
  details.UpdateWorkDetail(update);
  std::vector<DoWorkRecord> after;
  details.CopyDetails(MakeUnitTestDetailKey(52011, 9), after);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1], update);
  EXPECT_EQ(details.CountWorkDetails("12"), 0) << "no entry under the work id";
}

TEST(WorkDetails, RemoveAndClearDeleteTheirEntriesOnly) {
  ZWorkDetails details;
  DetailMergeContext context = MembersOnly({1});
  details.MergeWorkDetails("12", {Record(kModuleListenSpeak, "a", 1, "va"), Record(kModuleListenSpeak, "b", 1, "vb")},
                           context);
  details.MergeUnitTestDetails(52011, 9, {Card("c1", 1, 9)}, context);
  details.MergeUnitTestDetails(52011, 10, {Card("c2", 1, 10)}, context);

  // Only the entry for version va is removed, so vb keeps work 12 at a count of 1. Likewise
  // RemoveUnitTestDetails removes code 9 only, leaving code 10.
  details.RemoveWorkDetails("12", "va");
  EXPECT_EQ(details.CountWorkDetails("12"), 1);
  details.RemoveUnitTestDetails(52011, 9);
  EXPECT_EQ(details.DetailKeys(), (std::vector<std::string>{"ClassID=52011|CodeID=10", "WorkID=12[vb]"}));
  details.ClearDetails();
  EXPECT_TRUE(details.DetailKeys().empty());
  EXPECT_EQ(details.CountUnitTestDetails(52011, 10), 0);
}

TEST(PublishedWorks, ARecordSentToThreeClassesIsFoundUnderEachWorkId) {
  ZWorkDetails details;
  PublishedWorkRecord record;
  record.batchId = 77;
  record.workName = "第五单元";
  record.workList = {{"w1", "三年级(1)班", 0, 52011}, {"w2", "三年级(2)班", 0, 52012}, {"w3", "英语拓展班", 0, 52013}};
  PublishedWorkRecord other;
  other.batchId = 78;
  other.workList = {{"w9", "初一(5)班", 0, 52014}};
  // Every target's work id maps to its whole batch record, so w1, w2 and w3 each return record 77.
  details.StorePublishWorkRecords({record, other});

  for (const char* workId : {"w1", "w2", "w3"}) {
    SCOPED_TRACE(workId);
    PublishedWorkRecord found;
    ASSERT_EQ(details.GetPublishWorkRecord(workId, found), 1);
    EXPECT_EQ(found, record);
  }
  PublishedWorkRecord found;
  // An absent id returns 0 and leaves found untouched.
  EXPECT_EQ(details.GetPublishWorkRecord("w4", found), 0);
  EXPECT_EQ(found, PublishedWorkRecord{}) << "nothing copied out when absent";

  // A later fetch replaces what it lists; the rest stays.
  PublishedWorkRecord renamed = record;
  renamed.workName = "第五单元(改)";
  // The renamed batch lists only w1. Storing it replaces the record under w1, while w2 and w3 keep
  // the earlier name.
  renamed.workList.resize(1);
  details.StorePublishWorkRecords({renamed});
  ASSERT_EQ(details.GetPublishWorkRecord("w1", found), 1);
  EXPECT_EQ(found.workName, "第五单元(改)");
  ASSERT_EQ(details.GetPublishWorkRecord("w2", found), 1);
  EXPECT_EQ(found.workName, "第五单元");

  // The first removal returns 1 and the repeat returns 0. w9 of the other batch stays.
  EXPECT_EQ(details.RemovePublishWorkRecord("w2"), 1);
  EXPECT_EQ(details.RemovePublishWorkRecord("w2"), 0);
  EXPECT_EQ(details.GetPublishWorkRecord("w2", found), 0);
  EXPECT_EQ(details.GetPublishWorkRecord("w9", found), 1);
}

// A worker merges batches of a homework's two resources while pages copy,
// count and collect, and another thread stores published works. A page must
// never see a count fall or a record twice.
TEST(WorkDetailsThreads, PagesReadWhileAWorkerMerges) {
  ZWorkDetails details;
  // The worker makes 60 × 20 = 1200 distinct do-work ids, d0 to d1199. The final count expects
  // exactly 1200, so the repeated half of each batch must merge into existing records.
  constexpr int kBatches = 60;
  constexpr int kPerBatch = 20;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    DetailMergeContext context;
    for (int batch = 0; batch < kBatches; ++batch) {
      std::vector<DoWorkRecord> records;
      for (int i = 0; i < kPerBatch; ++i) {
        // n is unique across batches. Odd n goes to version va and even n to vb, which spreads the
        // homework over two entries that the copying page reads separately.
        const int n = batch * kPerBatch + i;
        records.push_back(Record(kModuleListenSpeak, "d" + std::to_string(n), n, n % 2 ? "va" : "vb"));
      }
      // Half of each batch again: the same submissions keep one record.
      records.insert(records.end(), records.begin(), records.begin() + kPerBatch / 2);
      details.MergeWorkDetails("w", records, context);
      PublishedWorkRecord published;
      published.batchId = batch;
      published.workList = {{"w", "", 0, 1}};
      details.StorePublishWorkRecords({published});
    }
    done = true;
  });

  // Merges only add records, so a page's count must never fall. Records read after a count must
  // number at least that count. Each page reads at least 3 times, even if the worker has already
  // finished.
  auto page = [&](int which) {
    int lastCount = 0;
    int reads = 0;
    while (!done || reads < 3) {
      ++reads;
      const int count = details.CountWorkDetails("w");
      EXPECT_GE(count, lastCount);
      lastCount = count;
      std::vector<DoWorkRecord> records;
      // Page 0 collects the whole homework in one call. Page 1 copies the two version entries in
      // two calls; a merge landing between them can only enlarge the result, so the checks still
      // hold.
      if (which == 0) {
        details.CollectWorkDetails("w", records);
      } else {
        std::vector<DoWorkRecord> part;
        details.CopyDetails(MakeWorkDetailKey("w", "va"), records);
        details.CopyDetails(MakeWorkDetailKey("w", "vb"), part);
        records.insert(records.end(), part.begin(), part.end());
        PublishedWorkRecord published;
        // The published record is read while the worker stores it, so that the thread checker sees
        // this shared access too.
        details.GetPublishWorkRecord("w", published);
      }
      const std::vector<std::string> ids = DoWorkIds(records);
      EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
      EXPECT_GE(static_cast<int>(records.size()), count);
    }
  };
  std::thread collecting(page, 0);
  std::thread copying(page, 1);
  worker.join();
  collecting.join();
  copying.join();
  EXPECT_EQ(details.CountWorkDetails("w"), kBatches * kPerBatch);
  PublishedWorkRecord last;
  ASSERT_EQ(details.GetPublishWorkRecord("w", last), 1);
  // Each batch's store replaces the record under "w", so the last batch stored, 59, is the one
  // kept.
  EXPECT_EQ(last.batchId, kBatches - 1);
}

}  // namespace
