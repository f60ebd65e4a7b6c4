// The user object's published homework against the stand-in service: a
// homework published to the teacher's three classes is fetched through
// ZUserObj::GetPublishWorkRecords and can then be found under the work id of
// each class; a failed fetch empties the caller's list and keeps what was
// stored. Its unit tests of the classes come through
// ZUserObj::GetClassUnitTestWorks as the web client answers them.
#include <json/value.h>

#include <string>
#include <vector>

#include "service/json_text.h"
#include "standins/service/testing/demo_publish.h"
#include "userdata/tests/user_obj_login_support.h"
#include "store/work_records_db.h"

namespace {

namespace demo = standin::demo;

// A homework as the assignment wizard publishes it, to the given classes.
std::string PublishBody(const std::string& workName, const std::vector<demo::DemoClass>& classes) {
  return standin::testing::DemoPublishBody(
      {workName, classes, {{"30585", "v3058-51", "Unit 5 听说训练", 1}}, 1893456000});  // due 2030-01-01
}

class PublishedWorksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signin_test::LoadLinkedBrand();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    client_ = signin_test::DemoTeacherClient();
    ASSERT_NE(client_, nullptr);
    ASSERT_TRUE(OpenWorkRecordsDb(demo::kTeacherUserId));
  }
  void TearDown() override { CloseWorkRecordsDb(); }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  ZWebApiObj* client_ = nullptr;
};

TEST_F(PublishedWorksTest, AHomeworkSentToThreeClassesIsFoundUnderEachWorkId) {
  std::vector<demo::DemoClass> classes = signin_test::DemoTeacherClasses(*client_);
  ASSERT_GE(classes.size(), 3u) << "the demo teacher teaches three classes at least";
  classes.resize(3);
  std::string message;
  ASSERT_TRUE(client_->PublishWork(PublishBody("三个班的听说作业", classes), message)) << message;

  std::vector<PublishedWorkRecord> records = {PublishedWorkRecord{}};
  std::int32_t pageCount = 0;
  ASSERT_EQ(GetUserObj().GetPublishWorkRecords(records, 1, pageCount), 1);
  ASSERT_FALSE(records.empty());
  const PublishedWorkRecord& published = records.front();
  EXPECT_EQ(published.workName, "三个班的听说作业") << "the newest batch comes first";
  ASSERT_EQ(published.workList.size(), 3u);

  for (const PublishedWorkTarget& target : published.workList) {
    SCOPED_TRACE(target.reviceObject);
    PublishedWorkRecord found;
    ASSERT_EQ(GetUserObj().GetPublishWorkRecord(target.workId, found), 1);
    EXPECT_EQ(found, published);
  }
  // Every record of the page is kept, not only the first.
  for (const PublishedWorkRecord& record : records) {
    for (const PublishedWorkTarget& target : record.workList) {
      PublishedWorkRecord found;
      EXPECT_EQ(GetUserObj().GetPublishWorkRecord(target.workId, found), 1) << target.workId;
    }
  }

  // A fetch that fails answers 0 with an empty list and forgets nothing.
  ASSERT_TRUE(service_.QueueCannedAnswer("/v5/vestrawork/getPublishWorkRecords", 200, "not JSON"));
  std::vector<PublishedWorkRecord> failed = records;
  EXPECT_EQ(GetUserObj().GetPublishWorkRecords(failed, 1, pageCount), 0);
  EXPECT_TRUE(failed.empty());
  PublishedWorkRecord kept;
  EXPECT_EQ(GetUserObj().GetPublishWorkRecord(published.workList[2].workId, kept), 1);
  EXPECT_EQ(kept, published);
}

TEST_F(PublishedWorksTest, TheUnitTestsOfTheClassesAreTheWebClientsAnswer) {
  const std::string classIds = std::to_string(demo::kClasses[0].classId) + "," +
                               std::to_string(demo::kClasses[1].classId);
  std::vector<UnitTestWorkRecord> wanted;
  std::int32_t wantedPages = 0;
  ASSERT_EQ(client_->GetClassUnitTestWorks(wanted, classIds, 1, 10, wantedPages), 1);
  ASSERT_FALSE(wanted.empty()) << "the demo classes have unit tests";

  // What the caller's vector held before is not kept.
  std::vector<UnitTestWorkRecord> tests = {UnitTestWorkRecord{1, 2, "old", 0, 0}};
  std::int32_t pageCount = 0;
  ASSERT_EQ(GetUserObj().GetClassUnitTestWorks(tests, classIds, 1, 10, pageCount), 1);
  EXPECT_EQ(tests, wanted);
  EXPECT_EQ(pageCount, wantedPages);

  ASSERT_TRUE(service_.QueueCannedAnswer("/v2/vestrawork/class_unit_test_works", 200, "not JSON"));
  EXPECT_EQ(GetUserObj().GetClassUnitTestWorks(tests, classIds, 1, 10, pageCount), 0);
  EXPECT_TRUE(tests.empty());
}

}  // namespace
