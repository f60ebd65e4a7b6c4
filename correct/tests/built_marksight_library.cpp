// Test programs run from the build tree, not from bin/: they read cards
// with the library the build made.
#include "correct/marksight_library.h"
#include "testing/tree_paths.h"

namespace {

const bool kBuiltLibraryNamed = [] {
  SetMarksightLibraryPath(testenv::BuildPath(MARKSIGHT_LIBRARY_PATH));
  return true;
}();

}  // namespace
