// Test programs run from the build tree, not from bin/: they store picture C
// with the module the build made.
#include "correct/picture_c_library.h"
#include "testing/tree_paths.h"

namespace {

const bool kBuiltModuleNamed = [] {
  SetPictureCModulePath(testenv::BuildPath(PICTURE_C_MODULE_PATH));
  return true;
}();

}  // namespace
