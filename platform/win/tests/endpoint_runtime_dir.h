// For cases whose peer processes talk to this process's windows. The
// process's message endpoint listens in the runtime folder it started in
// for the life of the process, as the app's does (platform/win/ipc.cpp);
// run whole, a later case's environment names a fresh runtime folder,
// where its peers would find this process's windows but no socket to
// reach them by. So each such case keeps the runtime folder of the first.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace win_test {

class EndpointRuntimeDir : public ::testing::Test {
 protected:
  void SetUp() override {
    static const std::string first = Current();
    setenv("XDG_RUNTIME_DIR", first.c_str(), 1);
  }

 private:
  static std::string Current() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    return dir ? dir : "";
  }
};

}  // namespace win_test
