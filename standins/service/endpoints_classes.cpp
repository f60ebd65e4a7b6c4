// Class, school and relation endpoints of the stand-in: the teacher's class
// list.
#include "standins/service/endpoints.h"

namespace standin {
namespace {

constexpr int kTeacherRole = 2;

// The classes the signed-in user teaches, in the shape of the class list.
Json::Value TaughtClasses(StandinStore& store, std::int64_t userId, std::int64_t brandId) {
  Json::Value classes(Json::arrayValue);
  std::vector<SqlRow> rows = store.Query(
      "SELECT c.class_id, c.class_type, m.user_role, c.class_name, c.class_avatar, c.grade_id"
      " FROM classes c JOIN class_members m ON m.class_id = c.class_id"
      " WHERE m.user_id = ? AND m.user_role = ? AND c.brand_id = ? ORDER BY c.class_id",
      {userId, std::int64_t{kTeacherRole}, brandId});
  for (const SqlRow& row : rows) {
    Json::Value item(Json::objectValue);
    item["classId"] = Json::Int64(row.Int(0));
    item["classType"] = Json::Int64(row.Int(1));
    item["userRole"] = Json::Int64(row.Int(2));
    item["className"] = row.Text(3);
    item["classAvatar"] = row.Text(4);
    item["gradeId"] = Json::Int64(row.Int(5));
    classes.append(item);
  }
  return classes;
}

void GetMyClasses(Call& call) {
  std::optional<std::int64_t> brandId = call.IntParam("brandId");
  if (!brandId) {
    call.AnswerRefusal(1, kMissingParameterCode, "缺少参数brandId");
    return;
  }
  if (*brandId != call.brand().brandId) {
    call.AnswerRefusal(1, kWrongBrandCode, "品牌不存在");
    return;
  }
  call.AnswerSuccess(TaughtClasses(call.store(), call.userId(), *brandId));
}

}  // namespace

void AddClassEndpoints(EndpointTable& table) {
  table.Add({"GET", "/v4/relation/class/get_my_classes", static_cast<HostRoles>(HostRole::kWork), Access::kToken,
             GetMyClasses});
}

}  // namespace standin
