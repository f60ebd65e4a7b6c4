// The download host's package addresses: GET /dowork/<doWorkId>/Res.zip
// answers the submission's package, built on first request.
#include <fstream>
#include <sstream>

#include "standins/service/endpoints.h"
#include "standins/service/packages_store.h"

namespace standin {
namespace {

constexpr char kPrefix[] = "/dowork/";
constexpr char kSuffix[] = "/Res.zip";

// Only the /dowork/ route reaches here. Cutting off the prefix and suffix leaves the id:
// "/dowork/701-15-2/Res.zip" gives "701-15-2". A path without the suffix, or with an empty id,
// answers 404.
void GetPackage(Call& call) {
  const std::string& path = call.request().path;
  std::string_view rest = std::string_view(path).substr(sizeof kPrefix - 1);
  if (!rest.ends_with(kSuffix) || rest.size() == sizeof kSuffix - 1) {
    call.AnswerBytes(404, "", "text/plain");
    return;
  }
  std::string doWorkId(rest.substr(0, rest.size() - (sizeof kSuffix - 1)));
  std::string error;
  std::optional<std::string> package =
      SubmissionPackagePath(call.store(), DataFolderOf(call.store()), doWorkId, &error);
  if (!package) {
    call.AnswerBytes(404, error, "text/plain");
    return;
  }
  std::ifstream in(*package, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A package file that failed to open leaves the stream failed and answers 500.
  if (!in) {
    call.AnswerBytes(500, "cannot read the package", "text/plain");
    return;
  }
  call.AnswerBytes(200, bytes.str(), "application/zip");
}

}  // namespace

void AddPackageEndpoints(EndpointTable& table) {
  table.Add({"GET", std::string(kPrefix) + "*", static_cast<HostRoles>(HostRole::kDownload), Access::kOpen,
             GetPackage});
}

}  // namespace standin
