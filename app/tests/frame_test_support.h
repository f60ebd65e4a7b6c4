// What the frame windows' tests share: where pictures are kept as artifacts.
#pragma once

#include <string>

#include "testing/test_env.h"

namespace frame_test {

// $BRELO_TEST_ARTIFACTS/<name>, or beside the test executable.
inline std::string ArtifactPath(const std::string& name) { return testenv::ArtifactPath(name); }

}  // namespace frame_test
