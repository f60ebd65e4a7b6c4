/*
 * Builds the wizard's publish request from a HomeworkSelection and the task page's inputs.
 * BuildObject assembles the JSON object, using TargetList for classes and students and Content for
 * each resource, and BuildBody serialises it. The same file derives the page's default name and
 * targets text, and converts the deadline between seconds and a local SYSTEMTIME through
 * LocalDateOf and LocalSecondsAt.
 */
#include "assign/publish_request.h"

#include <limits>

#include "service/json_text.h"

namespace publish_request {

namespace {

// Each target becomes {"key": id, "value": name}, with the id kept as text.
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

// The package and chapter ids come from the selection, so every content entry shares them.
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
  // A text holding JSON, not a nested object: readTimes 2 and speekingType 1 give the string
  // {"readtimes":2,"speekingtype":1}.
  item["requirementContent"] = RequirementContent(resource.readTimes, resource.speekingType);
  return item;
}

std::string JoinNames(const std::vector<TargetEntry>& targets, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // Separators go only between names: A and B with ";" give "A;B", one name gives just that
    // name, and none gives an empty text.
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
  // Students of one class with students chosen send userList; whole classes send it empty; every
  // other case, including no students, leaves it out.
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
      // The one class is joined with no separator: class C1 with students S1 and S2 gives
      // "C1--S1;S2".
      return JoinNames(selection.classes, "") + "--" + JoinNames(selection.students, ";");
    case HomeworkSelection::kWholeClasses:
      return JoinNames(selection.classes, ";");
    default:
      return {};
  }
}

SYSTEMTIME DefaultDeadline(std::int64_t now) { return LocalDateOf(now + kOneDay); }

std::int32_t CompleteDate(const SYSTEMTIME& date, int hour, int minute) {
  const std::int64_t seconds = LocalSecondsAt(date, hour, minute, date.wSecond);
  // Seconds outside the 32-bit range, such as anything past 2147483647, give 0 instead of a
  // wrapped value.
  if (seconds < std::numeric_limits<std::int32_t>::min() || seconds > std::numeric_limits<std::int32_t>::max())
    return 0;
  return static_cast<std::int32_t>(seconds);
}

}  // namespace publish_request
