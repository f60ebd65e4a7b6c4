// The brand record's reader (jsoncpp through checked accessors) and the
// folders derived from it.
#include "shell/json_document.h"
#include "shell/project_module_controller.h"

#include <json/json.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "platform/win/shell_folders.h"
#include "platform/win/window.h"
#include "shell/brand/deployment.h"
#include "shell/helpers_path.h"
#include "shell/usb_storage.h"

namespace {

// Held by aboutdesc from construction until a record parses; ParseJson then overwrites it, with an
// empty text when the record has no aboutdesc.
constexpr char kDefaultAboutDescription[] = "中小学生全新的英语学习方式,提高英语学习效能和兴趣";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// 1 MiB; a file of exactly 1048576 bytes is still read.
constexpr off_t kMaxRecordFileSize = 1 << 20;
constexpr char kHomeworkBrowserClass[] = "VestraHomeworkBrowser";
constexpr char kHomeworkBrowserTitle[] = "布置作业";

std::atomic<HWND> g_mainFrameWindow{nullptr};
std::atomic<HWND> g_homeworkBrowserWindow{nullptr};

// Where the program runs, asked on first use and kept for the run.
std::mutex g_runLocationLock;
// Both caches are filled under g_runLocationLock, so each is computed at most once until
// ForgetRunLocationForTesting clears them.
std::optional<std::string> g_workRoot;
std::optional<bool> g_runFromRemovableDisk;

// The record as UTF-8, or nothing when it is in neither encoding.
std::optional<std::string> DecodeRecord(std::string_view bytes) {
  // With a mark, invalid UTF-8 fails outright instead of falling back to GBK; without one, valid
  // UTF-8 wins, so plain ASCII is never converted.
  if (bytes.starts_with(kUtf8Bom)) {
    bytes.remove_prefix(kUtf8Bom.size());
    if (!win::IsValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  if (win::IsValidUtf8(bytes)) return std::string(bytes);
  return win::GbkToUtf8(bytes);
}


const Json::Value* Member(const Json::Value& root, const char* key) {
  if (!root.isObject()) return nullptr;
  // Only an object is searched; any other root gives null, which the accessors below turn into 0
  // or an empty text.
  return root.find(key, key + std::strlen(key));
}

std::int32_t IntMember(const Json::Value& root, const char* key) {
  const Json::Value* value = Member(root, key);
  // isInt accepts only whole values that fit a 32-bit int, so 3000000000 or 1.5 read as 0.
  return (value && value->isInt()) ? value->asInt() : 0;
}

// A text the reader made from an escape that is no character ("\udc00")
// is not kept: text in memory is UTF-8.
std::string TextMember(const Json::Value& root, const char* key) {
  const Json::Value* value = Member(root, key);
  if (!value || !value->isString()) return {};
  std::string text = value->asString();
  return win::IsValidUtf8(text) ? text : std::string();
}

std::optional<std::string> ReadSmallRegularFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // The test runs on the opened descriptor, so it applies to the file actually read; a directory,
  // device or FIFO is refused here.
  bool readable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxRecordFileSize;
  std::string bytes;
  char buffer[16 * 1024];
  while (readable) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // 0 is end of file and success; any other error fails the read.
      readable = n == 0;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Checked again while reading because the file can grow after fstat; one byte over the limit
    // fails the whole read.
    readable = bytes.size() <= static_cast<std::size_t>(kMaxRecordFileSize);
  }
  close(fd);
  return readable ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}

}  // namespace

CProjectModuleController::CProjectModuleController()
    : aboutdesc(kDefaultAboutDescription), messageHost(brand::kMessageHost) {}

CProjectModuleController::~CProjectModuleController() = default;

bool CProjectModuleController::Load(const std::string& modulePath, unsigned resourceId) {
  if (LoadFromResource(resourceId)) return true;
  if (modulePath.empty()) return false;
  return LoadFromFile(modulePath + kFileName);
}

bool CProjectModuleController::Load(unsigned resourceId) { return Load(GetModulePath(), resourceId); }

bool CProjectModuleController::LoadFromResource(unsigned resourceId) {
  std::optional<std::string_view> resource = win::FindResource(kResourceType, resourceId);
  if (!resource) return false;
  std::string record(*resource);  // std::string keeps the terminating zero
  // ParseJson reads up to the first zero, so a record holding a zero byte is cut there; its result
  // is not returned.
  ParseJson(record.c_str());
  return true;
}

bool CProjectModuleController::LoadFromFile(const std::string& path) {
  std::optional<std::string> record = ReadSmallRegularFile(path);
  if (!record) return false;
  ParseJson(record->c_str());
  return true;
}

bool CProjectModuleController::ParseJson(const char* text) {
  if (!text) return false;
  std::optional<std::string> decoded = DecodeRecord(text);
  if (!decoded) return false;
  std::optional<Json::Value> root = ParseJsonDocument(*decoded);
  if (!root) return false;

  // Every field is assigned on a successful parse, so a later record replaces an earlier one
  // completely, missing keys included.
  brandid = IntMember(*root, "brandid");
  hprop = IntMember(*root, "hprop");
  producttype = IntMember(*root, "producttype");
  clientid = TextMember(*root, "clientid");
  clientsecret = TextMember(*root, "clientsecret");
  projectname = TextMember(*root, "projectname");
  // Derived right after projectname so the window class and instance mark match the parsed name,
  // e.g. projectname "Demo" gives "ZMainFrameDemo".
  mainWindowClass = "ZMainFrame" + projectname;
  instanceMark = "DEFAULTMARK_VESTRA_" + projectname;
  brandname = TextMember(*root, "brandname");
  brandcopyrightowner = TextMember(*root, "brandcopyrightowner");
  updatedescurl = TextMember(*root, "updatedescurl");
  updatefilelisturl = TextMember(*root, "updatefilelisturl");
  commonproblemurl = TextMember(*root, "commonproblemurl");
  regdisplayversion = TextMember(*root, "regdisplayversion");
  regpublisher = TextMember(*root, "regpublisher");
  aboutdesc = TextMember(*root, "aboutdesc");
  // Runs last because it reads the producttype just parsed.
  SetProductTypeDefaults();
  return true;
}

void CProjectModuleController::SetProductTypeDefaults() {
  using namespace brand;
  if (producttype == 0) {
    userApiHost = kMainApiHost;
    workApiHost = kToolsWebHost;
    cardDbUpdateUrl = std::string(kDownloadHost) + "/" + kOtherProductFolder + "/mksd/mksd_update.xml";
    homeworkPageUrl = std::string("http://") + kHomeworkHost + "/newspaper";
    copyrightLine = std::string(kCompanyName) + "  版权所有";
  } else if (producttype == 1) {
    userApiHost = kMainApiHost;
    workApiHost = kSecondApiHost;
    cardDbUpdateUrl = std::string(kUpdateHost) + "/vestra/mksd/mksd_update.xml";
    // This form is percent-encoded and ends in an encoded '?', unlike the plain http address of
    // type 0.
    homeworkPageUrl = std::string("http%3A%2F%2F") + kHomeworkHost + "%2Fnewspaper%3F";
    copyrightLine = std::string(kCompanyName) + "提供技术支持";
  }
}

std::string CProjectModuleController::GetAboutTitle() const { return "关于" + brandname; }

std::string CProjectModuleController::GetDocumentsProjectPath() const {
  return GetMyDocumentsPath() + "/" + projectname;
}

std::string CProjectModuleController::GetDataPath() const { return GetWorkRoot() + "/" + projectname + "/Data"; }

std::string GetModulePath() {
  std::string folder = win::ProgramFolder();
  // Empty stays empty so Load can tell there is no folder to try.
  return folder.empty() ? std::string() : folder + "/";
}

bool IsPortableProgramFolder(const std::string& programFolder) {
  return IsRemovableDrive(programFolder) && GetDriveRoot(programFolder) != "/";
}

std::string WorkRootFor(const std::string& programFolder) {
  if (IsPortableProgramFolder(programFolder)) {
    std::string root = GetDriveRoot(programFolder);
    // An empty drive root also falls back. Example: a program on a stick mounted at /media/s gives
    // /media/s; on a fixed disk, DataHome() + "/UDisck".
    if (!root.empty()) return root;
  }
  return win::DataHome() + "/UDisck";
}

std::string GetWorkRoot() {
  std::lock_guard lock(g_runLocationLock);
  // The lock stays held while the drive is examined, so concurrent first calls compute the root
  // once.
  if (!g_workRoot) g_workRoot = WorkRootFor(GetModuleDirectory());
  return *g_workRoot;
}

std::string StripWorkRoot(const std::string& path) {
  const std::string root = GetWorkRoot();
  std::string stripped = path;
  // Needed because find of an empty string matches at 0 every time, so the loop below would never
  // end.
  if (root.empty()) return stripped;
  // Example: root "/media/s" and path "/media/s/P/Data/a" give "/P/Data/a".
  for (std::size_t found; (found = stripped.find(root)) != std::string::npos;) stripped.erase(found, root.size());
  return stripped;
}

std::string PrependWorkRoot(const std::string& relativePath) { return GetWorkRoot() + relativePath; }

bool IsRunFromRemovableDisk() {
  std::lock_guard lock(g_runLocationLock);
  if (!g_runFromRemovableDisk) g_runFromRemovableDisk = IsPortableProgramFolder(GetModuleDirectory());
  return *g_runFromRemovableDisk;
}

void ForgetRunLocationForTesting() {
  std::lock_guard lock(g_runLocationLock);
  g_workRoot.reset();
  g_runFromRemovableDisk.reset();
}

void SetMainFrameWindow(HWND hwnd) { g_mainFrameWindow = hwnd; }

HWND GetMainFrameWindow() { return g_mainFrameWindow; }

HWND FindHomeworkBrowserWindow() {
  HWND mainFrame = g_mainFrameWindow;
  // Without a live main frame the cached handle is not returned either.
  if (!win::IsWindow(mainFrame)) return nullptr;
  HWND known = g_homeworkBrowserWindow;
  // A cached handle whose window is gone is looked up again.
  if (known && win::IsWindow(known)) return known;
  const std::string className = kHomeworkBrowserClass + CProjectModuleController::GetInstance()->projectname;
  for (HWND child : win::GetChildren(mainFrame)) {
    if (win::GetClassName(child) == className && win::GetWindowText(child) == kHomeworkBrowserTitle) {
      // The first matching child in GetChildren's order is cached; the IsWindow check covers a
      // child destroyed since the list was taken.
      g_homeworkBrowserWindow = child;
      return win::IsWindow(child) ? child : nullptr;
    }
  }
  return nullptr;
}
