// Correction of the work types whose scores come with the package:
// listening-speaking (module 15), follow-reading (10), online answers (124)
// and video explanations (123). A corrector checks the record, makes sure
// the student's package is unpacked and loads the content record of its
// type; listening-speaking, online-answer and video work also get the work
// version's reference answers and media ready in the version folder, and
// listening-speaking and online-answer work the service has marked already
// (nWorkStatus 4) get the service's marks merged into the content and the
// student's answer file.
//
// Result codes (correct_codes.h) and nResRecvStatu: 0 loaded (0); 1 no
// package address or another module (unchanged); 2 no "Res.zip" or an empty
// one (1); 3 the package does not load, not even after unpacking (2).
// The record's own fActualScore is never changed. Log lines go to UserLog().
//
// Work-version mutex: a named mutex per work and version. Only the task that
// creates it prepares the version folder; a task that finds it skips that
// work without waiting. A follow-read correction never touches the version
// folder.
//
// Called on the correction pool's threads, each call on its own record.
#pragma once

#include <cstdint>
#include <string>

#include "correct/correct_context.h"
#include "records/do_work_record.h"

// The context's teacher names the folders; offline, no marks are merged.
int CorrectListenSpeak(DoWorkRecord* record, const CorrectContext& context);
int CorrectFollowRead(DoWorkRecord* record, const CorrectContext& context);
int CorrectOnlineAnswer(DoWorkRecord* record, const CorrectContext& context);
int CorrectVideoExplain(DoWorkRecord* record, const CorrectContext& context);

// The name of the work version's mutex: the two ids with a separator no id
// can hold, so "ab"+"c" and "a"+"bc" are two versions.
std::string WorkVersionMutexName(const DoWorkRecord& record);

// Under the work-version mutex (skipped when another task holds it): makes
// <version folder>/Res (of the teacher's), fetches "refAnswer.json" (the
// service's examination data of the version, written whole) unless a valid
// one is there, and downloads its media.
void PrepareSharedRefAnswer(std::int32_t teacherId, const DoWorkRecord& record);

// 1 when the file reads and its whole text (after a byte-order mark) is one
// JSON value, else 0.
int IsValidJsonFile(const std::string& path);

// Merge the service's marks of the submission into the content: the items
// the service names (version ids compared without regard to case) take its
// score and assess, fActualScore becomes the sum of those, and the answer
// file is rewritten as the correction-result JSON followed by four zero
// bytes. Runs once per submission while bFinishLoadUploadResult is set and
// the package's "main.json" is there; a failed request changes nothing.
void FetchListenSpeakCorrectResult(DoWorkRecord& record);
void FetchOnlineAnswerCorrectResult(DoWorkRecord& record);
