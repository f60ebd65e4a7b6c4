// The whole update (the worker's check and flow, as the window starts it)
// against a loopback host that plays a hostile or broken update hos After
// each case the installed `brelo` is the old or the new one byte for byte,
// it starts, and the program `update` answers as its version says.
#include <sys/stat.h>

#include <cstdio>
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

void StreamWithoutLength(const httplib::Request&, httplib::Response& response) {
  response.set_chunked_content_provider("application/octet-stream",
                                        [](std::size_t, httplib::DataSink& sink) { return StreamZeros(sink); });
}

class HostileHostTest : public UpdateObjFixture {
 protected:
  enum class Outcome { kOld, kNew };

  struct Case {
    const char* what;
    std::function<void()> play;  // the host's part, before the first run
    std::vector<Outcome> runs;                   // the install after each run
  };

  // A fresh install of the old `brelo`, a release of the new one.
  void Reset(bool forced, const std::vector<Published>& extra = {}) {
    fs::remove_all(install_);
    fs::create_directories(install_);
    fs::copy_file(testenv::BuildPath(STUB_OLD), P("brelo"));
    fs::remove_all(GetUpdateWorkFolder());
    for (const std::string path : {"/brelo/files/brelo", "/brelo/package/setup.run"}) Answer(path, nullptr);
    std::vector<Published> release{{"Brelo\\brelo", NewStub()}};
    release.insert(release.end(), extra.begin(), extra.end());
    Publish(release);
    Describe(forced ? kNewVersion : "2.0.0.0", "1");
    forced_ = forced;
  }

  // The setup package as the forced update: a script that would note its star
  void OfferPackage(const std::string& md5 = {}) {
    const std::string package = Package();
    Serve("/brelo/package/setup.run", package);
    Serve("/brelo/updatedesc.xml",
          "<UpdateInfo><Header Version=\"" + std::string(kNewVersion) + "\" LowestVersion=\"" + kNewVersion +
              "\" UpdateType=\"0\"/><SetupPackURL URL=\"" + kHost + "/brelo/package/setup.run\" Size=\"" +
              std::to_string(package.size()) + "\"" + (md5.empty() ? "" : " MD5=\"" + md5 + "\"") +
              "/><UpdateDescribeList><Describe Value=\"新版本\"/></UpdateDescribeList></UpdateInfo>");
  }
  static std::string Package() { return "#!/bin/sh\necho package >> \"$UPDATE_OBJ_STUB_LOG\"\n"; }

  void RunOnce() {
    messages_.clear();
    ZUpdateObj worker;
    RunWorker(worker);
    worker.Stop();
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

TEST_F(HostileHostTest, APackageRunsOnlyWithTheDigestItsDescriptionGives) {
  struct PackageCase {
    const char* what;
    std::string md5;  // the description's; empty: none given
    bool runs;
    const char* logged;
  };
  const PackageCase cases[] = {
      {"the right size with another digest", win::Md5Hex("other bytes"), false, "安装包摘要不符:"},
      {"its own digest", win::Md5Hex(Package()), true, nullptr},
      {"no digest given", "", true, "安装包未经摘要校验:"},
  };
  for (const PackageCase& c : cases) {
    RunCase({c.what, [&] {
               Reset(true);
               OfferPackage(c.md5);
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
