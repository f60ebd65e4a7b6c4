// Where tests keep pictures for a person to look at after the run:
// $BRELO_TEST_ARTIFACTS, or the folder of the test executable when unset.
#pragma once

#include <string>

#include "testing/test_env.h"

namespace toolkit::testing {

// The path for an artifact called `name`; its folder is made if missing.
inline std::string ArtifactPath(const std::string& name) { return testenv::ArtifactPath(name); }

}  // namespace toolkit::testing
