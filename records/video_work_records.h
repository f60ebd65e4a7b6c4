// Records of the mastery-rate statistics of a class: the video works and
// self-study resources the class worked on, the students' first scores,
// which answer items each student mastered and how often each was learnt,
// the resources of a published work and the order of a paper's questions.
// The lists belong to the report panel; the client only appends to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A resource the class studied by itself.
struct VideoSelfLearnRecord {
  std::string versionId;
  std::string resourceName;
  std::string packageId;
  std::string cId;

  bool operator==(const VideoSelfLearnRecord&) const = default;
};

// A student's score at the first attempt.
struct UserFirstScoreRecord {
  std::string userId;
  std::string userName;
  float actualScore = 0.0f;

  bool operator==(const UserFirstScoreRecord&) const = default;
};

// How often a student learnt an item in one way.
struct LearnRecordEntry {
  std::int32_t count = 0;
  std::int32_t type = 0;

  bool operator==(const LearnRecordEntry&) const = default;
};

// One answer item of a video work. The correction engine builds these from
// its own files too.
struct VideoWorkAnswerItem {
  std::string versionId;
  std::int32_t masteredStatus = 0;
  std::int32_t learnCount = 0;
  std::vector<LearnRecordEntry> learnRecods;  // spelt as the service spells it

  bool operator==(const VideoWorkAnswerItem&) const = default;
};

// A student's answers to a video work.
struct UserVideoAnswersRecord {
  std::string userId;
  std::string userName;
  float actualScore = 0.0f;
  std::vector<VideoWorkAnswerItem> userAnswers;

  bool operator==(const UserVideoAnswersRecord&) const = default;
};

// A video work published to the class.
struct VideoWorkPublishRecord {
  std::string workId;
  std::string workName;

  bool operator==(const VideoWorkPublishRecord&) const = default;
};

// One resource of a published work.
struct WorkContentRecord {
  std::string packageId;
  std::string cId;
  std::string moduleId;
  std::string versionId;
  std::string parentVersionId;
  std::string resourceType;
  std::string resourceName;

  bool operator==(const WorkContentRecord&) const = default;
};

// The place of one question in a paper version.
struct ExaminationOrderItem {
  std::string versionId;
  std::string questionId;
  std::int32_t orderNo = 0;

  bool operator==(const ExaminationOrderItem&) const = default;
};
