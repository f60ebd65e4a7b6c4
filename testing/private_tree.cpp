#include "testing/private_tree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace testenv {

std::string& RootStorage();

std::vector<std::string>& PrivateTrees() {
  static std::vector<std::string> trees;
  return trees;
}

void SetUpPrivateTree(const std::string& parent, const char* name) {
  std::string pattern = parent + "/" + name + "XXXXXX";
  if (!mkdtemp(pattern.data())) {
    perror("mkdtemp");
    std::exit(2);
  }
  PrivateTrees().push_back(pattern);
  RootStorage() = pattern;
  auto sub = [&](const char* folder) {
    std::string path = pattern + "/" + folder;
    mkdir(path.c_str(), 0700);
    return path;
  };
  setenv("HOME", sub("home").c_str(), 1);
  setenv("XDG_DATA_HOME", sub("data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", sub("config").c_str(), 1);
  setenv("XDG_CACHE_HOME", sub("cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", sub("runtime").c_str(), 1);
  // OpenCV's scratch files (formats it cannot code in memory) ignore TMPDIR
  // and are left behind when a coding fails.
  setenv("OPENCV_TEMP_PATH", pattern.c_str(), 1);
  setenv("GDK_GL", "disable", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
}

namespace {

using Environment = std::map<std::string, std::string>;

Environment CurrentEnvironment() {
  Environment variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return variables;
}

void RestoreEnvironment(const Environment& wanted) {
  for (const auto& [name, value] : CurrentEnvironment()) {
    if (!wanted.count(name)) unsetenv(name.c_str());
  }
  for (const auto& [name, value] : wanted) setenv(name.c_str(), value.c_str(), 1);
}

class FreshTreePerCase : public testing::EmptyTestEventListener {
 public:
  FreshTreePerCase(std::string parent, std::string name) : parent_(std::move(parent)), name_(std::move(name)) {}

  void OnTestStart(const testing::TestInfo&) override {
    if (cases_++ == 0) {
      first_ = CurrentEnvironment();
      return;
    }
    RestoreEnvironment(first_);
    SetUpPrivateTree(parent_, name_.c_str());
    // The runtime folder stays the process's: its message endpoint listens
    // there for the life of the process, as the program's does, so windows
    // listed in another folder could not be reached.
    setenv("XDG_RUNTIME_DIR", first_["XDG_RUNTIME_DIR"].c_str(), 1);
  }

 private:
  std::string parent_;
  std::string name_;
  int cases_ = 0;
  Environment first_;
};

}  // namespace

void GiveEachLaterCaseAFreshTree(const std::string& parent, const char* name) {
  testing::UnitTest::GetInstance()->listeners().Append(new FreshTreePerCase(parent, name));
}

}  // namespace testenv
