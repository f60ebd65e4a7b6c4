// The submissions an operation appended, as rows of texts that a test
// compares with the stand-in's own tables. Kept in a source of its own so
// the test of the operations needs the submission record only through it.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct DoWorkRecord;

namespace service_test {

using SubmissionRows = std::vector<std::vector<std::string>>;

struct SubmissionCall {
  int result = 0;
  // One row per record of the list after the call: doWorkId, userId,
  // userName, moduleId, packageId, cId, versionId, resourceName,
  // parentVersionId, resourceType, workId, workStatus, submitDate,
  // workLong, submitCount, actualScore (%g), commentContent, package URL,
  // then eWorkType, nClassID, nCodeId.
  SubmissionRows rows;
};

// Runs call on a list that holds one earlier record (doWorkId "已有的提交")
// when withEarlier is set, else on an empty list.
SubmissionCall CallForSubmissions(const std::function<int(std::vector<DoWorkRecord>&)>& call, bool withEarlier);

}  // namespace service_test
