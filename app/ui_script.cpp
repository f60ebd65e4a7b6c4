/*
 * Adds brelo's two verbs to the shared UI script runner. `collect` starts a unit test's collection
 * on its first tick and then polls each tick, reporting wait, done or failed. `review` opens the
 * marking page on the collected details. BreloScriptVerbs builds the table, and
 * StartUiScriptFromEnvironment hands it to the runner.
 */
#include "app/ui_script.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "check/review_paper_page.h"
#include "userdata/recv_detail.h"
#include "userdata/user_obj.h"

namespace {

using uiscript::Step;
using uiscript::StepResult;

// atol gives 0 for a word with no leading digits; the result is narrowed to 32 bits.
std::int32_t Number(const std::string& word) { return static_cast<std::int32_t>(std::atol(word.c_str())); }

// Starts the collection on the step's first tick, then waits for its end;
// a failed collection fails the step.
StepResult CollectUnitTest(const Step& step, long waitedMs) {
  // Steps are told apart by address: a different Step object starts a new collection, while later
  // ticks of the same step only poll.
  static const Step* started = nullptr;
  const std::int32_t classId = Number(step.words[0]);
  const std::int32_t codeId = Number(step.words[1]);
  ZUserObj& user = GetUserObj();
  if (started != &step) {
    started = &step;
    user.StartRecvUnitTest(classId, codeId);
  }
  RecvDetail detail;
  if (user.GetUnitTestRecvDetail(classId, codeId, detail) != 1) return StepResult::kFailed;
  if (detail.nState == RecvDetail::kStateFailed) return StepResult::kFailed;
  if (detail.nState == RecvDetail::kStateEnded) return StepResult::kDone;
  // An optional third word sets the limit; "collect 5 9 3000" fails on the first tick at or after
  // 3000 ms that finds the collection still running.
  const long limit = step.words.size() > 2 ? std::atol(step.words[2].c_str()) : uiscript::kDefaultWaitMs;
  return waitedMs >= limit ? StepResult::kFailed : StepResult::kWait;
}

StepResult ReviewUnitTest(const Step& step) {
  std::vector<DoWorkRecord> details;
  GetUserObj().GetUnitTestDetails(Number(step.words[0]), Number(step.words[1]), details);
  // Fails when nothing was collected or no main frame exists; otherwise the page opens on the
  // first record's work id with all the records.
  if (details.empty() || !GetMainFramePointer()) return StepResult::kFailed;
  OpenReviewPaperPage(details.front().strDoWorkId, details);
  return StepResult::kDone;
}

}  // namespace

uiscript::Verbs BreloScriptVerbs() {
  uiscript::Verbs verbs;
  verbs.Add({"collect", 2, 3, false, 2,
             [](const Step& step, long waitedMs, const std::function<void()>&) {
               return CollectUnitTest(step, waitedMs);
             }});
  verbs.Add({"review", 2, 2, false, -1,
             [](const Step& step, long, const std::function<void()>&) { return ReviewUnitTest(step); }});
  return verbs;
}

void StartUiScriptFromEnvironment() { uiscript::StartFromEnvironment(BreloScriptVerbs()); }
