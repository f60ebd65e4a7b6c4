// The teacher's whole road, run by the driver the demo runs (scripts/road)
// on the test display: its exit code, and what it leaves behind checked
// here on our own: every step passed with its pictures on the index page,
// the product updated to the forced release while it was installed, the
// memory maps sampled in each program, and after `uninstall` no install
// but the teacher's data and exports. Needs DISPLAY.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSkipped = 77;

// The driver's "key=value" lines.
std::map<std::string, std::string> ReadResults(const std::string& path) {
  std::map<std::string, std::string> results;
  std::istringstream lines(testenv::ReadFile(path));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) results[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return results;
}

TEST(TeacherRoad, InstallsWorksUpdatesAndUninstallsWithoutTheBuild) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
  const std::string work = testenv::MakeTempDir("road");
  const std::string shots = toolkit::testing::ArtifactPath("road");
  const std::string outputPath = work + "-output.txt";
  const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  win::StartOptions options;
  options.stdOutput = out;
  options.stdError = out;
  win::Process road = win::Process::Start(
      {"/bin/bash", testenv::SourcePath(BRELO_ROAD), "--build", testenv::BuildDir(), "--work", work, "--shots", shots},
      options);
  close(out);
  ASSERT_TRUE(road.IsValid());
  if (road.Wait(840'000) != WAIT_OBJECT_0) {
    // Its exit trap ends what it started.
    kill(road.Pid(), SIGTERM);
    if (road.Wait(30'000) != WAIT_OBJECT_0) road.Terminate(9);
    road.Wait();
  }
  const std::string output = "\n--- the road said:\n" + testenv::ReadFile(outputPath);
  if (road.ExitCode() == kSkipped) GTEST_SKIP() << output;
  ASSERT_EQ(road.ExitCode(), 0) << output;

  // The index: every step passed, every picture it shows is there.
  const std::regex indexLine("road: index: (.*)");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(output, found, indexLine)) << output;
  const std::string index = found[1];
  const std::string page = testenv::ReadFile(index);
  EXPECT_EQ(page.find("class=\"failed\""), std::string::npos) << index;
  int steps = 0;
  for (std::size_t at = page.find("class=\"passed\""); at != std::string::npos;
       at = page.find("class=\"passed\"", at + 1))
    ++steps;
  EXPECT_GE(steps, 15) << index;
  const std::regex picture("<img src=\"([^\"]+)\"");
  int pictures = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), picture); it != std::sregex_iterator(); ++it) {
    const fs::path file = fs::path(index).parent_path() / (*it)[1].str();
    EXPECT_GT(fs::exists(file) ? fs::file_size(file) : 0, 1000u) << file;
    ++pictures;
  }
  EXPECT_GE(pictures, 40);

  std::map<std::string, std::string> results = ReadResults(work + "/road-results.txt");
  EXPECT_EQ(results["passed"], "yes");
  EXPECT_NE(results["updated_version"], "");
  for (const char* program : {"maps_brelo", "maps_tasklane", "maps_WebKitWebProces"})
    EXPECT_GT(std::atoi(results[program].c_str()), 0) << program;

  // Off again: the install and its entries, not the teacher's files.
  const std::string home = work + "/home";
  ASSERT_NE(results["installed"], "");
  EXPECT_FALSE(fs::exists(results["installed"])) << results["installed"];
  EXPECT_FALSE(fs::exists(home + "/.local/share/applications/贝乐英语"));
  EXPECT_FALSE(fs::exists(home + "/Desktop/贝乐英语.desktop"));
  EXPECT_FALSE(fs::exists(home + "/.config/autostart/Brelo.desktop"));
  EXPECT_TRUE(fs::exists(home + "/Documents/BreloInitLog.text"));
  for (const char* exported : {"成绩.xls", "自主学习成绩.xls", "作业分析.xls"})
    EXPECT_TRUE(fs::exists(work + "/" + exported)) << exported;
}

}  // namespace
