// The publish request of the assignment wizard, built from the selection
// and what the task page holds, without a window: the body the service
// receives, the texts the page fills in from the selection, and the
// deadline's conversions between seconds and local time (the C library's,
// so TZ is honoured).
#pragma once

#include <cstdint>
#include <string>

#include <json/value.h>

#include "assign/homework_selection.h"
#include "ui/calendar_dates.h"

namespace publish_request {

inline constexpr std::int64_t kOneDay = 86400;
inline constexpr char kDefaultWorkMessage[] = "同学们，请按时完成作业哦。";

// What the task page adds to the selection.
struct PageInputs {
  std::string workName;
  std::string workMessage;
  std::int32_t completeDate = 0;  // seconds since 1970, local deadline converted
  std::int32_t workType = 0;      // the id of the service in use
  std::int32_t brandId = 0;       // the brand configuration's
  std::string sourceType;         // the brand configuration's client id
};

// {"readtimes":N,"speekingtype":M}, sent as a text inside the body.
std::string RequirementContent(std::int32_t readTimes, std::int32_t speekingType);

// The body's object: lists that are empty, and the students' list unless
// targets were chosen, are left out rather than sent empty (whole classes
// send an empty students' list).
Json::Value BuildObject(const HomeworkSelection& selection, const PageInputs& inputs);
// The whole object, compact, members in ascending key order.
std::string BuildBody(const HomeworkSelection& selection, const PageInputs& inputs);

// The work's default name: the chapter's name and ";", then the first
// chosen resource's module and ";" when there is one.
std::string DefaultWorkName(const HomeworkSelection& selection);
// The targets as the page shows them: the class, "--" and the students
// ("S1;S2") for students of one class; the classes ("A;B") for whole
// classes; nothing before targets are chosen.
std::string TargetsText(const HomeworkSelection& selection);

// The default deadline: one day after `now`, in local time (hour, minute
// and second set, day of week too).
SYSTEMTIME DefaultDeadline(std::int64_t now);
// The local date of `date` at hour:minute (and date's seconds) as seconds
// since 1970-01-01 00:00 UTC. A year before 1900 gives 0, and so does a
// moment the request's 32 bits cannot carry, so the service refuses it
// instead of receiving a wrong deadline.
std::int32_t CompleteDate(const SYSTEMTIME& date, int hour, int minute);

}  // namespace publish_request
