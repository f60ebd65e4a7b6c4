// The hand-off of submissions to the outside correcting program and what
// comes back from it, shared by the results pages that correct by hand
// (online homework and self-study). A page hands over its submissions as a
// check file and starts the program on it; the program's single answers
// ("uid&assess&score&&&versionId&module&doWorkId") arrive as WM_COPYDATA
// text and change the page's copy of one submission, each answered with
// the new total; a batch notice makes the changes lasting on disk. Answers
// for the handed item that come once the page shows another are written
// at once (ApplyPageAnswer).
//
// The handlers take the page's copy-data codes and its batch message, so
// that each page keeps its own. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "records/do_work_record.h"
#include "userdata/manual_correct_result.h"

struct WorkInfo4;

// Fields 1 to 7 are the pieces before the first to seventh "&"; the piece
// after the last "&" is field 8 when not empty. Pieces after the seventh
// "&" other than the last are dropped.
ManualCorrectReport ParseAmpRecord(const std::string& text);

// Applies one answer to the first submission of its student and id, and
// answers the correcting program with the new score (0x2B2D). The student
// is field 1's leading decimal digits (0 without any; beyond int32 nobody).
// False when nothing matched or the module takes no answer: then nothing is
// sent.
bool ApplyAnswerRecord(std::vector<DoWorkRecord>& submissions, const std::string& text);

// Writes out every changed module 15 and 124 submission (answer file,
// collected details, work database). The names of the students whose
// answer file could not be written, in the submissions' order: their
// submissions stay changed, so the next flush tries them again.
std::vector<std::string> FlushCorrections(std::vector<DoWorkRecord>& submissions);

// What the teacher is told of those students; empty when there are none.
std::string UnsavedCorrectionsText(const std::vector<std::string>& names);

// How a results page commits what the correcting program applied (on a
// batch notice, and when its tab goes back): a flush, and a message box
// over parent naming the students not saved.
void CommitCorrections(std::vector<DoWorkRecord>& submissions, HWND parent);

// That message box alone. A page that replaces its submissions flushes
// them, reads and replaces them with no message handled in between, and
// tells afterwards: an answer that arrived in the box's loop before the
// replace would be dropped with the submissions it changed.
void TellUnsavedCorrections(const std::vector<std::string>& names, HWND parent);

// One answer of the correcting program on a page that shows `shown`:
// applied to the page's submissions when it is one of theirs (as
// ApplyAnswerRecord). Otherwise, when the program was handed another item
// (`handed`; it keeps correcting that one while the page shows the next),
// applied to that item's collected submissions and written at once, since
// no commit of the page reaches them any more; the students not written
// are told in a box posted to parent, after the program's send has
// returned. False when the answer matched neither.
bool ApplyPageAnswer(std::vector<DoWorkRecord>& submissions, const WorkInfo4& shown, const WorkInfo4& handed,
                     const std::string& text, HWND parent);

// The check file for the first submission's module, with id marked; empty
// for another module or no submissions.
std::string BuildCheckFile(std::vector<DoWorkRecord>& submissions, const std::string& doWorkId,
                           const WorkInfo4& item);

// Writes the check file and starts the correcting program on it (an empty
// path is handed on as it is).
void OpenCorrectProgram(std::vector<DoWorkRecord>& submissions, const std::string& doWorkId,
                        const WorkInfo4& item, long correctType);

// A page's share of the correcting program's messages.
struct CorrectAnswerCodes {
  WPARAM record = 0;       // WM_COPYDATA code of one answer
  WPARAM batch = 1;        // WM_COPYDATA code of a batch notice
  UINT batchMessage = 0;   // posted to the main window for a batch notice
};

// A WM_COPYDATA of the page's codes: one answer goes to applyRecord; a
// batch notice is kept in the id registry and batchMessage (wParam 0,
// lParam the id) posted to mainWindow. Other codes are left alone.
void HandleCorrectCopyData(const CorrectAnswerCodes& codes, WPARAM code, LPARAM copyData, HWND mainWindow,
                           const std::function<void(const std::string&)>& applyRecord);

// The batch message's text taken out of the id registry (empty when the id
// is gone).
std::string TakeBatchNotice(LPARAM id);
