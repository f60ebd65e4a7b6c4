// The blocking downloader against servers on 127.0.0.1: what each kind of
// answer gives, that a failure leaves the old file and no temporary file,
// and that a download cut short is not resumed by the next one.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/http/tests/local_servers.h"
#include "platform/transferd/syn_down_obj.h"
#include "testing/test_env.h"

namespace {

using http::testing::LocalHttpServer;
using http::testing::PatternBytes;

const std::string kOldContent = "the file as it was";

// One row of the table. It holds a label, a function that builds the address once the server has
// started (so it can use the server's port), the third argument for DownUrl, and the code DownUrl
// must return.
struct DownCase {
  const char* what;
  std::function<std::string(LocalHttpServer&)> url;  // the address to fetch
  // Passed unchanged as DownUrl's third argument. Every row uses 0 except the one that expects
  // kBadArgument for 1.
  int flag;
  ISynDownObj::errCode expected;
};

class SynDownTable : public ::testing::TestWithParam<DownCase> {};

// For each row the test starts a fresh server and folder, writes the old file, then calls DownUrl
// once. On success the file must equal the body. On failure it must still hold kOldContent and the
// error detail must be non-empty. In both cases target.bin must be the only entry left in the
// folder, so no temporary file may remain beside it.
TEST_P(SynDownTable, AnswersAndKeepsTheOldFileOnFailure) {
  const DownCase& c = GetParam();
  // Made before the server, so it outlives the server's threads.
  const std::string body = PatternBytes(300000);
  LocalHttpServer server;
  server.server().Get("/file.bin", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/octet-stream");
  });
  // The redirect row expects the same body as a direct fetch of /file.bin, so DownUrl has to
  // follow the redirect to succeed.
  server.server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/file.bin");
  });
  // This route answers 500 with a body. Because the row expects kHttpStatus and the old content,
  // the error page must never be written into the target.
  server.server().Get("/broken", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content("server error page", "text/plain");
  });
  server.Start();

  // Each row gets its own fresh folder, so FolderEntries sees only the files this row produced.
  std::string folder = testenv::MakeTempDir("down");
  std::string path = folder + "/target.bin";
  testenv::WriteFile(path, kOldContent);

  ISynDownObj down;
  EXPECT_EQ(down.DownUrl(c.url(server), path, c.flag), c.expected) << c.what << ": " << down.GetErrorDetail();
  if (c.expected == ISynDownObj::kOk) {
    EXPECT_EQ(testenv::ReadFile(path), body) << c.what;
  } else {
    EXPECT_EQ(testenv::ReadFile(path), kOldContent) << c.what;
    EXPECT_FALSE(down.GetErrorDetail().empty()) << c.what;
  }
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"target.bin"}) << c.what;
}

// gtest finds this by argument-dependent lookup and prints a row's label instead of its raw bytes
// when a case fails.
void PrintTo(const DownCase& c, std::ostream* os) { *os << c.what; }

// There are eight rows. The refused row fetches from UnusedPortUrl, so the server is never
// contacted. The malformed address has a space in its host. The last row fetches a valid file yet
// must still fail and keep the old content, because its flag is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynDownTable,
    ::testing::Values(
        DownCase{"a whole file replaces the old one", [](LocalHttpServer& s) { return s.Url("/file.bin"); }, 0,
                 ISynDownObj::kOk},
        DownCase{"a redirect is followed", [](LocalHttpServer& s) { return s.Url("/moved"); }, 0, ISynDownObj::kOk},
        DownCase{"404", [](LocalHttpServer& s) { return s.Url("/missing"); }, 0, ISynDownObj::kHttpStatus},
        DownCase{"500 with an error page", [](LocalHttpServer& s) { return s.Url("/broken"); }, 0,
                 ISynDownObj::kHttpStatus},
        DownCase{"connection refused", [](LocalHttpServer&) { return http::testing::UnusedPortUrl("/file.bin"); },
                 0, ISynDownObj::kNetwork},
        DownCase{"malformed address", [](LocalHttpServer&) { return std::string("http://bad host/x"); }, 0,
                 ISynDownObj::kBadArgument},
        DownCase{"empty address", [](LocalHttpServer&) { return std::string(); }, 0, ISynDownObj::kBadArgument},
        DownCase{"a flag other than 0", [](LocalHttpServer& s) { return s.Url("/file.bin"); }, 1,
                 ISynDownObj::kBadArgument}));

// The path is two folders below the temp folder, and neither exists yet, so DownUrl has to create
// them before it can write a.txt. An empty path is then refused with kBadArgument.
TEST(SynDown, AMissingFolderIsMadeAndAnEmptyPathRefused) {
  LocalHttpServer server;
  server.server().Get("/a", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("abc", "text/plain");
  });
  server.Start();
  std::string path = testenv::MakeTempDir("down") + "/deeper/still/a.txt";
  ISynDownObj down;
  EXPECT_EQ(down.DownUrl(server.Url("/a"), path, 0), ISynDownObj::kOk);
  EXPECT_EQ(testenv::ReadFile(path), "abc");
  EXPECT_EQ(down.DownUrl(server.Url("/a"), "", 0), ISynDownObj::kBadArgument);
}

// A body cut short fails and leaves nothing; the next download asks for the
// whole file again (no Range) and gets all of it.
TEST(SynDown, ADownloadCutShortIsNotResumed) {
  const std::string whole = PatternBytes(50000);
  // These counters are atomic because the handler runs on the server's threads, not on the test
  // thread.
  std::atomic<int> requests{0};
  std::atomic<bool> sawRange{false};
  LocalHttpServer server;
  server.server().Get("/big.bin", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.has_header("Range")) sawRange = true;
    // fetch_add returns the previous value, so only the first request, with value 0, is cut short.
    bool cut = requests.fetch_add(1) == 0;
    response.set_content_provider(whole.size(), "application/octet-stream",
                                  [&whole, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                    // Pieces go out at offsets 0 and 10000. At offset 20000 the
                                    // first request returns false, so the client has 20000 of the
                                    // 50000 bytes when the connection drops.
                                    if (cut && offset >= 20000) return false;  // drop the connection
                                    // This caps the last piece to the bytes that remain. With
                                    // 50000 bytes the piece at offset 40000 is exactly 10000 long.
                                    size_t piece = std::min<size_t>(10000, whole.size() - offset);
                                    sink.write(whole.data() + offset, piece);
                                    return true;
                                  });
  });
  server.Start();
  std::string folder = testenv::MakeTempDir("down");
  std::string path = folder + "/big.bin";

  ISynDownObj down;
  EXPECT_EQ(down.DownUrl(server.Url("/big.bin"), path, 0), ISynDownObj::kNetwork);
  // No old file was written here, so an empty folder shows that the partial body was removed and
  // nothing was kept to resume from.
  EXPECT_TRUE(testenv::FolderEntries(folder).empty());
  EXPECT_EQ(down.DownUrl(server.Url("/big.bin"), path, 0), ISynDownObj::kOk);
  EXPECT_EQ(testenv::ReadFile(path), whole);
  // Two requests in total means the failed call made one attempt and the next call made one more.
  EXPECT_EQ(requests.load(), 2);
  EXPECT_FALSE(sawRange.load());
}

}  // namespace
