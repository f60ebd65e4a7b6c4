// A download-task library of the tests' making. The environment variable
// NAVCORE_TEST_FETCHTASK steers it: "accept" takes every download into
// $HOME/<suggested name> with the flag set, "refuse" refuses it, "none"
// makes CreateObject fail. Each call appends "url|total" to
// $HOME/fetchtask.calls, so tests see what the handler passed.
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include "browser/components/public/idownload_task.h"

namespace {

std::string Mode() {
  const char* mode = std::getenv("NAVCORE_TEST_FETCHTASK");
  return mode ? mode : "accept";
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return home ? home : "/tmp";
}

class FakeTask final : public Dorvik::IDownloadTask {
 public:
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID, void** object) override {
    if (object) *object = nullptr;
    return Dorvik::E_NOINTERFACE;
  }
  long AddRef() override { return ++m_count; }
  long Release() override {
    long left = --m_count;
    if (left == 0) {
      std::ofstream(Home() + "/fetchtask.calls", std::ios::app) << "released\n";
      delete this;
    }
    return left;
  }
  bool StartDownload(HWND, const std::string& url, std::string& savePath, std::string suggestedName, bool& flag,
                     std::int32_t totalBytes) override {
    std::ofstream(Home() + "/fetchtask.calls", std::ios::app) << url << "|" << totalBytes << "\n";
    if (Mode() != "accept") return false;
    savePath = Home() + "/" + suggestedName;
    flag = true;
    return true;
  }

 private:
  ~FakeTask() = default;
  std::atomic<long> m_count{1};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!iid || !object) return Dorvik::E_INVALIDARG;
  if (!(*iid == IID_IDownloadTask) || Mode() == "none") return Dorvik::E_NOINTERFACE;
  *object = static_cast<Dorvik::IDownloadTask*>(new FakeTask());
  return Dorvik::S_OK;
}
