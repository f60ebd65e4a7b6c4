// Reads arbitrary bytes as a settings file: nothing may crash; a file that
// loads must save and load again to the same settings, and one that does
// not load must have been moved aside with the settings untouched.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/system_setting.h"
#include "testing/scratch_folder.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

const std::string& Folder() {
  static const testenv::ScratchFolder folder("brelo-setting-fuzz");
  Require(!folder.path().empty());
  return folder.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = Folder() + "/SystemSettingconfig.xml";
  const std::string aside = path + kUnreadableSuffix;
  ::unlink(aside.c_str());
  FILE* file = std::fopen(path.c_str(), "wb");
  Require(file != nullptr);
  Require(size == 0 || std::fwrite(data, 1, size, file) == size);
  std::fclose(file);

  SystemSettingInfo info;
  const SettingFileLoad result = info.Load(path);
  struct stat st {};
  if (result == SettingFileLoad::kLoaded) {
    Require(info.Save(path));
    SystemSettingInfo again;
    Require(again.Load(path) == SettingFileLoad::kLoaded);
    Require(static_cast<const sSystemSetting&>(again) == static_cast<const sSystemSetting&>(info));
  } else {
    Require(result == SettingFileLoad::kKeptAside);
    Require(static_cast<const sSystemSetting&>(info) == sSystemSetting());
    Require(::stat(path.c_str(), &st) != 0 && ::stat(aside.c_str(), &st) == 0);
  }
  ::unlink(path.c_str());
  return 0;
}
