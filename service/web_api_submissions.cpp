// The submission lists of the collecting operations: one DoWorkRecord per
// element, read the same way for published homework, unit tests and
// self-study apart from the members SubmissionKind names. Kept apart from
// the operations, which only pass the caller's list through.
#include "records/do_work_record.h"
#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/web_api_homework.h"

namespace webapi {
namespace {

bool ReadSubmission(const Json::Value& element, const SubmissionKind& kind, DoWorkRecord& work) {
  JsonFields fields(element);
  work.nUserId = fields.Int("userId");
  work.nModuleId = fields.Int("moduleId");
  work.nWorkStatus = fields.Int("workStatus");
  work.nSubmitDate = fields.Int("submitDate");
  work.nWorkLong = fields.Int("workLong");
  work.nSubmitCount = fields.Int("submitCount");
  if (kind.readsCodeId) work.nCodeId = fields.Int("codeId");
  work.fActualScore = static_cast<float>(fields.Double("actualScore"));
  work.strDoWorkId = fields.Text("doWorkId");
  work.strUserName = fields.Text("userName");
  work.strPackageId = kind.packageIdIsNumber ? std::to_string(fields.Int("packageId")) : fields.Text("packageId");
  work.strCId = fields.Text("cId");
  work.strVersionId = fields.Text("versionId");
  work.strResourceName = fields.Text("resourceName");
  work.strParentVersionId = fields.Text("parentVersionId");
  work.strResourceType = fields.Text("resourceType");
  work.strWorkId = fields.Text("workId");
  work.strDoWorkPackageUrl = fields.Text("doWorkPackageUrl");
  work.strCommentContent = fields.Text("commentContent");
  work.eWorkType = kind.workType;
  if (kind.workType != kWorkTypeMyJob) work.nClassID = kind.classId;
  return fields.ok();
}

}  // namespace

bool ReadSubmitWorksAnswer(std::string_view answer, const SubmissionKind& kind, std::vector<DoWorkRecord>& works) {
  return ReadDataArray(answer, works, [&kind](const Json::Value& element, DoWorkRecord& work) {
    return ReadSubmission(element, kind, work);
  });
}

}  // namespace webapi
