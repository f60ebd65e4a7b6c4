// What the tests of the collected-work details, their merge rules and the
// hand-correction results share: records made from a few fields, files
// that exist or not, and the lines the per-user log received since a mark.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "shell/log_file.h"
#include "testing/test_env.h"

namespace details_test {

inline DoWorkRecord Record(std::int32_t moduleId, const std::string& doWorkId, std::int32_t userId,
                           const std::string& versionId) {
  DoWorkRecord record;
  record.nModuleId = moduleId;
  record.strDoWorkId = doWorkId;
  record.nUserId = userId;
  record.strVersionId = versionId;
  return record;
}

// Files in a folder of the test's own: Present() makes a non-empty file,
// Missing() names one that is never made.
class TestFiles {
 public:
  TestFiles() : folder_(testenv::MakeTempDir("files")) {}
  std::string Present(const std::string& name) const {
    testenv::WriteFile(folder_ + "/" + name, "content of " + name);
    return folder_ + "/" + name;
  }
  std::string Missing(const std::string& name) const { return folder_ + "/missing-" + name; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// The per-user log, opened once for the test process; Since() gives the
// texts of the lines written after the last Mark(), without their stamps.
class UserLogLines {
 public:
  UserLogLines() {
    static const std::string path = testenv::MakeTempDir("log") + "/user.txt";
    path_ = path;
    EXPECT_TRUE(UserLog().Open(path_));
    Mark();
  }
  void Mark() { seen_ = testenv::ReadFile(path_).size(); }
  std::vector<std::string> Since() const {
    const std::string text = testenv::ReadFile(path_).substr(seen_);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      // "<stamp>:<text>"; the stamp holds no ':'.
      const std::size_t colon = line.find(':');
      lines.push_back(colon == std::string::npos ? line : line.substr(colon + 1));
    }
    return lines;
  }

 private:
  std::string path_;
  std::size_t seen_ = 0;
};

}  // namespace details_test
