// Where tests, their helpers and benchmarks find what the build made and what
// the source tree holds. No path of the tree is compiled in, so a clone in
// another folder still hits the compiler cache: compile definitions name
// files relative to the build or source folder (brelo_tree_paths in
// cmake/BreloProject.cmake) and these functions find both folders when the
// program runs. Needs no GoogleTest, so benchmarks use it too.
#pragma once

#include <string>

namespace testenv {

// The nearest folder above the running program that holds CMakeCache.txt.
// Throws std::runtime_error when there is none (a copy run from elsewhere).
const std::string& BuildDir();

// The source tree BuildDir() was configured from: CMAKE_HOME_DIRECTORY of
// its CMakeCache.txt.
const std::string& SourceDir();

// `relative` under BuildDir() or SourceDir(); an absolute path stays as it is.
std::string BuildPath(const std::string& relative);
std::string SourcePath(const std::string& relative);

}  // namespace testenv
