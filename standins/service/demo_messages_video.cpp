// Generation of the demo world's site messages and video work; see
// demo_messages_video.h.
#include "standins/service/demo_messages_video.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "standins/service/demo_data.h"

namespace standin::demo {
namespace {

constexpr std::int64_t kVideoDay = 86400;
// Every timestamp seeded in this file is an offset in seconds from this value.
constexpr std::int64_t kTermStart = 1693526400;  // 2023-09-01
// InsertMessage appends "/message/<msgId>.png" to this host to form a picture address.
constexpr char kVideoAssetHost[] = "http://download.brelo.example";
// Messages of this type are the notices counted for a teacher.
constexpr std::int32_t kSiteMessageType = 30;
// Another kind of message of the same teacher, never listed as a notice.
constexpr std::int32_t kOtherMessageType = 31;
// Every seeded message is stored with this sender id and name.
constexpr std::int64_t kServiceCentreId = 1;
constexpr char kServiceCentre[] = "贝乐教学服务中心";

// One message's text; picture decides whether InsertMessage gives it an img_url.
struct DemoMessage {
  const char* title;
  const char* intro;
  const char* content;
  bool picture;
};

// Oldest first; the first five have been read.
const std::array<DemoMessage, kTeacherSiteMessageCount> kTeacherMessages{{
    {"欢迎使用贝乐英语作业平台", "开始布置第一份作业",
     "王老师您好！欢迎使用贝乐英语作业平台，布置、批改与报表都在这里完成。",
     false},
    {"新学期教材同步资源已上线", "三至九年级同步资源",
     "新学期三至九年级的同步课文动画、单词跟读和单元测试已经上线，可在布置作业时选用。",
     true},
    {"单元测试答题卡使用说明", "答题卡填涂与扫描",
     "答题卡请用2B铅笔填涂；扫描时请保持四角定位点完整，分辨率不低于150dpi。",
     false},
    {"国庆假期服务安排通知", "10月1日至7日",
     "国庆期间（10月1日至7日）客服热线暂停，在线作业与批改照常可用。",
     false},
    {"听说训练模拟考试功能升级", "新增人机对话题型",
     "听说训练新增人机对话与信息转述题型，评分更贴近中考口语要求。",
     false},
    {"期中复习资料包已发布", "按单元整理",
     "期中复习资料包按单元整理了重点词汇、句型和听力练习，欢迎下载使用。",
     true},
    {"教师培训直播预告：如何批改口语作业", "11月9日 19:30",
     "11月9日19:30直播讲解口语作业的批改要点 & 常见问题，\n欢迎各位老师参加。",
     false},
    {"系统维护通知（11月18日凌晨）", "0:00-4:00 暂停服务",
     "11月18日0:00至4:00系统升级维护，期间无法提交与批改作业。",
     false},
    {"三年级(1)班作业完成情况周报", "本周完成率 92%",
     "本周三年级(1)班作业完成率92%，其中 Unit 3 儿歌跟唱的平均分为 86.5 分。",
     false},
    {"新增绘本阅读资源 120 册", "分级绘本",
     "新增分级绘本120册，配有原声朗读和跟读评测，适合课外阅读小组使用。",
     true},
    {"期末测评安排及注意事项", "1月8日至12日",
     "期末测评安排在1月8日至12日，请提前确认班级学生名单和答题卡数量。",
     false},
    {"寒假作业推荐清单", "每天15分钟",
     "寒假推荐每天15分钟的听读练习，清单已按年级整理好，可一键布置。",
     false},
}};
// With 12 notices and 7 unread this is 5, so indexes 0 to 4 are seeded as read and the last seven
// as unread.
constexpr std::int32_t kReadTeacherMessages = kTeacherSiteMessageCount - kTeacherUnreadSiteMessages;

// Writes one site_messages row. A read message gets read_at one day after publication and an
// unread one gets 0; a picture message gets an img_url built from its id, and others get an empty
// one. The store's result is returned so callers stop at the first failure.
bool InsertMessage(StandinStore& store, const BrandInfo& brand, std::int64_t msgId, std::int64_t userId,
                   std::int32_t msgType, const DemoMessage& message, std::int64_t publishedAt, bool read) {
  std::string picture =
      message.picture ? std::string(kVideoAssetHost) + "/message/" + std::to_string(msgId) + ".png" : std::string();
  return store.Execute(
      "INSERT INTO site_messages (msg_id, user_id, brand_id, msg_type, title, sender_id, sender_name, msg_intr,"
      " content, img_url, published_at, read_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
      {msgId, userId, std::int64_t{brand.brandId}, std::int64_t{msgType}, std::string(message.title),
       kServiceCentreId, std::string(kServiceCentre), std::string(message.intro), std::string(message.content),
       picture, publishedAt, read ? publishedAt + kVideoDay : std::int64_t{0}});
}

bool SeedSiteMessages(StandinStore& store, const BrandInfo& brand) {
  // Ids rise in insertion order: the twelve notices take 5001 to 5012, then the three extra
  // messages take 5013 to 5015.
  std::int64_t msgId = kFirstSiteMessageId;
  for (std::int32_t index = 0; index < kTeacherSiteMessageCount; ++index) {
    // Notices are nine days apart, each 9 hours into its day; for example, index 3 is published 27
    // days and 9 hours after kTermStart.
    std::int64_t publishedAt = kTermStart + index * 9 * kVideoDay + 9 * 3600;
    if (!InsertMessage(store, brand, msgId++, kTeacherUserId, kSiteMessageType, kTeacherMessages[index],
                       publishedAt, index < kReadTeacherMessages)) {
      return false;
    }
  }
  const DemoMessage survey{"教学满意度调查", "耽误您两分钟", "请在个人中心填写本学期的教学满意度调查。",
                           false};
  const DemoMessage welcome{"欢迎使用贝乐英语作业平台", "开始布置第一份作业",
                            "赵老师您好！欢迎使用贝乐英语作业平台。", false};
  const DemoMessage drill{"听说训练模拟考试功能升级", "新增人机对话题型", "听说训练新增人机对话与信息转述题型。",
                          false};
  // The survey uses kOtherMessageType, so the demo teacher's type-30 notices remain exactly the
  // twelve above. The second teacher gets one read welcome at kTermStart and one unread notice 36
  // days later.
  return InsertMessage(store, brand, msgId++, kTeacherUserId, kOtherMessageType, survey, kTermStart + 20 * kVideoDay,
                       false) &&
         InsertMessage(store, brand, msgId++, kSecondTeacherUserId, kSiteMessageType, welcome, kTermStart, true) &&
         InsertMessage(store, brand, msgId++, kSecondTeacherUserId, kSiteMessageType, drill, kTermStart + 36 * kVideoDay,
                       false);
}

std::string ItemVersionId(const DemoVideoResource& resource, std::int32_t number) {
  // Item numbers below 10 are zero-padded: resource "vr3a0101" with item 3 gives "vr3a0101q03",
  // and item 12 would give "vr3a0101q12".
  return std::string(resource.versionId) + (number < 10 ? "q0" : "q") + std::to_string(number);
}

bool SeedVideoResources(StandinStore& store) {
  for (std::size_t index = 0; index < kVideoResources.size(); ++index) {
    const DemoVideoResource& resource = kVideoResources[index];
    // Each resource row carries the shared module id and resource type, and is followed by one row
    // per numbered item.
    if (!store.Execute("INSERT INTO video_resources VALUES (?,?,?,?,?,?,?)",
                       {std::string(resource.versionId), std::string(resource.name), std::string(resource.packageId),
                        std::string(resource.cId), std::string(kVideoModuleId), std::string(resource.parentVersionId),
                        std::string(kVideoMessageResourceType)})) {
      return false;
    }
    // Stored last item first: the order comes from order_no, not from rows.
    for (std::int32_t number = resource.itemCount; number >= 1; --number) {
      // Question ids stay distinct across resources while itemCount is below 100; for example,
      // resource index 2 with item 3 gives 40203.
      std::string questionId = std::to_string(40000 + 100 * static_cast<std::int32_t>(index) + number);
      if (!store.Execute("INSERT INTO video_resource_items VALUES (?,?,?,?)",
                         {std::string(resource.versionId), ItemVersionId(resource, number), questionId,
                          std::int64_t{number}})) {
        return false;
      }
    }
  }
  return true;
}

std::vector<std::int64_t> StudentsOf(StandinStore& store, std::int64_t classId) {
  std::vector<std::int64_t> students;
  // Only members with user_role 1 are taken, ordered by id, so the random draws land on the same
  // students in every run.
  for (const SqlRow& row : store.Query("SELECT user_id FROM class_members WHERE class_id = ? AND user_role = 1"
                                       " ORDER BY user_id",
                                       {classId})) {
    students.push_back(row.Int(0));
  }
  return students;
}

// One student's attempts at a resource, from a first score of 50 to 100,
// most rising with each try, one in five of those who try again falling
// below the first; and where the student stands with each item: about one
// item in ten was never reached (no row), of the others about two in three
// mastered (a quarter of those without studying the explanation at all)
// and the rest not (status 2), studied at least once.
bool SeedStudentAttempts(StandinStore& store, std::mt19937& random, std::int64_t classId, const std::string& workId,
                         const DemoVideoResource& resource, std::int64_t userId, std::int64_t from) {
  // attempts is 1 to 3, and the first score runs from 50.0 to 100.0 in steps of 0.5. falling is
  // drawn for every student but only shows once there is a second attempt.
  std::int64_t attempts = 1 + random() % 3;
  const bool falling = random() % 5 == 0;
  double score = 50.0 + (random() % 101) * 0.5;
  // The first attempt comes 1 to 72 hours after the work's start.
  std::int64_t doneAt = from + 3600 * (1 + random() % 72);
  for (std::int64_t attempt = 0; attempt < attempts; ++attempt) {
    if (!store.Execute("INSERT INTO video_attempts (user_id, class_id, work_id, version_id, actual_score, done_at)"
                       " VALUES (?,?,?,?,?,?)",
                       {userId, classId, workId, std::string(resource.versionId), score, doneAt})) {
      return false;
    }
    // step is 0.5 to 10.0. A rising score gains step-0.5 (0 to 9.5), capped at 100; a falling
    // score loses step, floored at 0. For example, 80 with step 3 becomes 82.5 or 77. Later
    // attempts come one to two days apart.
    const double step = 0.5 + (random() % 20) * 0.5;
    score = falling ? std::max(0.0, score - step) : std::min(100.0, score + step - 0.5);
    doneAt += kVideoDay + random() % kVideoDay;
  }
  for (std::int32_t number = 1; number <= resource.itemCount; ++number) {
    // kind 0 to 1 (one in ten) leaves the item without a row. Kinds 2 to 13 are mastered and 14 to
    // 19 are not. Kinds 2 to 4 are mastered with no study at all, so every not-mastered item has
    // watched of at least 1.
    const std::uint32_t kind = random() % 20;
    if (kind < 2) continue;
    const std::int64_t mastered = kind < 14 ? kVideoItemMastered : kVideoItemNotMastered;
    const bool unstudied = kind < 5;
    std::int64_t watched = unstudied ? 0 : 1 + random() % 4;
    std::int64_t followed = unstudied ? 0 : random() % 4;  // often never followed
    // A studied item records one answer for each attempt the student made.
    std::int64_t answered = unstudied ? 0 : attempts;
    if (!store.Execute("INSERT INTO video_item_states VALUES (?,?,?,?,?,?,?,?)",
                       {userId, classId, workId, ItemVersionId(resource, number), mastered, watched, followed,
                        answered})) {
      return false;
    }
  }
  return true;
}

// Most students of the class try each resource; percent says how many.
bool SeedClassAttempts(StandinStore& store, std::mt19937& random, std::int64_t classId, const std::string& workId,
                       const DemoVideoResource& resource, std::int64_t from, std::uint32_t percent) {
  for (std::int64_t userId : StudentsOf(store, classId)) {
    // Each student takes one draw and is kept with probability percent/100, so 85 keeps about 85
    // students in 100.
    if (random() % 100 >= percent) continue;
    if (!SeedStudentAttempts(store, random, classId, workId, resource, userId, from)) return false;
  }
  return true;
}

// Looks up the class's admin in kClasses; a class not found there falls back to the demo teacher.
std::int64_t AdminOf(std::int32_t classId) {
  for (const DemoClass& demoClass : kClasses) {
    if (demoClass.classId == classId) return demoClass.adminUserId;
  }
  return kTeacherUserId;
}

bool SeedVideoWorks(StandinStore& store, std::mt19937& random) {
  for (std::size_t index = 0; index < kVideoWorks.size(); ++index) {
    const DemoVideoWork& work = kVideoWorks[index];
    // Works are published weekly: index 0 one week after kTermStart and index 5 six weeks after.
    // The attempts at a work start from the same time.
    std::int64_t publishedAt = kTermStart + static_cast<std::int64_t>(index + 1) * 7 * kVideoDay;
    if (!store.Execute("INSERT INTO video_works VALUES (?,?,?,?,?)",
                       {std::string(work.workId), std::string(work.name), std::int64_t{work.classId},
                        AdminOf(work.classId), publishedAt})) {
      return false;
    }
    // The loop stops at the end of the array or at the first -1. position is stored as the
    // resource's order within the work.
    for (std::size_t position = 0; position < work.resources.size() && work.resources[position] >= 0; ++position) {
      const DemoVideoResource& resource = kVideoResources[static_cast<std::size_t>(work.resources[position])];
      if (!store.Execute("INSERT INTO video_work_contents VALUES (?,?,?)",
                         {std::string(work.workId), static_cast<std::int64_t>(position),
                          std::string(resource.versionId)}) ||
          !SeedClassAttempts(store, random, work.classId, work.workId, resource, publishedAt, 85)) {
        return false;
      }
    }
  }
  return true;
}

bool SeedSelfStudies(StandinStore& store, std::mt19937& random) {
  for (const DemoSelfStudy& study : kSelfStudies) {
    for (std::int32_t resourceIndex : study.resources) {
      if (resourceIndex < 0) break;
      const DemoVideoResource& resource = kVideoResources[static_cast<std::size_t>(resourceIndex)];
      // Self-study attempts carry an empty work id, start 30 days after kTermStart, and involve
      // about 60 percent of the class; a class's first negative index ends its list.
      if (!SeedClassAttempts(store, random, study.classId, "", resource, kTermStart + 30 * kVideoDay, 60)) return false;
    }
  }
  return true;
}

}  // namespace

bool SeedSiteMessagesAndVideoWork(StandinStore& store, const BrandInfo& brand) {
  // The seed is fixed. Works draw first and self-studies continue the same sequence, so reordering
  // these calls, or the rows they read, changes every later draw.
  std::mt19937 random(20240315);
  // The && chain stops at the first failing step, and the tables after it are then not seeded.
  return SeedSiteMessages(store, brand) && SeedVideoResources(store) && SeedVideoWorks(store, random) &&
         SeedSelfStudies(store, random);
}

}  // namespace standin::demo
