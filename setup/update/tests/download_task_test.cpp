// The download task against servers on loopback addresses: what each kind
// of answer leaves in the file and which result and notices it gives,
// resuming a partial file, the checks made before any request, the
// overwrite question, the size query, the server addresses each connection
// tries, and a cancel from another thread.
#include "setup/update/download_task.h"
#include "setup/update/window/update_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <thread>

#include "platform/desktop/message_box.h"
#include "platform/http/tests/local_servers.h"
#include "setup/update/tests/download_task_server.h"
#include "testing/test_env.h"

namespace update {
namespace {

using testing::Answer;
using testing::AsksRange;
using testing::RawReply;
using testing::ScriptedServer;

constexpr std::size_t kBodySize = 5000;
// Every served body and every expected file is this pattern or a prefix of it, so a file can be
// checked byte for byte.
const std::string kBody = http::testing::PatternBytes(kBodySize);

// Builds a 206's Content-Range header: Range(100, 4999, 5000) gives "Content-Range: bytes
// 100-4999/5000".
std::string Range(long long first, long long last, long long length) {
  return "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
         std::to_string(length);
}

// What a receiver was told, in order.
class RecordingNotify : public ZDownLoadNotify {
 public:
  // A defaulted == lets a whole list of notices be compared with EXPECT_EQ.
  struct Progress {
    std::int64_t id, done, total;
    bool operator==(const Progress&) const = default;
  };
  // Notices can arrive on the thread that runs Download, so each list is guarded by mutex_.
  void OnDownLoadProgress(std::int64_t id, std::int64_t done, std::int64_t total) override {
    std::lock_guard lock(mutex_);
    progress_.push_back({id, done, total});
  }
  void OnDownLoadFinish(std::int64_t id) override {
    std::lock_guard lock(mutex_);
    ends_.push_back("finished " + std::to_string(id));
  }
  void OnDownLoadFail(std::int64_t id) override {
    std::lock_guard lock(mutex_);
    ends_.push_back("failed " + std::to_string(id));
  }
  // Returns copies, so a test can read them while a transfer thread still appends.
  std::vector<Progress> progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
  }
  std::vector<std::string> ends() const {
    std::lock_guard lock(mutex_);
    return ends_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Progress> progress_;
  std::vector<std::string> ends_;
};

// The size query is answered with the whole file (and its length) unless
// the case says otherwise; the transfer (the request with a Range) as the
// case says.
struct ServedCase {
  const char* name;
  std::string sizeAnswer;  // empty: 200 with the whole body
  std::function<RawReply(long long first)> transfer;
  // The value Download is expected to return.
  int result;
  // The file's whole content expected afterwards.
  std::string fileAfter;
  std::int64_t total;
  // True when a finish notice and kComplete are expected; false for a failure notice and kIdle.
  bool finished;
};

class DownloadTaskTest : public ::testing::Test {
 protected:
  // Each test gets its own temporary folder, and each case writes its own file name in it, so
  // cases do not see each other's files.
  void SetUp() override { folder_ = testenv::MakeTempDir("download"); }

  // Tells the two requests apart by the Range header. Without one it is the size query, answered
  // with sizeAnswer, or with a 200 of the whole body when sizeAnswer is empty. With one, the
  // case's transfer gets the first byte asked. The lambda captures by value, so the server does
  // not depend on the arguments living on.
  ScriptedServer Serve(const std::string& sizeAnswer, std::function<RawReply(long long first)> transfer) {
    return ScriptedServer([sizeAnswer, transfer](const std::string& head) {
      long long first = 0;
      if (AsksRange(head, &first)) return transfer(first);
      return RawReply{sizeAnswer.empty() ? Answer(200, {}, kBody) : sizeAnswer};
    });
  }

  std::string folder_;
};

TEST_F(DownloadTaskTest, EachAnswerToAFreshDownloadLeavesItsFileResultAndNotice) {
  const std::string half = kBody.substr(0, kBodySize / 2);
  const std::vector<ServedCase> cases = {
      {"whole 206 to the range", "",
       [&](long long) { return RawReply{Answer(206, {Range(0, kBodySize - 1, kBodySize)}, kBody)}; }, 0, kBody,
       kBodySize, true},
      {"200 to the range", "", [&](long long) { return RawReply{Answer(200, {}, kBody)}; }, 0, kBody, kBodySize, true},
      // Neither answer gives a length: the bytes received are the file.
      {"no length anywhere", Answer(200, {}, kBody, -1),
       [&](long long) { return RawReply{Answer(200, {}, kBody, -1)}; }, 0, kBody, kBodySize, true},
      {"not found", "", [&](long long) { return RawReply{Answer(404, {}, "no such file")}; }, 1, "", kBodySize, false},
      {"server error", "", [&](long long) { return RawReply{Answer(500, {}, "broken")}; }, 1, "", kBodySize, false},
      // The length is announced by both answers; the body stops halfway.
      {"closed early", "", [&](long long) { return RawReply{Answer(200, {}, half, kBodySize)}; }, 7, half, kBodySize,
       false},
      {"reset", "", [&](long long) { return RawReply{Answer(200, {}, half, kBodySize), true}; }, 7, "", kBodySize,
       false},
      // Closed cleanly, no error from the connection, but short of the size
      // the query announced.
      {"shorter than announced", "", [&](long long) { return RawReply{Answer(200, {}, half, -1)}; }, 7, half,
       kBodySize, false},
      {"206 from another place", "",
       [&](long long) { return RawReply{Answer(206, {Range(100, kBodySize - 1, kBodySize)}, kBody.substr(100))}; },
       1, "", kBodySize, false},
      {"206 without its range", "", [&](long long) { return RawReply{Answer(206, {}, kBody)}; }, 1, "", kBodySize,
       false},
  };
  // Each case gets a new server, receiver and task, so the recorded heads and notices belong to
  // that case alone.
  for (const ServedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server = Serve(c.sizeAnswer, c.transfer);
    RecordingNotify notify;
    ZDownLoadTask task;
    task.SetNotify(&notify);
    std::string path = folder_ + "/" + c.name + ".bin";
    // The third argument false means no question is asked before writing to the path.
    EXPECT_EQ(task.Download(server.Url("/file.bin"), path, false), c.result);
    std::string got = testenv::ReadFile(path);
    // A reset may throw away bytes still in flight: only a prefix is asked.
    if (std::string(c.name) == "reset") {
      EXPECT_EQ(got, kBody.substr(0, got.size()));
      EXPECT_LT(got.size(), kBodySize);
    } else {
      EXPECT_EQ(got, c.fileAfter);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << "the file stays, empty or partial";
    // done() must equal the bytes really in the file, including the unknown prefix left by the
    // reset case.
    EXPECT_EQ(task.done(), static_cast<std::int64_t>(got.size()));
    EXPECT_EQ(task.total(), c.total);
    EXPECT_EQ(task.state(), c.finished ? ZDownLoadTask::kComplete : ZDownLoadTask::kIdle);
    EXPECT_EQ(task.result(), c.result);
    // Exactly one end notice per download, finish or failure, carrying the task's id.
    EXPECT_EQ(notify.ends(), std::vector<std::string>{(c.finished ? "finished " : "failed ") + std::to_string(task.id())});
    std::vector<std::string> heads = server.Heads();
    ASSERT_EQ(heads.size(), 2u) << "the size query, then the transfer";
    EXPECT_FALSE(AsksRange(heads[0]));
    // A fresh download asks for its range from byte 0, even though it has nothing yet.
    EXPECT_NE(heads[1].find("\r\nRange: bytes=0-\r\n"), std::string::npos) << heads[1];
  }
}

// A partial file of the first bytes lies at the path; Start::kResume.
struct ResumeCase {
  const char* name;
  // Bytes of kBody written at the path before the download.
  std::size_t partial;
  std::string sizeAnswer;
  std::function<RawReply(long long first)> transfer;
  int result;
  std::string fileAfter;
  std::int64_t total;
  // What resumed() should report: true when the transfer continued from the partial file's length.
  bool resumed;
  bool finished;
};

TEST_F(DownloadTaskTest, AResumedDownloadAppendsOnlyWhereTheFileStands) {
  constexpr std::size_t kHave = 1200;
  const std::string have = kBody.substr(0, kHave);
  // Answers any first byte with the rest of kBody. For 1200 that is "bytes 1200-4999/5000" and
  // 3800 bytes.
  auto ranged = [](long long first) {
    return RawReply{Answer(206, {Range(first, kBodySize - 1, kBodySize)}, kBody.substr(static_cast<std::size_t>(first)))};
  };
  const std::vector<ResumeCase> cases = {
      {"206 from where it stands", kHave, "", ranged, 0, kBody, kBodySize, true, true},
      // The size query fails; the range's own length is the total.
      {"206 with the length only in its range", kHave, Answer(404, {}, ""), ranged, 0, kBody, kBodySize, true, true},
      {"200 rewrites from the start", kHave, "", [](long long) { return RawReply{Answer(200, {}, kBody)}; }, 0, kBody,
       kBodySize, false, true},
      {"206 from another place", kHave, "",
       [](long long) { return RawReply{Answer(206, {Range(0, kBodySize - 1, kBodySize)}, kBody)}; }, 1, have,
       kBodySize, false, false},
      {"not found", kHave, "", [](long long) { return RawReply{Answer(404, {}, "gone")}; }, 1, have, kBodySize, false,
       false},
      // Already whole: nothing more to send, the caller's check decides.
      {"416 for a whole file", kBodySize, "",
       [](long long) { return RawReply{Answer(416, {"Content-Range: bytes */" + std::to_string(kBodySize)}, "")}; }, 0,
       kBody, kBodySize, true, true},
      {"416 and no length known", kHave, Answer(404, {}, ""),
       [](long long) { return RawReply{Answer(416, {}, "")}; }, 0, have, kHave, true, true},
      {"416 saying the file is longer", kHave, Answer(404, {}, ""),
       [](long long) { return RawReply{Answer(416, {"Content-Range: bytes */" + std::to_string(kBodySize)}, "")}; },
       0, have, kBodySize, true, false},
      {"cut again", kHave, "",
       [](long long first) {
         // Announces the 3800 bytes still owed (5000 - 1200) but sends only 1000. The file should
         // grow to 2200 bytes and the result match the fresh cut cases.
         return RawReply{Answer(206, {Range(first, kBodySize - 1, kBodySize)}, kBody.substr(kHave, 1000),
                                kBodySize - kHave)};
       },
       7, kBody.substr(0, kHave + 1000), kBodySize, true, false},
  };
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server = Serve(c.sizeAnswer, c.transfer);
    std::string path = folder_ + "/" + c.name + ".part";
    // The partial file is written before Download, so Start::kResume finds its length.
    testenv::WriteFile(path, kBody.substr(0, c.partial));
    RecordingNotify notify;
    ZDownLoadTask task;
    task.SetNotify(&notify);
    EXPECT_EQ(task.Download(server.Url("/file.bin"), path, true, ZDownLoadTask::Start::kResume), c.result);
    EXPECT_EQ(testenv::ReadFile(path), c.fileAfter);
    EXPECT_EQ(task.done(), static_cast<std::int64_t>(c.fileAfter.size()));
    EXPECT_EQ(task.total(), c.total);
    EXPECT_EQ(task.resumed(), c.resumed);
    EXPECT_EQ(notify.ends(), std::vector<std::string>{(c.finished ? "finished " : "failed ") + std::to_string(task.id())});
    std::vector<std::string> heads = server.Heads();
    ASSERT_EQ(heads.size(), 2u);
    // The range asked always starts at the partial length. In the 416 case that is the whole 5000
    // bytes.
    EXPECT_NE(heads[1].find("\r\nRange: bytes=" + std::to_string(c.partial) + "-\r\n"), std::string::npos) << heads[1];
  }
}

// The size limit is the listed size: nothing longer reaches the file, a
// part as long as the file is fetched anew and a refused part is emptied,
// so the next try starts whole.
struct LimitCase {
  const char* name;
  // Passed to SetSizeLimit before the download.
  std::int64_t limit;
  std::size_t partial;  // kept bytes, continued (Start::kResume)
  std::string sizeAnswer;
  std::function<RawReply(long long first)> transfer;
  int result;
  std::string fileAfter;
  // An empty list means the download stopped after the size query without a transfer.
  std::vector<std::string> ranges;  // asked by the transfers
};

TEST_F(DownloadTaskTest, ALimitedDownloadNeverHoldsMoreThanItsLimit) {
  const std::string noSize = Answer(404, {}, "");
  auto whole = [](long long) { return RawReply{Answer(200, {}, kBody)}; };
  auto ranged = [](long long first) {
    return RawReply{Answer(206, {Range(first, kBodySize - 1, kBodySize)}, kBody.substr(static_cast<std::size_t>(first)))};
  };
  // One byte under the body, so any answer carrying the whole body runs past the limit.
  const std::int64_t shorter = kBodySize - 1;
  const std::vector<LimitCase> cases = {
      {"the size query announces more", shorter, 0, "", whole, ZDownLoadTask::kTooLong, "", {}},
      {"the answer announces more", shorter, 0, noSize, whole, ZDownLoadTask::kTooLong, "", {"bytes=0-"}},
      {"the range's length is more", shorter, 100, noSize, ranged, ZDownLoadTask::kTooLong, "", {"bytes=100-"}},
      {"a stream without a length runs past", shorter, 0, noSize,
       [](long long) { return RawReply{Answer(200, {}, kBody, -1)}; }, ZDownLoadTask::kTooLong, "", {"bytes=0-"}},
      {"exactly the limit", kBodySize, 0, "", whole, ZDownLoadTask::kOk, kBody, {"bytes=0-"}},
      // The limit bounds the file and is no total: a file shorter than its
      // listed size arrives whole, with a length or without one.
      {"a shorter file with its length", kBodySize + 100, 0, "", whole, ZDownLoadTask::kOk, kBody, {"bytes=0-"}},
      {"a shorter stream without a length that ends", kBodySize + 100, 0, noSize,
       [](long long) { return RawReply{Answer(200, {}, kBody, -1)}; }, ZDownLoadTask::kOk, kBody, {"bytes=0-"}},
      {"a part shorter than the limit is continued", kBodySize, 1200, "", ranged, ZDownLoadTask::kOk, kBody,
       {"bytes=1200-"}},
      {"a part as long as the limit is fetched whole", kBodySize, kBodySize, "", ranged, ZDownLoadTask::kOk, kBody,
       {"bytes=0-"}},
      {"a 416 to a continued part empties it", kBodySize, 1200, "",
       [](long long) { return RawReply{Answer(416, {"Content-Range: bytes */" + std::to_string(kBodySize)}, "")}; },
       ZDownLoadTask::kRequestFailed, "", {"bytes=1200-"}},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server = Serve(c.sizeAnswer, c.transfer);
    std::string path = folder_ + "/" + c.name + ".part";
    // Only cases with a partial write a file first. That is also why Start is chosen from partial
    // just below.
    if (c.partial > 0) testenv::WriteFile(path, kBody.substr(0, c.partial));
    ZDownLoadTask task;
    task.SetSizeLimit(c.limit);
    const auto start = c.partial > 0 ? ZDownLoadTask::Start::kResume : ZDownLoadTask::Start::kFresh;
    EXPECT_EQ(task.Download(server.Url("/file.bin"), path, false, start), c.result);
    EXPECT_EQ(testenv::ReadFile(path), c.fileAfter);
    EXPECT_EQ(task.done(), static_cast<std::int64_t>(c.fileAfter.size()));
    // Collects "bytes=N-" from each head that has a Range. The size query never appears, so the
    // list holds only transfers.
    std::vector<std::string> ranges;
    for (const std::string& head : server.Heads()) {
      long long first = 0;
      if (AsksRange(head, &first)) ranges.push_back("bytes=" + std::to_string(first) + "-");
    }
    EXPECT_EQ(ranges, c.ranges);
  }
}

// The handler ignores the Range and always sets the whole body. The test relies on the HTTP
// library to cut the answer to the range asked, so the rest from byte 3000 is appended.
TEST_F(DownloadTaskTest, AResumeAgainstAnHttpServerGetsTheRestByItsRange) {
  http::testing::LocalHttpServer server;
  std::mutex mutex;
  std::vector<std::string> ranges;
  server.server().Get("/file.bin", [&](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard lock(mutex);
      ranges.push_back(request.get_header_value("Range"));
    }
    response.set_content(kBody, "application/octet-stream");
  });
  server.Start();
  std::string path = folder_ + "/file.bin";
  testenv::WriteFile(path, kBody.substr(0, 3000));
  ZDownLoadTask task;
  EXPECT_EQ(task.Download(server.Url("/file.bin"), path, false, ZDownLoadTask::Start::kResume), ZDownLoadTask::kOk);
  EXPECT_EQ(testenv::ReadFile(path), kBody);
  EXPECT_TRUE(task.resumed());
  EXPECT_EQ(task.state(), ZDownLoadTask::kComplete);
  std::lock_guard lock(mutex);
  // The size query carries no Range header, so its value is the empty string. Then comes the
  // transfer's "bytes=3000-".
  EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=3000-"}));
}

TEST_F(DownloadTaskTest, ProgressIsToldPerBlockOfOneMebibyte) {
  // (5 << 20) / 2 = 2621440 bytes. That gives notices at 1 MiB and 2 MiB, then one at the end for
  // the last half block.
  constexpr std::size_t kSize = (5u << 20) / 2;  // two whole blocks and a half
  const std::string body = http::testing::PatternBytes(kSize);
  for (bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "length announced" : "no length");
    // -2 announces the length and -1 leaves it out. The script ignores the head, so the size query
    // and the transfer get the same answer.
    ScriptedServer server([&](const std::string&) { return RawReply{Answer(200, {}, body, announced ? -2 : -1)}; });
    RecordingNotify notify;
    ZDownLoadTask task;
    task.SetNotify(&notify);
    std::string path = folder_ + "/big" + (announced ? "1" : "0");
    ASSERT_EQ(task.Download(server.Url("/big"), path, false), ZDownLoadTask::kOk);
    // Without any length the notices carry kUnknownTotal. Even so, total() afterwards is expected
    // to equal the bytes received.
    std::int64_t total = announced ? static_cast<std::int64_t>(kSize) : ZDownLoadTask::kUnknownTotal;
    using P = RecordingNotify::Progress;
    EXPECT_EQ(notify.progress(), (std::vector<P>{{task.id(), 1 << 20, total},
                                                 {task.id(), 2 << 20, total},
                                                 {task.id(), static_cast<std::int64_t>(kSize), total}}));
    EXPECT_EQ(notify.ends(), std::vector<std::string>{"finished " + std::to_string(task.id())});
    EXPECT_EQ(task.total(), static_cast<std::int64_t>(kSize));
    EXPECT_EQ(testenv::ReadFile(path), body);
  }
}

TEST_F(DownloadTaskTest, MissingFoldersAreMadeAndAPathWithoutANameMakesNothing) {
  ScriptedServer server = Serve("", [](long long) { return RawReply{Answer(200, {}, kBody)}; });
  ZDownLoadTask made;
  // Three missing folders are expected to be made before the file is written.
  EXPECT_EQ(made.Download(server.Url("/f"), folder_ + "/a/b/c/file.bin", false), ZDownLoadTask::kOk);
  EXPECT_EQ(testenv::ReadFile(folder_ + "/a/b/c/file.bin"), kBody);

  ZDownLoadTask nameless;
  // A path ending in a slash names no file. It is expected to fail before any folder is made or
  // any request is sent.
  EXPECT_EQ(nameless.Download(server.Url("/f"), folder_ + "/x/y/", false), ZDownLoadTask::kRequestFailed);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/x"));
  EXPECT_EQ(nameless.url(), "") << "it holds no download";

  // A file stands where a folder should be.
  testenv::WriteFile(folder_ + "/plain", "");
  ZDownLoadTask blocked;
  // "plain" is a file, so making plain/sub cannot succeed.
  EXPECT_EQ(blocked.Download(server.Url("/f"), folder_ + "/plain/sub/file.bin", false), ZDownLoadTask::kFolderFailed);
  // The two heads are the first download's size query and transfer; the other two downloads made
  // no request.
  EXPECT_EQ(server.Heads().size(), 2u) << "only the first download asked the server";
}

TEST_F(DownloadTaskTest, ASecondDownloadWaitsForAReset) {
  ScriptedServer server = Serve("", [](long long) { return RawReply{Answer(200, {}, kBody)}; });
  ZDownLoadTask task;
  ASSERT_EQ(task.Download(server.Url("/f"), folder_ + "/one", false), ZDownLoadTask::kOk);
  // A task that completed keeps its download until Reset. A second call gives kBusy, sends nothing
  // and creates no file.
  EXPECT_EQ(task.Download(server.Url("/f"), folder_ + "/two", false), ZDownLoadTask::kBusy);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/two"));
  EXPECT_EQ(server.Heads().size(), 2u);
  // Reset clears url and path, so the same task object can download again.
  task.Reset();
  EXPECT_EQ(task.url(), "");
  EXPECT_EQ(task.path(), "");
  EXPECT_EQ(task.Download(server.Url("/f"), folder_ + "/two", false), ZDownLoadTask::kOk);
  EXPECT_EQ(testenv::ReadFile(folder_ + "/two"), kBody);
}

TEST_F(DownloadTaskTest, WithoutAWayToAskAnExistingFileIsKept) {
  ScriptedServer server = Serve("", [](long long) { return RawReply{Answer(200, {}, kBody)}; });
  // The question is set on the class, not on a task, so it stays in force for later tests until
  // one sets it again.
  ZDownLoadTask::SetOverwriteQuestion(nullptr);
  const std::string path = folder_ + "/kept.bin";
  testenv::WriteFile(path, "the old file");
  ZDownLoadTask task;
  // With no question set, asking about an existing file gives kDeclined and leaves the file
  // untouched.
  EXPECT_EQ(task.Download(server.Url("/f"), path, true), ZDownLoadTask::kDeclined);
  EXPECT_EQ(testenv::ReadFile(path), "the old file");
}

TEST_F(DownloadTaskTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees) {
  ScriptedServer server = Serve("", [](long long) { return RawReply{Answer(200, {}, kBody)}; });
  struct Case {
    const char* name;
    bool ask;
    std::vector<int> answers;
    int result;
    bool replaced;
    std::size_t asked;
  } cases[] = {
      {"declined", true, {desktop::IDNO}, ZDownLoadTask::kDeclined, false, 1},
      {"agreed", true, {desktop::IDYES}, ZDownLoadTask::kOk, true, 1},
      // No answer left: the box says no.
      {"unanswered", true, {}, ZDownLoadTask::kDeclined, false, 1},
      {"not asked", false, {}, ZDownLoadTask::kOk, true, 0},
  };
  // As the window program asks.
  ZDownLoadTask::SetOverwriteQuestion(&AskWithMessageBox);
  // The same server serves every case; the case name keeps each path apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder_ + "/" + c.name + ".bin";
    testenv::WriteFile(path, "the old file");
    // The script holds only this case's answers and records each box shown, so its request count
    // tells whether the question was asked.
    desktop::MessageBoxScript script(c.answers);
    ZDownLoadTask task;
    EXPECT_EQ(task.Download(server.Url("/f"), path, c.ask), c.result);
    EXPECT_EQ(testenv::ReadFile(path), c.replaced ? kBody : "the old file");
    std::vector<desktop::MessageBoxRequest> asked = script.Requests();
    ASSERT_EQ(asked.size(), c.asked);
    if (c.asked) {
      // The question's text embeds the full path and is shown as a yes/no box.
      EXPECT_EQ(asked[0].text, "当前目录下存在同名文件:" + path + " 是否覆盖?");
      EXPECT_EQ(asked[0].type, desktop::MB_YESNO);
    }
  }
}

TEST_F(DownloadTaskTest, NoServerAndBadAddressesGiveOne) {
  // Covers a port with no server, an unsupported scheme and a string that is no address. Each is
  // expected to give kRequestFailed, leave no total and end not busy.
  for (const std::string& url : {http::testing::UnusedPortUrl("/f"), std::string("ftp://127.0.0.1/f"),
                                 std::string("not an address")}) {
    SCOPED_TRACE(url);
    ZDownLoadTask task;
    std::string path = folder_ + "/nothing";
    EXPECT_EQ(task.Download(url, path, false), ZDownLoadTask::kRequestFailed);
    EXPECT_EQ(testenv::ReadFile(path), "");
    EXPECT_EQ(task.total(), ZDownLoadTask::kUnknownTotal);
    EXPECT_NE(task.state(), ZDownLoadTask::kComplete);
    EXPECT_FALSE(task.busy());
  }
}

// dl.test resolves to 127.0.0.2 ... 127.0.0.5; only the address at
// `listening` (from 1) has a server, the others refuse its port. The
// transfer tries three of them, the size query only the first. A case
// each: libcurl waits up to a second before it tries the next address.
struct AddressCase {
  int listening;
  int result;
  std::size_t requests;  // what reached the server: size query, transfer
  // The 32-bit size query's result for the same URL, 0 when it reached no server.
  std::uint32_t size;    // GetRemoteFileSize's answer
};

// Lets gtest print a case readably when it fails.
std::ostream& operator<<(std::ostream& out, const AddressCase& c) {
  return out << "listening at address " << c.listening;
}

class DownloadTaskAddresses : public DownloadTaskTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(DownloadTaskAddresses, TheTransferTriesThreeOfTheServersAddressesAndTheSizeQueryOne) {
  const AddressCase& c = GetParam();
  ScriptedServer server([](const std::string&) { return RawReply{Answer(200, {}, kBody)}; },
                        "127.0.0." + std::to_string(1 + c.listening));
  const std::string port = std::to_string(server.port());
  // Every address uses the same port number, but only the server's own address accepts on it.
  http::testing::ScopedResolve resolve({"dl.test:" + port + ":127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5"});
  const std::string url = "http://dl.test:" + port + "/file.bin";
  RecordingNotify notify;
  ZDownLoadTask task;
  task.SetNotify(&notify);
  const std::string path = folder_ + "/file.bin";
  EXPECT_EQ(task.Download(url, path, false), c.result);
  // Only kOk cases are expected to leave the body, a total and a finish notice.
  bool reached = c.result == ZDownLoadTask::kOk;
  EXPECT_EQ(testenv::ReadFile(path), reached ? kBody : "");
  EXPECT_EQ(task.total(), reached ? std::int64_t{kBodySize} : ZDownLoadTask::kUnknownTotal);
  EXPECT_EQ(notify.ends(), std::vector<std::string>{(reached ? "finished " : "failed ") + std::to_string(task.id())});
  std::vector<std::string> heads = server.Heads();
  ASSERT_EQ(heads.size(), c.requests);
  if (c.requests > 0) {
    EXPECT_TRUE(AsksRange(heads.back())) << "the transfer came last";
    // The Host header still carries the name and port, not the address the connection reached.
    EXPECT_NE(heads.back().find("\r\nHost: dl.test:" + port + "\r\n"), std::string::npos) << heads.back();
  }
  // Asked after the download, so this query's request is not among the heads checked above.
  EXPECT_EQ(GetRemoteFileSize(url), c.size);
}

// With 1, both requests reach the server. With 2 or 3, only the transfer does, so there is one
// head and a size of 0. With 4, nothing reaches it and the result is kRequestFailed.
INSTANTIATE_TEST_SUITE_P(Listening, DownloadTaskAddresses,
                         ::testing::Values(AddressCase{1, ZDownLoadTask::kOk, 2, kBodySize},
                                           // The size query gives up; the transfer's own length makes the total.
                                           AddressCase{2, ZDownLoadTask::kOk, 1, 0},
                                           AddressCase{3, ZDownLoadTask::kOk, 1, 0},
                                           AddressCase{4, ZDownLoadTask::kRequestFailed, 0, 0}),
                         [](const ::testing::TestParamInfo<AddressCase>& info) {
                           // Names the instances AtAddress1 to AtAddress4.
                           return "AtAddress" + std::to_string(info.param.listening);
                         });

// Holds the transfer's thread in the progress notice of one block until the
// test's thread has looked at the task and cancelled it.
class CancellingNotify : public RecordingNotify {
 public:
  // cancelAtBlock counts progress notices from 1.
  explicit CancellingNotify(std::size_t cancelAtBlock) : cancelAt_(cancelAtBlock) {}

  // Records the notice first, so the held notice is already in progress(). At the chosen block it
  // waits until CancelAtTheBlock has run, which keeps the task mid-transfer while the test looks
  // at it.
  void OnDownLoadProgress(std::int64_t id, std::int64_t done, std::int64_t total) override {
    RecordingNotify::OnDownLoadProgress(id, done, total);
    // blocks_ is touched only on the transfer's thread, so it needs no lock.
    if (++blocks_ != cancelAt_) return;
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return cancelled_; });
  }
  // On the transfer's thread once Download returned.
  void Returned() {
    // Wakes CancelAtTheBlock when Download returned without reaching the block; without this the
    // test thread would wait forever.
    std::lock_guard lock(mutex_);
    returned_ = true;
    changed_.notify_all();
  }
  // On the test's thread: false when Download returned without reaching
  // the block. busyThen: what the task said while held.
  bool CancelAtTheBlock(ZDownLoadTask& task, bool* busyThen) {
    std::unique_lock lock(mutex_);
    // Waits for either event. Whichever comes first decides the return value.
    changed_.wait(lock, [this] { return reached_ || returned_; });
    if (!reached_) return false;
    *busyThen = task.busy();
    // The cancel is made before the held thread is released, so the flag is set before any further
    // block is written.
    task.Cancel();
    cancelled_ = true;
    changed_.notify_all();
    return true;
  }

 private:
  const std::size_t cancelAt_;
  std::size_t blocks_ = 0;  // the transfer's thread only
  std::mutex mutex_;
  std::condition_variable changed_;
  // Set by the transfer's thread at the chosen block, under mutex_.
  bool reached_ = false;
  bool returned_ = false;
  // Releases the held transfer thread; set only after Cancel has returned.
  bool cancelled_ = false;
};

TEST_F(DownloadTaskTest, ACancelFromAnotherThreadStopsTheTransferAfterTheBlockBeingWritten) {
  constexpr std::size_t kMiB = 1u << 20;
  constexpr std::size_t kSize = 6 * kMiB;
  const std::string body = http::testing::PatternBytes(kSize);
  struct Case {
    const char* name;
    std::size_t partial;  // bytes of the file before; kept by a resume
    bool announced;       // both answers give the length
    std::size_t cancelAt;
    std::int64_t total;
    bool finished;
  } cases[] = {
      {"at the first block", 0, true, 1, kSize, false},
      {"at a later block", 0, true, 4, kSize, false},
      {"in a resumed download", 300000, true, 2, kSize, false},
      // No length to compare with: the bytes received are not taken as the file.
      {"without a length", 0, false, 2, ZDownLoadTask::kUnknownTotal, false},
      // Nothing was left to stop.
      {"at the last block", 0, true, 6, kSize, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // -2 gives both answers a Content-Length and -1 leaves it out.
    const long long announce = c.announced ? -2 : -1;
    ScriptedServer server([&](const std::string& head) {
      long long first = 0;
      if (!AsksRange(head, &first)) return RawReply{Answer(200, {}, body, announce)};
      // First byte 0 gets a plain 200. Any later first byte gets a 206 of the rest with the full
      // size as its total.
      if (first == 0) return RawReply{Answer(200, {}, body, announce)};
      std::string rest = body.substr(static_cast<std::size_t>(first));
      return RawReply{Answer(206, {Range(first, kSize - 1, kSize)}, rest, announce)};
    });
    const std::string path = folder_ + "/cancel " + c.name;
    ZDownLoadTask::Start start = ZDownLoadTask::Start::kFresh;
    if (c.partial > 0) {
      testenv::WriteFile(path, body.substr(0, c.partial));
      start = ZDownLoadTask::Start::kResume;
    }
    CancellingNotify notify(c.cancelAt);
    ZDownLoadTask task;
    task.SetNotify(&notify);
    EXPECT_FALSE(task.busy());
    int result = -1;
    // result is written on the transfer's thread and read only after join, which orders the two
    // accesses.
    std::thread transfer([&] {
      result = task.Download(server.Url("/big"), path, false, start);
      notify.Returned();
    });
    bool busyThen = false;
    // Blocks the test's thread until the chosen block or the end of Download.
    const bool cancelled = notify.CancelAtTheBlock(task, &busyThen);
    transfer.join();
    ASSERT_TRUE(cancelled) << "the transfer ended before block " << c.cancelAt << " with " << result;
    EXPECT_TRUE(busyThen);
    EXPECT_FALSE(task.busy());

    // For example, a partial of 300000 with a cancel at block 2 gives 300000 + 2 × 1048576 =
    // 2397152 bytes.
    const std::int64_t done = static_cast<std::int64_t>(c.partial + c.cancelAt * kMiB);
    // A cancelled transfer still returns kOk. The failure notice and the kIdle state tell it apart
    // from a finished one.
    EXPECT_EQ(result, ZDownLoadTask::kOk);
    EXPECT_EQ(task.done(), done);
    EXPECT_EQ(task.total(), c.total);
    const std::string file = testenv::ReadFile(path);
    EXPECT_EQ(file.size(), static_cast<std::size_t>(done));
    EXPECT_TRUE(file == body.substr(0, file.size())) << "the file is the served bytes from the start";
    EXPECT_EQ(task.state(), c.finished ? ZDownLoadTask::kComplete : ZDownLoadTask::kIdle);
    EXPECT_EQ(notify.ends(), std::vector<std::string>{(c.finished ? "finished " : "failed ") + std::to_string(task.id())});
    std::vector<RecordingNotify::Progress> progress = notify.progress();
    // Exactly cancelAt notices: the held one was the last, so nothing was told after the cancel.
    ASSERT_EQ(progress.size(), c.cancelAt) << "no notice after the cancel";
    EXPECT_EQ(progress.back(), (RecordingNotify::Progress{task.id(), done, c.total}));
  }
}

// The flag is cleared when the body starts to arrive: a cancel from before
// stops nothing.
TEST_F(DownloadTaskTest, ACancelBeforeTheBodyArrivesIsForgotten) {
  // Three mebibytes, so a whole transfer gives three progress notices.
  const std::string body = http::testing::PatternBytes(3u << 20);
  ScriptedServer server([&](const std::string&) { return RawReply{Answer(200, {}, body)}; });
  RecordingNotify notify;
  ZDownLoadTask task;
  task.SetNotify(&notify);
  // The cancel comes before Download starts; the download is still expected to deliver the whole
  // file.
  task.Cancel();
  const std::string path = folder_ + "/whole";
  EXPECT_EQ(task.Download(server.Url("/big"), path, false), ZDownLoadTask::kOk);
  EXPECT_EQ(task.state(), ZDownLoadTask::kComplete);
  EXPECT_TRUE(testenv::ReadFile(path) == body);
  EXPECT_EQ(notify.progress().size(), 3u);
  EXPECT_FALSE(task.busy());
}

TEST_F(DownloadTaskTest, EveryTaskHasItsOwnId) {
  std::vector<std::int64_t> ids(64);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each temporary task lives only for its id() call. Four threads fill disjoint slices of 16,
      // so the 64 slots are written without a lock.
      for (int i = 0; i < 16; ++i) ids[static_cast<std::size_t>(t * 16 + i)] = ZDownLoadTask().id();
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::sort(ids.begin(), ids.end());
  // After sorting, no equal neighbours means all 64 ids differ; the smallest is also positive.
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_GT(ids.front(), 0);
}

// In these cases GetRemoteFileSize gives a 200's Content-Length and otherwise 0.
// GetRemoteFileLength gives nullopt where the size is 0, except that it keeps lengths beyond 32
// bits: 5000000000 gives 0 from one and the full value from the other.
TEST(RemoteFileSizeTest, TheDeclaredLengthOfATwoHundredOrZero) {
  struct Case {
    const char* name;
    std::string answer;
    std::uint32_t size;
    std::optional<std::int64_t> length;  // the 64-bit query's answer
  } cases[] = {
      {"length", Answer(200, {}, kBody), kBodySize, kBodySize},
      {"no length", Answer(200, {}, kBody, -1), 0, std::nullopt},
      {"206", Answer(206, {Range(0, kBodySize - 1, kBodySize)}, kBody), 0, std::nullopt},
      {"404", Answer(404, {}, "no"), 0, std::nullopt},
      {"beyond 32 bits", Answer(200, {}, "abc", 5000000000LL), 0, 5000000000LL},
      {"not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12ab\r\nConnection: close\r\n\r\nxx", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedServer server([&](const std::string&) { return RawReply{c.answer}; });
    EXPECT_EQ(GetRemoteFileSize(server.Url("/f")), c.size);
    EXPECT_EQ(GetRemoteFileLength(server.Url("/f")), c.length);
  }
  // A port with no server and an unparsable address both give 0.
  EXPECT_EQ(GetRemoteFileSize(http::testing::UnusedPortUrl("/f")), 0u);
  EXPECT_EQ(GetRemoteFileSize("junk"), 0u);
}

// The query leaves the body unread: a server that announces much and sends
// a little before it stalls still has its length read at once.
TEST(RemoteFileSizeTest, TheBodyIsNotRead) {
  // The raw server writes 1000 of the announced 50000000 bytes and then holds the connection open
  // until stopped.
  http::testing::RawServer server([](int fd, http::testing::RawServer& self) {
    http::testing::RawServer::WriteAll(fd, Answer(200, {}, std::string(1000, 'x'), 50000000));
    self.WaitUntilStopped();
  });
  // The query returns while the body is still unsent, so it read only the head.
  EXPECT_EQ(GetRemoteFileSize(server.Url("/f")), 50000000u);
}

}  // namespace
}  // namespace update
