// The result of follow-read work (module 10): each item holds the recordings
// of its words with their scores. Lives in a DoWorkRecord under the key
// "AnswersContentOfTongBuGenDu".
//
// JSON form:
//   {"lAudioDuration", "lAudioCounts",
//    "strMediaDir", "strMainJsonFile", "strUserAnswersJsonFile": paths without
//    the work root, "mainjson": {the head, as WorkContentHead writes it},
//    "vtItem": [{"fscore", "nAssess", "strVersionID",
//                "vtAnswersItem": [{"nReadTimes", "nAudioDuration",
//                                   "strAudioUrl" (a path), "strWord"}]}]}
// Items are a list: equal version ids stay separate items. Missing members
// read as 0, empty text or an empty list; a member of the wrong kind makes
// FromJson false and leaves the record as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <json/value.h>

#include "records/work_content.h"

struct FollowReadWord {
  std::string strWord;
  std::string strAudioUrl;  // the recording inside the unpacked package
  std::int32_t nReadTimes = 0;
  std::int32_t nAudioDuration = 0;

  bool operator==(const FollowReadWord&) const = default;
};

struct FollowReadItem {
  std::string strVersionID;
  float fscore = 0.0f;
  std::int32_t nAssess = 0;
  std::vector<FollowReadWord> vtAnswersItem;

  bool operator==(const FollowReadItem&) const = default;
};

struct FollowReadContent {
  WorkContentHead head;
  std::string strMediaDir;
  std::string strMainJsonFile;
  std::string strUserAnswersJsonFile;
  std::int32_t lAudioDuration = 0;  // kept as stored; nothing recomputes it
  std::int32_t lAudioCounts = 0;    // recorded words over all items
  std::vector<FollowReadItem> vtItem;

  // Paths (the three above and every strAudioUrl) are stored without the work
  // root and read back under it: the program's work root, or the one given.
  void ToJson(Json::Value& out) const;
  void ToJson(Json::Value& out, const std::string& workRoot) const;
  bool FromJson(const Json::Value& in);
  bool FromJson(const Json::Value& in, const std::string& workRoot);

  bool operator==(const FollowReadContent&) const = default;
};
