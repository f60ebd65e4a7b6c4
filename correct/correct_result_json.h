// The correction-result JSON of listening-speaking (module 15) and
// online-answer (124) work, the text the student's answer file holds once a
// teacher's or the service's marks are merged in and the correcting program
// reads back; and the two totals of a content's items.
//
// Result JSON: a compact array, one object per item in key order:
//   {"answers": [...], "assess": n, "score": item score to two decimals,
//    "versionId": text}
// Listening-speaking answers are {"answerType", "content"}; online-answer
// answers add their own "assess" and "score" (as stored, not rounded).
// With no item the text is the JSON null value: null. Numbers never depend
// on the process locale.
//
// Not here: writing the answer file (the correctors and the manual-correction
// routines do), the upload bodies (service/web_api_corrections.h).
#pragma once

#include <string>

#include "records/work_content.h"

using ListenSpeakScores = ContentItemScore<AnswerContentItem<AnswerTextItem>>;
using OnlineAnswerScores = ContentItemScore<AnswerContentItem<OnlineAnswerTextItem>>;
using VideoExplainScores = ContentItemScore<VideoWorkAnswerItem>;

std::string BuildCorrectResultJson(const ListenSpeakScores& scores);
std::string BuildCorrectResultJson2(const OnlineAnswerScores& scores);

// The sum of the items' scores to two decimals, also stored in fActualScore.
float SumContentScores(ListenSpeakScores& scores);
float SumContentScores(OnlineAnswerScores& scores);

// The share of items whose masteredStatus is 1 (1.0 with no item), also
// stored in fActualScore.
float GetMasteredRate(VideoExplainScores& scores);
// The same share as a whole percentage, cut toward zero, computed from the
// counts so that 7 of 10 is 70 (the float rate times 100 lies just below).
int GetMasteredPercent(const VideoExplainScores& scores);
