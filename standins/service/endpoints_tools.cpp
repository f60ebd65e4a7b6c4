// Tools endpoints of the stand-in: what the section chooser's pages list for
// one resource, named by "versionid" after the web client's authentication
// query: the words of a word list, the paragraphs of a text, the big
// questions of a listening-and-speaking paper. Each answers only for a
// resource of its own kind; the items come from demo_tools.cpp.
#include <memory>
#include <optional>
#include <string>

#include "standins/service/demo_tools.h"
#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

struct ToolsResource {
  std::string versionId;
  std::string name;
};

// The resource the query names, when it is one of the chooser's kind;
// refuses otherwise (an unknown version and one of another kind alike, so
// a page never lists items that do not belong to it).
std::optional<ToolsResource> RequireResourceOfKind(Call& call, demo::ToolsKind kind) {
  std::optional<std::string> versionId = RequireTextParam(call, "versionid");
  if (!versionId) return std::nullopt;
  for (const SqlRow& row : call.store().Query(
           "SELECT r.resource_type, m.module_id, r.resource_name FROM chapter_resources r"
           " JOIN chapter_modules m ON m.package_catalogue_id = r.package_catalogue_id WHERE r.version_id = ?",
           {*versionId})) {
    if (demo::ToolsKindOf(row.Text(0), row.Int(1), row.Text(2)) == kind) {
      return ToolsResource{*versionId, row.Text(2)};
    }
  }
  call.AnswerRefusal(kRefusedRet, kNotFoundCode, "资源不存在");
  return std::nullopt;
}

void AnswerItems(Call& call, const ToolsResource& resource, const Json::Value& items) {
  Json::Value data(Json::objectValue);
  data["versionId"] = resource.versionId;
  data["resourceName"] = resource.name;
  data["total"] = items.size();
  data["list"] = items;
  call.AnswerSuccess(data);
}

void GetFollowReadWords(Call& call) {
  std::optional<ToolsResource> resource = RequireResourceOfKind(call, demo::ToolsKind::kWords);
  if (resource) AnswerItems(call, *resource, demo::ToolsWordItems(resource->versionId, resource->name));
}

void GetFollowReadParagraphs(Call& call) {
  std::optional<ToolsResource> resource = RequireResourceOfKind(call, demo::ToolsKind::kParagraphs);
  if (resource) AnswerItems(call, *resource, demo::ToolsParagraphItems(resource->versionId, resource->name));
}

void GetListenSpeakExamination(Call& call) {
  std::optional<ToolsResource> resource = RequireResourceOfKind(call, demo::ToolsKind::kExamination);
  if (!resource) return;
  std::optional<SqlRow> row =
      call.store().QueryOne("SELECT paper_json FROM papers WHERE version_id = ?", {resource->versionId});
  std::optional<Json::Value> paper = row ? ParseJsonText(row->Text(0)) : std::nullopt;
  Json::Value items = paper ? demo::ToolsExaminationItems(resource->versionId, *paper) : Json::Value();
  if (!paper || items.empty()) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "试卷不存在");
    return;
  }
  AnswerItems(call, *resource, items);
}

}  // namespace

void AddToolsEndpoints(EndpointTable& table) {
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"GET", "/v1/tools/followread_words", work, Access::kToken, GetFollowReadWords});
  table.Add({"GET", "/v1/tools/followread_text_paragraph", work, Access::kToken, GetFollowReadParagraphs});
  table.Add({"GET", "/v1/tools/listen_speak_examination", work, Access::kToken, GetListenSpeakExamination});
}

}  // namespace standin
