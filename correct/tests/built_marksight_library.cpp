// Test programs run from the build tree, not from bin/: they read cards
// with the library the build made.
#include "correct/marksight_library.h"

namespace {

const bool kBuiltLibraryNamed = [] {
  SetMarksightLibraryPath(MARKSIGHT_LIBRARY_PATH);
  return true;
}();

}  // namespace
