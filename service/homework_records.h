// Records of the homework the teacher publishes and collects, as the work
// lists, the receiver lists and the new-submission counts answer them
// (WorkInfo4 and ServiceProductRecord have headers of their own).
// Plain values owned by the caller; numbers start at 0, texts and lists
// empty. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/service_product_record.h"
#include "service/work_info_record.h"
// WorkCacheRow, the rows the lists hand to the work-records cache.
#include "store/work_records_db.h"

// One receiving class of a published homework.
struct PublishedWorkTarget {
  std::string workId;
  std::string reviceObject;  // the receiver description as answered
  std::int32_t state = 0;
  std::int32_t classId = 0;

  bool operator==(const PublishedWorkTarget&) const = default;
};

// One published homework batch: what was given and to whom.
struct PublishedWorkRecord {
  std::int32_t publishUserId = 0;
  std::int32_t publishDate = 0;
  std::int32_t effectiveDate = 0;
  std::int32_t totalNum = 0;
  std::int32_t serviceType = 0;
  std::int32_t batchId = 0;
  std::string workName;
  std::string publishUserName;
  std::string workMessage;
  std::vector<WorkInfo4> workContents;
  std::vector<PublishedWorkTarget> workList;
  std::int32_t reserved = 0;

  bool operator==(const PublishedWorkRecord&) const = default;
};

// One student who received a published homework.
struct WorkMemberRecord {
  std::int32_t userId = 0;
  std::string userName;
  std::int32_t state = 0;

  bool operator==(const WorkMemberRecord&) const = default;
};

// New self-study submissions of one chapter.
struct SelfLearnAddCount {
  std::string cId;
  std::int32_t addCount = 0;

  bool operator==(const SelfLearnAddCount&) const = default;
};

// One answer-card unit test given to a class.
struct UnitTestWorkRecord {
  std::int32_t codeId = 0;  // the paper
  std::int32_t classId = 0;
  std::string resourceName;
  std::int32_t state1 = 0;
  std::int32_t state2 = 0;

  bool operator==(const UnitTestWorkRecord&) const = default;
};
