// Video-work and work-content operations of the service client, for the
// mastery-rate panel of the report page: which video works and self-study
// resources a class worked on, the students' first scores, their answer
// items with how often each was learnt, the resources of a published work
// and the order of a paper's questions. No log lines, no cache, no offline
// road: offline they fail at the transport.
#include "service/web_api_video.h"

#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_url.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"

namespace webapi {
namespace {

// "data" of this family: null lists nothing.
template <typename Record, typename ReadElement>
bool ReadVideoFamilyAnswer(std::string_view answer, std::vector<Record>& out, ReadElement read) {
  // Success follows the "msg" rule here, as in ReadSubscribeServiceAnswer.
  ServiceAnswer reply = ServiceAnswer::Read(answer, SuccessRule::kMsgOnly);
  const Json::Value* data = reply.RequireData();
  // No usable "data" (as RequireData reports) fails and leaves out untouched.
  if (!data) return false;
  // A null "data" is an empty result: true, with nothing appended. Any other value is left to
  // AppendEachElement.
  return data->isNull() || AppendEachElement(*data, out, read);
}

// A nested list that may be left out or null.
template <typename Record, typename ReadElement>
bool ReadOptionalList(const JsonFields& fields, std::string_view key, std::vector<Record>& out, ReadElement read) {
  // A missing member and a null one are both read as an empty list and give true.
  const Json::Value* list = fields.Find(key);
  return !list || list->isNull() || AppendEachElement(*list, out, read);
}

// In this family ids such as versionId and packageId are read as text, not numbers.
bool ReadSelfLearnRecord(const Json::Value& element, VideoSelfLearnRecord& record) {
  JsonFields fields(element);
  record.versionId = fields.Text("versionId");
  record.resourceName = fields.Text("resourceName");
  record.packageId = fields.Text("packageId");
  record.cId = fields.Text("cId");
  return fields.ok();
}

// userId is text here, whereas the class report reads it as an int. The score is read as a double
// and narrowed to float.
bool ReadFirstScore(const Json::Value& element, UserFirstScoreRecord& score) {
  JsonFields fields(element);
  score.userId = fields.Text("userId");
  score.userName = fields.Text("userName");
  score.actualScore = static_cast<float>(fields.Double("actualScore"));
  return fields.ok();
}

bool ReadLearnRecord(const Json::Value& element, LearnRecordEntry& entry) {
  JsonFields fields(element);
  // One entry of an answer item's history: how many times, and of which type.
  entry.count = fields.Int("count");
  entry.type = fields.Int("type");
  return fields.ok();
}

bool ReadAnswerItem(const Json::Value& element, VideoWorkAnswerItem& item) {
  JsonFields fields(element);
  item.versionId = fields.Text("versionId");
  item.masteredStatus = fields.Int("masteredStatus");
  item.learnCount = fields.Int("learnCount");
  // The nested list under "learnRecods" is read only once the item's own fields have read. A bad
  // entry there fails the item, its student and the whole answer.
  return fields.ok() && ReadOptionalList(fields, "learnRecods", item.learnRecods, ReadLearnRecord);
}

bool ReadStudentAnswers(const Json::Value& element, UserVideoAnswersRecord& record) {
  JsonFields fields(element);
  record.userId = fields.Text("userId");
  record.userName = fields.Text("userName");
  record.actualScore = static_cast<float>(fields.Double("actualScore"));
  // Each student's "userAnswers" may be missing or null. A malformed item fails the student and
  // with it the whole answer.
  return fields.ok() && ReadOptionalList(fields, "userAnswers", record.userAnswers, ReadAnswerItem);
}

bool ReadPublishRecord(const Json::Value& element, VideoWorkPublishRecord& work) {
  JsonFields fields(element);
  // A published video work is just its id and name.
  work.workId = fields.Text("workId");
  work.workName = fields.Text("workName");
  return fields.ok();
}

bool ReadWorkContent(const Json::Value& element, WorkContentRecord& content) {
  JsonFields fields(element);
  // Every member of a work content, moduleId included, is read as text.
  content.packageId = fields.Text("packageId");
  content.cId = fields.Text("cId");
  content.moduleId = fields.Text("moduleId");
  content.versionId = fields.Text("versionId");
  content.parentVersionId = fields.Text("parentVersionId");
  content.resourceType = fields.Text("resourceType");
  content.resourceName = fields.Text("resourceName");
  return fields.ok();
}

bool ReadOrderItem(const Json::Value& element, ExaminationOrderItem& item) {
  JsonFields fields(element);
  item.versionId = fields.Text("versionId");
  item.questionId = fields.Text("questionId");
  // orderNo is the only numeric member of an order item.
  item.orderNo = fields.Int("orderNo");
  return fields.ok();
}

// Every call of the family but the examination order goes to the work host
// and names the brand first.
ServiceUrl VideoWorkUrl(std::string_view path, const ZWebApiObj& client) {
  // The caller's authentication query comes first, then brandId, so every later Add follows the
  // brand.
  ServiceUrl url(WorkHost(), path, client.GetAuthQuery());
  url.Add("brandId", BrandId());
  return url;
}

}  // namespace

bool ReadVideoSelfLearnRecordsAnswer(std::string_view answer, std::vector<VideoSelfLearnRecord>& records) {
  // All six readers share the same rule: the "msg" success check, null "data" as empty, and
  // appending to the caller's list.
  return ReadVideoFamilyAnswer(answer, records, ReadSelfLearnRecord);
}

bool ReadFirstScoreAnswer(std::string_view answer, std::vector<UserFirstScoreRecord>& scores) {
  // Used by both first-score operations, the self-learning one and the published-work one, which
  // differ only in their queries.
  return ReadVideoFamilyAnswer(answer, scores, ReadFirstScore);
}

bool ReadVideoAnswersAnswer(std::string_view answer, std::vector<UserVideoAnswersRecord>& answers) {
  // Shared by the self-learning answers and the published-work answers, both read per student
  // through ReadStudentAnswers.
  return ReadVideoFamilyAnswer(answer, answers, ReadStudentAnswers);
}

bool ReadVideoPublishRecordsAnswer(std::string_view answer, std::vector<VideoWorkPublishRecord>& works) {
  return ReadVideoFamilyAnswer(answer, works, ReadPublishRecord);
}

bool ReadWorkContentsAnswer(std::string_view answer, std::vector<WorkContentRecord>& contents) {
  return ReadVideoFamilyAnswer(answer, contents, ReadWorkContent);
}

bool ReadExaminationOrderAnswer(std::string_view answer, std::vector<ExaminationOrderItem>& order) {
  return ReadVideoFamilyAnswer(answer, order, ReadOrderItem);
}

}  // namespace webapi

int ZWebApiObj::GetVideoWorkSelfLearnRecords(const std::string& classId, std::vector<VideoSelfLearnRecord>& records) {
  // Each operation here returns 1 when its answer reads and 0 otherwise, with no log line written.
  std::string url =
      webapi::VideoWorkUrl("/v5/vestrawork/getVideoWorkSelfLearnRecords?", *this).Add("classId", classId).str();
  // An empty or failed transport answer goes to the reader like any body and gives 0.
  return webapi::ReadVideoSelfLearnRecordsAnswer(webapi::HttpGet(url), records) ? 1 : 0;
}

int ZWebApiObj::GetFirstVideoWorkLearnSelfScore(const std::string& classId, const std::string& versionId,
                                                const std::string& packageId, const std::string& cId,
                                                std::vector<UserFirstScoreRecord>& scores) {
  // The query's key is "cid"; the answers' member is "cId".
  std::string url = webapi::VideoWorkUrl("/v5/vestrawork/getFirstVideoWorkLearnSelfScore?", *this)
                        .Add("classId", classId)
                        .Add("versionId", versionId)
                        .Add("packageId", packageId)
                        .Add("cid", cId)
                        .str();
  return webapi::ReadFirstScoreAnswer(webapi::HttpGet(url), scores) ? 1 : 0;
}

int ZWebApiObj::GetSelfLearnVideoWorkAnswers(const std::string& classId, const std::string& versionId,
                                             const std::string& packageId, const std::string& cId,
                                             std::vector<UserVideoAnswersRecord>& answers) {
  std::string url = webapi::VideoWorkUrl("/v5/vestrawork/getSelfLearnVideoWorkAnswers?", *this)
                        .Add("classId", classId)
                        .Add("versionId", versionId)
                        .Add("packageId", packageId)
                        .Add("cid", cId)
                        .str();
  // The same five query keys as the first-score call, including "cid", but it reads whole answer
  // lists instead of scores.
  return webapi::ReadVideoAnswersAnswer(webapi::HttpGet(url), answers) ? 1 : 0;
}

int ZWebApiObj::GetVideoWorkPublishRecords(const std::string& classId, std::vector<VideoWorkPublishRecord>& works) {
  std::string url =
      webapi::VideoWorkUrl("/v5/vestrawork/getVideoWorkPublishRecords?", *this).Add("classId", classId).str();
  return webapi::ReadVideoPublishRecordsAnswer(webapi::HttpGet(url), works) ? 1 : 0;
}

int ZWebApiObj::GetWorkContents(const std::string& workId, std::vector<WorkContentRecord>& contents) {
  std::string url = webapi::VideoWorkUrl("/v5/vestrawork/getWorkContents?", *this).Add("workId", workId).str();
  return webapi::ReadWorkContentsAnswer(webapi::HttpGet(url), contents) ? 1 : 0;
}

// The query names a published work and one of its resources. The scores come back in the same
// shape as the self-learning first scores.
int ZWebApiObj::GetFirstWorkScore(const std::string& workId, const std::string& versionId,
                                  const std::string& parentVersionId, const std::string& resourceType,
                                  std::vector<UserFirstScoreRecord>& scores) {
  std::string url = webapi::VideoWorkUrl("/v5/vestrawork/getFirstWorkScore?", *this)
                        .Add("workId", workId)
                        .Add("versionId", versionId)
                        .Add("parentVersionId", parentVersionId)
                        .Add("resourceType", resourceType)
                        .str();
  return webapi::ReadFirstScoreAnswer(webapi::HttpGet(url), scores) ? 1 : 0;
}

int ZWebApiObj::GetUserVideoWorkAnswers(const std::string& workId, const std::string& versionId,
                                        std::vector<UserVideoAnswersRecord>& answers) {
  // A published work's answers, named only by workId and versionId, without class or package.
  std::string url = webapi::VideoWorkUrl("/v5/vestrawork/getUserVideoWorkAnswers?", *this)
                        .Add("workId", workId)
                        .Add("versionId", versionId)
                        .str();
  return webapi::ReadVideoAnswersAnswer(webapi::HttpGet(url), answers) ? 1 : 0;
}

int ZWebApiObj::GetExaminationOrder(const std::string& versionId, std::vector<ExaminationOrderItem>& order) {
  // A package call: the message host, and no brand.
  std::string url = webapi::ServiceUrl(webapi::MessageHost(), "/v1/package/examinationOrder?", GetAuthQuery())
                        .Add("versionId", versionId)
                        .str();
  // Although it goes to another host, the answer is read with the same family rule as the video
  // calls.
  return webapi::ReadExaminationOrderAnswer(webapi::HttpGet(url), order) ? 1 : 0;
}
