#include "assign/publish_request.h"

#include <ctime>
#include <limits>

#include "service/json_text.h"

namespace publish_request {

namespace {

Json::Value TargetList(const std::vector<TargetEntry>& targets) {
  Json::Value list(Json::arrayValue);
  for (const TargetEntry& target : targets) {
    Json::Value item(Json::objectValue);
    item["key"] = target.id;
    item["value"] = target.name;
    list.append(std::move(item));
  }
  return list;
}

Json::Value Content(const HomeworkSelection& selection, const BookResourceRecord& resource) {
  Json::Value item(Json::objectValue);
  item["packageId"] = selection.book.packageId;
  item["cId"] = selection.chapter.id;
  item["moduleId"] = resource.moduleId;
  item["parentVersionId"] = resource.parentVersionId;
  item["resourceName"] = resource.resourceName;
  item["resourceType"] = resource.resourceType;
  item["versionId"] = resource.versionId;
  item["checkedResource"] = resource.checkedSections;
  item["requirementContent"] = RequirementContent(resource.readTimes, resource.speekingType);
  return item;
}

std::string JoinNames(const std::vector<TargetEntry>& targets, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) text += separator;
    text += targets[i].name;
  }
  return text;
}

}  // namespace

std::string RequirementContent(std::int32_t readTimes, std::int32_t speekingType) {
  return "{\"readtimes\":" + std::to_string(readTimes) + ",\"speekingtype\":" + std::to_string(speekingType) + "}";
}

Json::Value BuildObject(const HomeworkSelection& selection, const PageInputs& inputs) {
  Json::Value body(Json::objectValue);
  body["brandId"] = inputs.brandId;
  body["workName"] = inputs.workName;
  body["workType"] = inputs.workType;
  body["completeDate"] = inputs.completeDate;
  body["workMessageType"] = 1;
  body["workMessage"] = inputs.workMessage;
  body["subjectId"] = selection.book.subjectId;
  body["sourceType"] = inputs.sourceType;
  body["publishType"] = selection.publishType;
  if (selection.publishType == HomeworkSelection::kStudentsOfOneClass && !selection.students.empty())
    body["userList"] = TargetList(selection.students);
  else if (selection.publishType == HomeworkSelection::kWholeClasses)
    body["userList"] = Json::Value(Json::arrayValue);
  if (!selection.classes.empty()) body["classList"] = TargetList(selection.classes);
  if (!selection.resources.empty()) {
    Json::Value contents(Json::arrayValue);
    for (const BookResourceRecord& resource : selection.resources) contents.append(Content(selection, resource));
    body["contents"] = std::move(contents);
  }
  return body;
}

std::string BuildBody(const HomeworkSelection& selection, const PageInputs& inputs) {
  return webapi::CompactJson(BuildObject(selection, inputs));
}

std::string DefaultWorkName(const HomeworkSelection& selection) {
  std::string name = selection.chapter.name + ";";
  if (!selection.resources.empty()) name += selection.resources.front().moduleName + ";";
  return name;
}

std::string TargetsText(const HomeworkSelection& selection) {
  switch (selection.publishType) {
    case HomeworkSelection::kStudentsOfOneClass:
      return JoinNames(selection.classes, "") + "--" + JoinNames(selection.students, ";");
    case HomeworkSelection::kWholeClasses:
      return JoinNames(selection.classes, ";");
    default:
      return {};
  }
}

SYSTEMTIME DefaultDeadline(std::int64_t now) {
  const std::time_t then = static_cast<std::time_t>(now + kOneDay);
  std::tm local{};
  SYSTEMTIME date;
  if (!localtime_r(&then, &local)) return date;
  date.wYear = static_cast<std::uint16_t>(local.tm_year + 1900);
  date.wMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
  date.wDayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  date.wDay = static_cast<std::uint16_t>(local.tm_mday);
  date.wHour = static_cast<std::uint16_t>(local.tm_hour);
  date.wMinute = static_cast<std::uint16_t>(local.tm_min);
  date.wSecond = static_cast<std::uint16_t>(local.tm_sec);
  return date;
}

std::int32_t CompleteDate(const SYSTEMTIME& date, int hour, int minute) {
  if (date.wYear < 1900) return 0;
  std::tm local{};
  local.tm_year = date.wYear - 1900;
  local.tm_mon = date.wMonth - 1;
  local.tm_mday = date.wDay;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = date.wSecond;
  local.tm_isdst = -1;  // the C library decides whether summer time applies on that day
  const std::int64_t seconds = static_cast<std::int64_t>(std::mktime(&local));
  if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(seconds);
}

}  // namespace publish_request
