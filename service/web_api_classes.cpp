// Class, school and relation operations of the service client.
#include "service/web_api_classes.h"

#include "service/json_fields.h"
#include "service/service_answer.h"
#include "service/service_call.h"
#include "service/service_url.h"
#include "service/service_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"

namespace webapi {
namespace {

// The class list answers the version of its shape that the client reads.
constexpr long kClassListVersion = 3;
// Teaching classes; other types (groups, archived classes) are not shown.
bool IsListedClassType(int classType) { return classType == 1 || classType == 6; }

bool ReadListedClass(const Json::Value& element, ClassRecord& record) {
  JsonFields fields(element);
  record.classId = fields.Int("classId");
  record.classType = fields.Int("classType");
  record.userRole = fields.Int("userRole");
  record.className = fields.Text("className");
  record.classAvatar = fields.Text("classAvatar");
  record.gradeId = fields.Int("gradeId");
  return fields.ok();
}

}  // namespace

bool ReadMyClassesAnswer(std::string_view answer, std::vector<ClassRecord>& classes) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isArray()) return false;
  std::vector<ClassRecord> listed;
  for (const Json::Value& element : *data) {
    ClassRecord record;
    if (!ReadListedClass(element, record)) return false;
    if (IsListedClassType(record.classType)) listed.push_back(std::move(record));
  }
  classes.insert(classes.end(), std::make_move_iterator(listed.begin()), std::make_move_iterator(listed.end()));
  return true;
}

}  // namespace webapi

int ZWebApiObj::GetMyClasses(std::vector<ClassRecord>& classes) {
  std::string url = webapi::ServiceUrl(webapi::WorkHost(), "/v4/relation/class/get_my_classes?", GetAuthQuery())
                        .Add("version", webapi::kClassListVersion)
                        .Add("brandId", webapi::BrandId())
                        .str();
  const webapi::CacheEntry cache{webapi::CacheTable::kMyClassList, webapi::SignedInUserId()};
  std::string answer = webapi::CachedGet(url, {webapi::ServiceLog::kUser, "查询班级列表"}, cache);
  if (!webapi::ReadMyClassesAnswer(answer, classes)) return 0;
  webapi::RememberAnswer(cache, answer);
  return 1;
}
