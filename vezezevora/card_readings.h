// The readings of answer-code and option-box cards: versions "1" and "3"
// (the code above the version row, the option boxes below it) and the
// 640 x 945 card of version "5". The recognition driver hands an upright,
// straightened 680 x 800 card to one of them and passes its result on.
#pragma once

#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "vezezevora/card_result_record.h"
#include "vezezevora/recognition_context.h"

// card: the straightened 680 x 800 card, upright; rowY: the version row that
// ReadVersionMark gave. The code comes from the first pass on the band above
// the row, merged with the second pass on the whole card when the first one
// fails; the boxes from the option-box readers on the part below the row, or
// from the fixed 680 x 800 layout when none of them fits. The result is the
// boxes' alone: 0 when an option-box reader read them, else the fixed-layout
// reader's 0, 1003 or -1. A band or part that rowY puts outside the card is
// taken as empty, which no reader accepts.
// The band of the answer code (rows 20 .. rowY - 10) and the part of the
// option boxes (rowY + 10 .. the card's height - 20) of a version "1" or "3"
// card, copied; empty where rowY puts them outside the card.
cv::Mat CodeAreaOf(const cv::Mat& card, int rowY);
cv::Mat AnswerAreaOf(const cv::Mat& card, int rowY);

int ReadCodeAndBoxes(RecognitionContext& context, const cv::Mat& card, int rowY, CardResultRecord& record,
                     std::string& answerCode);

// card as above. The code by the second pass (answerCode is left as it was
// when that fails), the answers of questions 1 to 80 on the card resized to
// the 640 x 945 layout. The result is the answer reader's: 0, 1003 or -1.
int ReadVersion5Card(RecognitionContext& context, const cv::Mat& card, CardResultRecord& record,
                     std::string& answerCode);

// The two answer-code passes, given: first (band, code out) and second
// (code out, on the whole card). answerCode is emptied and the first pass
// run; when it returns 0 its code stands and the second pass is not run.
// Otherwise its partial reading is kept, answerCode is emptied again and the
// second pass run, and the two are merged by MergeAnswerCodes. Returns the
// pass result that decided: the first pass's 0, or the second pass's result.
using FirstCodePass = std::function<int(std::string& code, const cv::Mat& band)>;
using SecondCodePass = std::function<int(std::string& code)>;
int ReadCardCodeWith(std::string& answerCode, const cv::Mat& band, const FirstCodePass& firstPass,
                     const SecondCodePass& secondPass);

// The first pass's partial reading over the second pass's code: an empty
// reading gives the second code, an empty second code gives the reading;
// otherwise every character of the reading other than '-' replaces the
// second code's at its position. Where the reading runs past the end of the
// second code, its characters are taken as they stand, so that no digit of
// the first pass is lost.
std::string MergeAnswerCodes(const std::string& firstReading, const std::string& secondCode);

// The option boxes, with the readers given: the option-box readers first;
// when they do not return 0, the fixed-layout reader, whose result stands.
using BoxReader = std::function<int(CardResultRecord& record)>;
int ReadCardBoxesWith(CardResultRecord& record, const BoxReader& optionBoxReaders, const BoxReader& fixedLayoutReader);
