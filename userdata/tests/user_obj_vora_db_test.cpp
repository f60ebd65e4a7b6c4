// The answer-card database update against the stand-in on 127.0.0.1: the
// stand-in's database holds the four tables the answer-card library reads;
// an equal digest (in either case) downloads nothing; a different or missing
// file is replaced by the published one; a corrupted download, a failed
// download and an unusable description keep the old file and leave no
// temporary file; an unreachable server ends the update silently. The user
// object runs it for the program folder and the brand's address.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/http/http_get_text.h"
#include "platform/transferd/syn_down_obj.h"
#include "shell/helpers_digest.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "userdata/user_obj.h"
#include "userdata/user_obj_vora_db.h"

namespace {

using standin::testing::StandinServiceProcess;

// Request paths on the service; RequestsTo counts fetches against them, so each case can tell
// whether the database was downloaded and whether the description was read.
constexpr char kDescriptionPath[] = "/vestra/mksd/mksd_update.xml";
constexpr char kDatabasePath[] = "/vestra/mksd/mksd.db";
// Any content unlike the published file, so its digest differs and an update must download; the
// failing cases also expect to find exactly this text still in place afterwards.
const std::string kOldDatabase = "the old template database";

// The address comes from the loaded brand, so it is only meaningful after SetUp has called Load.
std::string DescriptionUrl() { return CProjectModuleController::GetInstance()->cardDbUpdateUrl; }

// Upper-cases ASCII letters only, to give the published digest in capitals; e.g. "3fa9" becomes
// "3FA9", and digits pass unchanged. The cases that use it expect the digest comparison to ignore
// case.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A description with the given MD5 and DownUrl elements, so a case can queue its own answer in
// place of the published one; an empty md5 gives an empty MD5 element.
std::string Description(const std::string& md5, const std::string& downUrl) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><VezezeVoraDb><MD5>" + md5 + "</MD5><DownUrl>" + downUrl +
         "</DownUrl></VezezeVoraDb>";
}

// Lists table names through sqlite_master, read-only; a file that fails to open or prepare yields
// an empty set rather than an error, and the handle is closed on every path because a failed open
// can still return one.
std::set<std::string> TablesOf(const std::string& path) {
  std::set<std::string> tables;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return tables;
}

class VoraDbUpdateTest : public ::testing::Test {
 public:
  // Fetches the published database the way a client would and keeps its bytes and 32-character
  // digest, so every case compares against the real file; the tables check confirms the file is
  // one the answer-card library can read.
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load());
    ASSERT_TRUE(service.IsRunning()) << service.error();
    // What the stand-in publishes, fetched as any client would.
    std::string folder = testenv::MakeTempDir("published");
    ISynDownObj down;
    ASSERT_EQ(down.DownUrl(PublishedDownUrl(), folder + "/mksd.db", 0), ISynDownObj::kOk) << down.GetErrorDetail();
    published = testenv::ReadFile(folder + "/mksd.db");
    publishedMd5 = GetStdStringMd5(published);
    ASSERT_EQ(publishedMd5.size(), 32u);
    EXPECT_EQ(TablesOf(folder + "/mksd.db"),
              (std::set<std::string>{"tb_vezezevora", "tb_rect", "tb_rect_rel", "tb_vezezevora_json", "sqlite_sequence"}));
  }

  // Takes the description URL up to and including its last '/', then appends "mksd.db"; e.g.
  // ".../vestra/mksd/mksd_update.xml" gives ".../vestra/mksd/mksd.db".
  std::string PublishedDownUrl() const {
    std::string url = DescriptionUrl();
    return url.substr(0, url.rfind('/') + 1) + "mksd.db";
  }

  StandinServiceProcess service;
  std::string published;
  std::string publishedMd5;
};

struct UpdateCase {
  const char* what;
  // arrange fills in the local content and may queue a canned answer that the service uses for the
  // next request to that path.
  std::function<void(VoraDbUpdateTest&, std::string& localFile)> arrange;  // localFile empty: no file
  VoraDbUpdate expected;
  bool expectReplaced;  // the published file is in place afterwards
  int expectedDownloads;
};

TEST_F(VoraDbUpdateTest, ComparesDownloadsChecksAndReplaces) {
  const std::vector<UpdateCase> cases = {
      {"equal digest: nothing is downloaded", [](VoraDbUpdateTest& t, std::string& local) { local = t.published; },
       VoraDbUpdate::kUpToDate, true, 0},
      {"upper-case published digest of the same file: no download",
       [](VoraDbUpdateTest& t, std::string& local) {
         local = t.published;
         t.service.QueueCannedAnswer(kDescriptionPath, 200, Description(Upper(t.publishedMd5), t.PublishedDownUrl()),
                                     "text/xml");
       },
       VoraDbUpdate::kUpToDate, true, 0},
      {"different digest: downloaded and replaced", [](VoraDbUpdateTest&, std::string& local) { local = kOldDatabase; },
       VoraDbUpdate::kReplaced, true, 1},
      {"upper-case published digest of a new file: downloaded and accepted",
       [](VoraDbUpdateTest& t, std::string& local) {
         local = kOldDatabase;
         t.service.QueueCannedAnswer(kDescriptionPath, 200, Description(Upper(t.publishedMd5), t.PublishedDownUrl()),
                                     "text/xml");
       },
       VoraDbUpdate::kReplaced, true, 1},
      {"no local file: downloaded", [](VoraDbUpdateTest&, std::string& local) { local.clear(); },
       VoraDbUpdate::kReplaced, true, 1},
      {"corrupted download: the old file stays",
       [](VoraDbUpdateTest& t, std::string& local) {
         local = kOldDatabase;
         std::string corrupted = t.published;
         // Changes one byte in the middle, keeping the size, so only the digest check can tell
         // this download is wrong.
         corrupted[corrupted.size() / 2] ^= 0x5A;
         t.service.QueueCannedAnswer(kDatabasePath, 200, corrupted, "application/octet-stream");
       },
       VoraDbUpdate::kDigestMismatch, false, 1},
      {"download refused: the old file stays",
       [](VoraDbUpdateTest& t, std::string& local) {
         local = kOldDatabase;
         t.service.QueueCannedAnswer(kDatabasePath, 404, "", "text/plain");
       },
       VoraDbUpdate::kDownloadFailed, false, 1},
      {"description without the element",
       [](VoraDbUpdateTest& t, std::string& local) {
         local = kOldDatabase;
         t.service.QueueCannedAnswer(kDescriptionPath, 200, "<Other><MD5>x</MD5></Other>", "text/xml");
       },
       VoraDbUpdate::kNoDescription, false, 0},
      {"description that is not XML",
       [](VoraDbUpdateTest& t, std::string& local) {
         local = kOldDatabase;
         t.service.QueueCannedAnswer(kDescriptionPath, 200, "<VezezeVoraDb><MD5>", "text/xml");
       },
       VoraDbUpdate::kNoDescription, false, 0},
      {"description refused with 500",
       [](VoraDbUpdateTest& t, std::string& local) {
         local = kOldDatabase;
         t.service.QueueCannedAnswer(kDescriptionPath, 500, Description(t.publishedMd5, t.PublishedDownUrl()),
                                     "text/xml");
       },
       VoraDbUpdate::kNoDescription, false, 0},
      {"a digest no file can have is not chased",
       [](VoraDbUpdateTest& t, std::string& local) {
         // An empty MD5 element is treated like an unusable description: no download is attempted.
         local = kOldDatabase;
         t.service.QueueCannedAnswer(kDescriptionPath, 200, Description("", t.PublishedDownUrl()), "text/xml");
       },
       VoraDbUpdate::kNoDescription, false, 0},
  };
  // Each case gets a new folder and a cleared request log, so the download and description counts
  // below belong to that case alone.
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = testenv::MakeTempDir("program");
    std::string local;
    ASSERT_TRUE(service.ForgetRequests());
    c.arrange(*this, local);
    if (!local.empty()) testenv::WriteFile(folder + "/mksd.db", local);

    // Called with a trailing separator here and without one at the unreachable-server case; both
    // folder forms are expected to work.
    EXPECT_EQ(UpdateVoraDbIn(folder + "/", DescriptionUrl()), c.expected);
    if (c.expectReplaced) {
      EXPECT_EQ(testenv::ReadFile(folder + "/mksd.db"), published);
    } else {
      EXPECT_EQ(testenv::ReadFile(folder + "/mksd.db"), local);
    }
    // Never a temporary file or a second copy left beside the database.
    std::vector<std::string> expectedEntries;
    // The folder must hold only mksd.db, and only when a file should be there; a leftover
    // temporary file or a second copy makes the listing differ.
    if (c.expectReplaced || !local.empty()) expectedEntries.push_back("mksd.db");
    EXPECT_EQ(testenv::FolderEntries(folder), expectedEntries);
    EXPECT_EQ(service.RequestsTo(kDatabasePath).size(), static_cast<size_t>(c.expectedDownloads));
    // The description is read exactly once per update, whether or not a download follows.
    EXPECT_EQ(service.RequestsTo(kDescriptionPath).size(), 1u);
  }
}

TEST_F(VoraDbUpdateTest, TheDescriptionIsReadFromTheBrandsUpdateHost) {
  std::string md5;
  std::string downUrl;
  ASSERT_TRUE(ReadVoraDbUpdateInfo(DescriptionUrl(), md5, downUrl));
  EXPECT_EQ(md5, publishedMd5);
  EXPECT_EQ(downUrl, PublishedDownUrl());
  std::vector<standin::testing::RecordedRequest> requests = service.RequestsTo(kDescriptionPath);
  ASSERT_EQ(requests.size(), 1u);
  // The recorded host is the brand's update host name, which shows the request was addressed
  // through the brand's URL.
  EXPECT_EQ(requests[0].host, "update.brelo.example");

  // An absent child gives an empty text; the element itself is what counts.
  service.QueueCannedAnswer(kDescriptionPath, 200, "<VezezeVoraDb><DownUrl> http://x.example/a </DownUrl></VezezeVoraDb>",
                            "text/xml");
  // A stale value shows that a description without an MD5 element overwrites md5 with an empty
  // string, while the spaces around DownUrl are trimmed.
  md5 = "stale";
  ASSERT_TRUE(ReadVoraDbUpdateInfo(DescriptionUrl(), md5, downUrl));
  EXPECT_EQ(md5, "");
  EXPECT_EQ(downUrl, "http://x.example/a");
}

TEST_F(VoraDbUpdateTest, AnUnreachableServerEndsTheUpdateSilently) {
  std::string folder = testenv::MakeTempDir("program");
  testenv::WriteFile(folder + "/mksd.db", kOldDatabase);
  // With the service stopped, the plain fetch returns empty text, and the update reports
  // kNoDescription while leaving the old file and nothing else in the folder.
  service.Stop();
  EXPECT_EQ(http::HttpGetText(DescriptionUrl()), "");
  EXPECT_EQ(UpdateVoraDbIn(folder, DescriptionUrl()), VoraDbUpdate::kNoDescription);
  EXPECT_EQ(testenv::ReadFile(folder + "/mksd.db"), kOldDatabase);
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"mksd.db"});
}

// On success the source is renamed over the target, leaving one entry; with a missing source it
// fails and the target keeps its content.
TEST(ReplaceFile, RenamesOverTheTargetOrLeavesBothAsTheyWere) {
  std::string folder = testenv::MakeTempDir("replace");
  testenv::WriteFile(folder + "/new", "new");
  testenv::WriteFile(folder + "/target", "old");
  EXPECT_TRUE(ReplaceFile(folder + "/new", folder + "/target"));
  EXPECT_EQ(testenv::ReadFile(folder + "/target"), "new");
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"target"});
  EXPECT_FALSE(ReplaceFile(folder + "/missing", folder + "/target"));
  EXPECT_EQ(testenv::ReadFile(folder + "/target"), "new");
}

// The user object's own calls: "mksd.db" beside the running program and
// the brand's description address.
TEST_F(VoraDbUpdateTest, TheUserObjectUpdatesTheProgramFolder) {
  // GetModulePath is joined directly to the name, so it is expected to end with a separator.
  std::string database = GetModulePath() + "mksd.db";
  testenv::WriteFile(database, kOldDatabase);
  ZUserObj user;
  std::string md5;
  std::string downUrl;
  EXPECT_TRUE(user.GetVezezeVoraDbUpdateInfo(md5, downUrl));
  EXPECT_EQ(md5, publishedMd5);
  user.UpdateVezezeVoraDb();
  EXPECT_EQ(testenv::ReadFile(database), published);
  // No ForgetRequests runs in this test, so the count includes SetUp's fetch; the second update
  // then finds equal digests and downloads nothing.
  EXPECT_EQ(service.RequestsTo(kDatabasePath).size(), 2u);  // the fixture's own fetch and the update
  user.UpdateVezezeVoraDb();
  EXPECT_EQ(service.RequestsTo(kDatabasePath).size(), 2u);
  // Removes the file so that no mksd entry, temporary or final, remains beside the running program
  // for later tests.
  std::remove(database.c_str());
  for (const std::string& name : testenv::FolderEntries(GetModulePath())) {
    EXPECT_EQ(name.find("mksd"), std::string::npos) << name;
  }
}

}  // namespace
