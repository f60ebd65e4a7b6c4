// A fuzz target's private folder in $TMPDIR (or /tmp), removed with all it
// holds when the process ends normally, as libFuzzer's run ends when its
// time is up. Kept as a function-local static, so every run of the target
// reuses one folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <stdlib.h>

namespace testenv {

class ScratchFolder {
 public:
  // "<prefix>-XXXXXX"; path() is empty when the folder cannot be made.
  explicit ScratchFolder(std::string_view prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace testenv
