// The stand-in's homework state: what teachers published (one batch per
// publishing, one work per receiving class, one receiver row per student)
// and what students handed in. The publish endpoint and the demo data go
// through the same routine, so demo homework looks as if the wizard had
// published it.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>

#include "standins/service/standin_store.h"

namespace standin {

struct PublishRefusal {
  int errcode;
  std::string msg;
};

struct PublishedBatch {
  std::int64_t batchId = 0;
  Json::Value workIds{Json::arrayValue};
};

// Stores one homework from the wizard's publish body ("brandId",
// "workName", "workType", "completeDate", "workMessage", "subjectId",
// "sourceType", "publishType", "classList", "userList", "contents") for
// the teacher, published at `now`. Each class of "classList" gets a work;
// its receivers are the picked students of that class when the teacher
// picked students ("publishType" 0 with a "userList"), else all its
// students. A refusal says why nothing should be stored: the caller runs
// the call in a transaction of its own and commits only without one.
std::optional<PublishRefusal> PublishHomework(StandinStore& store, std::int64_t teacherId, std::int64_t brandId,
                                              const Json::Value& body, std::int64_t now, PublishedBatch& published);

// One student's hand-in for one content item of a work.
struct Submission {
  std::string workId;
  std::int64_t userId = 0;
  int contentIndex = 0;  // into the batch's "contents"
  std::int64_t submitDate = 0;
  std::int64_t workLong = 0;
  double actualScore = 0;
};

// Stores a submission of a receiver; a second one of the same student and
// item replaces the first and counts up its submit count. False when the
// student did not receive the work or the item does not exist.
bool SubmitHomework(StandinStore& store, const Submission& submission);

// The download address of a submission's package ("Res.zip").
std::string SubmissionPackageUrl(const std::string& doWorkId);

// "2023-09-01 08:00:00" (China time, the hour may have one digit) in
// seconds since 1970; nothing when the text is no such time.
std::optional<std::int64_t> ParseServiceTime(const std::string& text);

}  // namespace standin
