// Answer readers of the video-work and work-content operations, apart from
// the requests so that tests and the answer fuzzer can feed them any body.
//
// These answers succeed on "msg" alone: "ret" and "errcode" must be there
// and be integers, whatever their values. "data" must be there; a null
// "data" lists nothing, anything else must be an array whose elements all
// read, or nothing is appended and the reader fails.
#pragma once

#include <string_view>
#include <vector>

#include "records/video_work_records.h"

namespace webapi {

bool ReadVideoSelfLearnRecordsAnswer(std::string_view answer, std::vector<VideoSelfLearnRecord>& records);
// The first scores of a self-study resource or of a resource of a work.
bool ReadFirstScoreAnswer(std::string_view answer, std::vector<UserFirstScoreRecord>& scores);
// The students' answers to a video resource, self-studied or in a work: a
// student without "userAnswers" has no items, an item without
// "learnRecods" no learn records.
bool ReadVideoAnswersAnswer(std::string_view answer, std::vector<UserVideoAnswersRecord>& answers);
bool ReadVideoPublishRecordsAnswer(std::string_view answer, std::vector<VideoWorkPublishRecord>& works);
bool ReadWorkContentsAnswer(std::string_view answer, std::vector<WorkContentRecord>& contents);
bool ReadExaminationOrderAnswer(std::string_view answer, std::vector<ExaminationOrderItem>& order);

}  // namespace webapi
