// Reads the linked brand record through the client's own reader, so both
// sides always agree on ids and credentials.
#include "standins/service/standin_brand.h"

#include "shell/project_module_controller.h"

namespace standin {

std::optional<BrandInfo> LoadLinkedBrand() {
  CProjectModuleController record;
  if (!record.LoadFromResource() || record.clientid.empty()) return std::nullopt;
  return BrandInfo{record.brandid, record.producttype, record.brandname, record.clientid, record.clientsecret};
}

}  // namespace standin
