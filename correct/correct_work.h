// The correction of one submission: CorrectWork picks the correction of the
// record's work type and keeps its result code in the record, and
// ZCorrectObj runs a correction as a task of the correction manager's pool
// and reports the corrected record to the manager.
//
// CorrectWork is also called directly, record after record on the caller's
// thread, when work already on disk is corrected again: no manager, no
// download, no notice.
//
// ZCorrectObj lives wholly in this header on purpose: a pool that runs some
// other correction (tests, benchmarks) then links without the corrections
// of every work type, which only CorrectWork's object file brings in.
#pragma once

#include <functional>
#include <utility>

#include "correct/correct_context.h"
#include "shell/task_pool.h"

struct DoWorkRecord;

// Runs the correction of record->nModuleId (5 unit test, 15 listening and
// speaking, 10 follow-reading, 124 online answer, 123 video explanation),
// stores its result code (correct/correct_codes.h) in nCorrectCode and
// returns it. Any other module is not corrected and gets kCorrectNotHandled.
// A null record gets kCorrectRecordUnusable. Never throws.
int CorrectWork(DoWorkRecord* record, const CorrectContext& context);
// CorrectWork for the context's teacher, as a task's correction; the
// context is copied, so it may go before the correction runs.
std::function<int(DoWorkRecord*)> CorrectWorkFor(CorrectContext context);

// Told when a correction task has corrected its record; called on the pool
// thread that ran the correction.
class CorrectNotify {
 public:
  virtual ~CorrectNotify() = default;
  virtual void OnCorrectFinish(DoWorkRecord* record) = 0;
};

// One record's correction on a pool thread. Owns neither the record nor
// the receiver; Cancel stays empty, so a running correction is never cut
// short. The correction comes with the teacher it corrects for bound in
// (CorrectWorkFor, or what a test gives).
class ZCorrectObj : public ZTask {
 public:
  using Correction = std::function<int(DoWorkRecord*)>;

  ZCorrectObj(CorrectNotify* notify, DoWorkRecord* record, Correction correct)
      : notify_(notify), record_(record), correct_(std::move(correct)) {}

  // Without a record nothing is corrected and nothing is reported.
  void Run() override {
    if (!record_) return;
    if (correct_) correct_(record_);
    if (notify_) notify_->OnCorrectFinish(record_);
  }

  DoWorkRecord* record() const { return record_; }

 private:
  CorrectNotify* notify_;
  DoWorkRecord* record_;
  Correction correct_;
};
