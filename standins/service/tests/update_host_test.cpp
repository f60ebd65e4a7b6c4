// The stand-in's update host as the updater meets it: the description and the
// file list only for the updater client's headers, the demo release at the
// build's version, releases published by `standin-service release` (plain,
// full, spoiled) while the server runs, files with their ranges, the test
// faults seen on the wire, and paths that leave the release refused.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/http/http_get_text.h"
#include "platform/win/md5.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;
using standin::testing::StandinServiceProcess;

constexpr char kHost[] = "update.brelo.example";
constexpr char kDescriptionPath[] = "/brelo/updatedesc.xml";
constexpr char kFileListPath[] = "/brelo/filelist.xml";
// The three underscore headers must all be present for either document; leaving out any one of
// them gives 400.
const httplib::Headers kClientHeaders{{"Host", kHost}, {"_appid", "1"}, {"_userid", "1"}, {"_username", "123"}};

// A new client for every call, with a 10 second read limit; by default only Host is sent, which is
// enough for files and packages but not for the two documents.
httplib::Result Get(const StandinServiceProcess& service, const std::string& target,
                    httplib::Headers headers = {{"Host", kHost}}) {
  httplib::Client client("127.0.0.1", service.port());
  client.set_read_timeout(10, 0);
  return client.Get(target.c_str(), headers);
}

// What came back on a connection of our own, byte for byte, up to its end.
struct RawAnswer {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  bool reset = false;  // ended by ECONNRESET rather than an orderly close
  // Set when recv fails with EAGAIN or EWOULDBLOCK, which the SO_RCVTIMEO limit gives after 10
  // seconds without data or close.
  bool timedOut = false;

  // nullopt when the header is absent, which keeps an answer without Content-Length apart from one
  // announcing 0, as the 416 cases need.
  std::optional<long long> ContentLength() const {
    auto found = headers.find("content-length");
    if (found == headers.end()) return std::nullopt;
    return std::stoll(found->second);
  }
};

// Uses a bare socket instead of httplib so that a missing Content-Length, a short body or a reset
// reach the test exactly as sent; status stays 0 when connecting, sending or parsing the status
// line fails, and an empty range sends no Range header.
RawAnswer RawGet(const StandinServiceProcess& service, const std::string& target, const std::string& range = "") {
  RawAnswer answer;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(service.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Without a receive limit, a server that neither sends nor closes would keep the reading loop
  // waiting forever.
  timeval limit{10, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return answer;
  }
  // Connection: close makes the end of the stream the end of the answer, which the loop below
  // relies on since it reads until recv stops giving bytes.
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + kHost + "\r\nConnection: close\r\n";
  if (!range.empty()) request += "Range: " + range + "\r\n";
  request += "\r\n";
  // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a partial send counts as failure and
  // returns an answer with status 0.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return answer;
  }
  std::string received;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A return of 0 is an orderly close and leaves both reset and timedOut false; otherwise errno
    // tells a reset from the receive limit.
    answer.reset = n < 0 && errno == ECONNRESET;
    answer.timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    break;
  }
  close(fd);
  const std::size_t headerEnd = received.find("\r\n\r\n");
  // Without the blank line or the HTTP/1.1 prefix nothing is parsed, so status 0 and empty headers
  // and body come back.
  if (headerEnd == std::string::npos || !received.starts_with("HTTP/1.1 ")) return answer;
  // The three digits after the 9 characters of "HTTP/1.1 ", so "HTTP/1.1 206 Partial Content"
  // gives 206.
  answer.status = std::stoi(received.substr(9, 3));
  // Starts after the status line; each header line runs up to its own CRLF, and the loop stops at
  // the blank line.
  std::size_t line = received.find("\r\n") + 2;
  while (line < headerEnd) {
    const std::size_t next = received.find("\r\n", line);
    const std::string text = received.substr(line, next - line);
    if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
      std::string name = text.substr(0, colon);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Spaces after the colon are dropped; a header repeated later replaces the earlier value.
      answer.headers[name] = text.substr(text.find_first_not_of(' ', colon + 1));
    }
    line = next + 2;
  }
  // Everything after the blank line, undecoded; for an answer cut short this is only the part that
  // arrived.
  answer.body = received.substr(headerEnd + 4);
  return answer;
}

struct ListedFile {
  std::string fullPathName;
  std::string md5;
  std::string downUrl;
  long long size = 0;
};

std::string Attribute(const std::string& xml, const std::string& element, const std::string& attribute) {
  std::smatch match;
  const std::regex pattern("<" + element + "\\b[^>]*\\b" + attribute + "=\"([^\"]*)\"");
  return std::regex_search(xml, match, pattern) ? match[1].str() : "<none>";
}

std::vector<std::string> DescribeLines(const std::string& xml) {
  std::vector<std::string> lines;
  const std::regex pattern("<Describe Value=\"([^\"]*)\"/>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), pattern), end; it != end; ++it) lines.push_back((*it)[1]);
  return lines;
}

std::map<std::string, ListedFile> ListedFiles(const std::string& xml) {
  std::map<std::string, ListedFile> files;
  // Matches only File elements with these four attributes in exactly this order and a numeric
  // Size; entries are keyed by FullPathName, so a repeated name keeps the last one.
  const std::regex pattern(R"re(<File FullPathName="([^"]*)" MD5="([^"]*)" DownUrl="([^"]*)" Size="(\d+)"/>)re");
  for (std::sregex_iterator it(xml.begin(), xml.end(), pattern), end; it != end; ++it) {
    ListedFile file{(*it)[1], (*it)[2], (*it)[3], std::stoll((*it)[4])};
    files[file.fullPathName] = file;
  }
  return files;
}

// The target on the update host of an address the documents name.
std::string TargetOf(const std::string& url) {
  const std::string origin = std::string("http://") + kHost;
  // An address on another origin yields a marker text instead of a path; used as a request target,
  // it then fails the status and body checks made on its answer.
  return url.starts_with(origin) ? url.substr(origin.size()) : "<not on the update host: " + url + ">";
}

// The body of a 200 answer, else the status.
std::string Fetched(const StandinServiceProcess& service, const std::string& target) {
  // Sends no updater client headers, so it suits files and packages; "<no answer>" and "<status
  // N>" let a comparison show what went wrong.
  httplib::Result answer = Get(service, target);
  if (!answer) return "<no answer>";
  return answer->status == 200 ? answer->body : "<status " + std::to_string(answer->status) + ">";
}

std::string Document(const StandinServiceProcess& service, const std::string& path) {
  // Sends the updater client's headers that the documents need; any failure or non-200 status
  // collapses to "<no document>".
  httplib::Result answer = Get(service, path, kClientHeaders);
  return answer && answer->status == 200 ? answer->body : "<no document>";
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  testenv::WriteFile(path.string(), bytes);
}

// Deterministic bytes that differ from seed to seed: byte i is seed + 7i + i/251, wrapping in
// char, so with seed 'a' byte 2 is 'a' + 14; the i/251 term adds one more every 251 bytes, so the
// sequence does not simply repeat every 256 bytes, and a cut or corrupted copy shows.
std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

// The install folder a release is published from, with what a release must
// skip beside it, and a setup package.
struct ReleaseSource {
  fs::path folder;
  fs::path package;
  // Keys are paths below folder such as "config/address.db"; the left-out file is not among them.
  std::map<std::string, std::string> files;  // below the folder, '/'-joined
};

// Four files: a large one of 300000 bytes plus the tag, a nested one, one whose name has non-ASCII
// characters and a space, and an empty one; the tag makes two sources differ, as "address one"
// versus "address two".
ReleaseSource MakeSource(const std::string& root, const std::string& tag = "one") {
  ReleaseSource source;
  source.folder = fs::path(root) / "Brelo";
  source.files = {{"brelo", Bytes(300000, 'a') + tag},
                  {"config/address.db", "address " + tag},
                  {"skin/中文 名.txt", "wide " + tag},
                  {"empty.txt", ""}};
  for (const auto& [name, bytes] : source.files) Write(source.folder / name, bytes);
  // Written beside the release files; publishing must skip it, which is why a release counts 4
  // files.
  Write(source.folder / ".cache" / "left-out", "not part of a release");
  // The package sits outside the folder, so it is published only through --full.
  source.package = fs::path(root) / "setup-2.0.1.run";
  Write(source.package, Bytes(70000, 'p') + tag);
  return source;
}

class UpdateHost : public ::testing::Test {
 protected:
  // gtest builds a new fixture, and so a new service_, for every test; a service that failed to
  // start stops the test with its error.
  void SetUp() override { ASSERT_TRUE(service_.IsRunning()) << service_.error(); }

  int Publish(std::vector<std::string> args, std::string* output = nullptr) {
    // Returns the command's exit status: the tests expect 0 for a published release and 2 for a
    // refused one.
    return service_.PublishRelease(args, output);
  }

  StandinServiceProcess service_;
};

TEST_F(UpdateHost, TheDocumentsNeedTheUpdaterClientsHeaders) {
  struct Case {
    const char* without;  // the header left out
    int status;
  };
  for (const char* path : {kDescriptionPath, kFileListPath}) {
    // The empty name removes no header, so that case sends all three and expects 200.
    for (const Case& c : {Case{"", 200}, Case{"_appid", 400}, Case{"_userid", 400}, Case{"_username", 400}}) {
      SCOPED_TRACE(std::string(path) + " without " + c.without);
      httplib::Headers headers;
      for (const auto& [name, value] : kClientHeaders) {
        if (name != c.without) headers.emplace(name, value);
      }
      httplib::Result answer = Get(service_, path, headers);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, c.status);
    }
  }
  // The platform's own fetch of a text sends what is required.
  const std::string description = http::HttpGetText(std::string("http://") + kHost + kDescriptionPath);
  EXPECT_NE(description.find("<Header "), std::string::npos) << description;
  // Another host of the brand does not serve them.
  httplib::Headers elsewhere = kClientHeaders;
  // httplib::Headers is a multimap, so Host is erased first; emplacing alone would send two Host
  // headers.
  elsewhere.erase("Host");
  elsewhere.emplace("Host", "download.brelo.example");
  httplib::Result answer = Get(service_, kDescriptionPath, elsewhere);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 404);
}

TEST_F(UpdateHost, WithoutAPublishedReleaseTheBuildsOwnVersionIsOffered) {
  const std::string description = Document(service_, kDescriptionPath);
  // The version the build was configured with, given to the test as a macro.
  EXPECT_EQ(Attribute(description, "Header", "Version"), BRELO_EXPECTED_RELEASE_VERSION);
  EXPECT_EQ(Attribute(description, "Header", "LowestVersion"), "0.0.0.0");
  EXPECT_EQ(Attribute(description, "Header", "UpdateType"), "1");
  EXPECT_EQ(Attribute(description, "SetupPackURL", "URL"), "");
  const std::vector<std::string> lines = DescribeLines(description);
  ASSERT_EQ(lines.size(), 2u);
  // Chinese: UTF-8 beyond ASCII.
  for (const std::string& line : lines) {
    // A byte of 0xe4 or above is the lead byte of a three-byte UTF-8 sequence at U+4000 or higher,
    // where common Chinese characters lie.
    EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xe4; }))
        << line;
  }
  const std::string fileList = Document(service_, kFileListPath);
  EXPECT_NE(fileList.find("<FileList>"), std::string::npos);
  EXPECT_TRUE(ListedFiles(fileList).empty());
  // ListedFiles could also come back empty because its pattern fails to match, so the raw text is
  // checked for no File element too.
  EXPECT_EQ(fileList.find("<File "), std::string::npos);
  // With nothing published, files are not served at all.
  httplib::Result file = Get(service_, "/brelo/files/brelo");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 404);
}

// Each way of publishing, seen from the client: the description, the list,
// and what fetching each listed address gives against its digest and size.
TEST_F(UpdateHost, AReleaseIsPublishedAsAskedAndSpoiledAsAsked) {
  const ReleaseSource source = MakeSource(testenv::MakeTempDir("release"));
  const std::string packageName = source.package.filename().string();
  struct Case {
    const char* label;
    std::vector<std::string> extra;
    const char* lowest;
    bool full;
    std::string spoiled;  // a listed name or the package's
    // Empty when the case spoils nothing; otherwise names what spoil is applied to.
    const char* spoil;
  };
  const std::vector<Case> cases{
      {"plain", {}, "0.0.0.0", false, "", ""},
      {"lowest", {"--lowest", "2.0.0.0"}, "2.0.0.0", false, "", ""},
      {"full", {"--full", source.package.string()}, "0.0.0.0", true, "", ""},
      {"corrupt file", {"--spoil", "config/address.db=corrupt"}, "0.0.0.0", false, "config/address.db", "corrupt"},
      {"truncated file", {"--spoil", "brelo=truncated"}, "0.0.0.0", false, "brelo", "truncated"},
      {"wrong digest", {"--spoil", "skin/中文 名.txt=wrong-digest"}, "0.0.0.0", false, "skin/中文 名.txt",
       "wrong-digest"},
      {"corrupt package",
       {"--full", source.package.string(), "--spoil", packageName + "=corrupt"},
       "0.0.0.0",
       true,
       packageName,
       "corrupt"},
      {"truncated package",
       {"--full", source.package.string(), "--spoil", packageName + "=truncated"},
       "0.0.0.0",
       true,
       packageName,
       "truncated"},
      {"package of another digest",
       {"--full", source.package.string(), "--spoil", packageName + "=wrong-digest"},
       "0.0.0.0",
       true,
       packageName,
       "wrong-digest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case publishes again at the same version, replacing the release of the case before.
    std::vector<std::string> args{"--from", source.folder.string(), "--version", "2.0.1.0"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::string printed;
    ASSERT_EQ(Publish(args, &printed), 0);
    // Four files, not five: the .cache file is not published.
    EXPECT_TRUE(printed.starts_with("published 2.0.1.0: 4 files")) << printed;

    const std::string description = Document(service_, kDescriptionPath);
    EXPECT_EQ(Attribute(description, "Header", "Version"), "2.0.1.0");
    EXPECT_EQ(Attribute(description, "Header", "LowestVersion"), c.lowest);
    // 0 marks an update through the full setup package, 1 a file-by-file update.
    EXPECT_EQ(Attribute(description, "Header", "UpdateType"), c.full ? "0" : "1");
    EXPECT_EQ(DescribeLines(description).size(), 2u);
    if (c.full) {
      const std::string package = testenv::ReadFile(source.package.string());
      EXPECT_EQ(Attribute(description, "SetupPackURL", "URL"),
                std::string("http://") + kHost + "/brelo/package/" + packageName);
      EXPECT_EQ(Attribute(description, "SetupPackURL", "Size"), std::to_string(package.size()));
      // The digest of the bytes published, or another one when so spoiled.
      const bool wrongDigest = c.spoiled == packageName && std::string(c.spoil) == "wrong-digest";
      EXPECT_EQ(Attribute(description, "SetupPackURL", "MD5") == win::Md5Hex(package), !wrongDigest);
      EXPECT_EQ(Attribute(description, "SetupPackURL", "MD5").size(), 32u);
      RawAnswer served = RawGet(service_, "/brelo/package/" + packageName);
      EXPECT_EQ(served.status, 200);
      // Even a truncated package announces its full length and ends without a reset, so the client
      // sees a body shorter than announced.
      EXPECT_EQ(served.ContentLength(), static_cast<long long>(package.size()));
      EXPECT_FALSE(served.reset);
      // Bytes are changed only when the package itself is corrupted or truncated; a wrong digest
      // leaves them intact.
      if (c.spoiled != packageName || wrongDigest) {
        EXPECT_EQ(served.body, package);
      } else if (std::string(c.spoil) == "corrupt") {
        EXPECT_EQ(served.body.size(), package.size());
        EXPECT_NE(served.body, package);
      } else {
        EXPECT_LT(served.body.size(), package.size());
      }
    } else {
      // Without --full there is no package address, and the package path gives 404.
      EXPECT_EQ(Attribute(description, "SetupPackURL", "URL"), "");
      EXPECT_EQ(Fetched(service_, "/brelo/package/" + packageName), "<status 404>");
    }

    const std::map<std::string, ListedFile> listed = ListedFiles(Document(service_, kFileListPath));
    ASSERT_EQ(listed.size(), source.files.size());
    for (const auto& [name, bytes] : source.files) {
      SCOPED_TRACE(name);
      // The list names files as Windows paths below "Brelo\", so "config/address.db" is looked up
      // as "Brelo\config\address.db".
      std::string fullPathName = "Brelo\\" + name;
      for (char& ch : fullPathName) ch = ch == '/' ? '\\' : ch;
      auto found = listed.find(fullPathName);
      ASSERT_NE(found, listed.end());
      const ListedFile& file = found->second;
      EXPECT_EQ(file.size, static_cast<long long>(bytes.size()));
      // Only unreserved characters and percent escapes may appear, so the name with non-ASCII
      // characters and a space must arrive percent-encoded.
      EXPECT_TRUE(std::regex_match(file.downUrl, std::regex("http://update\\.brelo\\.example/brelo/files/[A-Za-z0-9._~/%-]+")))
          << file.downUrl;
      RawAnswer served = RawGet(service_, TargetOf(file.downUrl));
      EXPECT_EQ(served.status, 200);
      EXPECT_EQ(served.ContentLength(), static_cast<long long>(bytes.size()));
      EXPECT_FALSE(served.reset);
      // The spoil touches only the file the case names; every other file must match exactly.
      const std::string spoil = c.spoiled == name ? c.spoil : "";
      if (spoil.empty()) {
        EXPECT_EQ(file.md5, win::Md5Hex(bytes));
        EXPECT_EQ(served.body, bytes);
      } else if (spoil == "corrupt") {
        EXPECT_EQ(file.md5, win::Md5Hex(bytes));
        EXPECT_EQ(served.body.size(), bytes.size());
        EXPECT_NE(win::Md5Hex(served.body), file.md5);
      } else if (spoil == "truncated") {
        EXPECT_EQ(file.md5, win::Md5Hex(bytes));
        EXPECT_LT(served.body.size(), bytes.size());
        EXPECT_EQ(served.body, bytes.substr(0, served.body.size()));
      } else {
        EXPECT_EQ(served.body, bytes);
        EXPECT_TRUE(std::regex_match(file.md5, std::regex("[0-9a-f]{32}"))) << file.md5;
        EXPECT_NE(file.md5, win::Md5Hex(bytes));
      }
    }
  }
}

// `--sizes` states the sizes in the list and the description as a service
// may: exactly, not at all, as 0 or larger than they are. The files are
// served as ever.
TEST_F(UpdateHost, SizesAreStatedAsAsked) {
  const ReleaseSource source = MakeSource(testenv::MakeTempDir("sizes"));
  const std::string package = testenv::ReadFile(source.package.string());
  // Matches File elements with attributes in any order, since with "none" there is no Size and
  // ListedFiles would match nothing.
  const std::regex fileElement("<File [^>]*/>");
  struct Case {
    const char* sizes;
    // Maps a true size to the expected attribute text; "larger" adds 1 MiB, so "address one" of 11
    // bytes is stated as 1048587.
    std::function<std::string(std::size_t)> stated;  // "<none>": no attribute
  };
  const Case cases[] = {
      {"exact", [](std::size_t size) { return std::to_string(size); }},
      {"none", [](std::size_t) { return std::string("<none>"); }},
      {"zero", [](std::size_t) { return std::string("0"); }},
      {"larger", [](std::size_t size) { return std::to_string(size + (1 << 20)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizes);
    ASSERT_EQ(Publish({"--from", source.folder.string(), "--version", "2.0.1.0", "--full", source.package.string(),
                       "--sizes", c.sizes}),
              0);
    const std::string description = Document(service_, kDescriptionPath);
    EXPECT_EQ(Attribute(description, "SetupPackURL", "Size"), c.stated(package.size()));
    // The digest is stated truly whatever --sizes says.
    EXPECT_EQ(Attribute(description, "SetupPackURL", "MD5"), win::Md5Hex(package));
    const std::string list = Document(service_, kFileListPath);
    std::size_t files = 0;
    for (std::sregex_iterator it(list.begin(), list.end(), fileElement), end; it != end; ++it, ++files) {
      const std::string element = it->str();
      // Strips the 6 characters of "Brelo\" and turns backslashes into '/', so "Brelo\skin\中文
      // 名.txt" becomes the source key "skin/中文 名.txt".
      std::string name = Attribute(element, "File", "FullPathName").substr(std::string("Brelo\\").size());
      for (char& ch : name) ch = ch == '\\' ? '/' : ch;
      SCOPED_TRACE(name);
      ASSERT_EQ(source.files.count(name), 1u);
      const std::string& bytes = source.files.at(name);
      EXPECT_EQ(Attribute(element, "File", "Size"), c.stated(bytes.size()));
      EXPECT_EQ(Attribute(element, "File", "MD5"), win::Md5Hex(bytes));
      // The served bytes are whole whatever size is stated.
      EXPECT_EQ(RawGet(service_, TargetOf(Attribute(element, "File", "DownUrl"))).body, bytes);
    }
    // Counting every File element makes an extra or doubled entry fail.
    EXPECT_EQ(files, source.files.size());
  }
  // An unknown --sizes value is refused with 2, and the release published before is still offered.
  EXPECT_EQ(Publish({"--from", source.folder.string(), "--version", "2.0.2.0", "--sizes", "some"}), 2);
  EXPECT_EQ(Attribute(Document(service_, kDescriptionPath), "Header", "Version"), "2.0.1.0") << "the offer stays";
}

TEST_F(UpdateHost, AReleaseThatCannotBeMadeIsRefusedAndTheOfferStays) {
  const std::string root = testenv::MakeTempDir("refused");
  const ReleaseSource source = MakeSource(root);
  ASSERT_EQ(Publish({"--from", source.folder.string(), "--version", "2.0.1.0"}), 0);
  // Each refusal below must leave this list byte for byte as it is.
  const std::string offered = Document(service_, kFileListPath);

  const fs::path linked = fs::path(root) / "Linked";
  Write(linked / "a.txt", "a");
  // A link to a file outside the folder.
  fs::create_symlink("/etc/hostname", linked / "hostname");
  const fs::path linkedFolder = fs::path(root) / "LinkedFolder";
  Write(linkedFolder / "a.txt", "a");
  // A link to a folder, pointing back at the source folder.
  fs::create_directory_symlink(source.folder, linkedFolder / "inner");
  const fs::path backslash = fs::path(root) / "Backslash";
  // A file name holding a backslash, which the list's backslash-joined names could not tell from a
  // separator.
  Write(backslash / "a\\b.txt", "a");
  const std::string folder = source.folder.string();
  struct Case {
    const char* label;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases{
      {"a link to a file", {"--from", linked.string(), "--version", "2.0.2.0"}},
      {"a link to a folder", {"--from", linkedFolder.string(), "--version", "2.0.2.0"}},
      {"a name the list cannot hold", {"--from", backslash.string(), "--version", "2.0.2.0"}},
      {"no such folder", {"--from", root + "/missing", "--version", "2.0.2.0"}},
      {"no version", {"--from", folder}},
      {"a version of words", {"--from", folder, "--version", "two"}},
      {"five parts", {"--from", folder, "--version", "1.2.3.4.5"}},
      {"a lowest version with a space", {"--from", folder, "--version", "2.0.2.0", "--lowest", "2, 0"}},
      {"a spoil of no listed name", {"--from", folder, "--version", "2.0.2.0", "--spoil", "missing=corrupt"}},
      {"a spoil of a left-out file", {"--from", folder, "--version", "2.0.2.0", "--spoil", ".cache/left-out=corrupt"}},
      {"an unknown spoil", {"--from", folder, "--version", "2.0.2.0", "--spoil", "brelo=gone"}},
      {"an empty file corrupted", {"--from", folder, "--version", "2.0.2.0", "--spoil", "empty.txt=corrupt"}},
      {"a missing package", {"--from", folder, "--version", "2.0.2.0", "--full", root + "/missing.run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Every case must be refused with 2 and change nothing offered.
    EXPECT_EQ(Publish(c.args), 2);
    EXPECT_EQ(Document(service_, kFileListPath), offered);
  }
  // A refused release leaves no copy behind.
  int copies = 0;
  // Counts only folders under the service's update data; the one copy is the release published
  // first, and files beside it are not counted.
  for (const fs::directory_entry& entry : fs::directory_iterator(service_.dataFolder() + "/update")) {
    copies += entry.is_directory() ? 1 : 0;
  }
  EXPECT_EQ(copies, 1);
}

TEST_F(UpdateHost, RangesGetThePartAskedForOrTheTotal) {
  const ReleaseSource source = MakeSource(testenv::MakeTempDir("ranges"));
  ASSERT_EQ(Publish({"--from", source.folder.string(), "--version", "2.0.1.0", "--full", source.package.string()}), 0);
  const std::string bytes = source.files.at("config/address.db");
  // For "address one", total is "11" and last "10": "bytes=2-5" gives "dres" with "bytes 2-5/11",
  // "bytes=-4" gives " one" as 7-10, "bytes=2-999" is clamped to 2-10, and starting at 11 is
  // unsatisfiable.
  const std::string total = std::to_string(bytes.size());
  const std::string last = std::to_string(bytes.size() - 1);
  struct Case {
    std::string range;
    std::string fault;
    int status;
    std::string contentRange;
    std::string body;
  };
  const std::vector<Case> cases{
      {"", "", 200, "", bytes},
      {"bytes=0-", "", 206, "bytes 0-" + last + "/" + total, bytes},
      {"bytes=3-", "", 206, "bytes 3-" + last + "/" + total, bytes.substr(3)},
      {"bytes=2-5", "", 206, "bytes 2-5/" + total, bytes.substr(2, 4)},
      {"bytes=2-999", "", 206, "bytes 2-" + last + "/" + total, bytes.substr(2)},
      {"bytes=-4", "", 206, "bytes " + std::to_string(bytes.size() - 4) + "-" + last + "/" + total,
       bytes.substr(bytes.size() - 4)},
      {"bytes=" + total + "-", "", 416, "bytes */" + total, ""},
      {"bytes=999-", "", 416, "bytes */" + total, ""},
      {"bytes=3-", "full-to-range", 200, "", bytes},
      {"bytes=999-", "full-to-range", 200, "", bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range + " " + c.fault);
    // Setting "none" clears the fault a previous case left on the file.
    ASSERT_TRUE(service_.SetUpdateFault("config/address.db", c.fault.empty() ? "none" : c.fault));
    // Clears the recorded requests so that exactly one, this case's, is found below.
    ASSERT_TRUE(service_.ForgetRequests());
    RawAnswer answer = RawGet(service_, "/brelo/files/config/address.db", c.range);
    EXPECT_EQ(answer.status, c.status);
    // count first, since operator[] would add an empty entry; an absent header is compared as the
    // empty text.
    EXPECT_EQ(answer.headers.count("content-range") ? answer.headers["content-range"] : "", c.contentRange);
    // The expected body size is also the announced length, so a 416 must still carry
    // Content-Length 0.
    EXPECT_EQ(answer.ContentLength(), static_cast<long long>(c.body.size()));
    EXPECT_EQ(answer.body, c.body);
    std::vector<standin::testing::RecordedRequest> recorded = service_.RequestsTo("/brelo/files/config/address.db");
    ASSERT_EQ(recorded.size(), 1u);
    // The service records the Range header as it arrived, compared with the empty text when none
    // was sent.
    EXPECT_EQ(recorded[0].Header("range"), c.range);
  }
  // The package resumes the same way.
  const std::string package = testenv::ReadFile(source.package.string());
  RawAnswer rest = RawGet(service_, "/brelo/package/" + source.package.filename().string(), "bytes=1000-");
  EXPECT_EQ(rest.status, 206);
  EXPECT_EQ(rest.body, package.substr(1000));
  // An empty file has no byte to give.
  RawAnswer empty = RawGet(service_, "/brelo/files/empty.txt", "bytes=0-");
  EXPECT_EQ(empty.status, 416);
  EXPECT_EQ(empty.headers["content-range"], "bytes */0");
}

TEST_F(UpdateHost, FaultsChangeHowAFileIsSent) {
  const ReleaseSource source = MakeSource(testenv::MakeTempDir("faults"));
  ASSERT_EQ(Publish({"--from", source.folder.string(), "--version", "2.0.1.0", "--full", source.package.string()}), 0);
  const std::string name = "brelo";
  const std::string bytes = source.files.at(name);
  const std::string target = "/brelo/files/" + name;
  struct Sent {
    int status;
    bool announced;  // Content-Length of the whole answer
    bool whole;      // the body complete
    bool reset;
  };
  struct Case {
    const char* fault;
    const char* range;
    // Requests made one after another with the same fault, showing whether a fault lasts or passes
    // after one use.
    std::vector<Sent> answers;  // to requests one after another
  };
  const std::vector<Case> cases{
      {"no-length", "", {{200, false, true, false}, {200, false, true, false}}},
      {"no-length", "bytes=100-", {{206, false, true, false}}},
      {"reset", "", {{200, true, false, true}, {200, true, false, true}}},
      {"reset", "bytes=100-", {{206, true, false, true}}},
      // A plain GET (the size query) leaves the cut for the download after it.
      {"cut-once", "", {{200, true, true, false}}},
      {"cut-once", "bytes=100-", {{206, true, false, false}, {206, true, true, false}}},
      {"full-to-range", "bytes=100-", {{200, true, true, false}}},
      {"none", "", {{200, true, true, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " " + c.range);
    ASSERT_TRUE(service_.SetUpdateFault(name, c.fault));
    for (const Sent& expected : c.answers) {
      RawAnswer answer = RawGet(service_, target, c.range);
      const bool ranged = expected.status == 206;
      // A 206 answer starts at offset 100, so the 300003 bytes of "brelo" give 299903.
      const std::string full = ranged ? bytes.substr(100) : bytes;
      EXPECT_EQ(answer.status, expected.status);
      // Every fault ends the connection itself; none leaves the reader waiting for its time limit.
      EXPECT_FALSE(answer.timedOut);
      EXPECT_EQ(answer.ContentLength(),
                expected.announced ? std::optional<long long>(full.size()) : std::optional<long long>());
      EXPECT_EQ(answer.reset, expected.reset);
      if (expected.whole) {
        EXPECT_EQ(answer.body, full);
      } else {
        EXPECT_LT(answer.body.size(), full.size());
        EXPECT_EQ(answer.body, full.substr(0, answer.body.size()));
      }
    }
  }
  // A fault names one file: the package and the other files are sent whole.
  ASSERT_TRUE(service_.SetUpdateFault(name, "reset"));
  RawAnswer other = RawGet(service_, "/brelo/files/config/address.db");
  EXPECT_EQ(other.body, source.files.at("config/address.db"));
  // On the package, the first ranged download is cut and the one after it comes whole.
  ASSERT_TRUE(service_.SetUpdateFault(source.package.filename().string(), "cut-once"));
  const std::string packageTarget = "/brelo/package/" + source.package.filename().string();
  EXPECT_LT(RawGet(service_, packageTarget, "bytes=0-").body.size(), fs::file_size(source.package));
  EXPECT_EQ(RawGet(service_, packageTarget, "bytes=0-").body, testenv::ReadFile(source.package.string()));
  // An unknown kind is refused.
  EXPECT_FALSE(service_.SetUpdateFault(name, "slow"));
}

TEST_F(UpdateHost, PathsThatLeaveTheReleaseAreNotServed) {
  const ReleaseSource source = MakeSource(testenv::MakeTempDir("paths"));
  ASSERT_EQ(Publish({"--from", source.folder.string(), "--version", "2.0.1.0", "--full", source.package.string()}), 0);
  const std::string package = source.package.filename().string();
  // A served file first, so the 404s below come from the paths and not from a missing release.
  ASSERT_EQ(RawGet(service_, "/brelo/files/config/address.db").status, 200);
  // Targets are not normalized: even paths that would resolve inside the release, such as
  // "config/../config/address.db", "./brelo" or "//brelo", get 404, as do encoded dots and
  // slashes, folders, the left-out file, a NUL, and crossings between files and package.
  for (const std::string& target : std::vector<std::string>{
           "/brelo/files/../current.json",
           "/brelo/files/../../standin.db",
           "/brelo/files/%2e%2e/current.json",
           "/brelo/files/config%2F..%2F..%2Fcurrent.json",
           "/brelo/files/config/../config/address.db",
           "/brelo/files/./brelo",
           "/brelo/files//brelo",
           "/brelo/files/",
           "/brelo/files/config",
           "/brelo/files/.cache/left-out",
           "/brelo/files/brelo/",
           "/brelo/files/%00brelo",
           "/brelo/package/../files/brelo",
           "/brelo/package/" + package + "/x",
           "/brelo/package/brelo",
           "/brelo/files/" + package,
           "/brelo/filesbrelo",
       }) {
    SCOPED_TRACE(target);
    EXPECT_EQ(RawGet(service_, target).status, 404);
  }
}

TEST_F(UpdateHost, APublishedReleaseReplacesThePreviousWhileTheServerRuns) {
  const std::string root = testenv::MakeTempDir("replace");
  // The first release serves "address one"; the second, tagged "two", drops empty.txt and adds
  // new/added.txt.
  const ReleaseSource first = MakeSource(root + "/first", "one");
  ASSERT_EQ(Publish({"--from", first.folder.string(), "--version", "2.0.1.0"}), 0);
  ASSERT_EQ(Fetched(service_, "/brelo/files/config/address.db"), "address one");

  ReleaseSource second = MakeSource(root + "/second", "two");
  fs::remove(second.folder / "empty.txt");
  Write(second.folder / "new/added.txt", "added");
  // Published while the same server keeps running; the answers that follow must already come from
  // the new release.
  ASSERT_EQ(Publish({"--from", second.folder.string(), "--version", "2.0.2.0", "--lowest", "2.0.1.0"}), 0);
  const std::string description = Document(service_, kDescriptionPath);
  EXPECT_EQ(Attribute(description, "Header", "Version"), "2.0.2.0");
  EXPECT_EQ(Attribute(description, "Header", "LowestVersion"), "2.0.1.0");
  const std::map<std::string, ListedFile> listed = ListedFiles(Document(service_, kFileListPath));
  ASSERT_EQ(listed.count("Brelo\\config\\address.db"), 1u);
  EXPECT_EQ(listed.at("Brelo\\config\\address.db").md5, win::Md5Hex("address two"));
  EXPECT_EQ(listed.count("Brelo\\empty.txt"), 0u);
  EXPECT_EQ(listed.count("Brelo\\new\\added.txt"), 1u);
  EXPECT_EQ(Fetched(service_, "/brelo/files/config/address.db"), "address two");
  EXPECT_EQ(Fetched(service_, "/brelo/files/new/added.txt"), "added");
  // A file the new release no longer has is not served from the old one.
  EXPECT_EQ(Fetched(service_, "/brelo/files/empty.txt"), "<status 404>");

  // The copies of releases before the one replaced are dropped.
  ASSERT_EQ(Publish({"--from", first.folder.string(), "--version", "2.0.3.0"}), 0);
  int copies = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(service_.dataFolder() + "/update")) {
    copies += entry.is_directory() ? 1 : 0;
  }
  // Two copies remain, the current release and the one it replaced; the first copy is gone.
  EXPECT_EQ(copies, 2);
  // Publishing the first folder again serves its content anew.
  EXPECT_EQ(Fetched(service_, "/brelo/files/config/address.db"), "address one");
}

}  // namespace
