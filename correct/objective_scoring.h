// Scoring of what the answer-card library read from a unit-test card: the
// filled bubbles matched against the paper's reference answers, one exam
// result row per scored question in the teacher's "AnswerItemV3.db", and the
// lists the marking pages need (subjective questions, the written
// expression). No partial credit: a question scores its full score or 0.
//
// Map A holds the card's objective rows, map B its seven-choose-five rows,
// each as row key -> option letters ("AC").
//
// Not here: reading the card, fetching the reference answers (see
// correct/unit_test_correct.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/unit_test_result.h"

struct DoWorkRecord;
struct ZLockedDbObj;

using CardAnswerMap = std::map<std::int32_t, std::string>;

// Question types as the scoring treats them (PaperQuestionItem::nQtype).
inline constexpr std::int32_t kQtypeObjectiveBelow = 3;  // 0, 1, 2: scored from map A
inline constexpr std::int32_t kQtypeSubjective = 3;      // listed for marking by hand
inline constexpr std::int32_t kQtypeWrittenExpression = 6;
inline constexpr std::int32_t kQtypeSevenChooseFive = 701;  // scored from map B

// Options whose flag is exactly 1, as letters in option order: 1 "A", 2 "B".
std::string OptionFlagsToLetters(const std::map<int, int>& options);

// Inserts each question's letters; a key already in target keeps its text.
void ConvertCardAnswers(const std::map<int, std::map<int, int>>& cardAnswers, CardAnswerMap& target);

// Card version 1: objective rows keyed by the question's nSid. Card
// version 3: the n-th objective question of the paper takes row n. Both
// take seven-choose-five blanks in paper order from map B, update the
// record's reference-answer items (strUserAnswer, nAssess, fDecideScore),
// save the rows for nClassID and nCodeId in answerItemDb (not when running
// from a removable drive, nor without a database) and return the objective
// total.
float ScoreObjectiveByNumber(const CardAnswerMap& mapA, const CardAnswerMap& mapB, DoWorkRecord& record,
                             ZLockedDbObj* answerItemDb);
float ScoreObjectiveByType(const CardAnswerMap& mapA, const CardAnswerMap& mapB, DoWorkRecord& record,
                           ZLockedDbObj* answerItemDb);

// Appends one item per subjective question, in paper order.
void CollectSubjectiveItems(const sReferAnswer_DanYuanCeShi& answers, std::vector<RationalClozeItem>& items);

// The first written-expression question's id, full score and (when it has
// one) reference text go into result; nothing changes without one.
void LoadWrittenExpressionItem(const sReferAnswer_DanYuanCeShi& answers, UnitTestCorrectResult& result);
