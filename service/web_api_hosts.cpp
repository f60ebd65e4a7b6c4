// Hosts of the service client, read from the brand configuration at the
// moment of each call; see web_api_hosts.h.
#include "service/web_api_hosts.h"

#include "service/service_url.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"

namespace webapi {
namespace {

const CProjectModuleController& Brand() { return *CProjectModuleController::GetInstance(); }

}  // namespace

std::string UserHost() { return Brand().GetUserApiHost(); }

std::string WorkHost() { return Brand().GetWorkApiHost(); }

ServiceUrl WorkUrl(std::string_view path, const ZWebApiObj& client) {
  return ServiceUrl(WorkHost(), path, client.GetAuthQuery());
}

std::string TokenHost() {
  switch (Brand().producttype) {
    case 0:
      return WorkHost();
    case 1:
      return UserHost();
    default:
      return {};
  }
}

std::string MessageHost() { return Brand().messageHost; }

std::string PassportHost() { return kPassportHost; }

long BrandId() { return Brand().brandid; }

}  // namespace webapi
