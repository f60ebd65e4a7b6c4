// What the frame windows' tests share: where pictures are kept as artifacts.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/test_env.h"

namespace frame_test {

// $BRELO_TEST_ARTIFACTS/<name>, or beside the test executable.
inline std::string ArtifactPath(const std::string& name) {
  const char* folder = std::getenv("BRELO_TEST_ARTIFACTS");
  std::string dir = folder && *folder ? folder : testenv::ExecutableDir();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir + "/" + name;
}

}  // namespace frame_test
