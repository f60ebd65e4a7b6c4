// The demo world's site messages and video work, seeded with the rest of the
// demo data (demo_data.h): a dozen notices for the demo teacher with
// Chinese titles, some already read, a few for the second teacher; the video
// resources of the demo books with their answer items in paper order; video
// works published to every demo class; and the students' attempts at them,
// in those works and by themselves, with their scores and where each stands
// with each item. The same seed gives the same world.
#pragma once

#include <array>
#include <cstdint>

#include "standins/service/standin_brand.h"
#include "standins/service/standin_store.h"

namespace standin::demo {

// The demo teacher's notices of type 30 are numbered from here, newest last.
inline constexpr std::int32_t kFirstSiteMessageId = 5001;
inline constexpr std::int32_t kTeacherSiteMessageCount = 12;
inline constexpr std::int32_t kTeacherUnreadSiteMessages = 7;

struct DemoVideoResource {
  const char* versionId;
  const char* name;
  const char* packageId;
  const char* cId;
  const char* parentVersionId;  // the unit of the book
  std::int32_t itemCount;
};

inline constexpr std::array<DemoVideoResource, 8> kVideoResources{{
    {"vr3a0101", "Unit 1 Hello! 课文动画", "pk3a", "c3a01", "u3a01", 5},
    {"vr3a0201", "Unit 2 Colours 课文动画", "pk3a", "c3a02", "u3a02", 4},
    {"vr3a0301", "Unit 3 Look at me! 儿歌视频", "pk3a", "c3a03", "u3a03", 6},
    {"vr3a0401", "Unit 4 We love animals 课文动画", "pk3a", "c3a04", "u3a04", 5},
    {"vr4a0101", "Unit 1 My classroom 课文动画", "pk4a", "c4a01", "u4a01", 5},
    {"vr4a0201", "Unit 2 My schoolbag 儿歌视频", "pk4a", "c4a02", "u4a02", 4},
    {"vr7a0101", "Unit 1 My name's Gina 情景视频", "pk7a", "c7a01", "u7a01", 6},
    {"vr7a0201", "Unit 2 This is my sister 情景视频", "pk7a", "c7a02", "u7a02", 5},
}};
// Module (123, video explanation) and resource type of every video resource.
inline constexpr char kVideoModuleId[] = "123";
inline constexpr char kVideoMessageResourceType[] = "video";

struct DemoVideoWork {
  const char* workId;
  const char* name;
  std::int32_t classId;
  std::array<std::int32_t, 3> resources;  // indexes into kVideoResources; -1 ends
};

inline constexpr std::array<DemoVideoWork, 6> kVideoWorks{{
    {"vw52011a", "三年级上 Unit 1-2 视频作业", 52011, {0, 1, -1}},
    {"vw52011b", "Unit 3 儿歌跟唱", 52011, {2, -1, -1}},
    {"vw52012a", "Unit 1 课文动画跟读", 52012, {0, -1, -1}},
    {"vw52012b", "Unit 2 与 Unit 4 视频作业", 52012, {1, 3, -1}},
    {"vw52013a", "四年级上 Unit 1-2 视频作业", 52013, {4, 5, -1}},
    {"vw52014a", "七年级上 Unit 1 情景视频", 52014, {6, -1, -1}},
}};

// Resources each class studied by itself, beside its works.
struct DemoSelfStudy {
  std::int32_t classId;
  std::array<std::int32_t, 2> resources;  // indexes into kVideoResources; -1 ends
};

inline constexpr std::array<DemoSelfStudy, 4> kSelfStudies{{
    {52011, {3, 0}},
    {52012, {2, -1}},
    {52013, {5, -1}},
    {52014, {7, 6}},
}};

// Where a student stands with an item he reached (video_item_states): 1
// mastered, 2 not. An item never reached has no row and no answer item.
// Some mastered items were never studied (learn count 0); some students'
// later attempts score below their first.
inline constexpr std::int32_t kVideoItemMastered = 1;
inline constexpr std::int32_t kVideoItemNotMastered = 2;

// Seeds the tables into a store whose classes and students are seeded.
bool SeedSiteMessagesAndVideoWork(StandinStore& store, const BrandInfo& brand);

}  // namespace standin::demo
