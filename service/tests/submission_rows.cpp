// Rows of the submissions an operation appended; see submission_rows.h.
#include "service/tests/submission_rows.h"

#include <cstdio>

#include "records/do_work_record.h"

namespace service_test {

// Runs an operation on a submission list, either empty or seeded with one record that has only its
// doWorkId set, and keeps the operation's return value. Every record left in the list afterwards,
// the seeded one included, is turned into a row of 21 texts in the column order that
// submission_rows.h gives.
SubmissionCall CallForSubmissions(const std::function<int(std::vector<DoWorkRecord>&)>& call, bool withEarlier) {
  std::vector<DoWorkRecord> works;
  if (withEarlier) {
    works.emplace_back();
    works.back().strDoWorkId = "已有的提交";
  }
  SubmissionCall outcome;
  outcome.result = call(works);
  for (const DoWorkRecord& work : works) {
    char score[32];
    std::snprintf(score, sizeof score, "%g", static_cast<double>(work.fActualScore));
    outcome.rows.push_back({work.strDoWorkId, std::to_string(work.nUserId), work.strUserName,
                            std::to_string(work.nModuleId), work.strPackageId, work.strCId, work.strVersionId,
                            work.strResourceName, work.strParentVersionId, work.strResourceType, work.strWorkId,
                            std::to_string(work.nWorkStatus), std::to_string(work.nSubmitDate),
                            std::to_string(work.nWorkLong), std::to_string(work.nSubmitCount), score,
                            work.strCommentContent, work.strDoWorkPackageUrl, std::to_string(work.eWorkType),
                            std::to_string(work.nClassID), std::to_string(work.nCodeId)});
  }
  return outcome;
}

}  // namespace service_test
