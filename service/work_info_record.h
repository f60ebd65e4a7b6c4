// WorkInfo4: one content item of a homework, a module of a book resource.
// The published-work list fills it from a homework's contents; the chapter
// resources of a self-study book fill it with the class and the record key
// of the chapter (in workId) instead of the reading settings. The checking
// pages set classId and workId of the copy they show.
#pragma once

#include <cstdint>
#include <string>

// The resourceType of word reading, whose follow-read modes have titles of
// their own.
inline constexpr char kWordReadingResourceType[] = "a7527f97-14e6-44ef-bf73-3039033f128e";

struct WorkInfo4 {
  std::int32_t moduleId = 0;
  std::int32_t readtimes = 0;     // reading repetitions, from the requirement text
  std::int32_t speekingtype = 0;  // speaking type, from the requirement text
  std::int32_t speed = 0;         // playback speed, from the requirement text
  std::int32_t serviceType = 0;   // of the owning homework
  std::int32_t classId = 0;       // the class whose results are shown; 0 in a homework as answered
  std::string packageId;          // the book's id in decimal
  std::string cId;                // chapter (catalogue) id
  std::string versionId;
  std::string resourceName;
  std::string parentVersionId;
  std::string resourceType;
  std::string checkedResource;    // the resource selection as answered
  // The published work's id; "class_book_chapter" of a chapter record;
  // empty in a homework as answered.
  std::string workId;

  std::string GetVersionId() const { return versionId; }

  bool operator==(const WorkInfo4&) const = default;
};
