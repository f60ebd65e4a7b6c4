// Template learning from generated blank cards, through the built
// libmarksight.so as a card-preparation tool loads it: what is handed out,
// what is stored and under which id, what the card query then serves; the
// guard around the analysis; and the "mattmp" window on a private X server,
// driven by a separate program that waits for a key.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <json/json.h>
#include <openssl/evp.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/toolkit/testing/artifacts.h"
#include "testing/test_env.h"
#include "vezezevora/card_database.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/marksight.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/text_exception.h"
#include "vezezevora/tests/cardgen/template_card.h"
#include "vezezevora/tests/marksight_test_support.h"
#include "vezezevora/tests/private_x_server.h"
#include "vezezevora/vezezevora_h.h"
#include "testing/tree_paths.h"

extern char** environ;

namespace {

// The library the build made, found at run time.
const std::string& BuiltLibraryFile() {
  static const std::string path = testenv::BuildPath(MARKSIGHT_LIBRARY_PATH);
  return path;
}


using marksight_test::ScopedWorkingDirectory;
using Clock = std::chrono::steady_clock;

constexpr const char* kEmptyTemplateJson =
    "{\"lwidth\":0,\"toprspan\":0,\"btrspan\":0,\"verbar\":[0,0,0,0],\"topbox\":[0,0,0,0],"
    "\"btbox\":[0,0,0,0],\"toplines\":[],\"btlines\":[],\"anchor\":[0,0,0,0]}";

// The PNG bytes of a generated blank card and what a learner should find.
struct BlankCard {
  std::string bytes;
  cardgen::TemplateCardTruth truth;
};

BlankCard MakeBlankCard(const cardgen::TemplateCardRequest& request = {}) {
  std::string error;
  std::optional<cardgen::TemplateCard> card = cardgen::GenerateTemplateCard(request, &error);
  if (!card) throw std::runtime_error("card generator: " + error);
  return {marksight_test::EncodeImage(".png", card->image), card->truth};
}

std::string WriteBlankCard(const BlankCard& card) {
  const std::string path = testenv::MakeTempDir("card") + "/blank.png";
  testenv::WriteFile(path, card.bytes);
  return path;
}

// The template id worked out here, independently of the library's digest.
std::string UpperMd5(const std::string& bytes) {
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), sum, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[sum[i] >> 4];
    hex += kHex[sum[i] & 0x0f];
  }
  return hex;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    ADD_FAILURE() << "not JSON: " << text;
  }
  return value;
}

std::string QueryResult(const std::string& templateJson) {
  return "{\"ret\":0,\"msg\":\"\",\"data\":{\"filedetail\":" + templateJson + "}}";
}

int StoredRows(const std::string& db) {
  SQLite::Database database(db, SQLite::OPEN_READONLY);
  return database.execAndGet("SELECT count(*) FROM tb_vezezevora_json").getInt();
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The numbers the main program relies on, and enough of the rest to show
// that the JSON is the learnt template of this card: the generator's truth.
void ExpectTemplateOfCard(const std::string& json, const cardgen::TemplateCardTruth& truth) {
  const Json::Value learnt = ParseJson(json);
  ASSERT_TRUE(learnt.isObject()) << json;
  EXPECT_EQ(learnt["lwidth"].asInt(), truth.lwidth);
  EXPECT_EQ(learnt["toprspan"].asInt(), truth.toprspan);
  EXPECT_EQ(learnt["btrspan"].asInt(), truth.btrspan);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(learnt["anchor"][i].asInt(), truth.anchor[i]) << "anchor " << i;
    EXPECT_EQ(learnt["topbox"][i].asInt(), truth.topbox[i]) << "topbox " << i;
  }
  size_t topSegments = 0;
  for (const auto& line : truth.toplines) topSegments += line.size();
  EXPECT_EQ(learnt["toplines"].size(), topSegments);
}

// libmarksight.so, loaded as the tools that learn templates load it.
class MarksightLearning : public testing::Test {
 protected:
  void SetUp() override {
    handle_ = dlopen(BuiltLibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    create_ = reinterpret_cast<CVezezeVoraI* (*)()>(dlsym(handle_, "CreateAnswerCdObject"));
    ASSERT_NE(create_, nullptr);
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }
  std::unique_ptr<CVezezeVoraI> NewObject() { return std::unique_ptr<CVezezeVoraI>(create_()); }

  void* handle_ = nullptr;
  CVezezeVoraI* (*create_)() = nullptr;
};

TEST_F(MarksightLearning, LearntTemplateIsStoredUnderTheFileDigestAndServedByTheQuery) {
  const BlankCard card = MakeBlankCard();
  const std::string path = WriteBlankCard(card);
  ScopedWorkingDirectory cwd;  // the default database lands here
  std::unique_ptr<CVezezeVoraI> object = NewObject();
  std::string json;
  ASSERT_EQ(object->LearnTemplate(path.c_str(), &json, true), kResultOk);
  ExpectTemplateOfCard(json, card.truth);

  ASSERT_TRUE(Exists(cwd.path() + "/mksd.db"));
  EXPECT_EQ(StoredRows(cwd.path() + "/mksd.db"), 1);
  const std::string id = UpperMd5(card.bytes);
  std::string answer;
  EXPECT_EQ(object->QueryCard(nullptr, Lower(id).c_str(), &answer), kResultOk);
  EXPECT_EQ(answer, QueryResult(json));
  // What the main program checks before it takes a template as a card.
  const Json::Value detail = ParseJson(answer)["data"]["filedetail"];
  for (const char* member : {"toprspan", "toplines", "topbox"}) EXPECT_TRUE(detail.isMember(member)) << member;
}

TEST_F(MarksightLearning, LearningAgainReplacesTheStoredText) {
  const BlankCard card = MakeBlankCard();
  const std::string path = WriteBlankCard(card);
  const std::string db = testenv::MakeTempDir("db") + "/cards.db";
  const std::string id = UpperMd5(card.bytes);
  ASSERT_EQ(SaveTemplateJson(GetCardDbPath(db.c_str()), id, "{\"stale\":1}"), kResultOk);

  std::unique_ptr<CVezezeVoraI> object = NewObject();
  object->SetDbPath(db.c_str());
  for (int round = 0; round < 2; ++round) {
    std::string json;
    ASSERT_EQ(object->LearnTemplate(path.c_str(), &json, true), kResultOk) << round;
    std::string answer;
    EXPECT_EQ(object->QueryCard(nullptr, id.c_str(), &answer), kResultOk);
    EXPECT_EQ(answer, QueryResult(json)) << round;
    EXPECT_EQ(StoredRows(db), 1) << round;
  }
}

TEST_F(MarksightLearning, WithoutSaveNothingIsStored) {
  const BlankCard card = MakeBlankCard();
  const std::string path = WriteBlankCard(card);
  ScopedWorkingDirectory cwd;
  const std::string db = testenv::MakeTempDir("db") + "/cards.db";
  for (const std::string& dbPath : {std::string(), db}) {
    std::unique_ptr<CVezezeVoraI> object = NewObject();
    object->SetDbPath(dbPath.c_str());
    std::string json;
    EXPECT_EQ(object->LearnTemplateNoSave(path.c_str(), &json), kResultOk);
    ExpectTemplateOfCard(json, card.truth);
    EXPECT_EQ(object->AnalyzeTemplate(path.c_str()), kResultOk);
    json = "untouched";
    EXPECT_EQ(object->LearnTemplate(path.c_str(), &json, false), kResultOk);
    EXPECT_NE(json, "untouched");
  }
  EXPECT_FALSE(Exists(db));
  EXPECT_EQ(testenv::FolderEntries(cwd.path()), std::vector<std::string>{});
}

// A database path that cannot be written, even by root: a folder, or a file
// in a folder that does not exist. The template is learnt and handed out,
// but the operation reports that it was not stored.
TEST_F(MarksightLearning, StoreThatFailsIsAFailure) {
  const BlankCard card = MakeBlankCard();
  const std::string path = WriteBlankCard(card);
  const std::string folder = testenv::MakeTempDir("db");
  for (const std::string& db : {folder, folder + "/missing/cards.db"}) {
    std::unique_ptr<CVezezeVoraI> object = NewObject();
    object->SetDbPath(db.c_str());
    std::string json;
    EXPECT_EQ(object->LearnTemplate(path.c_str(), &json, true), kResultFailed) << db;
    ExpectTemplateOfCard(json, card.truth);
  }
  EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{});
}

TEST_F(MarksightLearning, AddressIsLearntLikeTheFileItServes) {
  const BlankCard card = MakeBlankCard();
  marksight_test::LoopbackServer server([&](const httplib::Request&, httplib::Response& response) {
    response.set_content(card.bytes, "image/png");
  });
  ScopedWorkingDirectory cwd;  // downloads and the default database land here
  std::unique_ptr<CVezezeVoraI> object = NewObject();
  std::string fromAddress;
  ASSERT_EQ(object->LearnTemplate((server.base() + "/cards/blank.png").c_str(), &fromAddress, true), kResultOk);
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/cards/blank.png"});
  std::string fromFile;
  ASSERT_EQ(object->LearnTemplateNoSave(WriteBlankCard(card).c_str(), &fromFile), kResultOk);
  EXPECT_EQ(fromAddress, fromFile);

  // Stored under the digest of the fetched bytes, and the fetched file is gone.
  std::string answer;
  EXPECT_EQ(object->QueryCard(nullptr, UpperMd5(card.bytes).c_str(), &answer), kResultOk);
  EXPECT_EQ(answer, QueryResult(fromAddress));
  EXPECT_EQ(testenv::FolderEntries(cwd.path() + "/0"), std::vector<std::string>{});
}

// A display that records the "mattmp" window and does something of the
// test's choosing while the analysis waits for the key.
class KeyWaitDisplay : public InspectionDisplay {
 public:
  explicit KeyWaitDisplay(std::function<void()> whileWaiting) : whileWaiting_(std::move(whileWaiting)) {}
  void Show(const std::string& window, const cv::Mat& image) override {
    windows.push_back(window);
    shown = image.clone();
  }
  int WaitKey() override {
    whileWaiting_();
    return ' ';
  }
  void CloseAll() override {}

  std::vector<std::string> windows;
  cv::Mat shown;

 private:
  std::function<void()> whileWaiting_;
};

class ScopedDisplay {
 public:
  explicit ScopedDisplay(std::shared_ptr<InspectionDisplay> display)
      : previous_(InstallInspectionDisplay(std::move(display))) {}
  ~ScopedDisplay() { InstallInspectionDisplay(previous_); }

 private:
  std::shared_ptr<InspectionDisplay> previous_;
};

// Whatever passes while the window waits ends the operation with the code
// of its kind, stores nothing, and hands out the template as far as it got.
TEST(LearnTemplateGuard, ExceptionsBecomeResultCodes) {
  const BlankCard card = MakeBlankCard();
  struct Case {
    std::string label;
    std::function<void(const std::string& image)> whileWaiting;
    int result;
    bool learnt;  // the analysis finished before the failure
  };
  const Case cases[] = {
      {"key pressed", [](const std::string&) {}, kResultOk, true},
      {"standard exception", [](const std::string&) { throw std::runtime_error("window"); }, kResultFailed, false},
      {"text exception", [](const std::string&) { throw TextException{"window"}; }, kResultOtherException, false},
      {"integer", [](const std::string&) { throw 7; }, kResultOtherException, false},
      // The digest cannot read the file any more: its text exception.
      {"file removed", [](const std::string& image) { unlink(image.c_str()); }, kResultOtherException, true},
  };
  for (const Case& c : cases) {
    const std::string image = WriteBlankCard(card);
    auto display = std::make_shared<KeyWaitDisplay>([&] { c.whileWaiting(image); });
    ScopedDisplay scoped(display);
    const std::string db = testenv::MakeTempDir("db") + "/cards.db";
    CVezezeVoraH object;
    object.SetDbPath(db.c_str());
    std::string json;
    EXPECT_EQ(object.LearnTemplate(image.c_str(), &json, true), c.result) << c.label;
    if (c.learnt) {
      ExpectTemplateOfCard(json, card.truth);
    } else {
      EXPECT_EQ(json, kEmptyTemplateJson) << c.label;
    }
    EXPECT_EQ(display->windows, std::vector<std::string>{"mattmp"}) << c.label;
    EXPECT_EQ(display->shown.rows, 800) << c.label;
    EXPECT_EQ(Exists(db), c.result == kResultOk) << c.label;
  }
}

// --- the "mattmp" window of a separate program on a private X server -----

// Runs a command-line tool on the test's display and returns its exit status
// (-1 when it could not be run); out receives what it printed.
int RunTool(const std::vector<std::string>& arguments, std::string* out = nullptr) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t got;
  while (spawned == 0 && (got = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  close(fds[0]);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ToolInstalled(const std::string& name) { return RunTool({"sh", "-c", "command -v " + name}) == 0; }

// The driver: started with its own environment, its output in files, ended
// by its pid if the test leaves it running.
class DriverProcess {
 public:
  DriverProcess(const std::vector<std::string>& arguments, const std::string& display, const std::string& folder)
      : outPath_(folder + "/out.txt"), errPath_(folder + "/err.txt") {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("MARKSIGHT_INSPECTION=", 0) == 0) continue;
      environment.push_back(text);
    }
    environment.push_back("DISPLAY=" + display);
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~DriverProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The exit status once the driver has ended, or nothing while it runs.
  std::optional<int> Ended() {
    if (pid_ <= 0) return exitStatus_;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitStatus_;
  }
  std::string out() const { return testenv::ReadFile(outPath_); }
  std::string err() const { return testenv::ReadFile(errPath_); }

 private:
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
  std::string outPath_;
  std::string errPath_;
};

// Polls condition until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// Where the shown image lies in the screenshot, when it is there pixel for
// pixel (up to a grey level or two of the window system's conversion).
std::optional<cv::Point> FindShownImage(const cv::Mat& screenshot, const cv::Mat& shown) {
  if (screenshot.empty() || screenshot.rows < shown.rows || screenshot.cols < shown.cols) return std::nullopt;
  cv::Mat grey;
  cv::cvtColor(screenshot, grey, cv::COLOR_BGR2GRAY);
  cv::Mat difference;
  cv::matchTemplate(grey, shown, difference, cv::TM_SQDIFF);
  double least = 0;
  cv::Point at;
  cv::minMaxLoc(difference, &least, nullptr, &at, nullptr);
  if (least / static_cast<double>(shown.total()) > 4.0) return std::nullopt;
  return at;
}

// DISPLAY for the tools this test runs, put back as it was afterwards.
class ScopedDisplayVariable {
 public:
  explicit ScopedDisplayVariable(const std::string& display) {
    if (const char* old = std::getenv("DISPLAY")) previous_ = old;
    setenv("DISPLAY", display.c_str(), 1);
  }
  ~ScopedDisplayVariable() {
    if (previous_) {
      setenv("DISPLAY", previous_->c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

 private:
  std::optional<std::string> previous_;
};

// The rectangle of `xdotool getwindowgeometry --shell` (X=, Y=, WIDTH=, HEIGHT= lines).
cv::Rect ShellGeometry(const std::string& text) {
  auto value = [&](const std::string& key) {
    const size_t at = text.find("\n" + key + "=");
    const size_t start = at == std::string::npos ? (text.rfind(key + "=", 0) == 0 ? 0 : std::string::npos) : at + 1;
    return start == std::string::npos ? -1 : std::atoi(text.c_str() + start + key.size() + 1);
  };
  return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

TEST(MattmpWindow, ShowsTheLearntTemplateOverTheCardUntilAKey) {
  for (const char* tool : {"xdotool", "import"}) {
    if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  marksight_test::PrivateXServer server("1600x1200x24");  // room for the window and its toolbar
  if (server.display().empty()) GTEST_SKIP() << "no X server could be started";
  const ScopedDisplayVariable display(server.display());  // for xdotool and import

  const BlankCard card = MakeBlankCard();
  const std::string folder = testenv::MakeTempDir("driver");
  const std::string image = WriteBlankCard(card);
  const std::string db = folder + "/cards.db";

  // The image the window should show, as this process's copy of the library
  // hands it to its display.
  auto recorder = std::make_shared<KeyWaitDisplay>([] {});
  std::string expectedJson;
  {
    ScopedDisplay scoped(recorder);
    CVezezeVoraH object;
    ASSERT_EQ(object.LearnTemplateNoSave(image.c_str(), &expectedJson), kResultOk);
  }
  ASSERT_EQ(recorder->shown.rows, 800);
  ASSERT_GT(cv::countNonZero(recorder->shown == 127), 0) << "the preview drew no marks";

  DriverProcess driver({testenv::ExecutableDir() + "/learn_template_driver", BuiltLibraryFile().c_str(), image, db},
                       server.display(), folder);
  ASSERT_TRUE(driver.started());

  std::string window;
  const bool appeared = WaitFor(
      [&] {
        std::string found;
        if (RunTool({"xdotool", "search", "--onlyvisible", "--name", "^mattmp$"}, &found) == 0 && !found.empty()) {
          window = found.substr(0, found.find('\n'));
        }
        return !window.empty() || driver.Ended().has_value();
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(appeared && !window.empty()) << "no window \"mattmp\"; driver: " << driver.err();

  // The window is there before Qt has painted it: take screenshots until
  // the card appears in one.
  const std::string screenshot = toolkit::testing::ArtifactPath("learn_template_mattmp.png");
  std::optional<cv::Point> at;
  WaitFor(
      [&] {
        if (RunTool({"import", "-window", "root", "png:" + screenshot}) == 0) {
          at = FindShownImage(cv::imread(screenshot, cv::IMREAD_COLOR), recorder->shown);
        }
        return at.has_value();
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(at.has_value()) << "the learnt template is not on the screen: " << screenshot;
  // The card lies inside the window, which holds its 800 rows.
  std::string geometry;
  ASSERT_EQ(RunTool({"xdotool", "getwindowgeometry", "--shell", window}, &geometry), 0);
  const cv::Rect frame = ShellGeometry(geometry);
  EXPECT_GE(frame.height, 800) << geometry;
  EXPECT_EQ(frame & cv::Rect(*at, recorder->shown.size()), cv::Rect(*at, recorder->shown.size()))
      << geometry << " card at " << *at;

  EXPECT_FALSE(driver.Ended().has_value()) << "the driver went on without a key";
  // Xvfb has no window manager to give the window the focus; key events
  // sent to a window (XSendEvent) are marked synthetic, so the key goes
  // through the XTEST extension to the focused window instead.
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", window}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "space"}), 0);
  ASSERT_TRUE(WaitFor([&] { return driver.Ended().has_value(); }, std::chrono::seconds(30)))
      << "the driver still waits after the key";
  EXPECT_EQ(driver.Ended(), 0) << driver.err();
  EXPECT_EQ(driver.out(), expectedJson + "\n");
  std::string stored;
  EXPECT_EQ(LoadTemplateJson(db, UpperMd5(card.bytes), stored), kResultOk);
  EXPECT_EQ(stored, expectedJson);
}

// The windows live in libmarksight_display.so beside the library. A library
// whose folder has no usable module shows nothing and says nothing: the
// analysis goes on at once, as without a display.
TEST(MattmpWindow, NothingWithoutTheDisplayModule) {
  if (!ToolInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  marksight_test::PrivateXServer server("1600x1200x24");
  if (server.display().empty()) GTEST_SKIP() << "no X server could be started";
  const ScopedDisplayVariable display(server.display());  // for xdotool

  const BlankCard card = MakeBlankCard();
  const std::string image = WriteBlankCard(card);
  struct Case {
    const char* label;
    const char* module;  // the bytes of a libmarksight_display.so beside the library, or none
  };
  for (const Case& c : {Case{"no module", nullptr}, Case{"a module that is no library", "not a shared object\n"}}) {
    const std::string folder = testenv::MakeTempDir("alone");
    testenv::WriteFile(folder + "/libmarksight.so", testenv::ReadFile(BuiltLibraryFile().c_str()));
    if (c.module) testenv::WriteFile(folder + "/libmarksight_display.so", c.module);
    DriverProcess driver({testenv::ExecutableDir() + "/learn_template_driver", folder + "/libmarksight.so", image,
                          folder + "/cards.db"},
                         server.display(), folder);
    ASSERT_TRUE(driver.started()) << c.label;
    bool windowSeen = false;
    ASSERT_TRUE(WaitFor(
        [&] {
          std::string found;
          windowSeen |= RunTool({"xdotool", "search", "--name", "^mattmp$"}, &found) == 0 && !found.empty();
          return driver.Ended().has_value();
        },
        std::chrono::seconds(60)))
        << c.label << ": the driver waits, for a key of a window nobody sees";
    EXPECT_EQ(driver.Ended(), 0) << c.label << ": " << driver.err();
    EXPECT_FALSE(windowSeen) << c.label;
    EXPECT_EQ(driver.err(), "LearnTemplate: 0\n") << c.label << ": the library said something";
    std::string stored;
    EXPECT_EQ(LoadTemplateJson(folder + "/cards.db", UpperMd5(card.bytes), stored), kResultOk) << c.label;
  }
}

}  // namespace
