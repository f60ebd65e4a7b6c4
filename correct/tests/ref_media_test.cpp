// Reference-answer media: the two address patterns and their search steps,
// file names, downloads from a local HTTP server (each address once, names
// with and without dots, outside-video addresses never, a failure retried by
// the next call, nothing partial left), the rewrite to local addresses
// (whole addresses, longest first, idempotent) and the record-level calls
// that find the reference file and the version's media folder.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "correct/ref_media.h"
#include "platform/http/tests/local_servers.h"
#include "shell/helpers_data_paths.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace {

// Both search functions return this when they find nothing. For such rows the table does not check
// the out string, so a miss may write to it or leave it alone.
constexpr std::int64_t kNotFound = -1;

// Each row traces one search, and the number returned is the index just past the closing mark or
// stop character. In the row "value between marks", x"k":"v1"y has the five-character start mark
// at index 1, the value v1 at 6 and 7 and the closing quote at 8, so the result is 9.
TEST(RefMediaSearchTest, FindBetweenAndFindUntilAnyOf) {
  struct Case {
    const char* name;
    bool untilAnyOf;
    std::int64_t pos;
    std::string text;
    std::int64_t expected;
    std::string out;
  } cases[] = {
      {"value between marks", false, 0, R"(x"k":"v1"y)", 9, "v1"},
      {"search starts at pos", false, 5, R"("k":"a" "k":"b")", 15, "b"},
      {"empty value", false, 0, R"("k":"")", 6, ""},
      {"start mark missing", false, 0, R"("j":"v")", kNotFound, ""},
      {"start mark ends the text", false, 0, R"(ab"k":")", kNotFound, ""},
      {"end mark missing", false, 0, R"("k":"open)", kNotFound, ""},
      {"pos beyond the text", false, 40, R"("k":"v")", kNotFound, ""},
      {"negative pos", false, -1, R"("k":"v")", kNotFound, ""},
      {"address up to a comma", true, 0, "[http://h/a.mp3,1]", 16, "http://h/a.mp3"},
      {"address up to a backslash", true, 0, R"("http:\/\/h")", kNotFound, ""},
      {"escaped address stops at its first backslash", true, 0, R"("http://h\/a")", 10, "http://h"},
      {"address up to an apostrophe", true, 1, "'http://h/x' ", 12, "http://h/x"},
      {"a mark before pos is not seen", true, 2, "'http://h/x' ", kNotFound, ""},
      {"no stop character after the mark", true, 0, "http://h/a.mp3", kNotFound, ""},
      {"mark ends the text", true, 0, "see http://", kNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // out starts as "unchanged", so a found row whose value was never written fails the
    // comparison.
    std::string out = "unchanged";
    std::int64_t got = c.untilAnyOf ? FindUntilAnyOf(c.pos, "http://", "\\,'\"", c.text, out)
                                    : FindBetween(c.pos, "\"k\":\"", "\"", c.text, out);
    EXPECT_EQ(got, c.expected);
    if (c.expected != kNotFound) {
      EXPECT_EQ(out, c.out);
    }
  }
}

TEST(RefMediaSearchTest, CollectMediaUrls) {
  struct Case {
    const char* name;
    std::string text;
    MediaUrlSet expected;
  } cases[] = {
      {"the same address twice is one", R"({"file_url":"http://h/a.mp3","x":"http://h/a.mp3"})", {"http://h/a.mp3"}},
      {"another scheme only as a file_url value",
       R"({"file_url":"https://h/s.mp3","y":"https://h/t.mp3","z":"ftp://h/u"})", {"https://h/s.mp3"}},
      {"escaped slashes: whole as a file_url value, not by the http pattern",
       R"({"file_url":"http:\/\/h\/m\/a.mp3"})", {"http:\\/\\/h\\/m\\/a.mp3"}},
      {"empty file_url values are not taken", R"({"file_url":"","a":1})", {}},
      {"addresses in plain text end at , ' \" or \\",
       R"(["http://h/1.png,http://h/2.png'","http://h/3.png\n"])", {"http://h/1.png", "http://h/2.png", "http://h/3.png"}},
      {"outside video addresses are collected", R"({"file_url":"letv://v/123.mp4"})", {"letv://v/123.mp4"}},
      {"file_url with blanks around the colon is not the mark", R"({"file_url" : "http:\/\/h\/b"})", {}},
      {"no addresses", R"({"a":[1,2,{"b":"c"}]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaUrlSet urls;
    // The call returns 1 for every row, including those that find nothing, so only the set tells
    // the rows apart.
    EXPECT_EQ(CollectMediaUrls(c.text, urls), 1);
    EXPECT_EQ(urls, c.expected);
  }
}

// The file name is the text after the last forward slash. An escaped address still yields a.mp3,
// while a backslash after that slash stays in the name. The rows reject as plain an empty name,
// ".", "..", and a name holding a backslash; the outside video scheme gives a plain name like any
// other address.
TEST(RefMediaSearchTest, FileNamesAndLocalForm) {
  struct Case {
    const char* url;
    const char* name;
    bool plain;
  } cases[] = {
      {"http://h/m/a.mp3", "a.mp3", true},   {"http://h/m/clip", "clip", true},  {"http://h/m/", "", false},
      {"nourl", "", false},                   {"http://h/m/..", "..", false},     {"http://h/m/.", ".", false},
      {"http:\\/\\/h\\/a.mp3", "a.mp3", true}, {"http://h/a\\b", "a\\b", false},   {"letv://v/x.mp4", "x.mp4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(GetUrlFileName(c.url), c.name);
    // Checks the name actually taken from the address, so the two functions are tested together as
    // the download combines them.
    EXPECT_EQ(IsPlainMediaFileName(GetUrlFileName(c.url)), c.plain);
  }
  // Built with an explicit length of three so the NUL byte stays inside the string; a name holding
  // it is not plain.
  EXPECT_FALSE(IsPlainMediaFileName(std::string("a\0b", 3)));
  EXPECT_EQ(LocalMediaUrl("/d/Res", "a.mp3"), "file:///d/Res/a.mp3");
  EXPECT_EQ(LocalMediaUrl("C:\\d\\Res", "a.mp3"), "file:///C:/d/Res/a.mp3");
}

// Serves /media/<name> for the names it holds and counts every request.
class MediaServer {
 public:
  // Registers one handler for every path under /media/ before the server starts, so the first
  // request is already answered.
  MediaServer() {
    server_.server().Get(R"(/media/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      // The handler runs on the server's threads while the test calls Serve and Requests, so both
      // maps are touched only under the lock.
      std::lock_guard<std::mutex> hold(lock_);
      // The request is counted before the lookup, so one answered with 404 is counted too; the
      // retry checks depend on that.
      ++requests_[request.path];
      auto found = files_.find(request.path);
      if (found == files_.end()) {
        // A path with no bytes held is answered with 404, which is how a download is made to fail.
        response.status = 404;
        return;
      }
      response.set_content(found->second, "application/octet-stream");
    });
    server_.Start();
  }
  void Serve(const std::string& path, const std::string& bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    files_[path] = bytes;
  }
  int Requests(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    // operator[] gives zero for a path never asked for.
    return requests_[path];
  }
  int AllRequests() {
    std::lock_guard<std::mutex> hold(lock_);
    int total = 0;
    for (const auto& [path, count] : requests_) total += count;
    return total;
  }
  std::string Url(const std::string& target) const { return server_.Url(target); }

 private:
  http::testing::LocalHttpServer server_;
  std::mutex lock_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> requests_;
};

TEST(RefMediaDownloadTest, DownloadsEachMissingAddressOnceAndRetriesFailures) {
  MediaServer server;
  server.Serve("/media/a.b.mp3", "dotted");
  server.Serve("/media/clip", "dotless");
  server.Serve("/media/ab.mp3", "no dots in the name of a.b.mp3, but another file");
  const std::string dotted = server.Url("/media/a.b.mp3");
  const std::string json = std::string("\xEF\xBB\xBF") + R"({"items":[{"file_url":")" + dotted + R"("},)" +
                           R"({"text":")" + dotted + R"("},{"file_url":")" + server.Url("/media/clip") + R"("},)" +
                           R"({"file_url":")" + server.Url("/media/ab.mp3") + R"("},)" +
                           R"({"file_url":")" + server.Url("/media/later.wav") + R"("},)" +
                           R"({"file_url":")" + server.Url("/media/") + R"("},)" +
                           R"({"file_url":")" + server.Url("/media/..") + R"("},)" +
                           R"({"file_url":"letv://)" + server.Url("/media/video.mp4").substr(7) + R"("}]})";
  const std::string jsonPath = testenv::MakeTempDir("ref") + "/refAnswer.json";
  testenv::WriteFile(jsonPath, json);
  // The media folder sits two levels below a fresh folder, so the download has to create it.
  const std::string media = testenv::MakeTempDir("version") + "/deeper/Res";

  DownloadJsonMedia(jsonPath, media);
  EXPECT_EQ(testenv::ReadFile(media + "/a.b.mp3"), "dotted");
  EXPECT_EQ(testenv::ReadFile(media + "/clip"), "dotless");
  EXPECT_EQ(testenv::ReadFile(media + "/ab.mp3"), "no dots in the name of a.b.mp3, but another file");
  // The address named twice is fetched once, although it is collected both from the file_url value
  // and from free text.
  EXPECT_EQ(server.Requests("/media/a.b.mp3"), 1) << "an address named twice is fetched once";
  EXPECT_EQ(server.Requests("/media/later.wav"), 1);
  EXPECT_EQ(server.Requests("/media/video.mp4"), 0) << "outside video addresses are never fetched";
  EXPECT_EQ(server.Requests("/media/"), 0) << "an empty file name is not fetched";
  // Empty and ".." names are refused before any request is made.
  EXPECT_EQ(server.Requests("/media/.."), 0);
  // The failed one left nothing, not even a partial file under another name.
  EXPECT_EQ(testenv::FolderEntries(media), (std::vector<std::string>{"a.b.mp3", "ab.mp3", "clip"}));

  // Serving later.wav now lets the second call retry the one address that failed.
  server.Serve("/media/later.wav", "now served");
  const int before = server.AllRequests();
  DownloadJsonMedia(jsonPath, media);
  EXPECT_EQ(testenv::ReadFile(media + "/later.wav"), "now served");
  // Only later.wav is absent on disk, so the whole second pass makes exactly one request.
  EXPECT_EQ(server.AllRequests(), before + 1) << "files on disk are not fetched again";
  EXPECT_EQ(testenv::FolderEntries(media), (std::vector<std::string>{"a.b.mp3", "ab.mp3", "clip", "later.wav"}));
}

// A missing JSON file and an empty one both lead to no request and no media folder, so the folder
// holds only the empty file the test wrote.
TEST(RefMediaDownloadTest, UnreadableJsonDownloadsNothingAndMakesNoFolder) {
  MediaServer server;
  const std::string folder = testenv::MakeTempDir("none");
  DownloadJsonMedia(folder + "/missing.json", folder + "/Res");
  testenv::WriteFile(folder + "/empty.json", "");
  DownloadJsonMedia(folder + "/empty.json", folder + "/Res");
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"empty.json"});
  EXPECT_EQ(server.AllRequests(), 0);
}

// Every row is rewritten against this one folder of four files; an address is replaced only when a
// file of its name is there.
TEST(RefMediaRewriteTest, ReplacesWholeAddressesWithPresentFilesLongestFirst) {
  const std::string media = testenv::MakeTempDir("Res");
  for (const char* name : {"a.mp3", "a.mp3x", "v.mp4", "b.png"}) testenv::WriteFile(media + "/" + name, "x");
  const std::string local = "file://" + media;
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"file_url value and a plain address, byte-order mark dropped",
       "\xEF\xBB\xBF" R"({"file_url":"http://h/m/a.mp3","t":"see http://h/m/a.mp3,ok"})",
       R"({"file_url":")" + local + R"(/a.mp3","t":"see )" + local + R"(/a.mp3,ok"})"},
      {"a shorter address inside a longer one is left to the longer one",
       R"(["http://h/a.mp3x","http://h/a.mp3"])", R"([")" + local + R"(/a.mp3x",")" + local + R"(/a.mp3"])"},
      {"an address whose file is absent stays", R"({"file_url":"http://h/m/gone.mp3"})",
       R"({"file_url":"http://h/m/gone.mp3"})"},
      {"an outside video address with a file of its name is rewritten", R"({"file_url":"letv://x/v.mp4"})",
       R"({"file_url":")" + local + R"(/v.mp4"})"},
      {"escaped slashes in a file_url value", R"({"file_url":"http:\/\/h\/b.png"})",
       R"({"file_url":")" + local + R"(/b.png"})"},
      {"an address that only starts a longer word is not cut", R"({"file_url":"http://h/b.png","u":"http://h/b.pngs"})",
       R"({"file_url":")" + local + R"(/b.png","u":"http://h/b.pngs"})"},
      {"an unsafe name is not rewritten", R"({"file_url":"http://h/.."})", R"({"file_url":"http://h/.."})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own folder, so the listing after the rewrite shows only that row's file.
    const std::string path = testenv::MakeTempDir("json") + "/ref.json";
    testenv::WriteFile(path, c.in);
    // The call returns true even when nothing changes, as in the row whose file is absent.
    ASSERT_TRUE(RewriteMediaUrlsToLocal(path, media));
    EXPECT_EQ(testenv::ReadFile(path), c.out);
    // The second run must leave the text byte for byte as the first run left it.
    ASSERT_TRUE(RewriteMediaUrlsToLocal(path, media));
    EXPECT_EQ(testenv::ReadFile(path), c.out) << "a second rewrite changes nothing";
    // The path up to its last slash is the row's folder. Only ref.json may remain, so anything the
    // rewrite writes along the way must be gone.
    EXPECT_EQ(testenv::FolderEntries(path.substr(0, path.rfind('/'))), std::vector<std::string>{"ref.json"})
        << "no temporary file stays";
  }
}

// A missing file, an empty one and one holding only a byte-order mark all return false. The last
// is left exactly as it was, and no other file appears.
TEST(RefMediaRewriteTest, MissingOrEmptyFileIsNotWritten) {
  const std::string folder = testenv::MakeTempDir("rw");
  EXPECT_FALSE(RewriteMediaUrlsToLocal(folder + "/missing.json", folder));
  testenv::WriteFile(folder + "/empty.json", "");
  EXPECT_FALSE(RewriteMediaUrlsToLocal(folder + "/empty.json", folder));
  testenv::WriteFile(folder + "/bom.json", "\xEF\xBB\xBF");
  EXPECT_FALSE(RewriteMediaUrlsToLocal(folder + "/bom.json", folder));
  EXPECT_EQ(testenv::ReadFile(folder + "/bom.json"), "\xEF\xBB\xBF");
  EXPECT_EQ(testenv::FolderEntries(folder), (std::vector<std::string>{"bom.json", "empty.json"}));
}

class RefMediaRecordTest : public ::testing::Test {
 protected:
  static constexpr std::int32_t kTeacher = 4711;

  // Every case sets the same project name on the shared controller before any folder is built.
  void SetUp() override { CProjectModuleController::GetInstance()->projectname = "BreloTest"; }

  // Puts refFile only in the answer member of the record's own module and leaves the other two
  // members empty.
  static DoWorkRecord Record(std::int32_t module, const std::string& refFile) {
    DoWorkRecord record;
    record.nModuleId = module;
    record.eWorkType = kWorkTypeMyJob;
    record.strWorkId = "w1";
    record.strVersionId = "v1";
    record.AnswersContentOfTingShuoMoKao.strRefAnswerJsonFile = module == kModuleListenSpeak ? refFile : "";
    record.AnswersContentOfVideoExplan.strRefAnswerJsonFile = module == kModuleVideoExplain ? refFile : "";
    record.AnswersContentOfOnlineAnswer.strRefAnswerJsonFile = module == kModuleOnlineAnswer ? refFile : "";
    return record;
  }
};

// The version folder is the teacher's homework folder for the work type and work id, followed by
// the version id; the media folder adds /Res. An empty, ".", ".." or slash-holding version id
// gives "" for both folders. The same ids used as the work id give "" for the version folder.
TEST_F(RefMediaRecordTest, VersionFolderComesFromTheTeacherWorkAndVersion) {
  DoWorkRecord record = Record(kModuleListenSpeak, "");
  const std::string expected = GetHomeworkFolder(kTeacher, kWorkTypeMyJob, "w1") + "/v1";
  EXPECT_EQ(GetWorkVersionFolder(kTeacher, record), expected);
  EXPECT_EQ(GetWorkVersionMediaFolder(kTeacher, record), expected + "/Res");
  for (const char* bad : {"", ".", "..", "a/b", "a\\b"}) {
    SCOPED_TRACE(bad);
    DoWorkRecord badVersion = record;
    badVersion.strVersionId = bad;
    EXPECT_EQ(GetWorkVersionFolder(kTeacher, badVersion), "");
    EXPECT_EQ(GetWorkVersionMediaFolder(kTeacher, badVersion), "");
    DoWorkRecord badWork = record;
    badWork.strWorkId = bad;
    EXPECT_EQ(GetWorkVersionFolder(kTeacher, badWork), "");
  }
}

// Only listen-speak, video-explain and online-answer records rewrite their reference file;
// follow-read and unit-test records leave it as written.
TEST_F(RefMediaRecordTest, LocalizeRewritesTheReferenceFileOfTheRecordsModule) {
  const std::string original = R"({"file_url":"http://h/m/r.mp3"})";
  struct Case {
    std::int32_t module;
    bool rewritten;
  } cases[] = {{kModuleListenSpeak, true}, {kModuleVideoExplain, true}, {kModuleOnlineAnswer, true},
               {kModuleFollowRead, false}, {kModuleUnitTest, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    const std::string refFile = testenv::MakeTempDir("pkg") + "/ref.json";
    testenv::WriteFile(refFile, original);
    DoWorkRecord record = Record(c.module, refFile);
    // Every member names the file: the record's module alone chooses.
    record.AnswersContentOfTingShuoMoKao.strRefAnswerJsonFile = refFile;
    record.AnswersContentOfVideoExplan.strRefAnswerJsonFile = refFile;
    record.AnswersContentOfOnlineAnswer.strRefAnswerJsonFile = refFile;
    // The record's media folder is created and r.mp3 put in it, because only addresses whose file
    // is present get rewritten.
    const std::string media = GetWorkVersionMediaFolder(kTeacher, record);
    ASSERT_TRUE(CreateDirectories(media));
    testenv::WriteFile(media + "/r.mp3", "x");
    LocalizeRefAnswerMedia(kTeacher, record);
    EXPECT_EQ(testenv::ReadFile(refFile),
              c.rewritten ? R"({"file_url":"file://)" + media + R"(/r.mp3"})" : original);
  }
}

// The reference file's one address is fetched into the version's media folder.
TEST_F(RefMediaRecordTest, ListenSpeakMediaGoToTheVersionFolder) {
  MediaServer server;
  server.Serve("/media/s1.mp3", "sound");
  const std::string refFile = testenv::MakeTempDir("pkg") + "/ref.json";
  testenv::WriteFile(refFile, R"({"file_url":")" + server.Url("/media/s1.mp3") + R"("})");
  DoWorkRecord record = Record(kModuleListenSpeak, refFile);
  DownloadListenSpeakRefMedia(kTeacher, record);
  EXPECT_EQ(testenv::ReadFile(GetWorkVersionMediaFolder(kTeacher, record) + "/s1.mp3"), "sound");

  // Version v2 has no folder yet; with no reference file the call must not create one.
  DoWorkRecord noRef = Record(kModuleListenSpeak, "");
  noRef.strVersionId = "v2";
  DownloadListenSpeakRefMedia(kTeacher, noRef);
  EXPECT_FALSE(PathFileExist(GetWorkVersionFolder(kTeacher, noRef))) << "no reference file, no media folder";
}

}  // namespace
