// The worker against the stand-in's update host: a release published from
// a folder by `standin-service release`, spoiled or cut on the wire. A
// spoiled file replaces nothing; a cut download is continued by the next
// run from where it stopped, up to the listed digest.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win/registry.h"
#include "platform/win/version_stamp.h"
#include "setup/update/update_check.h"
#include "setup/update/update_obj.h"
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
    fs::create_directories(install_ + "/config");
    fs::copy_file(testenv::BuildPath(STUB_OLD), install_ + "/brelo");
    testenv::WriteFile(install_ + "/config/address.db", "old address");
    ASSERT_TRUE(MergeInstalledFiles(install_, {"brelo", "config/address.db"}));
    const std::string key = UninstallKeyPath(brand.projectname);
    ASSERT_EQ(win::RegSetText(key, "DisplayName", brand.brandname), win::RegStatus::kOk);
    ASSERT_EQ(win::RegSetText(key, "InstallPath", install_), win::RegStatus::kOk);

    release_ = testenv::MakeTempDir("release") + "/Brelo";
    fs::create_directories(release_ + "/config");
    fs::copy_file(testenv::BuildPath(STUB_NEW), release_ + "/brelo");
    testenv::WriteFile(release_ + "/config/address.db", "new address");
    testenv::WriteFile(release_ + "/notes.txt", std::string(200000, 'n'));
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

}  // namespace
}  // namespace update
