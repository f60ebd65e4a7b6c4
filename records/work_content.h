// The results of listening-speaking (module 15), online-answer (124) and
// video-explanation (123) work: the task as the package describes it, where
// the unpacked package lies, and the student's scored items. Each lives in a
// DoWorkRecord and travels inside its JSON text under the key of its module.
//
// JSON form (keys as the stored texts have them):
//   {"strMediaDir", "strMainJsonFile", "strUserAnswersJsonFile",
//    "strRefAnswerJsonFile": paths without the work root,
//    "mainjson": {the head},
//    "CorrectJson": {"strDoWorkID", "nSubmitUserID", "nCodeID", "fActualScore",
//                    "mapContentItem": [one object per item, in key order]}}
// An item: {"nAssess", "nScore", "strVersionID", "vtAnswersItem": [{"nAnswerType",
// "strScontent"} and, for online answers, "nAssess" and "nScore"]}; a video
// item: {"strVersionID", "nMasteredStatus", "nLearnCount", "LearnRecods":
// [{"nType", "nCount"}]}.
// Readers take a missing member as 0, 0.0, empty text or an empty list; a
// member of the wrong kind (an array where a number belongs) makes FromJson
// false and leaves the record as it was. Writers always write every list.
//
// LoadFromPackage is built in correct/work_package.cpp with the other
// package loaders. Not here: how the records are corrected.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

// One item of video-explanation work: the same record the service fills
// with a student's video answers.
#include "records/video_work_records.h"

// Module ids of the work types (DoWorkRecord::nModuleId, WorkContentHead::nModuleId).
inline constexpr std::int32_t kModuleUnitTest = 5;
inline constexpr std::int32_t kModuleFollowRead = 10;
inline constexpr std::int32_t kModuleListenSpeak = 15;
inline constexpr std::int32_t kModuleVideoExplain = 123;
inline constexpr std::int32_t kModuleOnlineAnswer = 124;
inline constexpr std::int32_t kModuleNone = 300;

// The task as the package's "main.json" gives it; shared with FollowReadContent.
struct WorkContentHead {
  std::int32_t nModuleId = kModuleNone;
  std::int32_t nWorkLong = 0;
  std::int32_t nCreateTime = 0;
  std::string strWorkId;
  std::string strPackageId;
  std::string strCID;
  std::string strVersionId;
  std::string strResourceName;
  std::string strParentVersionId;
  std::string strResourceType;
  std::string strJsonVersion;
  std::string strUserAnswer;  // name of the answer file inside the package
  std::string strRefAnswer;   // name of the reference-answer file inside the package

  // The "mainjson" object. FromJson is false for a value that is neither an
  // object nor null, or a member of the wrong kind; then nothing changes.
  void ToJson(Json::Value& out) const;
  bool FromJson(const Json::Value& in);

  bool operator==(const WorkContentHead&) const = default;
};

struct AnswerTextItem {
  std::string strScontent;
  std::int32_t nAnswerType = 0;

  bool operator==(const AnswerTextItem&) const = default;
};

// The JSON form keeps nAssess and nScore as "nAssess" and "nScore" (missing
// reads 0).
struct OnlineAnswerTextItem {
  std::string strScontent;
  std::int32_t nAnswerType = 0;
  std::int32_t nAssess = 0;
  float nScore = 0.0f;

  bool operator==(const OnlineAnswerTextItem&) const = default;
};

// One item of listening-speaking or online-answer work.
template <typename Answer>
struct AnswerContentItem {
  std::string strVersionID;
  float nScore = 0.0f;
  std::int32_t nAssess = 0;
  std::vector<Answer> vtAnswersItem;

  bool operator==(const AnswerContentItem&) const = default;
};

// The scored items, keyed by their version id in byte order of the key.
template <typename Item>
struct ContentItemScore {
  std::string strDoWorkID;
  std::int32_t nSubmitUserID = 0;
  std::int32_t nCodeID = 0;
  // For video work: the share of items mastered, 0.0 to 1.0.
  float fActualScore = 0.0f;
  std::map<std::string, Item> mapContentItem;

  bool operator==(const ContentItemScore&) const = default;
};

// The shape the three records share. An item read from JSON whose version id
// is already in the map is dropped: the first one stays.
template <typename Item>
struct WorkContent {
  WorkContentHead head;
  std::string strMediaDir;             // folder of the unpacked package
  std::string strMainJsonFile;         // the package's description file
  std::string strUserAnswersJsonFile;  // the student's answer file
  std::string strRefAnswerJsonFile;    // the reference-answer file
  ContentItemScore<Item> scores;

  // Paths are stored without the work root and read back under it: the
  // program's work root, or the one given.
  void ToJson(Json::Value& out) const;
  void ToJson(Json::Value& out, const std::string& workRoot) const;
  bool FromJson(const Json::Value& in);
  bool FromJson(const Json::Value& in, const std::string& workRoot);

  bool operator==(const WorkContent&) const = default;
};

// Loading from an unpacked package (the Res folder resDir) fills the head and
// the paths and adds the student's items to those already held; 1 on
// success, 0 when the package does not load (see correct/work_package.h).

// Module 15. The first load also keeps a copy of the reference file as
// "BackupOfRefAnswer.json" in the Res folder, never overwritten.
struct ListenSpeakContent : WorkContent<AnswerContentItem<AnswerTextItem>> {
  int LoadFromPackage(const std::string& resDir);
};
// Module 124.
struct OnlineAnswerContent : WorkContent<AnswerContentItem<OnlineAnswerTextItem>> {
  int LoadFromPackage(const std::string& resDir);
};
// Module 123.
struct VideoExplainContent : WorkContent<VideoWorkAnswerItem> {
  int LoadFromPackage(const std::string& resDir);
};

extern template struct WorkContent<AnswerContentItem<AnswerTextItem>>;
extern template struct WorkContent<AnswerContentItem<OnlineAnswerTextItem>>;
extern template struct WorkContent<VideoWorkAnswerItem>;
