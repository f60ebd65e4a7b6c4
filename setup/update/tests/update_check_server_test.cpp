// The whole check and the query words' answers: the brand's update host is
// a local server (BRELO_SERVICE_ADDRESS), the installed `brelo` a stamped
// stand-in named by an uninstall entry that each test writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/tests/local_servers.h"
#include "platform/win/registry.h"
#include "setup/update/command_words.h"
#include "setup/update/update_check.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace update {
namespace {

using http::testing::LocalHttpServer;
using http::testing::ScopedEnv;

// Builds a description with the given Version and LowestVersion, a fixed package URL and a single
// describe entry.
std::string Description(const std::string& lowest, const std::string& version) {
  return R"(<UpdateInfo><Header Version=")" + version + R"(" LowestVersion=")" + lowest +
         R"(" UpdateType="1"/><SetupPackURL URL="http://update.brelo.example/brelo/package/setup.bin" Size="10"/>)"
         R"(<UpdateDescribeList><Describe Value="新版本"/></UpdateDescribeList></UpdateInfo>)";
}

// The host:port form that BRELO_SERVICE_ADDRESS takes.
std::string AddressOf(int port) { return "127.0.0.1:" + std::to_string(port); }

// What the server answers, and what it was asked.
struct Answers {
  // The handler runs on the server's threads, so every field is read and written under this mutex.
  std::mutex mutex;
  int status = 200;
  std::string description;
  std::string fileList;
  // The Host header shows which name the client asked for, even though the connection goes to
  // 127.0.0.1.
  std::vector<std::string> requests;  // "<Host> <path>"
};

class UpdateServerTest : public ::testing::Test {
 protected:
  UpdateServerTest() {
    // One handler serves both paths. The file-list path gets fileList, any other path gets
    // description, and both use the same status.
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(answers_.mutex);
      answers_.requests.push_back(request.get_header_value("Host") + " " + request.path);
      response.status = answers_.status;
      const bool list = request.path == "/brelo/filelist.xml";
      response.set_content(list ? answers_.fileList : answers_.description, "text/xml");
    };
    server_.server().Get("/brelo/updatedesc.xml", serve);
    server_.server().Get("/brelo/filelist.xml", serve);
    server_.Start();
  }

  void SetUp() override {
    ASSERT_TRUE(Brand().Load(CProjectModuleController::kUpdaterResourceId));
    Install(STUB_2009);
  }

  static CProjectModuleController& Brand() { return *CProjectModuleController::GetInstance(); }

  // An install of the stand-in (nullptr: a folder without `brelo`) under
  // the given display name.
  void Install(const char* stub, const std::string& displayName = Brand().brandname) {
    const std::string key = UninstallKeyPath(Brand().projectname);
    // Clears the entries earlier tests left; only an I/O error fails, so a missing key is fine.
    ASSERT_NE(win::RegDeleteKey(key), win::RegStatus::kIoError);
    // Each install gets a fresh folder.
    const std::string folder = testenv::MakeTempDir("Brelo");
    if (stub) std::filesystem::copy_file(testenv::BuildPath(stub), folder + "/brelo");
    ASSERT_EQ(win::RegSetText(key, "DisplayName", displayName), win::RegStatus::kOk);
    ASSERT_EQ(win::RegSetText(key, "InstallPath", folder), win::RegStatus::kOk);
  }

  void Answer(int status, const std::string& description) {
    std::lock_guard lock(answers_.mutex);
    answers_.status = status;
    answers_.description = description;
  }

  std::vector<std::string> Requests() {
    std::lock_guard lock(answers_.mutex);
    return answers_.requests;
  }

  Answers answers_;
  LocalHttpServer server_;
  // Members are built in declaration order, so address_ must come after server_, whose port it
  // reads.
  ScopedEnv address_{"BRELO_SERVICE_ADDRESS", AddressOf(server_.port())};
};

// Installed 2.0.0.9 against a Version 2.0.1.0.
TEST_F(UpdateServerTest, CheckComparesTheInstalledNoteWithTheDescription) {
  struct Case {
    const char* lowest;
    const char* version;
    int expected;
  };
  const Case cases[] = {
      {"2.0.0.0", "2.0.1.0", kOptionalUpdate},
      {"2.0.1.0", "2.0.1.0", kForcedUpdate},
      {"2.0.0.9", "2.0.0.9", kNoUpdate},
      {"3.0.0.0", "2.0.0.8", kNoUpdate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lowest) + " " + c.version);
    Answer(200, Description(c.lowest, c.version));
    sUpdateInfo info;
    std::string installed = "before";
    EXPECT_EQ(CheckForUpdate(info, installed), c.expected);
    // The installed version is written back through the second argument.
    EXPECT_EQ(installed, "2.0.0.9");
    EXPECT_EQ(info.Version, c.version);
    EXPECT_EQ(info.DescribeList, std::vector<std::string>{"新版本"});
  }
  // Each case makes exactly one request, and each asks the brand's host name for the description
  // path.
  EXPECT_EQ(Requests(), std::vector<std::string>(4, "update.brelo.example /brelo/updatedesc.xml"));
}

TEST_F(UpdateServerTest, CheckTakesTheBodyOfAnUnfollowed30xAndGivesZeroForEveryFailure) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    int expected;
  };
  const std::string forced = Description("2.0.1.0", "2.0.1.0");
  // A 3xx body is parsed as it stands. 404, 500, an empty body, XML cut short by three characters,
  // and XML with no Header all give kNoUpdate.
  const Case cases[] = {
      {"302 without a Location", 302, forced, kForcedUpdate},
      {"300", 300, forced, kForcedUpdate},
      {"404", 404, forced, kNoUpdate},
      {"500", 500, forced, kNoUpdate},
      {"empty 200", 200, "", kNoUpdate},
      {"not XML", 200, forced.substr(0, forced.size() - 3), kNoUpdate},
      {"no Header", 200, R"(<U><SetupPackURL/><UpdateDescribeList/></U>)", kNoUpdate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Answer(c.status, c.body);
    sUpdateInfo info;
    std::string installed = "before";
    const int result = CheckForUpdate(info, installed);
    EXPECT_EQ(result, c.expected);
    // A failed fetch leaves the installed version alone.
    EXPECT_EQ(installed, c.expected == kNoUpdate ? "before" : "2.0.0.9");
  }
}

// An install whose `brelo` has no readable version is broken: only a forced
// update repairs it, whatever the description's versions say. An entry whose
// folder is gone is no install.
TEST_F(UpdateServerTest, AnInstallWithoutAReadableVersionIsDueAForcedUpdate) {
  struct Case {
    const char* what;
    const char* stub;
    bool folderGone;
    int expected;
  };
  const Case cases[] = {
      {"a program without a version note", STUB_PLAIN, false, kForcedUpdate},
      {"no program in the folder", nullptr, false, kForcedUpdate},
      {"the folder is gone", nullptr, true, kNoUpdate},
  };
  // Both lowest values give the same results, so the description's versions play no part for a
  // broken install.
  for (const char* lowest : {"0.0.0.0", "9.0.0.0"}) {
    Answer(200, Description(lowest, "9.0.0.0"));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", lowest " + lowest);
      Install(c.stub);
      // Removes the folder the entry names, leaving the entry itself in place.
      if (c.folderGone) std::filesystem::remove_all(GetInstallFolder());
      sUpdateInfo info;
      std::string installed = "before";
      EXPECT_EQ(CheckForUpdate(info, installed), c.expected);
      // The version written back is empty in every case, replacing "before".
      EXPECT_EQ(installed, "");
      const bool forced = c.expected == kForcedUpdate;
      // Each query word repeats the check's verdict: yes only when the update is forced.
      EXPECT_EQ(AnswerQuery(CommandWord::kIsNeedForceUpdate), forced ? kExitYes : kExitNo);
      EXPECT_EQ(AnswerQuery(CommandWord::kIsHasNewVersion), forced ? kExitYes : kExitNo);
    }
  }
}

TEST_F(UpdateServerTest, CheckWithoutAnInstallGivesZeroAndAnEmptyVersion) {
  // SetUp wrote this key, so deleting it must succeed.
  ASSERT_EQ(win::RegDeleteKey(UninstallKeyPath("Brelo")), win::RegStatus::kOk);
  Answer(200, Description("9.0.0.0", "9.0.0.0"));
  sUpdateInfo info;
  std::string installed = "before";
  EXPECT_EQ(CheckForUpdate(info, installed), kNoUpdate);
  EXPECT_EQ(installed, "");
  // The description is still parsed into info, though with no install it is compared with nothing.
  EXPECT_EQ(info.Version, "9.0.0.0");
}

TEST_F(UpdateServerTest, FileListComesFromTheBrandsAddress) {
  {
    std::lock_guard lock(answers_.mutex);
    answers_.fileList = R"(<FileList><File FullPathName="Brelo\brelo" MD5="aa" DownUrl="u" Size="3"/></FileList>)";
  }
  std::vector<sUpdateFileItem> items;
  std::int64_t total = 0;
  // 1 means the list was fetched and parsed; with a single entry the total is that entry's Size.
  ASSERT_EQ(FetchFileList(items, total), 1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].FullPathName, "Brelo\\brelo");
  EXPECT_EQ(total, 3);
  EXPECT_EQ(Requests(), std::vector<std::string>{"update.brelo.example /brelo/filelist.xml"});
}

TEST_F(UpdateServerTest, FileListFailsOnAnErrorAnswer) {
  {
    std::lock_guard lock(answers_.mutex);
    // The status is shared with the description path, so the file list is answered with 404 as
    // well.
    answers_.status = 404;
    answers_.fileList = R"(<FileList><File MD5="aa" Size="3"/></FileList>)";
  }
  std::vector<sUpdateFileItem> items;
  std::int64_t total = 0;
  EXPECT_EQ(FetchFileList(items, total), 0);
  EXPECT_TRUE(items.empty());
  // A failed fetch adds no items and leaves the total at 0.
  EXPECT_EQ(total, 0);
}

// Installed 2.0.0.9 against a Version 2.0.1.0: the forced question says yes
// only below LowestVersion, the new-version question below Version.
TEST_F(UpdateServerTest, QueryWordsAnswerByTheCheck) {
  struct Case {
    const char* lowest;
    const char* version;
    int forcedWord;
    int newWord;
  };
  const Case cases[] = {
      {"2.0.0.0", "2.0.1.0", kExitNo, kExitYes},
      {"2.0.1.0", "2.0.1.0", kExitYes, kExitYes},
      {"2.0.0.9", "2.0.0.9", kExitNo, kExitNo},
      {"3.0.0.0", "2.0.0.8", kExitNo, kExitNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lowest) + " " + c.version);
    Answer(200, Description(c.lowest, c.version));
    EXPECT_EQ(AnswerQuery(CommandWord::kIsNeedForceUpdate), c.forcedWord);
    EXPECT_EQ(AnswerQuery(CommandWord::kIsHasNewVersion), c.newWord);
    EXPECT_EQ(AnswerIsNeedForceUpdate(), c.forcedWord == kExitYes ? 1 : 0);
    EXPECT_EQ(AnswerIsHasNewVersion(), c.newWord == kExitYes ? 1 : 0);
  }
  // 4 cases with 4 calls each make 16 requests, so every answer runs a fresh check against the
  // host.
  EXPECT_EQ(Requests().size(), 16u);
  // The other words are no questions.
  EXPECT_EQ(AnswerQuery(CommandWord::kStartForceUpdate), kExitNo);
  EXPECT_EQ(AnswerQuery(CommandWord::kNone), kExitNo);
  EXPECT_EQ(Requests().size(), 16u);
}

// Without an installed `brelo` of this brand there is nothing to compare:
// the answer is no, and the network is not asked.
TEST_F(UpdateServerTest, QueryWithoutAnInstalledProgramSaysNoWithoutARequest) {
  Answer(200, Description("9.0.0.0", "9.0.0.0"));
  struct Case {
    const char* what;
    const char* stub;
    std::string displayName;
    bool removeEntry;
  };
  // A display name with a trailing blank, or the project name instead of the brand name, does not
  // count as this brand's install.
  const Case cases[] = {
      {"no entry", STUB_2009, Brand().brandname, true},
      {"another display name", STUB_2009, Brand().brandname + " ", false},
      {"the project name as display name", STUB_2009, "Brelo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Install(c.stub, c.displayName);
    if (c.removeEntry) {
      ASSERT_EQ(win::RegDeleteKey(UninstallKeyPath("Brelo")), win::RegStatus::kOk);
    }
    EXPECT_EQ(AnswerQuery(CommandWord::kIsNeedForceUpdate), kExitNo);
    EXPECT_EQ(AnswerQuery(CommandWord::kIsHasNewVersion), kExitNo);
  }
  // Not one of the three cases reached the host.
  EXPECT_TRUE(Requests().empty());
  // The same install with the right name is asked about, and the answer is yes.
  Install(STUB_2105);
  EXPECT_EQ(AnswerQuery(CommandWord::kIsNeedForceUpdate), kExitYes);
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(UpdateServerTest, QuerySaysNoWhenTheHostFailsOrIsAbsent) {
  // Both questions reach the host and get 404, which gives two requests and two noes.
  Answer(404, Description("9.0.0.0", "9.0.0.0"));
  EXPECT_EQ(AnswerQuery(CommandWord::kIsNeedForceUpdate), kExitNo);
  EXPECT_EQ(AnswerQuery(CommandWord::kIsHasNewVersion), kExitNo);
  EXPECT_EQ(Requests().size(), 2u);

  const std::string unused = http::testing::UnusedPortUrl("");
  // The URL is cut to the host:port part after "//". This inner ScopedEnv overrides address_ for
  // the rest of the test, pointing at a port where nothing listens.
  ScopedEnv nobody("BRELO_SERVICE_ADDRESS", unused.substr(unused.find("//") + 2));
  EXPECT_EQ(AnswerQuery(CommandWord::kIsNeedForceUpdate), kExitNo);
  EXPECT_EQ(AnswerQuery(CommandWord::kIsHasNewVersion), kExitNo);
}

// A host that takes the request and never answers: the check's own time-out
// ends it (10 s).
TEST_F(UpdateServerTest, QuerySaysNoWhenTheHostNeverAnswers) {
  // The raw server takes the connection and holds it without ever writing an answer until it is
  // stopped.
  http::testing::RawServer silent([](int, http::testing::RawServer& server) { server.WaitUntilStopped(); });
  ScopedEnv address("BRELO_SERVICE_ADDRESS", AddressOf(silent.port()));
  EXPECT_EQ(AnswerQuery(CommandWord::kIsHasNewVersion), kExitNo);
}

}  // namespace
}  // namespace update
