// Homework operations of the service client: publishing a homework; the
// pages of homework the teacher published, of the classes' unit tests and
// self-study books; the receivers of a homework and the submissions to a
// homework, a unit test or a self-study chapter; the counts of submissions
// that arrived since the teacher last collected. The lists and submissions
// are cached in the work-records database and read from it offline; the
// counts have no cache and, offline, fail without asking. Publishing is
// neither logged nor cached.
#include "service/web_api_homework.h"

#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/json_text.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/service_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "service/web_api_text.h"
#include "shell/helpers_text.h"
#include "store/work_records_db.h"

namespace webapi {
namespace {

// The service pages the published homework by ten, whatever the caller shows.
constexpr long kPublishedPageSize = 10;

// The work types of DoWorkRecord (correct/do_work_record.h, not included
// here: the operations only pass the caller's list through).
constexpr std::int32_t kUnitTestWorkType = 2;
// Used, with kUnitTestWorkType, only to fill the SubmissionKind of the two typed submission reads.
constexpr std::int32_t kAutoLearningWorkType = 3;

// The action text of the count logs. GetAddCount and GetPaperWorkAddCount both log under it.
constexpr char kAddCountAction[] = "获取学生新提交的作业次数";
constexpr char kSelfLearnAddCountAction[] = "自主学习获取学生新提交的作业次数";

// The reading settings a content item carries as a JSON text of its own; a
// text that is not JSON leaves them 0 and fails nothing.
void ReadRequirement(const std::string& text, WorkInfo4& item) {
  // The three settings go into locals and are written only when all three read. A text where one
  // fails leaves all three as the item held them, not only the one that failed.
  std::optional<Json::Value> requirement = ParseJsonText(text);
  if (!requirement || !requirement->isObject()) return;
  JsonFields fields(*requirement);
  std::int32_t readtimes = fields.Int("readtimes");
  std::int32_t speekingtype = fields.Int("speekingtype");
  std::int32_t speed = fields.Int("speed");
  if (!fields.ok()) return;
  item.readtimes = readtimes;
  item.speekingtype = speekingtype;
  item.speed = speed;
}

// packageId arrives as a number and is kept as decimal text: 305 becomes "305". serviceType comes
// from the batch, not the element. It is set, like the reading settings, only after every field
// read. A requirementContent that is not JSON still lets the item read.
bool ReadContentItem(const Json::Value& element, std::int32_t serviceType, WorkInfo4& item) {
  JsonFields fields(element);
  item.moduleId = fields.Int("moduleId");
  item.packageId = std::to_string(fields.Int("packageId"));
  item.cId = fields.Text("cId");
  item.versionId = fields.Text("versionId");
  item.resourceName = fields.Text("resourceName");
  item.parentVersionId = fields.Text("parentVersionId");
  item.resourceType = fields.Text("resourceType");
  item.checkedResource = fields.Text("checkedResource");
  std::string requirement = fields.Text("requirementContent");
  if (!fields.ok()) return false;
  item.serviceType = serviceType;
  ReadRequirement(requirement, item);
  return true;
}

// state starts at 0 for every target, whatever the service sends.
bool ReadTarget(const Json::Value& element, PublishedWorkTarget& target) {
  JsonFields fields(element);
  target.workId = fields.Text("workId");
  target.reviceObject = fields.Text("reviceObject");
  target.classId = DecimalPrefix(fields.Text("classId"));
  target.state = 0;
  return fields.ok();
}

// A list member that may be missing or null (no entries) but is otherwise
// an array.
const Json::Value& ListOrEmpty(const Json::Value* member) {
  // Returns a reference to a function-local static, so the result stays valid after the call. A
  // present member that is no array is passed through as it is.
  static const Json::Value empty(Json::arrayValue);
  return member && !member->isNull() ? *member : empty;
}

// The batch as the cache keeps it: the record's own fields and the content
// items as they were received.
std::string BatchText(const PublishedWorkRecord& record, const Json::Value& contents) {
  // The stored batch repeats the record's own fields and holds the content elements exactly as
  // received. That is what lets the offline road rebuild a page in the service's shape.
  Json::Value batch(Json::objectValue);
  batch["workName"] = record.workName;
  batch["publishUserName"] = record.publishUserName;
  batch["workMessage"] = record.workMessage;
  batch["serviceType"] = record.serviceType;
  batch["batchId"] = record.batchId;
  batch["publishUserId"] = record.publishUserId;
  batch["publishDate"] = record.publishDate;
  batch["effectiveDate"] = record.effectiveDate;
  batch["totalNum"] = record.totalNum;
  batch["workContents"] = contents;
  return CompactJson(batch);
}

// One batch of a page: its own fields, its content items (each stamped with the batch's
// serviceType), its targets, and one cache row per target, keyed by workId, all sharing the batch
// text.
bool ReadPublishedBatch(const Json::Value& element, PublishedWorkRecord& record,
                        std::map<std::string, WorkCacheRow>& rows) {
  JsonFields fields(element);
  record.workName = fields.Text("workName");
  record.publishUserName = fields.Text("publishUserName");
  record.workMessage = fields.Text("workMessage");
  record.serviceType = fields.Int("serviceType");
  record.batchId = fields.Int("batchId");
  record.publishUserId = fields.Int("publishUserId");
  record.publishDate = fields.Int("publishDate");
  record.effectiveDate = fields.Int("effectiveDate");
  record.totalNum = fields.Int("totalNum");
  if (!fields.ok()) return false;

  // A missing or null "workContents" gives a batch without content, not a failure.
  const Json::Value& contents = ListOrEmpty(fields.Find("workContents"));
  const std::int32_t serviceType = record.serviceType;
  if (!AppendEachElement(contents, record.workContents, [serviceType](const Json::Value& item, WorkInfo4& info) {
        return ReadContentItem(item, serviceType, info);
      })) {
    return false;
  }
  const Json::Value& targets = ListOrEmpty(fields.Find("workList"));
  // Targets are appended after any the record already holds in workList.
  if (!AppendEachElement(targets, record.workList, ReadTarget)) return false;

  const std::string batch = BatchText(record, contents);
  // Pairs targets[i] with record.workList[i], so it relies on workList having started empty for
  // this batch.
  for (Json::ArrayIndex i = 0; i < targets.size(); ++i) {
    WorkCacheRow row;
    row.json = batch;
    row.workInfo = CompactJson(targets[i]);
    // Every target's row takes the batch's publishDate as its create time.
    row.createTime = record.publishDate;
    row.batchId = record.batchId;
    rows.emplace(record.workList[i].workId, std::move(row));  // the first row of a work id stays
  }
  return true;
}

bool ReadUnitTest(const Json::Value& element, UnitTestWorkRecord& test) {
  JsonFields fields(element);
  test.codeId = fields.Int("codeId");
  test.classId = DecimalPrefix(fields.Text("classId"));
  test.resourceName = fields.Text("resourceName");
  return fields.ok();
}

// classIds stays text. It is copied into the book's cache row later.
bool ReadBook(const Json::Value& element, ServiceProductRecord& book) {
  JsonFields fields(element);
  book.productId = fields.Int("productId");
  book.productName = fields.Text("productName");
  book.cover = fields.Text("cover");
  book.classIds = fields.Text("classIds");
  return fields.ok();
}

// The page object of the unit-test and book lists: its "pageList" once
// the page count was taken (also when the list then proves null).
const Json::Value* PageListOf(ServiceAnswer& reply, std::int32_t& pageCount) {
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isObject()) return nullptr;
  const Json::Value* countValue = FindMember(*data, "pageCount");
  // A missing "pageCount" counts as 0. One that is present but not an int32 fails before pageCount
  // is touched.
  std::optional<std::int32_t> count = countValue ? ToInt32(*countValue) : std::int32_t{0};
  if (!count) return nullptr;
  pageCount = *count;
  const Json::Value* pageList = FindMember(*data, "pageList");
  // pageCount is already written when the list then proves missing or null, so the caller's count
  // can change on a failed read.
  return pageList && !pageList->isNull() ? pageList : nullptr;
}

// state is reset to 0 for every member.
bool ReadWorkMember(const Json::Value& element, WorkMemberRecord& member) {
  JsonFields fields(element);
  member.userName = fields.Text("userName");
  member.userId = DecimalPrefix(fields.Text("userId"));
  member.state = 0;
  return fields.ok();
}

bool ReadChapterCount(const Json::Value& element, SelfLearnAddCount& count) {
  JsonFields fields(element);
  count.addCount = fields.Int("addCount");
  count.cId = fields.Text("cId");
  return fields.ok();
}

// The counts: logged request, nothing at all offline, logged answer.
std::string CountGet(const std::string& url, std::string_view action) {
  const LogAction log{ServiceLog::kUser, action};
  LogRequest(log, url);
  // Offline, the empty text goes to the reader and no answer line is logged, since nothing came.
  if (IsOffline()) return {};
  std::string answer = HttpGet(url);
  LogAnswer(log, answer);
  return answer;
}

}  // namespace

// Success is decided by "errcode" alone, and "ret" is not read.
bool ReadPublishWorkAnswer(std::string_view answer, std::string& message) {
  std::optional<Json::Value> root = ParseJsonText(answer);
  // Only an object can say whether the homework was taken; a bare null,
  // number or text says nothing and is no success.
  if (!root || !root->isObject()) {
    message = kPublishFailedText;
    return false;
  }
  const Json::Value* errcode = FindMember(*root, "errcode");
  // A missing errcode counts as 0, so {} is taken as a published homework.
  std::optional<std::int32_t> code = errcode ? ToInt32(*errcode) : std::int32_t{0};
  if (code && *code == 0) {
    message = kPublishSucceededText;
    return true;
  }
  // A code that is no number is a refusal like any other non-zero one.
  const Json::Value* msg = FindMember(*root, "msg");
  // On refusal the message is the service's "msg", or empty when it is missing or ToText cannot
  // read it. For example, {"errcode":5} gives false with an empty message.
  std::optional<std::string> text = msg ? ToText(*msg) : std::nullopt;
  message = text.value_or(std::string());
  return false;
}

// Unlike PageListOf, the list is checked before the page count. pageCount, the records and the
// rows are written only after every batch read, so a failed page leaves all three outputs as they
// were.
bool ReadPublishWorkRecordsAnswer(std::string_view answer, std::vector<PublishedWorkRecord>& records,
                                  std::int32_t& pageCount, std::map<std::string, WorkCacheRow>& rows) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isObject()) return false;
  const Json::Value* pageList = FindMember(*data, "pageList");
  if (!pageList || pageList->isNull()) return false;
  const Json::Value* countValue = FindMember(*data, "pageCount");
  std::optional<std::int32_t> count = countValue ? ToInt32(*countValue) : std::int32_t{0};
  if (!count) return false;

  std::map<std::string, WorkCacheRow> pageRows;
  std::vector<PublishedWorkRecord> read;
  if (!AppendEachElement(*pageList, read, [&pageRows](const Json::Value& element, PublishedWorkRecord& record) {
        return ReadPublishedBatch(element, record, pageRows);
      })) {
    return false;
  }
  pageCount = *count;
  records.insert(records.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  // merge moves only the keys rows lacks. A work id already there keeps the earlier row, and the
  // newer duplicate stays behind in pageRows.
  rows.merge(pageRows);
  return true;
}

// pageCount may already be updated by PageListOf when the read then fails. The tests and rows are
// touched only once every test read.
bool ReadClassUnitTestWorksAnswer(std::string_view answer, std::vector<UnitTestWorkRecord>& tests,
                                  std::int32_t& pageCount, std::map<std::string, WorkCacheRow>& rows) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* pageList = PageListOf(reply, pageCount);
  std::vector<UnitTestWorkRecord> read;
  if (!pageList || !AppendEachElement(*pageList, read, ReadUnitTest)) return false;
  // read is local and started empty, so read[i] is the record of element i. emplace keeps an
  // existing code-class key: the same test seen twice keeps its first row.
  for (Json::ArrayIndex i = 0; i < pageList->size(); ++i) {
    WorkCacheRow row;
    row.json = CompactJson((*pageList)[i]);
    rows.emplace(MakeCodeClassKey(read[i].codeId, read[i].classId), std::move(row));
  }
  tests.insert(tests.end(), read.begin(), read.end());
  return true;
}

// Unlike the other pages, the rows form a vector with no key. Every book gets a row, and a product
// listed twice is stored twice. The row keeps classIds and productId beside the raw element.
bool ReadSelfLearnBooksAnswer(std::string_view answer, std::vector<ServiceProductRecord>& books,
                              std::int32_t& pageCount, std::vector<WorkCacheRow>& rows) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* pageList = PageListOf(reply, pageCount);
  std::vector<ServiceProductRecord> read;
  if (!pageList || !AppendEachElement(*pageList, read, ReadBook)) return false;
  for (Json::ArrayIndex i = 0; i < pageList->size(); ++i) {
    WorkCacheRow row;
    row.json = CompactJson((*pageList)[i]);
    row.classIds = read[i].classIds;
    row.productId = read[i].productId;
    rows.push_back(std::move(row));
  }
  books.insert(books.end(), read.begin(), read.end());
  return true;
}

bool ReadWorkMembersAnswer(std::string_view answer, std::vector<WorkMemberRecord>& members) {
  return ReadDataArray(answer, members, ReadWorkMember);
}

// count is written only on success: a data of 3 sets it to 3, and one that ToInt32 rejects keeps
// the caller's value.
bool ReadAddCountAnswer(std::string_view answer, std::int32_t& count) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data) return false;
  std::optional<std::int32_t> value = ToInt32(*data);
  if (!value) return false;
  count = *value;
  return true;
}

bool ReadSelfLearnAddCountAnswer(std::string_view answer, std::vector<SelfLearnAddCount>& counts) {
  return ReadDataArray(answer, counts, ReadChapterCount);
}

}  // namespace webapi

// The publish text is posted as given, with no extra headers. The message carries the result text
// either way.
bool ZWebApiObj::PublishWork(const std::string& publishText, std::string& message) {
  std::string url = webapi::WorkUrl("/v1/vestrawork/publish_work?", *this).str();
  return webapi::ReadPublishWorkAnswer(webapi::HttpPost(url, "", &publishText), message);
}

int ZWebApiObj::GetPublishWorkRecords(std::vector<PublishedWorkRecord>& records, std::int32_t page,
                                      std::int32_t& pageCount) {
  std::string url = webapi::WorkUrl("/v5/vestrawork/getPublishWorkRecords?", *this)
                        .Add("brandId", webapi::BrandId())
                        .Add("page", page)
                        .Add("pageSize", webapi::kPublishedPageSize)
                        .str();
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "查询我布置的作业:" + url);
  // Offline the cache rebuilds the page in the service's shape, so the one
  // reader serves both roads; it also tells the page count.
  const bool offline = webapi::IsOffline();
  // Offline, LoadMyFixUpJobPage also sets pageCount. The reader then overwrites it with the
  // rebuilt page's own count once the page reads. The page size sent is always kPublishedPageSize,
  // whatever the caller shows.
  std::string answer = offline ? LoadMyFixUpJobPage(page, pageCount) : webapi::HttpGet(url);
  webapi::WriteServiceLog(webapi::ServiceLog::kUser, "查询作业列表JSON:" + answer);
  std::map<std::string, WorkCacheRow> rows;
  if (!webapi::ReadPublishWorkRecordsAnswer(answer, records, pageCount, rows)) return 0;
  // Rows are saved only for an online page that read in full. An offline page is never written
  // back.
  if (!offline) SaveMyFixUpJob(WorkRecordsDb(), rows);
  return 1;
}

int ZWebApiObj::GetClassUnitTestWorks(std::vector<UnitTestWorkRecord>& tests, const std::string& classIds,
                                      std::int32_t page, std::int32_t pageSize, std::int32_t& pageCount) {
  std::string url = webapi::WorkUrl("/v2/vestrawork/class_unit_test_works?", *this)
                        .Add("classIds", classIds)
                        .Add("brandId", webapi::BrandId())
                        .Add("page", page)
                        .Add("pageSize", pageSize)
                        .str();
  const webapi::LogAction log{webapi::ServiceLog::kUser, "查询单元测试作业"};
  webapi::LogRequest(log, url);
  const bool offline = webapi::IsOffline();
  // pageSize goes both to the service and to the offline page load, so both roads cut pages alike.
  std::string answer = offline ? LoadUnitTestJobPage(page, pageSize, pageCount) : webapi::HttpGet(url);
  webapi::LogAnswer(log, answer);
  std::map<std::string, WorkCacheRow> rows;
  if (!webapi::ReadClassUnitTestWorksAnswer(answer, tests, pageCount, rows)) return 0;
  if (!offline) SaveUnitTestJob(WorkRecordsDb(), rows);
  return 1;
}

int ZWebApiObj::GetSelfLearnBooks(std::vector<ServiceProductRecord>& books, const std::string& classIds,
                                  std::int32_t page, std::int32_t pageSize, std::int32_t& pageCount) {
  std::string url = webapi::WorkUrl("/v5/vestrawork/getSelfLearnBooks?", *this)
                        .Add("brandId", webapi::BrandId())
                        .Add("classIds", classIds)
                        .Add("page", page)
                        .Add("pageSize", pageSize)
                        .str();
  const webapi::LogAction log{webapi::ServiceLog::kUser, "查询自主练习作业"};
  webapi::LogRequest(log, url);
  const bool offline = webapi::IsOffline();
  std::string answer =
      offline ? LoadAutoLearningBooksPage(classIds, page, pageSize, pageCount) : webapi::HttpGet(url);
  webapi::LogAnswer(log, answer);
  std::vector<WorkCacheRow> rows;
  if (!webapi::ReadSelfLearnBooksAnswer(answer, books, pageCount, rows)) return 0;
  // SaveAutoLearningBooks takes no database handle, unlike the other saves here.
  if (!offline) SaveAutoLearningBooks(rows);
  return 1;
}

int ZWebApiObj::GetStudentUnitTestWorks(std::int32_t classId, std::int32_t codeId, std::vector<DoWorkRecord>& works) {
  // The single classId fills the "classIds" parameter.
  std::string url = webapi::WorkUrl("/v2/vestrawork/student_unit_test_works?", *this)
                        .Add("classIds", classId)
                        .Add("codeId", codeId)
                        .str();
  const webapi::LogAction log{webapi::ServiceLog::kUser, "收取学生提交的单元测试作业"};
  webapi::LogRequest(log, url);
  const bool offline = webapi::IsOffline();
  std::string answer = offline ? LoadUnitTestSubmitWorks(classId, codeId) : webapi::HttpGet(url);
  webapi::LogAnswer(log, answer);
  // The three submission reads share ReadSubmitWorksAnswer and differ only in the SubmissionKind.
  // This one passes the unit-test type and class with the first flag set, self-study passes its
  // type with the second, and a homework passes a default kind.
  const webapi::SubmissionKind kind{webapi::kUnitTestWorkType, classId, true, false};
  if (!webapi::ReadSubmitWorksAnswer(answer, kind, works)) return 0;
  // The cache keeps the whole answer as wide text, keyed by class and code, and the offline road
  // reads it back through the same reader.
  if (!offline) SaveUnitTestSubmitWorks(WorkRecordsDb(), classId, codeId, webapi::Utf8JsonToWString(answer));
  return 1;
}

int ZWebApiObj::GetSelfLearnWorks(std::int32_t classId, const std::string& chapterId, std::int32_t packageId,
                                  std::vector<DoWorkRecord>& works) {
  // The service spells the chapter key "cid" here, "cId" in its answers.
  std::string url = webapi::WorkUrl("/v5/vestrawork/getSelfLearnWorks?", *this)
                        .Add("brandId", webapi::BrandId())
                        .Add("classId", classId)
                        .Add("cid", chapterId)
                        .Add("packageId", packageId)
                        .str();
  const webapi::LogAction log{webapi::ServiceLog::kUser, "收取学生提交的自主练习作业"};
  webapi::LogRequest(log, url);
  const bool offline = webapi::IsOffline();
  std::string answer = offline ? LoadAutoLearningSubmitWorks(classId, chapterId, packageId) : webapi::HttpGet(url);
  webapi::LogAnswer(log, answer);
  const webapi::SubmissionKind kind{webapi::kAutoLearningWorkType, classId, false, true};
  if (!webapi::ReadSubmitWorksAnswer(answer, kind, works)) return 0;
  if (!offline) SaveAutoLearningSubmitWorks(classId, chapterId, packageId, webapi::Utf8JsonToWString(answer));
  return 1;
}

int ZWebApiObj::GetStudentSubmitWorks(const std::string& workId, std::vector<DoWorkRecord>& works) {
  std::string url = webapi::WorkUrl("/v2/vestrawork/get_student_submit_works?", *this).Add("workId", workId).str();
  const webapi::LogAction log{webapi::ServiceLog::kUser, "收取学生提交的作业"};
  webapi::LogRequest(log, url);
  const bool offline = webapi::IsOffline();
  std::string answer = offline ? LoadStudentSubmitWorks(workId) : webapi::HttpGet(url);
  webapi::LogAnswer(log, answer);
  // A homework's submissions carry no type or class, so the default kind is passed.
  if (!webapi::ReadSubmitWorksAnswer(answer, webapi::SubmissionKind{}, works)) return 0;
  if (!offline) SaveStudentSubmitWorks(WorkRecordsDb(), workId, webapi::Utf8JsonToWString(answer));
  return 1;
}

int ZWebApiObj::GetWorkMembers(const std::string& workId, std::vector<WorkMemberRecord>& members) {
  std::string url = webapi::WorkUrl("/v2/vestrawork/work_members?", *this).Add("workId", workId).str();
  const webapi::LogAction log{webapi::ServiceLog::kUser, "获取作业接收对象"};
  webapi::LogRequest(log, url);
  const bool offline = webapi::IsOffline();
  std::string answer = offline ? LoadWorkMembers(workId) : webapi::HttpGet(url);
  webapi::LogAnswer(log, answer);
  if (!webapi::ReadWorkMembersAnswer(answer, members)) return 0;
  // The members' answer is cached whole per work id, only after it read.
  if (!offline) SaveWorkMembers(WorkRecordsDb(), workId, webapi::Utf8JsonToWString(answer));
  return 1;
}

int ZWebApiObj::GetAddCount(const std::string& workId, const std::string& lastDate, std::int32_t& count) {
  // The date's blank is percent-encoded with every other value: the wire
  // takes no raw blank in a query.
  std::string url = webapi::WorkUrl("/v5/vestrawork/getAddCount?", *this)
                        .Add("workId", workId)
                        .Add("lastDate", lastDate)
                        .str();
  // Returns 1 only when an online answer gave an int32 "data". Offline it never asks.
  return webapi::ReadAddCountAnswer(webapi::CountGet(url, webapi::kAddCountAction), count) ? 1 : 0;
}

int ZWebApiObj::GetPaperWorkAddCount(std::int32_t codeId, std::int32_t classId, const std::string& lastDate,
                                     std::int32_t& count) {
  std::string url = webapi::WorkUrl("/v5/vestrawork/getPaperWorkAddCount?", *this)
                        .Add("codeId", codeId)
                        .Add("classId", classId)
                        .Add("lastDate", lastDate)
                        .Add("brandId", webapi::BrandId())
                        .str();
  // Takes the same action text and reader as GetAddCount. Only the URL differs, adding codeId,
  // classId and brandId.
  return webapi::ReadAddCountAnswer(webapi::CountGet(url, webapi::kAddCountAction), count) ? 1 : 0;
}

int ZWebApiObj::GetSelfLearnAddCount(std::int32_t packageId, std::int32_t classId, const std::string& lastDate,
                                     std::vector<SelfLearnAddCount>& counts) {
  std::string url = webapi::WorkUrl("/v5/vestrawork/getSelfLearnAddCount?", *this)
                        .Add("brandId", webapi::BrandId())
                        .Add("packageId", packageId)
                        .Add("classId", classId)
                        .Add("lastDate", lastDate)
                        .str();
  // The answer is a list of counts per chapter, each with its cId. It is appended to counts, which
  // is not cleared.
  std::string answer = webapi::CountGet(url, webapi::kSelfLearnAddCountAction);
  return webapi::ReadSelfLearnAddCountAnswer(answer, counts) ? 1 : 0;
}
