// The worker's flows on a temporary install against a local update host:
// which files are fetched, that nothing moves unless every file arrived
// whole and every name is safe, what the optional flows leave in the work
// folder, and the messages the window gets.
#include <algorithm>

#include "setup/update/tests/update_obj_fixture.h"
#include "setup/update/update_markers.h"

namespace update::testing {
namespace {

using UpdateObjTest = UpdateObjFixture;

// The literal is split after \x7f because a hex escape takes every hex digit that follows, so
// "\x7fELF" would read the E as part of the escape. The bytes start with the ELF magic, and the
// test below expects this file to arrive with mode 0755 while plain text gets 0644.
constexpr char kElf[] = "\x7f" "ELF new library";

// Starts from an old install with a `brelo` stub and a few plain files, and publishes a release of
// seven items named with backslashes under "Brelo\\". Some of the release's files match the
// installed ones, some are changed and some are new.
class ForcedIncrementalTest : public UpdateObjFixture {
 protected:
  // same.txt, empty.txt and upper.txt already hold the release's bytes, while mine.txt is not
  // listed at all. config/address.db is set to 0600 so the tests can see whether a replaced file
  // keeps its mode.
  void SetUp() override {
    UpdateObjFixture::SetUp();
    std::filesystem::create_directories(P("config"));
    testenv::WriteFile(P("config/address.db"), "old address");
    chmod(P("config/address.db").c_str(), 0600);
    testenv::WriteFile(P("same.txt"), "same");
    testenv::WriteFile(P("empty.txt"), "");
    testenv::WriteFile(P("upper.txt"), "upper, unchanged");
    testenv::WriteFile(P("mine.txt"), "only here");
    release_ = {
        {"Brelo\\brelo", NewStub()},
        {"Brelo\\config\\address.db", "new address"},
        {"Brelo\\same.txt", "same"},
        {"Brelo\\empty.txt", ""},
        {"Brelo\\upper.txt", "upper, unchanged"},
        {"Brelo\\lib\\libnew.so", kElf},
        {"Brelo\\notes.txt", "new notes"},
    };
    release_[4].listedMd5 = win::Md5Hex(release_[4].bytes);
    std::transform(release_[4].listedMd5.begin(), release_[4].listedMd5.end(), release_[4].listedMd5.begin(),
                   ::toupper);
  }

  // Checked after every run that must fail: the old stub and its version stamp are still in place,
  // and no new file appeared.
  void ExpectOldInstall() {
    EXPECT_EQ(testenv::ReadFile(P("brelo")), OldStub());
    EXPECT_EQ(testenv::ReadFile(P("config/address.db")), "old address");
    EXPECT_FALSE(Exists(P("lib/libnew.so")));
    EXPECT_FALSE(Exists(P("notes.txt")));
    EXPECT_EQ(win::ReadVersionStamp(P("brelo")).value_or(""), kOldVersion);
  }

  std::vector<Published> release_;
};

TEST_F(ForcedIncrementalTest, ReplacesChangedAndNewFilesOnly) {
  Publish(release_);
  ZUpdateObj worker;
  // The worker's flows return 1 on success and 0 on failure, as every test here checks.
  EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 1);

  EXPECT_EQ(win::ReadVersionStamp(P("brelo")).value_or(""), kNewVersion);
  EXPECT_EQ(ModeOf(P("brelo")), 0755u);
  EXPECT_EQ(testenv::ReadFile(P("config/address.db")), "new address");
  EXPECT_EQ(ModeOf(P("config/address.db")), 0600u) << "a replaced file keeps its mode";
  EXPECT_EQ(testenv::ReadFile(P("lib/libnew.so")), kElf);
  EXPECT_EQ(ModeOf(P("lib/libnew.so")), 0755u);
  EXPECT_EQ(testenv::ReadFile(P("notes.txt")), "new notes");
  EXPECT_EQ(ModeOf(P("notes.txt")), 0644u);
  EXPECT_EQ(testenv::ReadFile(P("empty.txt")), "");
  EXPECT_EQ(testenv::ReadFile(P("mine.txt")), "only here");
  // Leftovers must find no temporary or backup files anywhere under the install once a run has
  // succeeded.
  EXPECT_TRUE(Leftovers(install_).empty());

  // Equal files are not fetched; an empty one and one listed in upper case
  // are, and pass the check.
  EXPECT_TRUE(RequestsFor("/brelo/files/same.txt").empty());
  EXPECT_EQ(Fetches("/brelo/files/empty.txt").size(), 1u);

  EXPECT_EQ(Fetches("/brelo/files/upper.txt").size(), 1u);
  // Each log entry ends with "\r\n", so a search that includes it matches the whole entry and not
  // just a prefix.
  const std::string log = UpdateLog();
  EXPECT_NE(log.find(":强制增量升级: 版本号=2.0.1.0  DownURL=\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(":AppFolder:" + install_ + "\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("下载失败"), std::string::npos) << log;
}

// Each case adds one bad name to an otherwise valid release. The names cover climbing out with
// "..", a folder beside Brelo, a leading backslash, an empty segment, a duplicate, and collisions
// with the "temp" and ".updbak" suffixes the worker gives its own files.
TEST_F(ForcedIncrementalTest, RefusedNamesMoveNothing) {
  struct Case {
    const char* name;
    const char* logged;
  };
  const Case cases[] = {
      {"..\\x", "文件名无效:..\\x"},
      {"Other\\x", "文件名无效:Other\\x"},  // beside the install folder
      {"Brelo\\..\\..\\x", "文件名无效:Brelo\\..\\..\\x"},
      {"\\Brelo\\x", "文件名无效:\\Brelo\\x"},
      {"Brelo\\\\x", "文件名无效:Brelo\\\\x"},
      {"Brelo\\notes.txt", "文件名重复:Brelo\\notes.txt"},
      // Another item's temporary or backup name, or the suffixes alone.
      {"Brelo\\brelotemp", "文件名与升级临时文件冲突:Brelo\\brelotemp"},
      {"Brelo\\brelo.updbak", "文件名与升级临时文件冲突:Brelo\\brelo.updbak"},
      {"Brelo\\config\\address.dbtemp", "文件名与升级临时文件冲突:Brelo\\config\\address.dbtemp"},
      {"Brelo\\new.updbak", "文件名与升级临时文件冲突:Brelo\\new.updbak"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Requests are cleared for each case, so the check that no file was fetched sees only this
    // case's run.
    ForgetRequests();
    auto release = release_;
    release.push_back({c.name, "planted"});
    Publish(release);
    ZUpdateObj worker;
    EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 0);
    ExpectOldInstall();
    EXPECT_FALSE(Exists(root_ + "/x"));
    EXPECT_FALSE(Exists(root_ + "/Other"));
    // A rfind of the prefix at position 0 returns npos only when the path does not start with that
    // prefix. So no file was requested at all: the names are refused before any download starts.
    for (const Request& r : Requests()) EXPECT_EQ(r.path.rfind("/brelo/files/", 0), std::string::npos) << r.path;
    EXPECT_NE(UpdateLog().find(c.logged), std::string::npos) << UpdateLog();
  }
}

TEST_F(ForcedIncrementalTest, AMissingFileListFailsTheUpdate) {
  // The file list is served without its expected root element, so the run fails before anything is
  // fetched.
  Serve("/brelo/filelist.xml", "<NotAFileList/>");
  ZUpdateObj worker;
  EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 0);
  ExpectOldInstall();
  EXPECT_NE(UpdateLog().find(":文件列表获取失败\r\n"), std::string::npos) << UpdateLog();
}

// The published notes.txt is replaced with bytes that do not match its listed digest.
TEST_F(ForcedIncrementalTest, ACorruptDownloadMovesNothingAndIsFetchedAgain) {
  Publish(release_);
  Serve("/brelo/files/notes.txt", "spoiled notes");
  ZUpdateObj worker;
  EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 0);
  ExpectOldInstall();
  const std::string log = UpdateLog();
  // A download's temporary name is the target path with "temp" appended, which here is
  // notes.txttemp.
  EXPECT_NE(log.find(":下载失败:" + FileUrl("Brelo\\notes.txt") + "     TempName:" + P("notes.txttemp") + "\r\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(Exists(P("notes.txttemp"))) << "a download that fails its check is deleted";
  EXPECT_EQ(testenv::ReadFile(P("brelotemp")), NewStub()) << "checked downloads wait for the next run";

  // The next run continues the waiting files and fetches the spoiled one anew.
  Serve("/brelo/files/notes.txt", "new notes");
  ForgetRequests();
  // The same worker runs again once the good bytes are served. It finishes from brelotemp, which
  // passed its check the first time, and refetches only notes.txt.
  EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 1);
  EXPECT_EQ(testenv::ReadFile(P("notes.txt")), "new notes");
  EXPECT_EQ(win::ReadVersionStamp(P("brelo")).value_or(""), kNewVersion);
  EXPECT_TRUE(RequestsFor("/brelo/files/brelo").empty()) << "a checked download is used as it is";
  EXPECT_TRUE(Leftovers(install_).empty());
}

// "new notes" is 9 bytes long. A 3-byte part is resumed with "bytes=3-"; when the whole then fails
// its digest, it is fetched again with "bytes=0-". A part of 9 or more bytes has nothing left to
// resume, so only "bytes=0-" is sent.
TEST_F(ForcedIncrementalTest, AStalePartIsRetriedFromTheStart) {
  struct Case {
    const char* what;
    const char* part;
    std::vector<std::string> ranges;
  };
  const Case cases[] = {
      // Shorter than the listed size: continued, then fetched anew when
      // the whole fails its check.
      {"a shorter part of other bytes", "xyz", {"bytes=3-", "bytes=0-"}},
      // As long as the listed size (or longer): nothing left to continue.
      {"a part as long as the file", "new wrong", {"bytes=0-"}},
      {"a part longer than the file", "new notes, and more", {"bytes=0-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The install is rebuilt for each case, because the previous case's successful run already
    // left notes.txt equal to the release.
    std::filesystem::remove_all(install_);
    std::filesystem::create_directories(install_);
    std::filesystem::copy_file(testenv::BuildPath(STUB_OLD), P("brelo"));
    Publish(release_);
    ForgetRequests();
    testenv::WriteFile(P("notes.txttemp"), c.part);
    ZUpdateObj worker;
    EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 1);
    EXPECT_EQ(testenv::ReadFile(P("notes.txt")), "new notes");
    std::vector<std::string> ranges;
    // This collects the Range header of every request for notes.txt, in order, to compare it with
    // the expected sequence.
    for (const Request& r : Fetches("/brelo/files/notes.txt")) ranges.push_back(r.range);
    EXPECT_EQ(ranges, c.ranges);
  }
}

// A listed file named "plugins" meets a non-empty folder of that name. Its move fails after the
// other files have already moved, and the test expects every earlier move to be undone.
TEST_F(ForcedIncrementalTest, AFailedMovePutsEverythingBack) {
  // A folder in the way of a listed file: its move fails after the others.
  std::filesystem::create_directories(P("plugins/inside"));
  auto release = release_;
  release.push_back({"Brelo\\plugins", "a file now"});
  Publish(release);
  ZUpdateObj worker;
  EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 0);
  ExpectOldInstall();
  // The rollback must restore the 0600 mode, leave the folder in place and remove every ".updbak"
  // backup.
  EXPECT_EQ(ModeOf(P("config/address.db")), 0600u);
  EXPECT_TRUE(std::filesystem::is_directory(P("plugins/inside")));
  EXPECT_NE(UpdateLog().find("替换失败"), std::string::npos) << UpdateLog();
  for (const std::string& left : Leftovers(install_)) {
    EXPECT_FALSE(left.ends_with(".updbak")) << left;
  }
}

TEST_F(ForcedIncrementalTest, WithoutAnInstallFolderNothingHappens) {
  Publish(release_);
  // The uninstall entry's DisplayName no longer matches the brand, so no install folder is found.
  // The log then shows an empty AppFolder and no request is made.
  ASSERT_EQ(win::RegSetText(UninstallKeyPath("Brelo"), "DisplayName", "贝乐"), win::RegStatus::kOk);
  ZUpdateObj worker;
  EXPECT_EQ(worker.ForcedIncrementalUpdate(Info("1")), 0);
  ExpectOldInstall();
  EXPECT_NE(UpdateLog().find(":AppFolder:\r\n"), std::string::npos) << UpdateLog();
  EXPECT_TRUE(Requests().empty());
}

// The first lookup fails because the name does not match, and that empty answer is not cached.
// Once a folder has been found, changing InstallPath afterwards does not change what this worker
// returns.
TEST_F(UpdateObjTest, KeepsTheFirstInstallFolderFound) {
  const std::string key = UninstallKeyPath("Brelo");
  ASSERT_EQ(win::RegSetText(key, "DisplayName", "贝乐"), win::RegStatus::kOk);
  ZUpdateObj worker;
  EXPECT_EQ(worker.GetInstallFolder(), "") << "an empty answer is not kept";
  ASSERT_EQ(win::RegSetText(key, "DisplayName", Brand().brandname), win::RegStatus::kOk);
  EXPECT_EQ(worker.GetInstallFolder(), install_);
  ASSERT_EQ(win::RegSetText(key, "InstallPath", root_ + "/Elsewhere"), win::RegStatus::kOk);
  EXPECT_EQ(worker.GetInstallFolder(), install_);
}

TEST_F(UpdateObjTest, OptionalIncrementalDownloadsIntoTheWorkFolderAndLeavesAMarker) {
  testenv::WriteFile(P("same.txt"), "same");
  Publish({{"Brelo\\same.txt", "same"},
           {"Brelo\\config\\a.db", "a"},
           {"Brelo\\b.txt", "b"},
           {"Brelo\\c\\d\\e.txt", "e"},
           {"Brelo\\brelo", NewStub()}});
  Describe("2.0.0.0", "1");
  ZUpdateObj worker;
  RunWorker(worker);

  // Four of the five listed files differ from the install (same.txt is skipped). So 1126 arrives
  // with wParam 0 to 3 and lParam 4, and the run ends with 1127 carrying 1 and 1.
  EXPECT_EQ(messages_, (std::vector<Message>{{1126, 0, 4}, {1126, 1, 4}, {1126, 2, 4}, {1126, 3, 4}, {1127, 1, 1}}));
  const std::string down = GetDownFileListFolder();
  EXPECT_EQ(testenv::ReadFile(down + "/Brelo/config/a.db"), "a");
  EXPECT_EQ(testenv::ReadFile(down + "/Brelo/c/d/e.txt"), "e");
  EXPECT_EQ(testenv::ReadFile(down + "/Brelo/brelo"), NewStub());
  EXPECT_FALSE(Exists(down + "/Brelo/same.txt"));
  // The marker points at the download folder and ends with an END element, with each line ending
  // in "\r\n".
  EXPECT_EQ(testenv::ReadFile(GetUpdateWorkFolder() + "/ZengLiang.cf"),
            "<最新版本目录>" + down + "</最新版本目录>\r\n<END>END</END>\r\n");
  EXPECT_EQ(testenv::ReadFile(P("brelo")), OldStub()) << "the install is not touched";
  EXPECT_TRUE(Leftovers(down).empty());
}

// Each case makes the optional incremental flow fail, either through a refused name or through a
// digest mismatch on b.txt. The window still gets {1127, 1, 1} last, but no marker is written and
// neither b.txt nor its temporary file remains.
TEST_F(UpdateObjTest, OptionalIncrementalStopsAtAFailureWithoutAMarker) {
  struct Case {
    const char* what;
    std::vector<Published> files;
    const char* spoil;  // a file served with other bytes
  };
  const Case cases[] = {
      {"a refused name", {{"Brelo\\a.txt", "a"}, {"..\\x", "x"}}, nullptr},
      {"another's temporary name", {{"Brelo\\b.txt", "b"}, {"Brelo\\b.txttemp", "x"}}, nullptr},
      {"another's backup name", {{"Brelo\\b.txt", "b"}, {"Brelo\\b.txt.updbak", "x"}}, nullptr},
      {"a digest mismatch", {{"Brelo\\a.txt", "a"}, {"Brelo\\b.txt", "b"}}, "/brelo/files/b.txt"},
  };
  Describe("2.0.0.0", "1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Publish(c.files);
    if (c.spoil) Serve(c.spoil, "spoiled");
    // The messages are cleared for each case, so back() is the last message of this case's run.
    messages_.clear();
    ZUpdateObj worker;
    RunWorker(worker);
    EXPECT_EQ(messages_.back(), (Message{1127, 1, 1}));
    EXPECT_FALSE(Exists(GetUpdateWorkFolder() + "/ZengLiang.cf"));
    EXPECT_FALSE(Exists(GetDownFileListFolder() + "/Brelo/b.txt"));
    EXPECT_FALSE(Exists(GetDownFileListFolder() + "/Brelo/b.txttemp"));
  }
}

TEST_F(UpdateObjTest, OptionalFullDownloadsThePackageAndLeavesAMarker) {
  const std::string package = "#!/bin/sh\nexit 0\n";
  Serve("/brelo/package/setup.run", package);
  // The trailing arguments give the package URL and its size. Without a digest, the size is what
  // the download is checked against.
  Describe("2.0.0.0", "0", std::string(kHost) + "/brelo/package/setup.run", static_cast<long>(package.size()));
  ZUpdateObj worker;
  RunWorker(worker);

  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), (Message{1127, 1, 1}));
  const std::string target = GetDownFolder() + "/setup.run";
  EXPECT_EQ(testenv::ReadFile(target), package);
  EXPECT_EQ(testenv::ReadFile(GetUpdateWorkFolder() + "/QuanLiang.cf"),
            "<安装包全路径名>" + target + "</安装包全路径名>\r\n<END>END</END>\r\n");
  // Only the finished package remains in the down folder: its temporary file and any version note
  // are gone.
  EXPECT_EQ(testenv::FolderEntries(GetDownFolder()), std::vector<std::string>{"setup.run"});
  // Progress in bytes of the package.
  const auto progress = std::find(messages_.begin(), messages_.end(),
                                  Message{1126, package.size(), static_cast<LPARAM>(package.size())});
  EXPECT_NE(progress, messages_.end());
}

// A 10-byte part is planted with a version note beside it. If the note names the described
// version, the download resumes at "bytes=10-"; if it names any other version, it restarts at
// "bytes=0-". In both cases the note is removed afterwards.
TEST_F(UpdateObjTest, APackagePartResumesOnlyForTheSameVersion) {
  const std::string package = "#!/bin/sh\n# the package of 2.0.1.0\nexit 0\n";
  Serve("/brelo/package/setup.run", package);
  const std::string url = std::string(kHost) + "/brelo/package/setup.run";
  const std::string temporary = GetDownFolder() + "/setup.runtemp";
  struct Case {
    const char* noteVersion;
    const char* expectedRange;
  };
  for (const Case& c : {Case{kNewVersion, "bytes=10-"}, Case{"2.0.0.5", "bytes=0-"}}) {
    SCOPED_TRACE(c.noteVersion);
    ForgetRequests();
    // The package the previous case finished is removed, so this case downloads it again.
    unlink((GetDownFolder() + "/setup.run").c_str());
    testenv::WriteFile(temporary, package.substr(0, 10));
    testenv::WriteFile(temporary + ".version", c.noteVersion);
    ZUpdateObj worker;
    EXPECT_EQ(worker.PrepareFullUpdate(Info("0", url, static_cast<long>(package.size()))), 1);
    EXPECT_EQ(testenv::ReadFile(GetDownFolder() + "/setup.run"), package);
    const auto asked = Fetches("/brelo/package/setup.run");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().range, c.expectedRange);
    EXPECT_FALSE(Exists(temporary + ".version"));
  }
}

TEST_F(UpdateObjTest, APackageOfTheWrongSizeOrNameIsRefused) {
  const std::string package = "#!/bin/sh\nexit 0\n";
  Serve("/brelo/package/setup.run", package);
  const std::string url = std::string(kHost) + "/brelo/package/setup.run";
  struct Case {
    const char* what;
    std::string url;
    long size;
  };
  // The first two cases list the wrong size for a good URL, and the download is logged as failed.
  // The last two cases give a URL whose final segment is empty or "..", and the package name is
  // refused before any download.
  const Case cases[] = {
      {"listed shorter", url, static_cast<long>(package.size()) - 1},
      // Without a digest the size is all there is to check.
      {"listed longer", url, static_cast<long>(package.size()) + 1},
      {"no file name", std::string(kHost) + "/brelo/package/", static_cast<long>(package.size())},
      {"a dot-dot name", std::string(kHost) + "/brelo/package/..", static_cast<long>(package.size())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZUpdateObj worker;
    EXPECT_EQ(worker.ForcedFullUpdate(Info("0", c.url, c.size)), 0);
    const std::string log = UpdateLog();
    if (c.url == url) {
      EXPECT_NE(log.find(":下载失败:" + url + "    TempName:" + GetDownFolder() + "/setup.runtemp\r\n"),
                std::string::npos)
          << log;
    } else {
      EXPECT_NE(log.find(":安装包文件名无效:" + c.url + "\r\n"), std::string::npos) << log;
    }
    // The failure message prints the number of entries, because a vector cannot be streamed
    // directly.
    EXPECT_TRUE(testenv::FolderEntries(GetDownFolder()).empty()) << testenv::FolderEntries(GetDownFolder()).size();
    EXPECT_FALSE(Exists(GetUpdateWorkFolder() + "/QuanLiang.cf"));
    EXPECT_TRUE(StartedPrograms(0).empty());
  }
}

// If the description cannot be fetched, the window gets {1127, 0, 0}. If the install is already
// the described version, it gets {1127, 0, 1}. Neither case asks for the file list or any file.
TEST_F(UpdateObjTest, ACheckOfNoUpdateRunsNoFlow) {
  Publish({{"Brelo\\a.txt", "a"}});
  // The description cannot be fetched: lParam 0.
  {
    ZUpdateObj worker;
    RunWorker(worker);
    EXPECT_EQ(messages_, std::vector<Message>{(Message{1127, 0, 0})});
  }
  // Up to date: the installed `brelo` is the described version.
  std::filesystem::copy_file(testenv::BuildPath(STUB_NEW), P("brelo"),
                             std::filesystem::copy_options::overwrite_existing);
  Describe(kNewVersion, "1");
  messages_.clear();
  {
    ZUpdateObj worker;
    RunWorker(worker);
    EXPECT_EQ(messages_, std::vector<Message>{(Message{1127, 0, 1})});
  }
  EXPECT_TRUE(RequestsFor("/brelo/filelist.xml").empty());
  EXPECT_TRUE(RequestsFor("/brelo/files/a.txt").empty());
  EXPECT_FALSE(Exists(GetUpdateWorkFolder() + "/ZengLiang.cf"));
}

}  // namespace
}  // namespace update::testing
