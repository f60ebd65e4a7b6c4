// Correction results and correction submissions of the service client: the
// reference answers of a unit-test paper (cached per paper for offline
// use), the service's stored results of an answer-card, listening-speaking
// or online-answer submission, and the three bodies and posts that send a
// corrected submission back.
//
// The answer readers and body writers are apart from the requests so that
// tests and the answer fuzzer can feed them anything. Bodies are compact
// JSON; their numbers never depend on the process locale.
#pragma once

#include <string>
#include <string_view>

#include <json/value.h>

#include "service/correction_records.h"

namespace webapi {

// A paper's reference answers. The five header texts of "data" are written
// as soon as they read, also when "answers" then fails; the questions are
// appended after those already in the record, and only when all of them read.
bool ReadPaperAnswersAnswer(std::string_view answer, ReferAnswerRecord& record);

// An answer-card result: after the success test the list is emptied; a
// missing "data" is malformed, a null or empty one holds no question.
bool ReadWorkCorrectContentsAnswer(std::string_view answer, WorkCorrectResult& result);

// Listening-speaking and online-answer results, inserted into the map by
// version id; an id the map already holds keeps its item. An item whose
// "answers" is no array has no answers. Nothing is inserted unless every
// element reads.
bool ReadListenCorrectContentsAnswer(std::string_view answer, ListenSpeakItemScore& scores);
bool ReadWorkAnswersAnswer(std::string_view answer, OnlineAnswerItemScore& scores);

// The writers the bodies share with the correction-result JSON
// (correct/correct_result_json.h): one answer of an item, and the items of
// a content in key order, each with its "score" to cents and its answers
// (an empty map gives an empty array).
Json::Value AnswerJson(const AnswerTextItem& entry);
Json::Value AnswerJson(const OnlineAnswerTextItem& entry);
Json::Value ContentItemsJson(const ListenSpeakItemScore& scores);
Json::Value ContentItemsJson(const OnlineAnswerItemScore& scores);

// The bodies of the three correction submissions.
std::string UnitTestCorrectBody(const WorkCorrectResult& result);
std::string ListenSpeakCorrectBody(const ListenSpeakItemScore& scores);
std::string OnlineAnswerCorrectBody(const OnlineAnswerItemScore& scores);

// A submission's answer: accepted when "data" reads as the integer 1
// (true too); "ret", "errcode" and "msg" are not looked at.
bool IsCorrectionAccepted(std::string_view answer);

// A score rounded to two decimals, as the item scores of the
// listening-speaking and online-answer bodies are sent.
double RoundedToCents(float score);

}  // namespace webapi
