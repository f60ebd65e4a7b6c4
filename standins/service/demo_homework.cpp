// The demo world's homework: a dozen homeworks the demo teacher published
// over the autumn term (follow-reading, listening-speaking, video and
// online-answer work, to whole classes and to picked students), one of the
// second teacher's, and the students' submissions to most of them. Each is
// published through the same routine as the publish endpoint, from the
// body the assignment wizard sends.
#include <string>
#include <vector>

#include "standins/service/demo_data.h"
#include "standins/service/demo_tools.h"
#include "standins/service/homework_store.h"

namespace standin::demo {
namespace {

constexpr std::int64_t kDay = 24 * 3600;

struct DemoContent {
  std::int64_t moduleId;
  const char* packageId;
  const char* cId;
  const char* versionId;
  const char* resourceName;
  const char* resourceType;
  int readTimes;
  int speekingType;
};

// Module 10 follow-reading (a text, a word list), 15 listening-speaking (big
// questions), 123 video, 124 online answer: the five kinds of the books.
// Only follow-reading has a reading mode (speekingtype); the others are
// published with none.
const DemoContent kContents[] = {
    {10, "3056", "30561", "v3056-101", "Unit 1 Hello! 课文跟读", kParagraphsResourceType, 3, 1},
    {10, "3056", "30562", "v3056-202", "Unit 2 My family 单词跟读", kWordsResourceType, 2, 1},
    {15, "3056", "30561", "v3056-151", "Unit 1 听说训练", kListenSpeakResourceType, 1, 0},
    {15, "3057", "30571", "v3057-151", "Module 1 情景对话", kListenSpeakResourceType, 1, 0},
    {123, "3057", "30572", "v3057-231", "Module 2 英文动画 Colours", kVideoResourceType, 1, 0},
    {124, "3056", "30563", "v3056-341", "Unit 3 在线答题", kOnlineAnswerResourceType, 1, 0},
};

struct DemoHomework {
  const char* name;
  const char* message;
  std::vector<int> contents;       // into kContents
  std::vector<std::int32_t> classes;
  int pickedStudents;              // 0: whole classes; n: the first n students of the first class
  bool submitted;
};

const std::vector<DemoHomework>& Homeworks() {
  static const std::vector<DemoHomework> list{
      {"第一单元课文跟读", "每篇读三遍，注意语音语调。", {0}, {52011, 52012}, 0, true},
      {"第二单元单词跟读", "单词读两遍。", {1}, {52011}, 0, true},
      {"Unit 1 听说练习", "认真听录音再作答。", {2}, {52011, 52012, 52013}, 0, true},
      {"跟读与听说综合练习", "先跟读，再完成听说训练。", {0, 2}, {52012}, 0, true},
      {"Module 1 情景对话", "和同桌一起练习对话。", {3}, {52013}, 0, true},
      {"英文动画欣赏", "看完动画说说你最喜欢的颜色。", {4}, {52011, 52013}, 0, true},
      {"第三单元在线答题", "独立完成，不要查书。", {5}, {52011}, 0, true},
      {"课代表加练", "给课代表们的额外练习。", {1, 5}, {52011}, 5, true},
      {"期中复习跟读", "复习第一、二单元。", {0, 1}, {52012, 52013}, 0, true},
      {"期中听说模拟", "按考试要求限时完成。", {2, 3}, {52014}, 0, true},
      {"国庆假期动画作业", "假期里看一看。", {4}, {52012}, 0, false},
      {"第四周综合作业", "跟读、听说、答题各一项。", {0, 2, 5}, {52011, 52012}, 0, false},
  };
  return list;
}

Json::Value ContentBody(const DemoContent& content) {
  Json::Value item(Json::objectValue);
  item["packageId"] = content.packageId;
  item["cId"] = content.cId;
  item["moduleId"] = Json::Int64(content.moduleId);
  item["parentVersionId"] = std::string(content.versionId).substr(0, 7);
  item["resourceName"] = content.resourceName;
  item["resourceType"] = content.resourceType;
  item["versionId"] = content.versionId;
  item["checkedResource"] = "";
  item["requirementContent"] = "{\"readtimes\":" + std::to_string(content.readTimes) +
                               ",\"speekingtype\":" + std::to_string(content.speekingType) + "}";
  return item;
}

std::string ClassName(std::int32_t classId) {
  for (const DemoClass& demoClass : kClasses) {
    if (demoClass.classId == classId) return demoClass.name;
  }
  return {};
}

// The wizard's body for one demo homework.
Json::Value PublishBody(StandinStore& store, const BrandInfo& brand, const DemoHomework& homework,
                        std::int64_t publishDate) {
  Json::Value body(Json::objectValue);
  body["brandId"] = Json::Int64(brand.brandId);
  body["workName"] = homework.name;
  body["workType"] = Json::Int64(kSubscribedServiceId);
  body["completeDate"] = Json::Int64(publishDate + 5 * kDay);
  body["workMessageType"] = 1;
  body["workMessage"] = homework.message;
  body["subjectId"] = 3;
  body["sourceType"] = brand.clientId;
  body["publishType"] = homework.pickedStudents > 0 ? 0 : 1;
  for (std::int32_t classId : homework.classes) {
    Json::Value target(Json::objectValue);
    target["key"] = std::to_string(classId);
    target["value"] = ClassName(classId);
    body["classList"].append(target);
  }
  if (homework.pickedStudents > 0) {
    for (const SqlRow& row : store.Query("SELECT m.user_id, u.real_name FROM class_members m JOIN users u"
                                         " ON u.user_id = m.user_id WHERE m.class_id = ? AND m.user_role = 1"
                                         " ORDER BY m.user_id LIMIT ?",
                                         {std::int64_t{homework.classes[0]}, std::int64_t{homework.pickedStudents}})) {
      Json::Value target(Json::objectValue);
      target["key"] = std::to_string(row.Int(0));
      target["value"] = row.Text(1);
      body["userList"].append(target);
    }
  }
  for (int index : homework.contents) body["contents"].append(ContentBody(kContents[index]));
  return body;
}

// Two of three receivers hand in every item, within four days.
bool SubmitForWork(StandinStore& store, const std::string& workId, std::int64_t publishDate, int homeworkIndex,
                   std::size_t contentCount) {
  std::vector<SqlRow> receivers =
      store.Query("SELECT user_id FROM homework_receivers WHERE work_id = ? ORDER BY user_id", {workId});
  for (std::size_t j = 0; j < receivers.size(); ++j) {
    if ((j + static_cast<std::size_t>(homeworkIndex)) % 3 == 0) continue;
    for (std::size_t k = 0; k < contentCount; ++k) {
      Submission submission;
      submission.workId = workId;
      submission.userId = receivers[j].Int(0);
      submission.contentIndex = static_cast<int>(k);
      submission.submitDate = publishDate + 3600 * static_cast<std::int64_t>(1 + (j * 7 + k * 13) % 96);
      submission.workLong = 60 + static_cast<std::int64_t>((j * 37 + k * 11) % 900);
      submission.actualScore = 60 + static_cast<double>((j * 13 + homeworkIndex * 7 + k * 5) % 41) + (j % 2) * 0.5;
      if (!SubmitHomework(store, submission)) return false;
    }
  }
  return true;
}

}  // namespace

bool SeedHomework(StandinStore& store, const BrandInfo& brand) {
  const std::vector<DemoHomework>& homeworks = Homeworks();
  for (std::size_t i = 0; i < homeworks.size(); ++i) {
    const DemoHomework& homework = homeworks[i];
    std::int64_t publishDate = kWorkRecordsFrom + static_cast<std::int64_t>(i) * 7 * kDay + 8 * 3600;
    // The mock exam of the second teacher's class is hers.
    std::int64_t teacher = homework.classes[0] == kClasses[3].classId ? kSecondTeacherUserId : kTeacherUserId;
    PublishedBatch published;
    if (PublishHomework(store, teacher, brand.brandId, PublishBody(store, brand, homework, publishDate), publishDate,
                        published)) {
      return false;
    }
    if (!homework.submitted) continue;
    for (const Json::Value& workId : published.workIds) {
      if (!SubmitForWork(store, workId.asString(), publishDate, static_cast<int>(i), homework.contents.size()))
        return false;
    }
  }
  return true;
}

}  // namespace standin::demo
