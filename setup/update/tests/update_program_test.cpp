// The program `update` itself: its exit codes for the query words against a
// local server that the brand's update host is pointed at, with a stamped
// stand-in installed as `brelo`; the window flow for every other line,
// which first moves the program into the private work folder; and planted
// work folders, which are refused. Run without a display: the window flow
// then ends once it needs one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/tests/local_servers.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "setup/update/update_check.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace update {
namespace {

using http::testing::LocalHttpServer;
using http::testing::RawServer;
using http::testing::ScopedEnv;

std::string Description(const std::string& lowest, const std::string& version) {
  return R"(<UpdateInfo><Header Version=")" + version + R"(" LowestVersion=")" + lowest +
         R"(" UpdateType="1"/><SetupPackURL URL="http://update.brelo.example/brelo/package/setup.bin" Size="10"/>)"
         R"(<UpdateDescribeList><Describe Value="新版本"/></UpdateDescribeList></UpdateInfo>)";
}

struct RunResult {
  int code = -1;
  std::string errors;
};

// Runs the program with the words after its path; its exit code and what
// it wrote to standard error.
RunResult RunUpdate(const std::vector<std::string>& words, DWORD timeoutMs = 60000) {
  std::vector<std::string> argv{testenv::BuildPath(UPDATE_PROGRAM)};
  argv.insert(argv.end(), words.begin(), words.end());
  const std::string errorsPath = testenv::MakeTempDir("err") + "/stderr.txt";
  int errors = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  win::StartOptions options;
  options.stdError = errors;
  win::Process process = win::Process::Start(argv, options);
  close(errors);
  RunResult run;
  if (!process.IsValid()) return run;
  if (process.Wait(timeoutMs) != WAIT_OBJECT_0) {
    process.Terminate(99);
    process.Wait();
  }
  run.code = process.ExitCode().value_or(-1);
  run.errors = testenv::ReadFile(errorsPath);
  return run;
}

// brelo waits for the answer to its start-up question at every start: the
// program that answers it loads neither the toolkit nor what draws for it,
// which only the window module needs.
TEST(UpdateProgramLinks, TheStartUpQuestionLoadsNoToolkit) {
  const std::string command = "ldd '" + testenv::BuildPath(UPDATE_PROGRAM) + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string loaded;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) loaded.append(buffer, got);
  ASSERT_EQ(pclose(pipe), 0) << loaded;
  EXPECT_NE(loaded.find("libbrelo_win"), std::string::npos) << loaded;
  for (const char* library : {"libbrelo_toolkit", "libgtk", "libpango", "libcairo", "libX11"}) {
    EXPECT_EQ(loaded.find(library), std::string::npos) << library << " in:\n" << loaded;
  }
}

class UpdateProgramTest : public ::testing::Test {
 protected:
  UpdateProgramTest() {
    server_.server().Get("/brelo/updatedesc.xml", [this](const httplib::Request&, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      ++requests_;
      response.status = status_;
      response.set_content(description_, "text/xml");
    });
    server_.Start();
  }

  void SetUp() override {
    // The window flow must end where it needs a display.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(Brand().Load(CProjectModuleController::kUpdaterResourceId));
    Install(Brand().brandname);
  }

  static CProjectModuleController& Brand() { return *CProjectModuleController::GetInstance(); }

  // The stamped stand-in (2.0.0.9) as "<install>/brelo" under displayName.
  void Install(const std::string& displayName) {
    const std::string key = UninstallKeyPath(Brand().projectname);
    ASSERT_NE(win::RegDeleteKey(key), win::RegStatus::kIoError);
    const std::string folder = testenv::MakeTempDir("Brelo");
    std::filesystem::copy_file(testenv::BuildPath(STUB_2009), folder + "/brelo");
    ASSERT_EQ(win::RegSetText(key, "DisplayName", displayName), win::RegStatus::kOk);
    ASSERT_EQ(win::RegSetText(key, "InstallPath", folder), win::RegStatus::kOk);
  }

  void Answer(int status, const std::string& description) {
    std::lock_guard lock(mutex_);
    status_ = status;
    description_ = description;
  }
  int Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  static std::string WorkFolder() { return win::CacheHome() + "/" + Brand().projectname; }

  std::mutex mutex_;
  int status_ = 200;
  std::string description_;
  int requests_ = 0;
  LocalHttpServer server_;
  ScopedEnv address_{"BRELO_SERVICE_ADDRESS", "127.0.0.1:" + std::to_string(server_.port())};
};

// Installed 2.0.0.9 against a description of Version 2.0.1.0 or equal.
TEST_F(UpdateProgramTest, TheQueryWordsAnswerByExitCode) {
  struct Case {
    const char* lowest;
    const char* version;
    std::vector<std::string> words;
    int code;
  };
  const std::vector<Case> cases = {
      {"2.0.0.0", "2.0.1.0", {"Cmd_IsNeedForceUpdata"}, 33},
      {"2.0.0.0", "2.0.1.0", {"Cmd_IsHasNewVersion"}, 44},
      {"2.0.1.0", "2.0.1.0", {"Cmd_IsNeedForceUpdata"}, 44},
      {"2.0.1.0", "2.0.1.0", {"Cmd_IsHasNewVersion"}, 44},
      {"2.0.0.9", "2.0.0.9", {"Cmd_IsNeedForceUpdata"}, 33},
      {"2.0.0.9", "2.0.0.9", {"Cmd_IsHasNewVersion"}, 33},
      // Both words: the forced question is the one answered.
      {"2.0.0.0", "2.0.1.0", {"Cmd_IsHasNewVersion", "Cmd_IsNeedForceUpdata"}, 33},
      {"2.0.1.0", "2.0.1.0", {"Cmd_IsHasNewVersion", "Cmd_IsNeedForceUpdata"}, 44},
      // Found anywhere, glued to other characters.
      {"2.0.0.0", "2.0.1.0", {"xCmd_IsHasNewVersiony"}, 44},
      {"2.0.1.0", "2.0.1.0", {"--a=1", "/pCmd_IsNeedForceUpdata.z"}, 44},
  };
  int asked = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lowest) + " " + c.version + " " + c.words.back());
    Answer(200, Description(c.lowest, c.version));
    RunResult run = RunUpdate(c.words);
    EXPECT_EQ(run.code, c.code) << run.errors;
    EXPECT_EQ(Requests(), ++asked);
  }
  // The questions never moved the program.
  EXPECT_FALSE(std::filesystem::exists(WorkFolder() + "/update"));
}

TEST_F(UpdateProgramTest, EveryFailureOfTheCheckAnswersNo) {
  Answer(200, Description("2.0.1.0", "2.0.1.0"));
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool asks;
  };
  const std::string key = UninstallKeyPath(Brand().projectname);
  const Case cases[] = {
      {"no uninstall entry", [&] { ASSERT_EQ(win::RegDeleteKey(key), win::RegStatus::kOk); }, false},
      {"the brand name in another case",
       [&] {
         Install("BRELO");
       },
       false},
      {"a description that is not there",
       [&] {
         Install(Brand().brandname);
         Answer(404, "");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const int before = Requests();
    for (const char* word : {"Cmd_IsNeedForceUpdata", "Cmd_IsHasNewVersion"}) {
      RunResult run = RunUpdate({word});
      EXPECT_EQ(run.code, 33) << word << " " << run.errors;
    }
    EXPECT_EQ(Requests() > before, c.asks);
  }
}

TEST_F(UpdateProgramTest, AServerThatNeverAnswersGivesNo) {
  RawServer stalled([](int, RawServer& server) { server.WaitUntilStopped(); });
  ScopedEnv address("BRELO_SERVICE_ADDRESS", "127.0.0.1:" + std::to_string(stalled.port()));
  RunResult run = RunUpdate({"Cmd_IsNeedForceUpdata"});
  EXPECT_EQ(run.code, 33) << run.errors;
}

// Everything else is the window flow: the program moves into the private
// work folder with the libraries it loaded and starts from there.
TEST_F(UpdateProgramTest, OtherLinesTakeTheWindowFlowFromTheWorkFolder) {
  Answer(200, Description("2.0.1.0", "2.0.1.0"));
  for (const char* word : {"cmd_isneedforceupdata", "Cmd_StartForceUpdata", ""}) {
    SCOPED_TRACE(word);
    std::filesystem::remove_all(WorkFolder());
    RunResult run = RunUpdate(*word ? std::vector<std::string>{word} : std::vector<std::string>{});
    EXPECT_EQ(run.code, 0) << run.errors;
    std::vector<std::string> entries = testenv::FolderEntries(WorkFolder());
    EXPECT_EQ(entries, (std::vector<std::string>{"libbrelo_toolkit.so", "libbrelo_toolkit_gtk.so",
                                                 "libbrelo_update_window.so", "libbrelo_win.so", "update"}));
    EXPECT_EQ(testenv::ReadFile(WorkFolder() + "/update"), testenv::ReadFile(testenv::BuildPath(UPDATE_PROGRAM)));
    struct stat st {};
    ASSERT_EQ(stat(WorkFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // No question was asked of the server: the window flow ends at the
  // missing display, before its window checks.
  EXPECT_EQ(Requests(), 0);
}

TEST_F(UpdateProgramTest, APlantedWorkFolderIsRefusedAndTheProgramGoesOnFromItsOwnFolder) {
  struct Case {
    const char* what;
    std::function<bool(const std::string& folder, const std::string& elsewhere)> plant;
  };
  const Case cases[] = {
      {"open to others", [](const std::string& folder, const std::string&) {
         return mkdir(folder.c_str(), 0700) == 0 && chmod(folder.c_str(), 0755) == 0;
       }},
      {"a link", [](const std::string& folder, const std::string& elsewhere) {
         return symlink(elsewhere.c_str(), folder.c_str()) == 0;
       }},
      {"another owner", [](const std::string& folder, const std::string&) {
         return mkdir(folder.c_str(), 0700) == 0 && chown(folder.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "another owner" && geteuid() != 0) {
      std::printf("not run: only root can give a folder away\n");
      continue;
    }
    std::filesystem::remove_all(WorkFolder());
    std::filesystem::create_directories(win::CacheHome());
    const std::string elsewhere = testenv::MakeTempDir("elsewhere");
    ASSERT_EQ(chmod(elsewhere.c_str(), 0700), 0);
    ASSERT_TRUE(c.plant(WorkFolder(), elsewhere));
    RunResult run = RunUpdate({});
    // Not relaunched (0): it went on here and stopped for want of a display.
    EXPECT_EQ(run.code, 1) << run.errors;
    EXPECT_NE(run.errors.find("no private work folder"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("no display"), std::string::npos) << run.errors;
    EXPECT_TRUE(testenv::FolderEntries(elsewhere).empty());
    if (std::string(c.what) != "a link") {
      EXPECT_TRUE(testenv::FolderEntries(WorkFolder()).empty());
    }
    std::filesystem::remove_all(WorkFolder());
  }
}

}  // namespace
}  // namespace update
