// The correction drive of the collection jobs, the re-correction of work
// already on disk, and the store of correction results.
#include "shell/helpers_data_paths.h"
#include "userdata/user_obj.h"
#include "userdata/work_records_db.h"

bool ZUserObj::SaveCorrectResult(const DoWorkRecord& record, const std::string& key) {
  switch (record.eWorkType) {
    case kWorkTypeMyJob:
      return SaveMyFixUpJobCorrectResult(WorkRecordsDb(), record.strDoWorkId, key, record.GetVersionId(),
                                         record.ToJson(), record.bIsValide);
    case kWorkTypeUnitTest:
      return SaveUnitTestCorrectResult(WorkRecordsDb(), record.strDoWorkId, record.nCodeId, record.nClassID,
                                       record.ToJson(), record.bIsValide);
    case kWorkTypeAutoLearning:
      return SaveAutoLearningCorrectResult(record.strDoWorkId,
                                           MakeWorkKey(record.nClassID, record.strPackageId, record.strCId),
                                           record.ToJson(), record.bIsValide);
    default:
      return false;
  }
}
