// The private HOME/XDG tree a test runs in (testing/test_main.cpp).
#pragma once

#include <string>
#include <vector>

namespace testenv {

// Makes "<parent>/<name>XXXXXX" with home, data, config, cache and runtime
// folders, points HOME, the XDG variables and OpenCV's scratch files into
// it, and makes it what Root() names. Exits the process when the folder
// cannot be made.
void SetUpPrivateTree(const std::string& parent, const char* name);

// Every tree SetUpPrivateTree made in this process, oldest first.
std::vector<std::string>& PrivateTrees();

// Run whole or shuffled, a test program would let a case see what an earlier
// one wrote or set. From the second case on, each case gets the environment
// the first one started with and a new tree of its own, made as the first
// was, beside it (inside it, a child of another user could not reach it);
// only the runtime folder, where the process's endpoint listens, stays.
// The first case keeps the tree it has, so a case run alone (as ctest runs
// each) sees exactly what it would without this.
void GiveEachLaterCaseAFreshTree(const std::string& parent, const char* name);

}  // namespace testenv
