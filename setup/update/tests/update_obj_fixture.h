// The worker's test bench: a temporary install folder ".../Brelo" named by
// the uninstall entry, a local server that the brand's update host points
// at (description, file list, files, package; ranges answered), a window
// that collects 1126 and 1127, and the stamped stand-ins for `brelo`.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/tests/local_servers.h"
#include "platform/win/md5.h"
#include "platform/win/message.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "platform/win/version_stamp.h"
#include "setup/update/update_check.h"
#include "setup/update/update_obj.h"
#include "setup/update/update_paths.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace update::testing {

inline constexpr char kHost[] = "http://update.brelo.example";
inline constexpr char kOldVersion[] = "2.0.0.9";
inline constexpr char kNewVersion[] = "2.0.1.0";

struct Request {
  std::string path;
  std::string range;  // the Range header, empty when none
  int status = 0;
};

struct Message {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Message&) const = default;
};

inline void PrintTo(const Message& m, std::ostream* os) {
  *os << "{" << m.msg << ", " << m.wParam << ", " << m.lParam << "}";
}

// A Size attribute left out of the list.
inline constexpr char kNoSize[] = "<no Size>";

// One file of a release: its name in the list, its bytes, and what the list
// says of it (its MD5 and length unless given).
struct Published {
  std::string name;  // "Brelo\a\b"
  std::string bytes;
  std::string listedMd5 = {};
  std::string listedSize = {};  // the Size attribute's text; kNoSize leaves it out
};

// Text for an XML attribute; control characters as character references,
// which a reader gives back as they were (a raw one it would turn into a
// blank).
inline std::string XmlAttributeText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else if (byte < 0x20 || byte == 0x7f) out += "&#" + std::to_string(byte) + ";";
    else out += c;
  }
  return out;
}

class UpdateObjFixture : public ::testing::Test {
 protected:
  UpdateObjFixture() {
    auto serve = [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      if (const auto special = handlers_.find(request.path); special != handlers_.end()) {
        special->second(request, response);
        return;
      }
      const auto found = content_.find(request.path);
      if (found == content_.end()) {
        response.status = 404;
        return;
      }
      // Past the end (and any range of an empty file) is unsatisfiable; the
      // server library would answer those with a broken 206.
      const std::string range = request.get_header_value("Range");
      if (range.rfind("bytes=", 0) == 0 && std::stoll(range.substr(6)) >= static_cast<long long>(found->second.size())) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(found->second.size()));
        return;
      }
      response.set_content(found->second, "application/octet-stream");
    };
    server_.server().Get(R"(/brelo/.*)", serve);
    server_.server().set_logger([this](const httplib::Request& request, const httplib::Response& response) {
      std::lock_guard lock(mutex_);
      requests_.push_back({request.path, request.get_header_value("Range"), response.status});
    });
    server_.Start();
  }

  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load(CProjectModuleController::kUpdaterResourceId));
    root_ = testenv::MakeTempDir("tree");
    // A work folder of the test's own.
    setenv("XDG_CACHE_HOME", testenv::MakeTempDir("cache").c_str(), 1);
    install_ = root_ + "/Brelo";
    std::filesystem::create_directories(install_);
    std::filesystem::copy_file(testenv::BuildPath(STUB_OLD), install_ + "/brelo");
    const std::string key = UninstallKeyPath(Brand().projectname);
    ASSERT_EQ(win::RegSetText(key, "DisplayName", Brand().brandname), win::RegStatus::kOk);
    ASSERT_EQ(win::RegSetText(key, "InstallPath", install_), win::RegStatus::kOk);
    stubLog_ = root_ + "/started.txt";
    setenv("UPDATE_OBJ_STUB_LOG", stubLog_.c_str(), 1);
    win::WindowDesc desc;
    desc.className = "UpdateObjTestSink";
    window_ = win::CreateMessageWindow(desc, [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
      if (msg == ZUpdateObj::kMsgProgress || msg == ZUpdateObj::kMsgFinished) messages_.push_back({msg, w, l});
      return 0;
    });
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    win::DestroyWindow(window_);
    unsetenv("UPDATE_OBJ_STUB_LOG");
  }

  static CProjectModuleController& Brand() { return *CProjectModuleController::GetInstance(); }
  static std::string OldStub() { return testenv::ReadFile(testenv::BuildPath(STUB_OLD)); }
  static std::string NewStub() { return testenv::ReadFile(testenv::BuildPath(STUB_NEW)); }

  void Serve(const std::string& path, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    content_[path] = bytes;
  }
  // A hostile or broken host's own answer for the path, in place of the
  // published bytes; called under the fixture's lock.
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  void Answer(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    if (handler) {
      handlers_[path] = std::move(handler);
    } else {
      handlers_.erase(path);
    }
  }


  // "http://update.brelo.example/brelo/files/<path below the install folder>".
  static std::string FileUrl(const std::string& name) {
    std::string below = name.substr(name.find('\\') + 1);
    for (char& c : below) {
      if (c == '\\') c = '/';
    }
    return std::string(kHost) + "/brelo/files/" + below;
  }

  void Publish(const std::vector<Published>& files) {
    std::string list = "<FileList>";
    for (const Published& file : files) {
      const std::string url = FileUrl(file.name);
      const std::string md5 = file.listedMd5.empty() ? win::Md5Hex(file.bytes) : file.listedMd5;
      const std::string size = file.listedSize.empty() ? std::to_string(file.bytes.size()) : file.listedSize;
      list += "<File FullPathName=\"" + XmlAttributeText(file.name) + "\" MD5=\"" + md5 + "\" DownUrl=\"" +
              XmlAttributeText(url) + "\"" + (size == kNoSize ? "" : " Size=\"" + XmlAttributeText(size) + "\"") + "/>";
      Serve(url.substr(std::strlen(kHost)), file.bytes);
    }
    Serve("/brelo/filelist.xml", list + "</FileList>");
  }

  void Describe(const std::string& lowest, const std::string& type, const std::string& packageUrl = "",
                long packageSize = 0) {
    Serve("/brelo/updatedesc.xml", Description(lowest, type, packageUrl, packageSize));
  }
  static sUpdateInfo Info(const std::string& type, const std::string& packageUrl = "", long packageSize = 0) {
    sUpdateInfo info;
    EXPECT_EQ(ParseUpdateDescription(Description(kNewVersion, type, packageUrl, packageSize), info), 1);
    return info;
  }
  static std::string Description(const std::string& lowest, const std::string& type, const std::string& packageUrl,
                                 long packageSize) {
    return "<UpdateInfo><Header Version=\"" + std::string(kNewVersion) + "\" LowestVersion=\"" + lowest +
           "\" UpdateType=\"" + type + "\"/><SetupPackURL URL=\"" + packageUrl + "\" Size=\"" +
           std::to_string(packageSize) +
           "\"/><UpdateDescribeList><Describe Value=\"新版本\"/></UpdateDescribeList></UpdateInfo>";
  }

  std::vector<Request> Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<Request> RequestsFor(const std::string& path) {
    std::vector<Request> out;
    for (const Request& r : Requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }
  // The requests for a file's bytes (each download asks its size first).
  std::vector<Request> Fetches(const std::string& path) {
    std::vector<Request> out;
    for (const Request& r : RequestsFor(path)) {
      if (!r.range.empty()) out.push_back(r);
    }
    return out;
  }
  void ForgetRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

  // Starts the worker and waits for its 1127.
  void RunWorker(ZUpdateObj& worker) {
    worker.Start(window_);
    ASSERT_TRUE(win::PumpMessagesUntil(
        [&] { return !messages_.empty() && messages_.back().msg == ZUpdateObj::kMsgFinished; }, 30000))
        << "no 1127";
  }

  std::string P(const std::string& below) const { return install_ + "/" + below; }
  static bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
  }
  static mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }
  static std::string UpdateLog() { return testenv::ReadFile(GetMyDocumentsPath() + "/" + kUpdateLogName); }
  // Names below a folder that end in "temp" or the backup suffix.
  static std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string name = entry.path().string();
      if (name.ends_with("temp") || name.ends_with(".updbak")) out.push_back(name);
    }
    return out;
  }
  // Lines the stand-ins wrote, waiting up to a few seconds for count of them.
  std::vector<std::string> StartedPrograms(size_t count) {
    win::PumpMessagesUntil(
        [&] {
          const std::string text = testenv::ReadFile(stubLog_);
          return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= count;
        },
        count == 0 ? 300 : 10000);
    std::vector<std::string> lines;
    std::string line;
    for (const char c : testenv::ReadFile(stubLog_)) {
      if (c == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    return lines;
  }

  // What the server's thread uses goes before the server, which joins that
  // thread when it goes.
  std::mutex mutex_;
  std::map<std::string, std::string> content_;
  std::map<std::string, Handler> handlers_;
  std::vector<Request> requests_;
  http::testing::LocalHttpServer server_;
  http::testing::ScopedEnv address_{"BRELO_SERVICE_ADDRESS", "127.0.0.1:" + std::to_string(server_.port())};
  std::string root_;
  std::string install_;
  std::string stubLog_;
  HWND window_ = nullptr;
  std::vector<Message> messages_;
};

}  // namespace update::testing
