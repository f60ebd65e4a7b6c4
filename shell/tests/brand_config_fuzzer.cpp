// Feeds arbitrary bytes to the brand record's reader. Besides not crashing,
// the reader must keep its promises: a refused record changes nothing, an
// accepted one derives its names from the project name, and every text it
// keeps is UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win/codepage.h"
#include "shell/project_module_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CProjectModuleController controller;
  const CProjectModuleController fresh;
  if (!controller.ParseJson(text.c_str())) {
    if (controller.projectname != fresh.projectname || controller.aboutdesc != fresh.aboutdesc ||
        controller.brandid != 0 || !controller.workApiHost.empty())
      std::abort();
    return 0;
  }
  if (controller.mainWindowClass != "ZMainFrame" + controller.projectname) std::abort();
  if (controller.instanceMark != "DEFAULTMARK_VESTRA_" + controller.projectname) std::abort();
  for (const std::string* field : {&controller.projectname, &controller.brandname, &controller.clientid,
                                   &controller.clientsecret, &controller.aboutdesc, &controller.regpublisher}) {
    if (!win::IsValidUtf8(*field)) std::abort();
  }
  bool knownType = controller.producttype == 0 || controller.producttype == 1;
  if (knownType == controller.workApiHost.empty()) std::abort();
  return 0;
}
