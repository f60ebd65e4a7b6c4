// The teacher's head-image upload on the user host: a multipart POST to
// "/avatar_upload/person/<user id>" whose part "file" is the picture. The
// picture is kept in the store, becomes the user's "avatar", and is served
// on the download host at the address the answer gives in "data"."image".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/brand/deployment.h"
#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

constexpr char kUploadPrefix[] = "/avatar_upload/person/";
constexpr char kImagePrefix[] = "/avatar_upload/image/";
constexpr char kUploadsTable[] =
    "CREATE TABLE IF NOT EXISTS uploaded_avatars (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " user_id INTEGER NOT NULL, content_type TEXT NOT NULL, bytes BLOB NOT NULL)";
// The largest picture taken, as the service's own limit.
constexpr std::size_t kMaxBytes = 10 * 1024 * 1024;

struct ImageKind {
  const char* extension;
  const char* contentType;
};

// What the bytes are by their signature: the upload's own name and type
// are the client's word only.
std::optional<ImageKind> ImageKindOf(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return ImageKind{".png", "image/png"};
  if (bytes.starts_with("\xff\xd8\xff")) return ImageKind{".jpg", "image/jpeg"};
  if (bytes.starts_with("BM") && bytes.size() > 54) return ImageKind{".bmp", "image/bmp"};
  return std::nullopt;
}

void AnswerUpload(Call& call) {
  const std::string_view path = call.request().path;
  const std::optional<std::int64_t> userId = DecimalOf(path.substr(sizeof kUploadPrefix - 1));
  StandinStore& store = call.store();
  if (!userId || !store.QueryOne("SELECT user_id FROM users WHERE user_id = ?", {*userId})) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "用户不存在");
    return;
  }
  if (!call.request().has_file("file")) {
    call.AnswerRefusal(kRefusedRet, kMissingParameterCode, "缺少参数file");
    return;
  }
  const std::string bytes = call.request().get_file_value("file").content;
  if (bytes.size() > kMaxBytes) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "图片过大");
    return;
  }
  const std::optional<ImageKind> kind = ImageKindOf(bytes);
  if (!kind) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "图片格式错误");
    return;
  }
  std::string image;
  {
    StandinStore::Transaction transaction(store);
    if (!store.Execute(kUploadsTable) ||
        !store.Execute("INSERT INTO uploaded_avatars (user_id, content_type, bytes) VALUES (?, ?, ?)",
                       {*userId, std::string(kind->contentType), bytes})) {
      call.AnswerBytes(500, "the picture could not be stored", "text/plain");
      return;
    }
    image = std::string(brand::kDownloadHost) + kImagePrefix + std::to_string(store.LastInsertRowId()) +
            kind->extension;
    if (!store.Execute("UPDATE users SET avatar = ? WHERE user_id = ?", {image, *userId}) ||
        !transaction.Commit()) {
      call.AnswerBytes(500, "the picture could not be stored", "text/plain");
      return;
    }
  }
  Json::Value data(Json::objectValue);
  data["image"] = image;
  call.AnswerSuccess(data);
}

void AnswerImage(Call& call) {
  std::string_view name = std::string_view(call.request().path).substr(sizeof kImagePrefix - 1);
  const std::size_t dot = name.find('.');
  const std::optional<std::int64_t> id = DecimalOf(name.substr(0, dot));
  StandinStore& store = call.store();
  store.Execute(kUploadsTable);
  const std::optional<SqlRow> row =
      id ? store.QueryOne("SELECT content_type, bytes FROM uploaded_avatars WHERE id = ?", {*id}) : std::nullopt;
  if (!row) {
    call.AnswerBytes(404, "no such picture", "text/plain");
    return;
  }
  call.AnswerBytes(200, row->Text(1), row->Text(0));
}

}  // namespace

void AddAvatarUploadEndpoints(EndpointTable& table) {
  table.Add({"POST", std::string(kUploadPrefix) + "*", static_cast<HostRoles>(HostRole::kUser), Access::kOpen,
             AnswerUpload});
  table.Add({"GET", std::string(kImagePrefix) + "*", static_cast<HostRoles>(HostRole::kDownload), Access::kOpen,
             AnswerImage});
}

}  // namespace standin
