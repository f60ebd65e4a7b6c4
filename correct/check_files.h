// Check files: the hand-off of listening-speaking (module 15), video (123)
// and online-answer (124) work to the outside correcting program. A checking
// page picks the writer by its first record's module and starts the program
// with the returned path as "paramfile".
//
// A check file is one compact JSON array in <Documents>/<project name>, one
// object per record in list order, members in byte order of their keys:
//   "ResourceName", "ballowmarking" (0 when the service holds the teacher's
//   marking (nWorkStatus 4) or the program runs from a removable drive, else
//   1), "bcurrentcheckitem" (1 for the chosen do-work id), "checkedresource",
//   "doworkid", "mediadir", "refanswerjsonfile", "score" (text: "%.2f" of the
//   content's total; video work the mastered percentage), "useranswerjsonfile",
//   "userid", "username".
// Every entry takes the fields of the writer's module, whatever the record's.
//
// Reference files are made ready for local playback on the way: the
// listening-speaking one inside the student's package is rewritten on every
// call; video and online-answer work hand over a prepared copy
// "TempRefAnswer.json" in the version folder, made once per run (again when
// it has gone or is empty). A record whose version folder does not exist
// gets no copy and an empty "refanswerjsonfile".
//
// Called on the checking page's thread, one call at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/do_work_record.h"

// Each returns the check file's path, or empty when it could not be written.
// The version folders are the teacher's.
std::string WriteListenSpeakCheckFile(std::int32_t teacherId, const std::string& chosenDoWorkId,
                                      std::vector<DoWorkRecord>& records, const std::string& checkedResource);
std::string WriteVideoExplainCheckFile(std::int32_t teacherId, const std::string& chosenDoWorkId,
                                       std::vector<DoWorkRecord>& records, const std::string& checkedResource);
std::string WriteOnlineAnswerCheckFile(std::int32_t teacherId, const std::string& chosenDoWorkId,
                                       std::vector<DoWorkRecord>& records, const std::string& checkedResource);
