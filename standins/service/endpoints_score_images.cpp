// The image server of the teacher's marking: a multipart POST of a scanned
// card or a drawing to "/pelio/im/<student id>?surfix=jpg" on the user
// host, part "file". The image is kept in the store and served on the
// download host at the address the answer gives: {"info":{"url":...}}.
// The answer follows the image server's own shape, not the service's
// ret/errcode/data convention; a refusal is an HTTP error with a text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/brand/deployment.h"
#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

constexpr char kUploadPrefix[] = "/pelio/im/";
constexpr char kImagePrefix[] = "/pelio/images/";
constexpr char kImagesTable[] =
    "CREATE TABLE IF NOT EXISTS score_images (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " student_id INTEGER NOT NULL, suffix TEXT NOT NULL, bytes BLOB NOT NULL)";
constexpr std::size_t kMaxBytes = 10 * 1024 * 1024;

// Only what a file name may end in: the suffix goes into the served address.
bool IsPlainSuffix(std::string_view suffix) {
  if (suffix.empty() || suffix.size() > 8) return false;
  for (char c : suffix)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

void AnswerUpload(Call& call) {
  const std::optional<std::int64_t> studentId =
      DecimalOf(std::string_view(call.request().path).substr(sizeof kUploadPrefix - 1));
  if (!studentId) {
    call.AnswerBytes(404, "no such student", "text/plain");
    return;
  }
  const std::string suffix = call.HasParam("surfix") ? call.Param("surfix") : "jpg";
  if (!IsPlainSuffix(suffix)) {
    call.AnswerBytes(400, "surfix is a short lower-case name", "text/plain");
    return;
  }
  if (!call.request().has_file("file")) {
    call.AnswerBytes(400, "the part \"file\" is missing", "text/plain");
    return;
  }
  const std::string bytes = call.request().get_file_value("file").content;
  if (bytes.empty() || bytes.size() > kMaxBytes) {
    call.AnswerBytes(400, "the image is empty or too large", "text/plain");
    return;
  }
  StandinStore& store = call.store();
  if (!store.Execute(kImagesTable) ||
      !store.Execute("INSERT INTO score_images (student_id, suffix, bytes) VALUES (?, ?, ?)",
                     {*studentId, suffix, bytes})) {
    call.AnswerBytes(500, "the image could not be stored", "text/plain");
    return;
  }
  Json::Value info(Json::objectValue);
  info["url"] = std::string(brand::kDownloadHost) + kImagePrefix + std::to_string(store.LastInsertRowId()) + "." +
                suffix;
  Json::Value body(Json::objectValue);
  body["info"] = info;
  call.AnswerJson(body);
}

void AnswerImage(Call& call) {
  const std::string_view name = std::string_view(call.request().path).substr(sizeof kImagePrefix - 1);
  const std::optional<std::int64_t> id = DecimalOf(name.substr(0, name.find('.')));
  StandinStore& store = call.store();
  store.Execute(kImagesTable);
  const std::optional<SqlRow> row =
      id ? store.QueryOne("SELECT bytes FROM score_images WHERE id = ?", {*id}) : std::nullopt;
  if (!row) {
    call.AnswerBytes(404, "no such image", "text/plain");
    return;
  }
  call.AnswerBytes(200, row->Text(0), "image/jpeg");
}

}  // namespace

void AddScoreImageEndpoints(EndpointTable& table) {
  table.Add({"POST", std::string(kUploadPrefix) + "*", static_cast<HostRoles>(HostRole::kUser), Access::kOpen,
             AnswerUpload});
  table.Add({"GET", std::string(kImagePrefix) + "*", static_cast<HostRoles>(HostRole::kDownload), Access::kOpen,
             AnswerImage});
}

}  // namespace standin
