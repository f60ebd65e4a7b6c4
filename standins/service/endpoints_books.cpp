// Book endpoints of the stand-in: the books a service offers to a school,
// page by page and by grade; a book's catalogue, whole or from one node;
// the modules and resources of one catalogue node; the data of a paper
// version with its reference answers. All read the books the demo data
// seeded (demo_books.cpp).
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

// A pageSize above this is refused as out of range by RequirePositive rather than clamped.
constexpr std::int64_t kMaxPageSize = 50;

// ---- Books of a service --------------------------------------------------------

bool RequireServiceOfBrand(Call& call, std::int64_t serviceId) {
  if (call.store().QueryOne("SELECT 1 FROM services WHERE service_id = ? AND brand_id = ?",
                            {serviceId, std::int64_t{call.brand().brandId}})) {
    return true;
  }
  call.AnswerRefusal(kRefusedRet, kNotFoundCode, "服务不存在");
  return false;
}

// Only a teacher_schools row linking the signed-in user to the school grants access.
bool RequireOwnSchool(Call& call, std::int64_t schoolId) {
  if (call.store().QueryOne("SELECT 1 FROM teacher_schools WHERE user_id = ? AND school_id = ?",
                            {call.userId(), schoolId})) {
    return true;
  }
  call.AnswerRefusal(kRefusedRet, kNoPermissionCode, "无权查看该学校");
  return false;
}

// Accepts 1 through most. Missing or malformed values are refused inside RequireIntParam, and
// out-of-range ones here, so a nothing result always follows a refusal.
std::optional<std::int64_t> RequirePositive(Call& call, std::string_view key, std::int64_t most) {
  std::optional<std::int64_t> number = RequireIntParam(call, key);
  if (number && (*number < 1 || *number > most)) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "参数" + std::string(key) + "超出范围");
    return std::nullopt;
  }
  return number;
}

void GetMyServiceProducts(Call& call) {
  std::optional<std::int64_t> serviceId = RequireIntParam(call, "serviceId");
  if (!serviceId) return;
  std::optional<std::int64_t> schoolId = RequireIntParam(call, "schoolId");
  if (!schoolId) return;
  // Capping page at the int32 maximum keeps (page - 1) * pageSize below about 1.1e11, well inside
  // int64.
  std::optional<std::int64_t> page = RequirePositive(call, "page", std::numeric_limits<std::int32_t>::max());
  if (!page) return;
  std::optional<std::int64_t> pageSize = RequirePositive(call, "pageSize", kMaxPageSize);
  if (!pageSize) return;
  // No grade: the books of every grade.
  std::int64_t gradeId = 0;
  if (call.HasParam("gradeId")) {
    std::optional<std::int64_t> grade = RequireIntParam(call, "gradeId");
    if (!grade) return;
    gradeId = *grade;
  }
  // Runs after all parameter checks, so malformed input is refused before permission. The
  // short-circuit means only the first failing check answers.
  if (!RequireTeacher(call) || !RequireServiceOfBrand(call, *serviceId) || !RequireOwnSchool(call, *schoolId)) return;

  StandinStore& store = call.store();
  // Uses the same filter as the page query so that totalCount and pageCount describe the listed
  // rows.
  std::optional<SqlRow> count = store.QueryOne(
      "SELECT COUNT(*) FROM books WHERE service_id = ? AND (? = 0 OR grade_id = ?)", {*serviceId, gradeId, gradeId});
  std::int64_t total = count ? count->Int(0) : 0;
  Json::Value books(Json::arrayValue);
  for (const SqlRow& row : store.Query(
           "SELECT package_id, product_name, cover, subject_id, grade_id FROM books"
           " WHERE service_id = ? AND (? = 0 OR grade_id = ?) ORDER BY sort_order LIMIT ? OFFSET ?",
           {*serviceId, gradeId, gradeId, *pageSize, (*page - 1) * *pageSize})) {
    Json::Value book(Json::objectValue);
    // productId and packageId are both package_id, once as a number and once as a string.
    book["productId"] = Json::Int64(row.Int(0));
    book["productName"] = row.Text(1);
    book["cover"] = row.Text(2);
    book["packageId"] = std::to_string(row.Int(0));
    book["subjectId"] = Json::Int64(row.Int(3));
    book["gradeId"] = Json::Int64(row.Int(4));
    books.append(book);
  }
  Json::Value data(Json::objectValue);
  data["page"] = Json::Int64(*page);
  data["pageSize"] = Json::Int64(*pageSize);
  data["totalCount"] = Json::Int64(total);
  // Rounds up: 45 books at 20 per page give 3 pages, and 0 books give 0 pages.
  data["pageCount"] = Json::Int64((total + *pageSize - 1) / *pageSize);
  data["pageList"] = books;
  call.AnswerSuccess(data);
}

// ---- Catalogues ------------------------------------------------------------------

// The book, when one of the brand's services offers it; refuses otherwise.
std::optional<std::int64_t> RequireBook(Call& call) {
  std::optional<std::int64_t> packageId = RequireIntParam(call, "packageId");
  if (!packageId) return std::nullopt;
  if (call.store().QueryOne("SELECT 1 FROM books b JOIN services s ON s.service_id = b.service_id"
                            " WHERE b.package_id = ? AND s.brand_id = ?",
                            {*packageId, std::int64_t{call.brand().brandId}})) {
    return packageId;
  }
  call.AnswerRefusal(kRefusedRet, kNotFoundCode, "书本不存在");
  return std::nullopt;
}

bool RequireNodeOfBook(Call& call, std::int64_t packageId, const std::string& catalogueId) {
  if (call.store().QueryOne("SELECT 1 FROM book_catalogue WHERE catalogue_id = ? AND package_id = ?",
                            {catalogueId, packageId})) {
    return true;
  }
  call.AnswerRefusal(kRefusedRet, kNotFoundCode, "目录不存在");
  return false;
}

// A node with its descendants; a node without any has no "children".
Json::Value CatalogueNode(StandinStore& store, std::int64_t packageId, const SqlRow& row) {
  Json::Value node(Json::objectValue);
  node["id"] = row.Text(0);
  node["name"] = row.Text(1);
  node["downLoadUrl"] = row.Text(2);
  Json::Value children(Json::arrayValue);
  for (const SqlRow& child :
       store.Query("SELECT catalogue_id, name, download_url FROM book_catalogue"
                   " WHERE package_id = ? AND parent_id = ? ORDER BY sort_order",
                   {packageId, row.Text(0)})) {
    children.append(CatalogueNode(store, packageId, child));
  }
  if (!children.empty()) node["children"] = children;
  return node;
}

void GetCatalogues(Call& call) {
  std::optional<std::int64_t> packageId = RequireBook(call);
  if (!packageId) return;
  // A chapter id narrows the tree to that node; without one, the whole book.
  const std::string chapterId = call.Param("cId");
  if (!chapterId.empty() && !RequireNodeOfBook(call, *packageId, chapterId)) return;
  StandinStore& store = call.store();
  std::vector<SqlRow> rows =
      chapterId.empty()
          ? store.Query("SELECT catalogue_id, name, download_url FROM book_catalogue"
                        " WHERE package_id = ? AND parent_id = '' ORDER BY sort_order",
                        {*packageId})
          : store.Query("SELECT catalogue_id, name, download_url FROM book_catalogue WHERE catalogue_id = ?",
                        {chapterId});
  Json::Value nodes(Json::arrayValue);
  for (const SqlRow& row : rows) nodes.append(CatalogueNode(store, *packageId, row));
  call.AnswerSuccess(nodes);
}

// ---- Chapter resources --------------------------------------------------------------

void GetBookResources(Call& call) {
  // Unlike GetCatalogues, cId is required here. The answer is the node's modules in sort_order,
  // each with its resources found by the module's package_catalogue_id, which costs one extra
  // query per module.
  std::optional<std::int64_t> packageId = RequireBook(call);
  if (!packageId) return;
  std::optional<std::string> chapterId = RequireTextParam(call, "cId");
  if (!chapterId || !RequireNodeOfBook(call, *packageId, *chapterId)) return;
  StandinStore& store = call.store();
  Json::Value modules(Json::arrayValue);
  for (const SqlRow& row : store.Query("SELECT package_catalogue_id, module_id, module_name FROM chapter_modules"
                                       " WHERE catalogue_id = ? ORDER BY sort_order",
                                       {*chapterId})) {
    Json::Value info(Json::objectValue);
    info["packageCatalogueId"] = row.Text(0);
    info["moduleId"] = Json::Int64(row.Int(1));
    info["moduleName"] = row.Text(2);
    Json::Value resources(Json::arrayValue);
    for (const SqlRow& resource :
         store.Query("SELECT parent_version_id, version_id, resource_name, resource_type FROM chapter_resources"
                     " WHERE package_catalogue_id = ? ORDER BY sort_order",
                     {row.Text(0)})) {
      Json::Value item(Json::objectValue);
      item["parentVersionId"] = resource.Text(0);
      item["versionId"] = resource.Text(1);
      item["resourceName"] = resource.Text(2);
      item["resourceType"] = resource.Text(3);
      resources.append(item);
    }
    Json::Value module(Json::objectValue);
    module["moduleInfo"] = info;
    module["resourceList"] = resources;
    modules.append(module);
  }
  call.AnswerSuccess(modules);
}

// ---- Papers ------------------------------------------------------------------------

void GetExaminationData(Call& call) {
  // No book or brand check is made: any stored versionId is answered. A missing row and a stored
  // paper_json that fails to parse are both refused as not found.
  std::optional<std::string> versionId = RequireTextParam(call, "versionId");
  if (!versionId) return;
  std::optional<SqlRow> row = call.store().QueryOne("SELECT paper_json FROM papers WHERE version_id = ?", {*versionId});
  std::optional<Json::Value> paper = row ? ParseJsonText(row->Text(0)) : std::nullopt;
  if (!paper) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "试卷不存在");
    return;
  }
  call.AnswerSuccess(*paper);
}

}  // namespace

// All four book routes are on the work host and need a token.
void AddBookEndpoints(EndpointTable& table) {
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"GET", "/v1/agent/my_service_products", work, Access::kToken, GetMyServiceProducts});
  table.Add({"GET", "/v1/package/catalogues", work, Access::kToken, GetCatalogues});
  table.Add({"GET", "/v1/package/book_resources_v2", work, Access::kToken, GetBookResources});
  table.Add({"GET", "/v1/package/examinationdata", work, Access::kToken, GetExaminationData});
}

}  // namespace standin
