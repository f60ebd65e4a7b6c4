/*
 * Builds the compact JSON text that publishes a listening-speaking homework of the demo book:
 * fixed brand, subject and source members, then one classList receiver per class and one contents
 * entry per unit. The options supply the name, the classes, the units and the deadline.
 */
#include "standins/service/testing/demo_publish.h"

#include <json/json.h>

#include <ctime>

#include "service/json_text.h"
#include "standins/service/demo_tools.h"

namespace standin::testing {

std::string DemoPublishBody(const DemoPublishOptions& options) {
  Json::Value body(Json::objectValue);
  body["brandId"] = 556353970;
  body["workName"] = options.workName;
  body["workType"] = demo::kSubscribedServiceId;
  // A completeDate of 0 is replaced by the current Unix time plus 2*24*3600 = 172800 seconds.
  body["completeDate"] =
      Json::Int64(options.completeDate ? options.completeDate : std::time(nullptr) + 2 * 24 * 3600);
  body["workMessageType"] = 1;
  body["workMessage"] = "";
  body["subjectId"] = 3;
  body["sourceType"] = "100115";
  body["publishType"] = 1;
  for (const demo::DemoClass& target : options.classes) {
    Json::Value receiver(Json::objectValue);
    receiver["key"] = std::to_string(target.classId);
    receiver["value"] = target.name;
    // Appending to the absent member turns it into an array, so with no classes the body has no
    // classList member at all.
    body["classList"].append(receiver);
  }
  for (const DemoListeningUnit& unit : options.units) {
    Json::Value content(Json::objectValue);
    content["packageId"] = "3058";
    content["cId"] = unit.cId;
    content["moduleId"] = 15;
    content["parentVersionId"] = "v3058";
    content["resourceName"] = unit.resourceName;
    content["resourceType"] = demo::kListenSpeakResourceType;
    content["versionId"] = unit.versionId;
    content["checkedResource"] = "";
    // requirementContent is a JSON string inside the JSON, not a nested object: readTimes 2 gives
    // {"readtimes":2,"speekingtype":1}.
    content["requirementContent"] =
        "{\"readtimes\":" + std::to_string(unit.readTimes) + ",\"speekingtype\":1}";
    body["contents"].append(content);
  }
  return webapi::CompactJson(body);
}

}  // namespace standin::testing
