// Throughput of the HTTP transport over loopback: small service answers (the
// cost of one request with its own connection) and large downloads (the cost
// of writing through the temporary file with progress).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/http/http_connect.h"
#include "platform/http/http_post_request.h"
#include "platform/http/tests/local_servers.h"

namespace {

using http::testing::LocalHttpServer;

// 8 MiB (8388608 bytes) per download; SetBytesProcessed reports this amount once per iteration.
constexpr size_t kDownloadSize = 8u << 20;

// Set by main before any benchmark runs; Server() dereferences it without a check.
LocalHttpServer* gServer = nullptr;

LocalHttpServer& Server() { return *gServer; }

// GET and POST on "/answer" return short JSON bodies; "/big.bin" returns the full kDownloadSize
// pattern in one body.
void AddRoutes(httplib::Server& server) {
  server.Get("/answer", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ret":0,"errcode":0,"msg":"success","data":[]})", "application/json");
  });
  server.Post("/answer", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ret":0,"errcode":0,"msg":"success"})", "application/json");
  });
  server.Get("/big.bin", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(http::testing::PatternBytes(kDownloadSize), "application/octet-stream");
  });
}

// A new CHttpConnect in every iteration, released through HttpInterfacePtr, so each sample
// includes making the object and its own connection.
void BM_GetSmallAnswer(benchmark::State& state) {
  std::string url = Server().Url("/answer");
  for (auto _ : state) {
    http::HttpInterfacePtr connect(new http::CHttpConnect);
    benchmark::DoNotOptimize(connect->RequestA(url, http::kMethodGet, "", ""));
  }
}
BENCHMARK(BM_GetSmallAnswer);

// Sends a JSON body with a Content-Type line, as the web service client does.
void BM_PostSmallAnswer(benchmark::State& state) {
  std::string url = Server().Url("/answer");
  for (auto _ : state) {
    http::HttpPostRequest request(url);
    request.SetAdditionalRequestHeaders("Content-Type:application/json");
    request.SetRequestData(R"({"classId":1,"workId":2})");
    benchmark::DoNotOptimize(request.Send());
  }
}
BENCHMARK(BM_PostSmallAnswer);

// mkdtemp replaces the XXXXXX in place. Every iteration downloads to the same path, so each Commit
// renames over the file the previous one left.
void BM_DownloadFile(benchmark::State& state) {
  char folder[] = "/tmp/brelo-http-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("cannot make a folder");
    return;
  }
  std::string path = std::string(folder) + "/big.bin";
  std::string url = Server().Url("/big.bin");
  for (auto _ : state) {
    http::CHttpConnect connect;
    if (!connect.DownloadFile(url, path)) state.SkipWithError("download failed");
  }
  // Bytes per iteration times the iteration count gives the throughput shown; an iteration skipped
  // with an error still counts.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDownloadSize));
  std::error_code ec;
  // Failure to remove the folder is ignored.
  std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_DownloadFile)->Unit(benchmark::kMillisecond);

}  // namespace

// The server lives for the whole run and stops before the process ends.
int main(int argc, char** argv) {
  // Flags are parsed before the server starts; the server lives on main's stack until the
  // benchmarks have finished.
  benchmark::Initialize(&argc, argv);
  LocalHttpServer server;
  AddRoutes(server.server());
  server.Start();
  gServer = &server;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
