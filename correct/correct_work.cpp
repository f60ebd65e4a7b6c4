// The dispatch by work type.
#include "correct/correct_work.h"

#include <utility>

#include "correct/correct_codes.h"
#include "records/do_work_record.h"
#include "correct/unit_test_correct.h"
#include "correct/work_correct.h"

int CorrectWork(DoWorkRecord* record, const CorrectContext& context) {
  if (!record) return kCorrectRecordUnusable;
  // Modules outside the switch keep this code, and it is still written into the record, so
  // nCorrectCode tells why nothing was corrected.
  int code = kCorrectNotHandled;
  switch (record->nModuleId) {
    case kModuleUnitTest: code = CorrectUnitTest(record, context); break;
    case kModuleListenSpeak: code = CorrectListenSpeak(record, context); break;
    case kModuleFollowRead: code = CorrectFollowRead(record, context); break;
    case kModuleOnlineAnswer: code = CorrectOnlineAnswer(record, context); break;
    case kModuleVideoExplain: code = CorrectVideoExplain(record, context); break;
    default: break;
  }
  record->nCorrectCode = code;
  return code;
}

std::function<int(DoWorkRecord*)> CorrectWorkFor(CorrectContext context) {
  // The lambda owns its moved copy of the context, so isOffline is asked anew at every call rather
  // than once when the function is made.
  return [context = std::move(context)](DoWorkRecord* record) { return CorrectWork(record, context); };
}
