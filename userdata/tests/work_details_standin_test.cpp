// The user object's published homework against the stand-in service: a
// homework published to the teacher's three classes is fetched through
// ZUserObj::GetPublishWorkRecords and can then be found under the work id of
// each class; a failed fetch empties the caller's list and keeps what was
// stored.
#include <json/value.h>

#include <string>
#include <vector>

#include "service/json_text.h"
#include "userdata/tests/user_obj_login_support.h"
#include "userdata/work_records_db.h"

namespace {

namespace demo = standin::demo;

// A homework as the assignment wizard publishes it, to the given classes.
std::string PublishBody(const std::string& workName, const std::vector<demo::DemoClass>& classes) {
  Json::Value body(Json::objectValue);
  body["brandId"] = 556353970;
  body["workName"] = workName;
  body["workType"] = demo::kSubscribedServiceId;
  body["completeDate"] = Json::Int64(1893456000);  // 2030-01-01
  body["workMessageType"] = 1;
  body["workMessage"] = "";
  body["subjectId"] = 3;
  body["sourceType"] = "100115";
  body["publishType"] = 1;
  for (const demo::DemoClass& target : classes) {
    Json::Value item(Json::objectValue);
    item["key"] = std::to_string(target.classId);
    item["value"] = target.name;
    body["classList"].append(item);
  }
  Json::Value content(Json::objectValue);
  content["packageId"] = "3058";
  content["cId"] = "30585";
  content["moduleId"] = 15;
  content["parentVersionId"] = "v3058";
  content["resourceName"] = "Unit 5 听说训练";
  content["resourceType"] = "4c1e7a52-0b6f-4f0e-9b2d-1a6e8f3c5d01";
  content["versionId"] = "v3058-51";
  content["checkedResource"] = "";
  content["requirementContent"] = "{\"readtimes\":1,\"speekingtype\":1}";
  body["contents"].append(content);
  return webapi::CompactJson(body);
}

class PublishedWorksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    signin_test::LoadLinkedBrand();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    client_ = &signin_test::FreshClient();
    TokenRecord token;
    ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "success");
    sUserInfo info;
    info.userId = demo::kTeacherUserId;
    GetUserObj().SetUserInfo(info);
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

}  // namespace
