// The worker against the stand-in's update host: a release published from
// a folder by `standin-service release`, spoiled or cut on the wire, or
// listed without sizes. A spoiled file replaces nothing; a cut download is
// continued by the next run from where it stopped, up to the listed digest;
// a release whose lists state no size, 0 or too much updates in every flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/version_stamp.h"
#include "setup/update/update_check.h"
#include "setup/update/update_obj.h"
#include "setup/update/update_paths.h"
#include "shell/helpers_path.h"
#include "shell/install_manifest.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace update {
namespace {

namespace fs = std::filesystem;

class WorkerStandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    auto& brand = *CProjectModuleController::GetInstance();
    ASSERT_TRUE(brand.Load(CProjectModuleController::kUpdaterResourceId));
    const std::string root = testenv::MakeTempDir("tree");
    install_ = root + "/Brelo";
    InstallOld();
    const std::string key = UninstallKeyPath(brand.projectname);
    ASSERT_EQ(win::RegSetText(key, "DisplayName", brand.brandname), win::RegStatus::kOk);
    ASSERT_EQ(win::RegSetText(key, "InstallPath", install_), win::RegStatus::kOk);

    release_ = testenv::MakeTempDir("release") + "/Brelo";
    fs::create_directories(release_ + "/config");
    fs::copy_file(testenv::BuildPath(STUB_NEW), release_ + "/brelo");
    testenv::WriteFile(release_ + "/config/address.db", "new address");
    testenv::WriteFile(release_ + "/notes.txt", std::string(200000, 'n'));
  }

  // The old version installed, as the installer leaves it.
  void InstallOld() {
    fs::remove_all(install_);
    fs::create_directories(install_ + "/config");
    fs::copy_file(testenv::BuildPath(STUB_OLD), install_ + "/brelo");
    testenv::WriteFile(install_ + "/config/address.db", "old address");
    ASSERT_TRUE(MergeInstalledFiles(install_, {"brelo", "config/address.db"}));
  }

  int Publish(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--from", release_, "--version", "2.0.1.0", "--lowest", "2.0.1.0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return service_.PublishRelease(args);
  }
  int RunForced() {
    sUpdateInfo info;
    if (!FetchUpdateDescription(info)) return -1;
    ZUpdateObj worker;
    return worker.ForcedIncrementalUpdate(info);
  }
  void ExpectOld() {
    EXPECT_EQ(win::ReadVersionStamp(install_ + "/brelo").value_or(""), "2.0.0.9");
    EXPECT_EQ(testenv::ReadFile(install_ + "/config/address.db"), "old address");
    EXPECT_FALSE(fs::exists(install_ + "/notes.txt"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"brelo", "config/address.db"}));
  }
  // The installed-files list that `uninstall` goes by.
  std::vector<std::string> Listed() {
    InstalledFiles list;
    EXPECT_TRUE(ReadInstalledFiles(install_, list));
    return list.files;
  }
  static std::string UpdateLog() { return testenv::ReadFile(GetMyDocumentsPath() + "/" + kUpdateLogName); }
  // The program `update` asked by `brelo`'s word; its exit code.
  static int AskUpdateProgram(const std::string& word) {
    win::Process update = win::Process::Start({testenv::BuildPath(UPDATE_PROGRAM), word});
    if (!update.IsValid() || update.Wait(60000) != WAIT_OBJECT_0) return -1;
    return update.ExitCode().value_or(-1);
  }

  standin::testing::StandinServiceProcess service_;
  std::string install_;
  std::string release_;
};

TEST_F(WorkerStandinTest, ASpoiledReleaseReplacesNothing) {
  for (const char* spoil : {"config/address.db=corrupt", "notes.txt=truncated", "brelo=wrong-digest"}) {
    SCOPED_TRACE(spoil);
    // Each spoil on its own: no checked download of an earlier case waits.
    for (const char* part : {"/brelotemp", "/config/address.dbtemp", "/notes.txttemp"}) fs::remove(install_ + part);
    ASSERT_EQ(Publish({"--spoil", spoil}), 0);
    EXPECT_EQ(RunForced(), 0);
    ExpectOld();
    const std::string name = std::string(spoil).substr(0, std::string(spoil).find('='));
    EXPECT_NE(UpdateLog().find("下载失败:http://update.brelo.example/brelo/files/" + name), std::string::npos)
        << UpdateLog();
  }
  // Mended, the same install updates.
  ASSERT_EQ(Publish(), 0);
  EXPECT_EQ(RunForced(), 1);
  EXPECT_EQ(win::ReadVersionStamp(install_ + "/brelo").value_or(""), "2.0.1.0");
  EXPECT_EQ(testenv::ReadFile(install_ + "/notes.txt"), std::string(200000, 'n'));
  // The file the update brought joins the list, once.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"brelo", "config/address.db", "notes.txt"}));
}

TEST_F(WorkerStandinTest, ACutDownloadIsContinuedByTheNextRun) {
  ASSERT_EQ(Publish(), 0);
  // The download is broken off midway once; the size query before it is not.
  ASSERT_TRUE(service_.SetUpdateFault("notes.txt", "cut-once"));
  EXPECT_EQ(RunForced(), 0);
  ExpectOld();
  const auto part = fs::file_size(install_ + "/notes.txttemp");
  ASSERT_GT(part, 0u);
  ASSERT_LT(part, 200000u);

  ASSERT_TRUE(service_.ForgetRequests());
  EXPECT_EQ(RunForced(), 1);
  EXPECT_EQ(testenv::ReadFile(install_ + "/notes.txt"), std::string(200000, 'n'));
  EXPECT_EQ(win::ReadVersionStamp(install_ + "/brelo").value_or(""), "2.0.1.0");
  bool continued = false;
  for (const auto& request : service_.RequestsTo("/brelo/files/notes.txt")) {
    continued = continued || request.Header("Range") == "bytes=" + std::to_string(part) + "-";
  }
  EXPECT_TRUE(continued) << "asked from where the part ended";
}

// A service whose lists leave sizes out, state 0 or more than the files
// hold: each flow goes through as it would with exact sizes, and the
// digest decides.
TEST_F(WorkerStandinTest, AReleaseListedWithoutTrueSizesUpdatesThroughEveryFlow) {
  const std::string started = testenv::MakeTempDir("started") + "/started.txt";
  setenv("UPDATE_OBJ_STUB_LOG", started.c_str(), 1);
  const std::string package = testenv::MakeTempDir("package") + "/setup.run";
  const std::string script = "#!/bin/sh\necho package >> \"$UPDATE_OBJ_STUB_LOG\"\n";
  testenv::WriteFile(package, script);

  enum class Flow { kForcedList, kOptionalList, kForcedPackage, kOptionalPackage };
  const std::pair<Flow, const char*> flows[] = {{Flow::kForcedList, "forced list"},
                                                {Flow::kOptionalList, "optional list"},
                                                {Flow::kForcedPackage, "forced package"},
                                                {Flow::kOptionalPackage, "optional package"}};
  for (const char* sizes : {"none", "zero", "larger"}) {
    for (const auto& [flow, what] : flows) {
      SCOPED_TRACE(std::string(sizes) + ", " + what);
      InstallOld();
      fs::remove_all(GetUpdateWorkFolder());
      testenv::WriteFile(started, "");
      const bool forced = flow == Flow::kForcedList || flow == Flow::kForcedPackage;
      const bool full = flow == Flow::kForcedPackage || flow == Flow::kOptionalPackage;
      std::vector<std::string> args{"--from", release_, "--version", "2.0.1.0", "--lowest",
                                    forced ? "2.0.1.0" : "2.0.0.0", "--sizes", sizes};
      if (full) args.insert(args.end(), {"--full", package});
      ASSERT_EQ(service_.PublishRelease(args), 0);

      sUpdateInfo info;
      ASSERT_EQ(FetchUpdateDescription(info), 1);
      std::vector<sUpdateFileItem> listed;
      std::int64_t total = 0;
      ASSERT_EQ(FetchFileList(listed, total), 1);
      ASSERT_EQ(listed.size(), 3u);
      // The sizes as stated: unknown, or the real one and 1 MiB.
      const bool larger = std::string(sizes) == "larger";
      const auto notes = std::find_if(listed.begin(), listed.end(), [](const sUpdateFileItem& item) {
        return item.FullPathName == "Brelo\\notes.txt";
      });
      ASSERT_NE(notes, listed.end());
      EXPECT_EQ(notes->Size, larger ? 200000 + (1 << 20) : 0);
      if (full) {
        EXPECT_EQ(info.SetupPackSize, larger ? static_cast<std::int32_t>(script.size()) + (1 << 20) : 0);
      }

      ZUpdateObj worker;
      switch (flow) {
        case Flow::kForcedList:
          EXPECT_EQ(worker.ForcedIncrementalUpdate(info), 1) << UpdateLog();
          EXPECT_EQ(win::ReadVersionStamp(install_ + "/brelo").value_or(""), "2.0.1.0");
          EXPECT_EQ(testenv::ReadFile(install_ + "/notes.txt"), std::string(200000, 'n'));
          EXPECT_EQ(Listed(), (std::vector<std::string>{"brelo", "config/address.db", "notes.txt"}));
          break;
        case Flow::kOptionalList:
          EXPECT_EQ(worker.PrepareIncrementalUpdate(info), 1);
          EXPECT_EQ(testenv::ReadFile(GetDownFileListFolder() + "/Brelo/notes.txt"), std::string(200000, 'n'));
          EXPECT_EQ(win::ReadVersionStamp(GetDownFileListFolder() + "/Brelo/brelo").value_or(""), "2.0.1.0");
          EXPECT_TRUE(fs::exists(GetUpdateWorkFolder() + "/ZengLiang.cf"));
          break;
        case Flow::kForcedPackage:
          EXPECT_EQ(worker.ForcedFullUpdate(info), 1) << UpdateLog();
          break;
        case Flow::kOptionalPackage:
          EXPECT_EQ(worker.PrepareFullUpdate(info), 1);
          EXPECT_EQ(testenv::ReadFile(GetDownFolder() + "/setup.run"), script);
          EXPECT_TRUE(fs::exists(GetUpdateWorkFolder() + "/QuanLiang.cf"));
          break;
      }
      worker.Stop();
      if (flow == Flow::kForcedPackage) {
        // The package runs detached: wait for its note.
        EXPECT_TRUE(win::PumpMessagesUntil([&] { return testenv::ReadFile(started) == "package\n"; }, 10000))
            << testenv::ReadFile(started);
      } else {
        EXPECT_EQ(testenv::ReadFile(started), "");
      }
      // `brelo`'s questions, asked of the program as it does at start.
      const bool updated = flow == Flow::kForcedList;
      EXPECT_EQ(AskUpdateProgram("Cmd_IsNeedForceUpdata"), forced && !updated ? 44 : 33);
      EXPECT_EQ(AskUpdateProgram("Cmd_IsHasNewVersion"), updated ? 33 : 44);
    }
  }
  unsetenv("UPDATE_OBJ_STUB_LOG");
}

}  // namespace
}  // namespace update
