// Book operations of the service client: the books a service offers, a
// book's catalogue tree and the resources of one chapter, for the
// assignment wizard (uncached, unlogged, the book id as text) and for the
// self-study pages (the book id as a number, cached per book and chapter for
// offline use), and the data of an exam paper version, cached per version.
//
// The self-study and wizard readers of the same answer differ on purpose:
// the self-study catalogue keeps childless first-level nodes and accepts any
// "data"; the wizard drops them and wants an array. The self-study chapter
// wants at least one module and keeps version ids as answered; the wizard
// takes an empty chapter and replaces a version id "0" by the parent's.
#include "service/web_api_books.h"

#include <iterator>
#include <utility>

#include "service/json_fields.h"
#include "service/json_list.h"
#include "service/json_text.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/service_log.h"
#include "service/service_url.h"
#include "service/service_user_link.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "service/web_api_text.h"
#include "shell/helpers_data_paths.h"
#include "store/work_records_db.h"

namespace webapi {
namespace {

// The wizard shows four books a page, whatever the service would allow.
constexpr long kServiceProductsPageSize = 4;
// The catalogue is read to three levels: unit, chapter, section.
constexpr int kCatalogueLevelsBelowTop = 2;
// The service's version id of a resource that shares its parent's version.
constexpr char kSharedVersionId[] = "0";

// The children of a catalogue element when they form an array, else null.
const Json::Value* ArrayChildren(const Json::Value& element) {
  const Json::Value* children = FindMember(element, "children");
  return children && children->isArray() ? children : nullptr;
}

// One node with its descendants down to levelsBelow further levels; the
// "children" of a node that are no array are no children.
bool ReadCatalogueNode(const Json::Value& element, std::int32_t packageId, int levelsBelow, CatalogueNode& node) {
  JsonFields fields(element);
  node.id = fields.Text("id");
  node.name = fields.Text("name");
  node.downLoadUrl = fields.Text("downLoadUrl");
  node.packageId = packageId;
  if (!fields.ok()) return false;
  const Json::Value* children = levelsBelow > 0 ? ArrayChildren(element) : nullptr;
  if (!children) return true;
  return AppendEachElement(*children, node.children, [&](const Json::Value& child, CatalogueNode& read) {
    return ReadCatalogueNode(child, packageId, levelsBelow - 1, read);
  });
}

// The "moduleInfo" of a chapter module; missing or null reads as empty.
bool ReadModuleInfo(const Json::Value& module, BookResourceRecord& info) {
  if (!module.isObject()) return false;
  const Json::Value* moduleInfo = FindMember(module, "moduleInfo");
  if (!moduleInfo || moduleInfo->isNull()) return true;
  JsonFields fields(*moduleInfo);
  info.packageCatalogueId = fields.Text("packageCatalogueId");
  info.moduleId = fields.Int("moduleId");
  info.moduleName = fields.Text("moduleName");
  return fields.ok();
}

// The "resourceList" of a chapter module; missing or null is no resource.
const Json::Value* ResourceList(const Json::Value& module, bool& malformed) {
  const Json::Value* list = FindMember(module, "resourceList");
  if (!list || list->isNull()) return nullptr;
  malformed = !list->isArray();
  return malformed ? nullptr : list;
}

struct ResourceTexts {
  std::string parentVersionId;
  std::string versionId;
  std::string resourceName;
  std::string resourceType;
};

bool ReadResourceTexts(const Json::Value& element, ResourceTexts& texts) {
  JsonFields fields(element);
  texts.parentVersionId = fields.Text("parentVersionId");
  texts.versionId = fields.Text("versionId");
  texts.resourceName = fields.Text("resourceName");
  texts.resourceType = fields.Text("resourceType");
  return fields.ok();
}

// Calls read(module info, resource texts) for every resource of every
// module of a chapter answer's "data", in answer order.
template <typename ReadResource>
bool ForEachChapterResource(const Json::Value& data, ReadResource read) {
  for (const Json::Value& module : data) {
    BookResourceRecord info;
    if (!ReadModuleInfo(module, info)) return false;
    bool malformed = false;
    const Json::Value* list = ResourceList(module, malformed);
    if (malformed) return false;
    if (!list) continue;
    for (const Json::Value& element : *list) {
      ResourceTexts texts;
      if (!ReadResourceTexts(element, texts)) return false;
      read(info, std::move(texts));
    }
  }
  return true;
}

bool ReadServiceProduct(const Json::Value& element, ServiceProductRecord& product) {
  JsonFields fields(element);
  product.productName = fields.Text("productName");
  product.cover = fields.Text("cover");
  product.packageId = fields.Text("packageId");
  product.subjectId = fields.Int("subjectId");
  return fields.ok();
}

template <typename Record>
void AppendAll(std::vector<Record>& out, std::vector<Record>& read) {
  out.insert(out.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

// The cache holds text, so bytes that are not UTF-8 are mended first.
std::string CachedText(std::string_view answer) { return Utf8JsonToWString(answer); }

}  // namespace

bool ReadBookCataloguesAnswer(std::string_view answer, std::int32_t bookId, std::vector<CatalogueNode>& nodes) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data || data->isObject()) return false;
  if (!data->isArray()) return true;
  return AppendEachElement(*data, nodes, [bookId](const Json::Value& element, CatalogueNode& node) {
    return ReadCatalogueNode(element, bookId, kCatalogueLevelsBelowTop, node);
  });
}

bool ReadChapterResourcesAnswer(std::string_view answer, std::int32_t classId, std::int32_t bookId,
                                const std::string& chapterId, std::vector<WorkInfo4>& resources) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isArray() || data->empty()) return false;
  const std::string packageId = std::to_string(bookId);
  const std::string recordKey = MakeRecordKey(classId, bookId, chapterId);
  std::vector<WorkInfo4> read;
  bool ok = ForEachChapterResource(*data, [&](const BookResourceRecord& info, ResourceTexts texts) {
    WorkInfo4 resource;
    resource.moduleId = info.moduleId;
    resource.classId = classId;
    resource.packageId = packageId;
    resource.cId = chapterId;
    resource.parentVersionId = std::move(texts.parentVersionId);
    resource.versionId = std::move(texts.versionId);
    resource.resourceName = std::move(texts.resourceName);
    resource.resourceType = std::move(texts.resourceType);
    resource.workId = recordKey;
    read.push_back(std::move(resource));
  });
  if (!ok) return false;
  AppendAll(resources, read);
  return true;
}

bool ReadExaminationDataAnswer(std::string_view answer, std::string& paper) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data) return false;
  paper = CompactJson(*data);
  return true;
}

bool ReadServiceProductsAnswer(std::string_view answer, std::vector<ServiceProductPage>& pages) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isObject()) return false;
  JsonFields fields(*data);
  ServiceProductPage page;
  page.page = fields.Int("page");
  page.pageCount = fields.Int("pageCount");
  page.totalCount = fields.Int("totalCount");
  if (!fields.ok()) return false;
  const Json::Value* list = fields.Find("pageList");
  if (list && !list->isNull() && !AppendEachElement(*list, page.products, ReadServiceProduct)) return false;
  pages.push_back(std::move(page));
  return true;
}

bool ReadCataloguesAnswer(std::string_view answer, std::vector<CatalogueNode>& nodes) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isArray()) return false;
  std::vector<CatalogueNode> read;
  for (const Json::Value& element : *data) {
    CatalogueNode node;
    if (!ReadCatalogueNode(element, 0, kCatalogueLevelsBelowTop, node)) return false;
    if (ArrayChildren(element)) read.push_back(std::move(node));
  }
  AppendAll(nodes, read);
  return true;
}

bool ReadBookResourcesAnswer(std::string_view answer, std::vector<BookResourceRecord>& resources) {
  ServiceAnswer reply = ServiceAnswer::Read(answer);
  const Json::Value* data = reply.RequireData();
  if (!data || !data->isArray()) return false;
  std::vector<BookResourceRecord> read;
  bool ok = ForEachChapterResource(*data, [&](const BookResourceRecord& info, ResourceTexts texts) {
    BookResourceRecord resource;
    resource.packageCatalogueId = info.packageCatalogueId;
    resource.moduleId = info.moduleId;
    resource.moduleName = info.moduleName;
    resource.versionId = texts.versionId == kSharedVersionId ? texts.parentVersionId : std::move(texts.versionId);
    resource.parentVersionId = std::move(texts.parentVersionId);
    resource.resourceName = std::move(texts.resourceName);
    resource.resourceType = std::move(texts.resourceType);
    resource.position = static_cast<std::int32_t>(read.size());
    read.push_back(std::move(resource));
  });
  if (!ok) return false;
  AppendAll(resources, read);
  return true;
}

}  // namespace webapi

bool ZWebApiObj::GetBookCatalogues(std::vector<CatalogueNode>& nodes, std::int32_t bookId,
                                   const std::string& chapterId) {
  webapi::ServiceUrl url = webapi::WorkUrl("/v1/package/catalogues?", *this).Add("packageId", bookId);
  if (!chapterId.empty()) url.Add("cId", chapterId);
  const webapi::LogAction log{webapi::ServiceLog::kUser, "查询书本目录"};
  webapi::LogRequest(log, url.str());
  std::string answer = webapi::IsOffline() ? LoadBookCatalogues(bookId) : webapi::HttpGet(url.str());
  webapi::LogAnswer(log, answer);
  if (!webapi::ReadBookCataloguesAnswer(answer, bookId, nodes)) return false;
  if (!webapi::IsOffline()) SaveBookCatalogues(bookId, webapi::CachedText(answer));
  return true;
}

bool ZWebApiObj::GetChapterResources(std::vector<WorkInfo4>& resources, std::int32_t classId, std::int32_t bookId,
                                     const std::string& chapterId) {
  // The chapter id goes out also when empty; the call writes no log lines.
  std::string url = webapi::WorkUrl("/v1/package/book_resources_v2?", *this)
                        .Add("packageId", bookId)
                        .Add("cId", chapterId)
                        .str();
  std::string answer = webapi::IsOffline() ? LoadChapterContent(bookId, chapterId) : webapi::HttpGet(url);
  if (!webapi::ReadChapterResourcesAnswer(answer, classId, bookId, chapterId, resources)) return false;
  if (!webapi::IsOffline()) SaveChapterContent(bookId, chapterId, webapi::CachedText(answer));
  return true;
}

int ZWebApiObj::GetExaminationData(const std::string& versionId, std::string& paper) {
  std::string url = webapi::WorkUrl("/v1/package/examinationdata?", *this).Add("versionId", versionId).str();
  const webapi::LogAction log{webapi::ServiceLog::kUser, "查询试卷信息"};
  webapi::LogRequest(log, url);
  std::string answer = webapi::IsOffline() ? LoadExaminationData(versionId) : webapi::HttpGet(url);
  webapi::LogAnswer(log, answer);
  if (!webapi::ReadExaminationDataAnswer(answer, paper)) return 0;
  if (!webapi::IsOffline()) SaveExaminationData(versionId, webapi::CachedText(answer));
  return 1;
}

bool ZWebApiObj::GetMyServiceProducts(std::vector<ServiceProductPage>& pages, std::int32_t serviceId,
                                      std::int32_t schoolId, std::int32_t page, std::int32_t gradeId) {
  webapi::ServiceUrl url = webapi::WorkUrl("/v1/agent/my_service_products?", *this)
                               .Add("serviceId", serviceId)
                               .Add("schoolId", schoolId)
                               .Add("page", page)
                               .Add("pageSize", webapi::kServiceProductsPageSize);
  if (gradeId != 0) url.Add("gradeId", gradeId);
  return webapi::ReadServiceProductsAnswer(webapi::HttpGet(url.str()), pages);
}

bool ZWebApiObj::GetCatalogues(std::vector<CatalogueNode>& nodes, const std::string& packageId,
                               const std::string& chapterId) {
  std::string url = webapi::WorkUrl("/v1/package/catalogues?", *this)
                        .Add("packageId", packageId)
                        .Add("cId", chapterId)
                        .str();
  return webapi::ReadCataloguesAnswer(webapi::HttpGet(url), nodes);
}

bool ZWebApiObj::GetBookResources(std::vector<BookResourceRecord>& resources, const std::string& packageId,
                                  const std::string& chapterId) {
  std::string url = webapi::WorkUrl("/v1/package/book_resources_v2?", *this)
                        .Add("packageId", packageId)
                        .Add("cId", chapterId)
                        .str();
  return webapi::ReadBookResourcesAnswer(webapi::HttpGet(url), resources);
}
