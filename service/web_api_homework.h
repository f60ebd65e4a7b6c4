// Answer readers of the homework operations: publishing, the pages of
// published homework, unit tests and self-study books, receivers,
// submissions and the new-submission counts. Apart from the requests so
// that tests and the answer fuzzer can feed them any body. A reader that
// fails leaves the caller's list or number as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "service/homework_records.h"

struct DoWorkRecord;

namespace webapi {

inline constexpr char kPublishSucceededText[] = "作业发布成功!";
inline constexpr char kPublishFailedText[] = "返回错误";

// The publishing answer looks only at "errcode": a JSON object without one,
// or with 0, is a success and message becomes "作业发布成功!". Any other
// code gives the service's "msg" (empty when missing). An answer that is no
// JSON object at all (empty, not JSON, null, a bare number) gives "返回错误".
bool ReadPublishWorkAnswer(std::string_view answer, std::string& message);

// One page of published homework. On success the records are appended,
// pageCount is set, and rows holds one cache row per receiving work id
// (the first row of a work id stays). A null "data" or "pageList" fails
// before pageCount is written.
bool ReadPublishWorkRecordsAnswer(std::string_view answer, std::vector<PublishedWorkRecord>& records,
                                  std::int32_t& pageCount, std::map<std::string, WorkCacheRow>& rows);

// How the submissions of one kind of work are read: which work type they
// get, the class they were asked for (published homework: 0) and the two
// members that differ between the kinds.
struct SubmissionKind {
  std::int32_t workType = 1;  // kWorkTypeMyJob
  std::int32_t classId = 0;
  bool readsCodeId = false;         // unit tests only
  bool packageIdIsNumber = false;   // self-study only
};

// The submissions of a homework, one record per element of the "data"
// array, in answer order.
bool ReadSubmitWorksAnswer(std::string_view answer, const SubmissionKind& kind, std::vector<DoWorkRecord>& works);

// One page of a set of classes' unit tests. pageCount is set as soon as
// "data" is an object, before "pageList" is looked at; rows holds one cache
// row per "%ld_%ld" of code id and class id.
bool ReadClassUnitTestWorksAnswer(std::string_view answer, std::vector<UnitTestWorkRecord>& tests,
                                  std::int32_t& pageCount, std::map<std::string, WorkCacheRow>& rows);

// One page of a set of classes' self-study books, pageCount set as for the
// unit tests; rows holds one cache row per book in answer order.
bool ReadSelfLearnBooksAnswer(std::string_view answer, std::vector<ServiceProductRecord>& books,
                              std::int32_t& pageCount, std::vector<WorkCacheRow>& rows);

// The receivers of a published homework; "data" must be an array.
bool ReadWorkMembersAnswer(std::string_view answer, std::vector<WorkMemberRecord>& members);

// A single new-submission count: "data" read as an integer (null is 0).
bool ReadAddCountAnswer(std::string_view answer, std::int32_t& count);

// The per-chapter counts of a self-study book; a null "data" fails.
bool ReadSelfLearnAddCountAnswer(std::string_view answer, std::vector<SelfLearnAddCount>& counts);


}  // namespace webapi
