// The readings of answer-code and option-box cards (versions "1" and "3")
// and of the 640 x 945 card (version "5"). Their readers are not part of the
// library yet: until they are, both end as an unread card with the code the
// fixed-layout reader gives for a block that yields no boxes, so that a
// caller treats such a card exactly as one whose boxes could not be read.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "vezezevora/card_result_record.h"
#include "vezezevora/recognition_context.h"

// card: the straightened 680 x 800 card, upright; rowY: the version row.
int ReadCodeAndBoxes(RecognitionContext& context, const cv::Mat& card, int rowY, CardResultRecord& record,
                     std::string& answerCode);
int ReadVersion5Card(RecognitionContext& context, const cv::Mat& card, CardResultRecord& record,
                     std::string& answerCode);
