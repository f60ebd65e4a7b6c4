// A 130 MB file from a server on 127.0.0.1: the updater's download task
// (size query, range request, 1 MiB blocks with progress) against transferd's
// DownloadToFile (one request into a temporary file renamed into place).
// Each run downloads once; the median of the repetitions is what counts,
// and the task should stay within 1.1 times DownloadToFile.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/http/tests/local_servers.h"
#include "platform/transferd/curl_fetch.h"
#include "setup/update/download_task.h"

namespace {

constexpr std::size_t kFileSize = 130u * 1000 * 1000;

http::testing::LocalHttpServer* gServer = nullptr;
const std::string* gBody = nullptr;
std::string gFolder;

class CountingNotify : public ZDownLoadNotify {
 public:
  void OnDownLoadProgress(std::int64_t, std::int64_t done, std::int64_t) override { last = done; }
  void OnDownLoadFinish(std::int64_t) override {}
  void OnDownLoadFail(std::int64_t) override {}
  std::int64_t last = 0;
};

// Streams from one buffer, so the server copies no more for one client
// than for the other; a Range is answered by the server's own rules.
void AddRoutes(httplib::Server& server) {
  server.Get("/package.bin", [](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(kFileSize, "application/octet-stream",
                                  [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                    std::size_t piece = std::min<std::size_t>(length, 1u << 20);
                                    sink.write(gBody->data() + offset, piece);
                                    return true;
                                  });
  });
}

void BM_DownLoadTask(benchmark::State& state) {
  std::string path = gFolder + "/task.bin";
  std::string url = gServer->Url("/package.bin");
  for (auto _ : state) {
    update::ZDownLoadTask task;
    CountingNotify notify;
    task.SetNotify(&notify);
    if (task.Download(url, path, false) != update::ZDownLoadTask::kOk ||
        task.done() != static_cast<std::int64_t>(kFileSize) || notify.last != task.done()) {
      state.SkipWithError("the download task failed");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownLoadTask)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_DownloadToFile(benchmark::State& state) {
  std::string path = gFolder + "/transferd.bin";
  std::string url = gServer->Url("/package.bin");
  for (auto _ : state) {
    std::string detail;
    if (transferd::DownloadToFile(url, path, nullptr, {}, &detail) != transferd::FetchError::kNone) {
      state.SkipWithError(("DownloadToFile failed: " + detail).c_str());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownloadToFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string body = http::testing::PatternBytes(kFileSize);
  gBody = &body;
  char folder[] = "/tmp/brelo-download-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  gFolder = folder;
  {
    http::testing::LocalHttpServer server;
    AddRoutes(server.server());
    server.Start();
    gServer = &server;
    benchmark::RunSpecifiedBenchmarks();
    gServer = nullptr;
  }
  benchmark::Shutdown();
  std::error_code error;
  std::filesystem::remove_all(gFolder, error);
  return 0;
}
