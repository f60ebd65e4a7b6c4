// The dispatch by work type.
#include "correct/correct_work.h"

#include "correct/correct_codes.h"
#include "records/do_work_record.h"
#include "correct/unit_test_correct.h"
#include "correct/work_correct.h"

int CorrectWork(DoWorkRecord* record) {
  if (!record) return kCorrectRecordUnusable;
  int code = kCorrectNotHandled;
  switch (record->nModuleId) {
    case kModuleUnitTest: code = CorrectUnitTest(record); break;
    case kModuleListenSpeak: code = CorrectListenSpeak(record); break;
    case kModuleFollowRead: code = CorrectFollowRead(record); break;
    case kModuleOnlineAnswer: code = CorrectOnlineAnswer(record); break;
    case kModuleVideoExplain: code = CorrectVideoExplain(record); break;
    default: break;
  }
  record->nCorrectCode = code;
  return code;
}
