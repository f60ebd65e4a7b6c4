// The whole update (the worker's check and flow, as the window starts it)
// against a loopback host that plays a hostile or broken update host. After
// each case the installed `brelo` is the old or the new one byte for byte,
// it starts, and the program `update` answers as its version says.
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/http/http_transfer.h"
#include "platform/win/process.h"
#include "setup/update/download_task.h"
#include "setup/update/tests/update_obj_fixture.h"
#include "setup/update/update_plan.h"
#include "shell/install_manifest.h"

namespace update::testing {
namespace {

namespace fs = std::filesystem;

constexpr long long kAnnounced = 50LL << 30;  // 50 GB announced for a small file

// Zeros for as long as the client reads.
bool StreamZeros(httplib::DataSink& sink) {
  static const std::string zeros(1 << 16, '\0');
  return sink.write(zeros.data(), zeros.size());
}

void AnnounceFiftyGigabytes(const httplib::Request&, httplib::Response& response) {
  response.set_content_provider(static_cast<std::size_t>(kAnnounced), "application/octet-stream",
                                [](std::size_t, std::size_t, httplib::DataSink& sink) { return StreamZeros(sink); });
}

// A 200 whatever range was asked: the server library would otherwise make it
// a 206 without a Content-Range, which the download refuses before any byte.
void StreamWithoutLength(const httplib::Request&, httplib::Response& response) {
  response.status = 200;
  response.set_chunked_content_provider("application/octet-stream",
                                        [](std::size_t, httplib::DataSink& sink) { return StreamZeros(sink); });
}

// Zeros without a length up to `bytes`, whatever range was asked; then a
// clean end, or the connection dropped without one.
enum class StreamEnd { kClean, kDropped };
std::function<void(const httplib::Request&, httplib::Response&)> StreamWithoutLengthFor(std::size_t bytes,
                                                                                        StreamEnd end) {
  return [bytes, end](const httplib::Request&, httplib::Response& response) {
    response.status = 200;
    response.set_chunked_content_provider(
        "application/octet-stream", [bytes, end](std::size_t offset, httplib::DataSink& sink) {
          if (offset >= bytes) {
            if (end == StreamEnd::kDropped) return false;
            sink.done();
            return true;
          }
          static const std::string zeros(1 << 16, '\0');
          return sink.write(zeros.data(), std::min(zeros.size(), bytes - offset));
        });
  };
}

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
// Far beyond any ceiling: what a host may list.
constexpr char kTwoGigabytes[] = "2147483647";

class HostileHostTest : public UpdateObjFixture {
 protected:
  enum class Outcome { kOld, kNew };

  struct Case {
    const char* what;
    std::function<void()> play;  // the host's part, before the first run
    std::vector<Outcome> runs;                   // the install after each run
  };

  void TearDown() override {
    SetDownloadCeilingForTesting(0);
    SetFreeSpaceQueryForTesting(nullptr);
    SetStatvfsForTesting(nullptr);
    if (mounted_) {
      EXPECT_EQ(umount2(install_.c_str(), MNT_DETACH), 0) << std::strerror(errno);
      mounted_ = false;
    }
    UpdateObjFixture::TearDown();
  }

  // A fresh install of the old `brelo`, a release of the new one (listed
  // with breloSize as its Size, its length when empty).
  void Reset(bool forced, const std::vector<Published>& extra = {}, const std::string& breloSize = {}) {
    if (mounted_) {
      // A mount point stays: only what is in it goes.
      for (const auto& entry : fs::directory_iterator(install_)) fs::remove_all(entry.path());
    } else {
      fs::remove_all(install_);
      fs::create_directories(install_);
    }
    fs::copy_file(testenv::BuildPath(STUB_OLD), P("brelo"));
    fs::remove_all(GetUpdateWorkFolder());
    for (const std::string path : {"/brelo/files/brelo", "/brelo/package/setup.run"}) Answer(path, nullptr);
    std::vector<Published> release{{"Brelo\\brelo", NewStub(), {}, breloSize}};
    release.insert(release.end(), extra.begin(), extra.end());
    Publish(release);
    Describe(forced ? kNewVersion : "2.0.0.0", "1");
    forced_ = forced;
  }

  // The setup package as the update: a script that notes its start. Its
  // Size as size says (its length when empty, none with kNoSize).
  void OfferPackage(const std::string& md5 = {}, const std::string& size = {}, bool forced = true,
                    const std::string& name = "setup.run") {
    const std::string package = Package();
    Serve("/brelo/package/setup.run", package);
    const std::string listed = size.empty() ? std::to_string(package.size()) : size;
    Serve("/brelo/updatedesc.xml",
          "<UpdateInfo><Header Version=\"" + std::string(kNewVersion) + "\" LowestVersion=\"" +
              (forced ? kNewVersion : "2.0.0.0") + "\" UpdateType=\"0\"/><SetupPackURL URL=\"" +
              XmlAttributeText(PackageUrl(name)) + "\"" + (listed == kNoSize ? "" : " Size=\"" + listed + "\"") +
              (md5.empty() ? "" : " MD5=\"" + md5 + "\"") +
              "/><UpdateDescribeList><Describe Value=\"新版本\"/></UpdateDescribeList></UpdateInfo>");
    forced_ = forced;
  }
  static std::string Package() { return "#!/bin/sh\necho package >> \"$UPDATE_OBJ_STUB_LOG\"\n"; }
  static std::string PackageUrl(const std::string& name = "setup.run") {
    return std::string(kHost) + "/brelo/package/" + name;
  }

  // One run of the worker; what its window would show on a failure.
  std::string RunOnce() {
    messages_.clear();
    ZUpdateObj worker;
    RunWorker(worker);
    worker.Stop();
    return worker.FailureText();
  }

  // Whether any of the release's bytes were asked for (the documents aside).
  bool AnyDownloadAsked() {
    for (const Request& r : Requests()) {
      if (r.path.starts_with("/brelo/files/") || r.path.starts_with("/brelo/package/")) return true;
    }
    return false;
  }

  // Every file below the folders that the update wrote: its downloads and
  // their notes, whole or in part.
  std::vector<std::string> Written() {
    std::vector<std::string> out;
    for (const std::string& folder : {install_, GetUpdateWorkFolder()}) {
      if (!fs::exists(folder)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (entry.is_regular_file() && path != P("brelo")) out.push_back(path);
      }
    }
    return out;
  }

  // The install as the outcome says, `brelo` starting, `update` answering by i
  void ExpectInstall(Outcome outcome) {
    const bool old = outcome == Outcome::kOld;
    EXPECT_EQ(testenv::ReadFile(P("brelo")), old ? OldStub() : NewStub()) << "byte for byte";
    EXPECT_EQ(ModeOf(P("brelo")) & 0100, 0100u);
    win::Process brelo = win::Process::Start({P("brelo")});
    ASSERT_TRUE(brelo.IsValid());
    ASSERT_EQ(brelo.Wait(20000), WAIT_OBJECT_0);
    EXPECT_EQ(brelo.ExitCode().value_or(-1), 0);
    EXPECT_EQ(RunUpdateProgram("Cmd_IsNeedForceUpdata"), old && forced_ ? 44 : 33);
    EXPECT_EQ(RunUpdateProgram("Cmd_IsHasNewVersion"), old ? 44 : 33);
  }

  static int RunUpdateProgram(const std::string& word) {
    win::Process update = win::Process::Start({testenv::BuildPath(UPDATE_PROGRAM), word});
    if (!update.IsValid() || update.Wait(60000) != WAIT_OBJECT_0) return -1;
    return update.ExitCode().value_or(-1);
  }

  // No file the host sent is longer than what was listed for i
  void ExpectNothingLongerThanListed(const std::string& folder, std::uintmax_t listed) {
    if (!fs::exists(folder)) return;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) {
        EXPECT_LE(entry.file_size(), listed) << entry.path();
      }
    }
  }

  void RunCase(const Case& c) {
    SCOPED_TRACE(c.what);
    c.play();
    for (std::size_t run = 0; run < c.runs.size(); ++run) {
      SCOPED_TRACE("run " + std::to_string(run + 1));
      RunOnce();
      ExpectInstall(c.runs[run]);
      ExpectNothingLongerThanListed(install_, NewStub().size());
      ExpectNothingLongerThanListed(GetDownFolder(), std::max(NewStub().size(), Package().size()));
    }
  }

  bool forced_ = true;
  bool mounted_ = false;
};

TEST_F(HostileHostTest, AListNamingTheUpdatersOwnFilesReplacesNothing) {
  const Case cases[] = {
      {"a temporary-name clash, forced", [this] { Reset(true, {{"Brelo\\brelotemp", "other bytes"}}); },
       {Outcome::kOld}},
      {"a backup-name clash, forced", [this] { Reset(true, {{"Brelo\\brelo.updbak", "other bytes"}}); },
       {Outcome::kOld}},
      {"a temporary-name clash, optional", [this] { Reset(false, {{"Brelo\\brelotemp", "other bytes"}}); },
       {Outcome::kOld}},
      {"a backup-name clash, optional", [this] { Reset(false, {{"Brelo\\brelo.updbak", "other bytes"}}); },
       {Outcome::kOld}},
  };
  for (const Case& c : cases) {
    RunCase(c);
    EXPECT_FALSE(Exists(GetUpdateWorkFolder() + "/ZengLiang.cf"));
    EXPECT_FALSE(Exists(GetDownFileListFolder() + "/Brelo/brelo"));
  }
  // The same host with a sound list updates.
  RunCase({"a sound list", [this] { Reset(true); }, {Outcome::kNew}});
}

TEST_F(HostileHostTest, ADownloadStopsAtItsListedSize) {
  const Case cases[] = {
      {"50 GB announced for brelo",
       [this] {
         Reset(true);
         Answer("/brelo/files/brelo", AnnounceFiftyGigabytes);
       },
       {Outcome::kOld}},
      {"an endless stream without a length for brelo",
       [this] {
         Reset(true);
         Answer("/brelo/files/brelo", StreamWithoutLength);
       },
       {Outcome::kOld}},
      {"50 GB announced for the package",
       [this] {
         Reset(true);
         OfferPackage();
         Answer("/brelo/package/setup.run", AnnounceFiftyGigabytes);
       },
       {Outcome::kOld}},
      {"an endless stream without a length for the package",
       [this] {
         Reset(true);
         OfferPackage();
         Answer("/brelo/package/setup.run", StreamWithoutLength);
       },
       {Outcome::kOld}},
  };
  for (const Case& c : cases) {
    RunCase(c);
    EXPECT_TRUE(StartedPrograms(0).empty() || StartedPrograms(0).back() != "package") << "no package ran";
  }
}

// A part that the host answers 416 on every run is dropped, and the next
// run fetches the file whole.
TEST_F(HostileHostTest, APartAnswered416IsFetchedWholeByTheNextRun) {
  RunCase({"416 to every continued range",
           [this] {
             Reset(true);
             testenv::WriteFile(P("brelotemp"), NewStub().substr(0, NewStub().size() / 2));
             Answer("/brelo/files/brelo", [](const httplib::Request& request, httplib::Response& response) {
               const std::string range = request.get_header_value("Range");
               if (!range.empty() && range != "bytes=0-") {
                 response.status = 416;
                 response.set_header("Content-Range", "bytes */" + std::to_string(NewStub().size()));
                 return;
               }
               response.set_content(NewStub(), "application/octet-stream");
             });
           },
           {Outcome::kOld, Outcome::kNew}});
  EXPECT_NE(UpdateLog().find("强制增量升级"), std::string::npos);
}

// The listed size is only a bound: with a digest, a package listed without
// a size, as 0 or larger than it is runs when the digest matches; without
// one, the size (when given) is all there is to check.
TEST_F(HostileHostTest, APackageRunsOnlyWithTheDigestItsDescriptionGives) {
  struct PackageCase {
    const char* what;
    std::string md5;   // the description's; empty: none given
    std::string size;  // the description's Size; empty: the package's length
    bool runs;
    const char* logged;
  };
  const std::string larger = std::to_string(Package().size() + 1000);
  const PackageCase cases[] = {
      {"the right size with another digest", win::Md5Hex("other bytes"), "", false, "安装包摘要不符:"},
      {"its own digest", win::Md5Hex(Package()), "", true, nullptr},
      {"its own digest, no size", win::Md5Hex(Package()), kNoSize, true, nullptr},
      {"its own digest, size 0", win::Md5Hex(Package()), "0", true, nullptr},
      {"its own digest, a larger size", win::Md5Hex(Package()), larger, true, nullptr},
      {"another digest, no size", win::Md5Hex("other bytes"), kNoSize, false, "安装包摘要不符:"},
      {"no digest given", "", "", true, "安装包未经摘要校验:"},
      {"no digest given, a larger size", "", larger, false, "下载失败:"},
      {"no digest and no size given", "", kNoSize, true, "安装包未经摘要校验:"},
  };
  for (const PackageCase& c : cases) {
    RunCase({c.what, [&] {
               Reset(true);
               OfferPackage(c.md5, c.size);
               testenv::WriteFile(stubLog_, "");
             },
             {Outcome::kOld}});
    const std::vector<std::string> started = StartedPrograms(c.runs ? 1 : 0);
    EXPECT_EQ(std::count(started.begin(), started.end(), "package"), c.runs ? 1 : 0) << c.what;
    EXPECT_EQ(Exists(GetDownFolder() + "/setup.run"), c.runs) << c.what;
    if (c.logged) {
      EXPECT_NE(UpdateLog().find(c.logged), std::string::npos) << UpdateLog();
    }
  }
}

// A size is a bound, and the ceiling bounds what no size does: a host that
// lists none, or 2 GB, and streams without a length is cut at the ceiling
// (a few MB here), and no part of the stream stays for the next run to
// grow, nor does one that reached its bound. A stream that ends below the
// bound is judged by its digest; only a part below its bound whose
// connection broke is kept, and continued.
TEST_F(HostileHostTest, AStreamPastTheCeilingIsCutAndNoPartStays) {
  constexpr std::int64_t kCeiling = 4 * kMiB;
  SetDownloadCeilingForTesting(kCeiling);
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  const Handler endless = StreamWithoutLength;
  struct StreamCase {
    const char* what;
    std::function<void()> play;
    const char* path;  // what the host streams
    Handler stream;
    std::int64_t kept;  // the part after each run (0: none)
  };
  const char* brelo = "/brelo/files/brelo";
  const char* package = "/brelo/package/setup.run";
  const std::string md5 = win::Md5Hex(Package());
  const StreamCase cases[] = {
      {"no size, endless, forced list", [&] { Reset(true, {}, kNoSize); }, brelo, endless, 0},
      {"size 0, endless, forced list", [&] { Reset(true, {}, "0"); }, brelo, endless, 0},
      {"2 GB, endless, forced list", [&] { Reset(true, {}, kTwoGigabytes); }, brelo, endless, 0},
      {"2 GB, 6 MB and a clean end, forced list", [&] { Reset(true, {}, kTwoGigabytes); }, brelo,
       StreamWithoutLengthFor(6 * kMiB, StreamEnd::kClean), 0},
      {"2 GB, 3 MB and a clean end, forced list", [&] { Reset(true, {}, kTwoGigabytes); }, brelo,
       StreamWithoutLengthFor(3 * kMiB, StreamEnd::kClean), 0},
      {"2 GB, the ceiling's bytes and a dropped connection, forced list", [&] { Reset(true, {}, kTwoGigabytes); },
       brelo, StreamWithoutLengthFor(kCeiling, StreamEnd::kDropped), 0},
      {"2 GB, 3 MB and a dropped connection, forced list", [&] { Reset(true, {}, kTwoGigabytes); }, brelo,
       StreamWithoutLengthFor(3 * kMiB, StreamEnd::kDropped), 3 * kMiB},
      {"no size, endless, optional list", [&] { Reset(false, {}, kNoSize); }, brelo, endless, 0},
      {"2 GB, endless, optional list", [&] { Reset(false, {}, kTwoGigabytes); }, brelo, endless, 0},
      {"no size, endless, forced package",
       [&] {
         Reset(true);
         OfferPackage(md5, kNoSize);
       },
       package, endless, 0},
      {"2 GB, the ceiling's bytes and a dropped connection, forced package",
       [&] {
         Reset(true);
         OfferPackage(md5, kTwoGigabytes);
       },
       package, StreamWithoutLengthFor(kCeiling, StreamEnd::kDropped), 0},
      {"2 GB, endless, optional package",
       [&] {
         Reset(false);
         OfferPackage(md5, kTwoGigabytes, false);
       },
       package, endless, 0},
  };
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.play();
    Answer(c.path, c.stream);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      ForgetRequests();
      RunOnce();
      ExpectInstall(Outcome::kOld);
      // The first run starts from 0, and so does the next unless a part
      // was kept to continue.
      std::vector<std::string> ranges;
      for (const Request& r : Fetches(c.path)) ranges.push_back(r.range);
      const std::string from = run == 2 && c.kept > 0 ? "bytes=" + std::to_string(c.kept) + "-" : "bytes=0-";
      EXPECT_EQ(ranges, std::vector<std::string>{from});
      const std::vector<std::string> written = Written();
      if (c.kept == 0) {
        EXPECT_EQ(written, std::vector<std::string>{}) << "no part, no note, no marker";
      } else {
        ASSERT_EQ(written, std::vector<std::string>{P("brelotemp")}) << UpdateLog();
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(written[0])), c.kept);
      }
    }
    if (forced_) {
      EXPECT_NE(UpdateLog().find("下载失败:"), std::string::npos) << UpdateLog();
    }
    Answer(c.path, nullptr);
  }
  EXPECT_TRUE(StartedPrograms(0).empty() || StartedPrograms(0).back() != "package") << "no package ran";
}

// The free space of the folder the downloads are written to is checked
// before the first byte: the known sizes and a margin must fit. Too little
// is refused with what is needed, and nothing is fetched or written.
TEST_F(HostileHostTest, AListLargerThanTheFreeSpaceIsRefusedBeforeAnyByte) {
  constexpr std::int64_t kFree = 40 * kMiB;
  constexpr std::int64_t kBig = 50 * kMiB;  // listed only; the host never sends it
  std::vector<std::string> asked;
  std::optional<std::uint64_t> free = kFree;
  SetFreeSpaceQueryForTesting([&](const std::string& folder) {
    asked.push_back(folder);
    return free;
  });
  const std::vector<Published> big{{"Brelo\\big.bin", "small", {}, std::to_string(kBig)}};
  const std::uint64_t listNeeds = kBig + NewStub().size() + kFreeSpaceMargin;
  const std::uint64_t packageNeeds = kBig + kFreeSpaceMargin;
  struct RoomCase {
    const char* what;
    std::function<void()> play;
    std::function<std::string()> folder;  // where the downloads would go
    std::uint64_t needed;
  };
  const RoomCase cases[] = {
      {"forced list", [&] { Reset(true, big); }, [&] { return install_; }, listNeeds},
      {"optional list", [&] { Reset(false, big); }, [] { return GetDownFileListFolder(); }, listNeeds},
      {"forced package",
       [&] {
         Reset(true);
         OfferPackage(win::Md5Hex(Package()), std::to_string(kBig));
       },
       [] { return GetDownFolder(); }, packageNeeds},
      {"optional package",
       [&] {
         Reset(false);
         OfferPackage(win::Md5Hex(Package()), std::to_string(kBig), false);
       },
       [] { return GetDownFolder(); }, packageNeeds},
  };
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.play();
    ForgetRequests();
    asked.clear();
    const std::string shown = RunOnce();
    ExpectInstall(Outcome::kOld);
    EXPECT_FALSE(AnyDownloadAsked());
    EXPECT_EQ(Written(), std::vector<std::string>{});
    EXPECT_NE(std::find(asked.begin(), asked.end(), c.folder()), asked.end()) << "asked about the folder written to";
    const RoomShortage shortage{c.needed, static_cast<std::uint64_t>(kFree)};
    // The window's failure box says what is needed, in every flow.
    EXPECT_EQ(shown, RoomMessage(shortage));
    EXPECT_EQ(messages_.back(), (Message{1127, forced_ ? 2u : 1u, 0}));
    if (forced_) {
      EXPECT_NE(UpdateLog().find(RoomLogLine(shortage, c.folder()) + "\r\n"), std::string::npos) << UpdateLog();
    }
  }
  // Exactly enough room: the same forced list updates.
  free = listNeeds;
  Reset(true, {{"Brelo\\big.bin", "small", {}, std::to_string(kBig)}});
  EXPECT_EQ(RunOnce(), "");
  ExpectInstall(Outcome::kNew);
  EXPECT_EQ(testenv::ReadFile(P("big.bin")), "small") << "a size larger than the file is only a bound";
}

// The same on a real small filesystem: a tmpfs mounted on the install folder.
TEST_F(HostileHostTest, OnASmallFilesystemAListLargerThanItIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root (uid " << geteuid() << ")";
  Reset(true);
  fs::remove_all(install_);
  fs::create_directories(install_);
  if (mount("tmpfs", install_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=40m,mode=0755") != 0) {
    GTEST_SKIP() << "this machine allows no tmpfs mount: " << std::strerror(errno);
  }
  mounted_ = true;
  Reset(true, {{"Brelo\\big.bin", "small", {}, std::to_string(64 * kMiB)}});
  ForgetRequests();
  const std::string shown = RunOnce();
  ExpectInstall(Outcome::kOld);
  EXPECT_FALSE(AnyDownloadAsked());
  EXPECT_EQ(Written(), std::vector<std::string>{});
  EXPECT_EQ(messages_.back(), (Message{1127, 2, 0}));
  EXPECT_NE(shown.find("磁盘空间不足，更新需要"), std::string::npos) << shown;
  EXPECT_NE(UpdateLog().find("磁盘空间不足:需要" ), std::string::npos) << UpdateLog();
  EXPECT_NE(UpdateLog().find("MB:" + install_ + "\r\n"), std::string::npos) << UpdateLog();
  // A file of unknown size needs only the margin, and fills the disk when
  // its host streams on: the write fails, and the part goes with it.
  Reset(true, {}, kNoSize);
  Answer("/brelo/files/brelo", StreamWithoutLength);
  EXPECT_EQ(RunOnce(), "");
  ExpectInstall(Outcome::kOld);
  EXPECT_EQ(Written(), std::vector<std::string>{});
  EXPECT_NE(UpdateLog().find("下载失败:"), std::string::npos) << UpdateLog();
  Answer("/brelo/files/brelo", nullptr);
  // A list that fits updates on the same filesystem.
  Reset(true);
  EXPECT_EQ(RunOnce(), "");
  ExpectInstall(Outcome::kNew);
}

// An update with nothing left to fetch writes no download and needs no
// room, not even the margin: on a volume with less than the margin free, a
// list that differs in nothing asks the host for no file and posts no
// progress; the forced flow ends with 1, writes nothing and starts `brelo`,
// the optional one leaves its marker. Downloads an earlier run finished and
// checked are used as they are on the same volume.
TEST_F(HostileHostTest, AnUpdateWithNothingLeftToFetchNeedsNoRoom) {
  SetFreeSpaceQueryForTesting(
      [](const std::string&) { return std::optional<std::uint64_t>(kFreeSpaceMargin - 1); });
  const auto listTheInstalled = [&](bool forced) {
    Reset(forced);
    Publish({{"Brelo\\brelo", OldStub()}});
  };
  struct NothingCase {
    const char* what;
    std::function<void()> play;
    Outcome outcome;
    bool progress;                                      // one file's progress posted
    std::function<std::vector<std::string>()> written;  // sorted
  };
  const NothingCase cases[] = {
      {"forced, nothing differs", [&] { listTheInstalled(true); }, Outcome::kOld, false,
       [] { return std::vector<std::string>{}; }},
      {"optional, nothing differs", [&] { listTheInstalled(false); }, Outcome::kOld, false,
       [] { return std::vector<std::string>{GetUpdateWorkFolder() + "/ZengLiang.cf"}; }},
      {"forced, fetched by an earlier run",
       [&] {
         Reset(true);
         testenv::WriteFile(P("brelotemp"), NewStub());
       },
       Outcome::kNew, true, [&] { return std::vector<std::string>{P(kInstalledFilesName)}; }},
      {"optional, fetched by an earlier run",
       [&] {
         Reset(false);
         fs::create_directories(GetDownFileListFolder() + "/Brelo");
         testenv::WriteFile(GetDownFileListFolder() + "/Brelo/brelotemp", NewStub());
       },
       Outcome::kOld, true,
       [] {
         return std::vector<std::string>{GetDownFileListFolder() + "/Brelo/brelo",
                                         GetUpdateWorkFolder() + "/ZengLiang.cf"};
       }},
  };
  for (const NothingCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.play();
    ForgetRequests();
    testenv::WriteFile(stubLog_, "");
    EXPECT_EQ(RunOnce(), "");
    if (forced_) {
      EXPECT_EQ(StartedPrograms(1), std::vector<std::string>{P("brelo")});
    }
    std::vector<Message> posted;
    if (c.progress) posted.push_back({ZUpdateObj::kMsgProgress, 0, 1});
    posted.push_back({ZUpdateObj::kMsgFinished, forced_ ? 2u : 1u, 1});
    EXPECT_EQ(messages_, posted);
    EXPECT_FALSE(AnyDownloadAsked());
    std::vector<std::string> written = Written();
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written());
    ExpectInstall(c.outcome);
  }
}

// A file system that states no sizes (statvfs's f_blocks 0, as a FUSE file
// system without a statfs handler answers) has unknown room, not none: each
// flow goes on; only a write that fails would stop it.
TEST_F(HostileHostTest, AFileSystemThatStatesNoSizesIsNotTakenForFull) {
  SetStatvfsForTesting([](const char*, struct statvfs* answer) {
    *answer = {};
    answer->f_bsize = answer->f_frsize = 4096;
    return 0;
  });
  struct FlowCase {
    const char* what;
    std::function<void()> play;
    Outcome outcome;
  };
  const FlowCase cases[] = {
      {"forced list", [&] { Reset(true); }, Outcome::kNew},
      {"optional list", [&] { Reset(false); }, Outcome::kOld},
      {"optional package",
       [&] {
         Reset(false);
         OfferPackage(win::Md5Hex(Package()), {}, false);
       },
       Outcome::kOld},
  };
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.play();
    EXPECT_EQ(RunOnce(), "");
    EXPECT_EQ(messages_.back(), (Message{ZUpdateObj::kMsgFinished, forced_ ? 2u : 1u, 1}));
    ExpectInstall(c.outcome);
  }
}

// A name with a control character would split the list of installed files
// (one name a line) and the log: refused before anything is fetched, in
// every flow, with the refusal written on one line.
TEST_F(HostileHostTest, NamesWithControlCharactersAreRefusedInBothFlows) {
  struct Control {
    const char* what;
    std::string character;
    const char* shown;
  };
  const Control controls[] = {
      {"newline", "\n", "%0A"}, {"carriage return", "\r", "%0D"}, {"tab", "\t", "%09"}, {"delete", "\x7f", "%7F"}};
  for (const Control& control : controls) {
    const std::string name = "Brelo\\readme" + control.character + "skin";
    const std::string shownName = std::string("Brelo\\readme") + control.shown + "skin";
    const std::string packageName = "setup" + control.character + ".run";
    struct FlowCase {
      const char* what;
      std::function<void()> play;
      std::string logged;  // in the forced flows' log
    };
    const FlowCase flows[] = {
        {"forced list", [&] { Reset(true, {{name, "planted"}}); }, "文件名无效:" + shownName},
        {"optional list", [&] { Reset(false, {{name, "planted"}}); }, ""},
        {"forced package",
         [&] {
           Reset(true);
           OfferPackage(win::Md5Hex(Package()), {}, true, packageName);
         },
         "安装包文件名无效:" + std::string(kHost) + "/brelo/package/setup" + control.shown + ".run"},
        {"optional package",
         [&] {
           Reset(false);
           OfferPackage(win::Md5Hex(Package()), {}, false, packageName);
         },
         ""},
    };
    for (const FlowCase& flow : flows) {
      SCOPED_TRACE(std::string(control.what) + ", " + flow.what);
      flow.play();
      ForgetRequests();
      testenv::WriteFile(stubLog_, "");
      RunOnce();
      ExpectInstall(Outcome::kOld);
      EXPECT_FALSE(AnyDownloadAsked());
      EXPECT_EQ(Written(), std::vector<std::string>{});
      EXPECT_EQ(testenv::FolderEntries(install_), std::vector<std::string>{"brelo"});
      EXPECT_TRUE(StartedPrograms(0).empty() || StartedPrograms(0).back() != "package") << "no package ran";
      if (!flow.logged.empty()) {
        const std::string log = UpdateLog();
        EXPECT_NE(log.find(":" + flow.logged + "\r\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("readme" + control.character), std::string::npos) << "the name stays on its line";
        EXPECT_EQ(log.find("setup" + control.character), std::string::npos) << "the address stays on its line";
      }
    }
  }
}

// A TLS host of the test's own: a throwaway authority and a certificate for
// 127.0.0.1 made by openssl, served by `openssl s_server`.
class TlsHost {
 public:
  explicit TlsHost(const std::string& served) : folder_(testenv::MakeTempDir("tls")) {
    const std::string config = folder_ + "/san.cnf";
    testenv::WriteFile(config, "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ok_ = Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=test authority",
                   "-keyout", folder_ + "/ca.key", "-out", Ca()}) &&
          Openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                   folder_ + "/host.key", "-out", folder_ + "/host.csr"}) &&
          Openssl({"x509", "-req", "-in", folder_ + "/host.csr", "-CA", Ca(), "-CAkey", folder_ + "/ca.key",
                   "-CAcreateserial", "-days", "2", "-extfile", config, "-out", folder_ + "/host.pem"});
    testenv::WriteFile(folder_ + "/file.bin", served);
    port_ = FreePort();
    win::StartOptions options;
    options.workingFolder = folder_;
    server_ = win::Process::Start({"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port_),
                                   "-cert", folder_ + "/host.pem", "-key", folder_ + "/host.key", "-WWW"},
                                  options);
    ok_ = ok_ && server_.IsValid() && WaitUntilListening();
  }
  ~TlsHost() {
    if (server_.IsValid()) {
      server_.Terminate(9);
      server_.Wait();
    }
  }
  bool ok() const { return ok_; }
  std::string Ca() const { return folder_ + "/ca.pem"; }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/file.bin"; }

 private:
  static bool Openssl(std::vector<std::string> args) {
    args.insert(args.begin(), "openssl");
    // Its key generation draws dots on stderr.
    win::StartOptions options;
    options.stdError = open("/dev/null", O_WRONLY | O_CLOEXEC);
    win::Process process = win::Process::Start(args, options);
    close(options.stdError);
    return process.IsValid() && process.Wait(60000) == WAIT_OBJECT_0 && process.ExitCode().value_or(-1) == 0;
  }
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    close(fd);
    return port;
  }
  bool WaitUntilListening() const {
    return win::PumpMessagesUntil(
        [&] {
          const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          sockaddr_in address{};
          address.sin_family = AF_INET;
          address.sin_port = htons(static_cast<std::uint16_t>(port_));
          address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
          close(fd);
          return up;
        },
        20000);
  }

  std::string folder_;
  int port_ = -1;
  bool ok_ = false;
  win::Process server_;
};

// https addresses already work: libcurl verifies the host's certificate
// against the trusted authorities, so an untrusted one is refused and
// nothing is written; trusted (the test's own authority), the file arrives.
TEST_F(HostileHostTest, AnHttpsHostIsTrustedOnlyWithACertificateOfATrustedAuthority) {
  // Straight there: the service address would send the connection elsewhere.
  unsetenv("BRELO_SERVICE_ADDRESS");
  TlsHost host(NewStub());
  ASSERT_TRUE(host.ok());
  const std::string path = testenv::MakeTempDir("tls-download") + "/brelotemp";
  struct TlsCase {
    const char* what;
    std::string ca;
    int result;
    std::string bytes;
  };
  const TlsCase cases[] = {
      {"an untrusted certificate", "", ZDownLoadTask::kRequestFailed, ""},
      {"the test's authority trusted", host.Ca(), ZDownLoadTask::kOk, NewStub()},
  };
  for (const TlsCase& c : cases) {
    SCOPED_TRACE(c.what);
    http::SetCaFileForTest(c.ca);
    ZDownLoadTask task;
    task.SetSizeLimit(static_cast<std::int64_t>(NewStub().size()));
    EXPECT_EQ(task.Download(host.Url(), path, false), c.result);
    EXPECT_EQ(testenv::ReadFile(path), c.bytes);
  }
  http::SetCaFileForTest("");
}

}  // namespace
}  // namespace update::testing
