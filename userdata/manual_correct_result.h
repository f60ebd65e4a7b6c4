// Hand corrections of listening-speaking (module 15) and online-answer (124)
// submissions. The correcting program reports each item a teacher marked;
// the checking pages parse the report into eight texts and merge it into
// the student's record here, which marks the record as changed. When a
// batch ends the pages write the changed records out: the correction-result
// JSON goes into the student's answer file that the correcting program
// reads, and the record is stored back into the collected-work details and
// saved in the work database.
//
// Not here: parsing the report or finding its record (the checking pages),
// the JSON itself (correct/correct_result_json.h).
#pragma once

#include <array>
#include <string>

#include "records/do_work_record.h"

// The eight texts of one report, numbered from 1 in the correcting
// program's record. These routines read the 2nd (assessment, an integer
// text), the 3rd (score, a decimal text) and the 6th (the item's version
// id). Numbers are read in the C form whatever the process locale; a text
// that holds no finite number counts as 0.
using ManualCorrectReport = std::array<std::string, 8>;

// Sets the item's score and assessment (the total summed again to cents),
// or adds the item (the total raised by its score alone), and marks the
// record as corrected and changed. A record of another module is left as
// it is.
void ApplyListenSpeakCorrectContents(const ManualCorrectReport& report, DoWorkRecord& record);  // module 15
void ApplyWorkAnswers(const ManualCorrectReport& report, DoWorkRecord& record);                 // module 124

// For a changed record of the module: replaces the answer file
// (strUserAnswersJsonFile) by the correction-result JSON in UTF-8 and four
// zero bytes, atomically, clears the changed mark, stores the record into
// the user object's details and saves its result under its work id. A file
// that cannot be written is logged, left as it was and keeps the changed
// mark; the record is stored and saved all the same, mark included. False
// only then; nothing and true for a null record, another module or an
// unchanged one.
bool ApplyManualCorrectResult(DoWorkRecord* record);   // module 15
bool ApplyManualCorrectResult2(DoWorkRecord* record);  // module 124
