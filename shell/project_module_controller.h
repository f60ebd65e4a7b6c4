// CProjectModuleController: the brand configuration of this build, one JSON
// record read once at start-up. Everything that differs between brands is in
// it: the project name (from which folder, mutex and window names derive),
// the service client's credentials, the brand's texts, the update addresses
// and, chosen by the product type, the service hosts (shell/brand/).
//
// The record is linked into the program as resource JSON/206: a program or
// test that calls Load is built with brelo_embed_brand(<target>)
// (shell/tests/brand.cmake). Without it, "ProjectController.json" beside the
// program is read.
//
// Also here: the folders every part of the program derives from the project
// name. The work root is $XDG_DATA_HOME/UDisck on a fixed disk, or the mount
// point of the removable drive the program runs from; the data path is
// <work root>/<project name>/Data. Paths stored without the work root start
// with '/'.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"
#include "shell/singleton.h"

class CProjectModuleController : public CSingleton<CProjectModuleController> {
 public:
  static constexpr char kResourceType[] = "JSON";
  static constexpr unsigned kResourceId = 206;           // the main program
  static constexpr unsigned kUpdaterResourceId = 141;    // update
  static constexpr unsigned kInstallerResourceId = 177;  // vestrainstall
  static constexpr char kFileName[] = "ProjectController.json";

  // The program uses GetInstance(); separate objects are for tests and tools.
  CProjectModuleController();
  ~CProjectModuleController() override;

  // The record embedded as JSON/resourceId; only when none is linked in,
  // the file modulePath + "ProjectController.json" (modulePath ends with
  // '/'; empty means there is no file to try). Returns the result of the
  // step that ran.
  bool Load(const std::string& modulePath, unsigned resourceId = kResourceId);
  // The same for the running program's folder.
  bool Load(unsigned resourceId = kResourceId);

  // False when no record is linked in; otherwise parses it and returns true,
  // whatever the parse gave.
  bool LoadFromResource(unsigned resourceId = kResourceId);
  // False when the file cannot be read (also when it is not a regular file
  // or is larger than 1 MiB); otherwise parses it and returns true.
  bool LoadFromFile(const std::string& path);

  // Reads a zero-terminated record. With a UTF-8 byte-order mark the text is
  // UTF-8; without one it is taken as UTF-8 when it is valid UTF-8, else as
  // GBK. False for a null text, text in neither encoding and text that is not
  // JSON; then no field changes. A key that is missing, or holds a value of
  // another JSON type (a text where a number belongs, a number that is not a
  // whole 32-bit value, or the reverse), gives 0 or an empty text; so does
  // a text escape that is no character (a lone surrogate).
  // Product types 0 and 1 set the hosts and the producer line; any other
  // leaves them as they were.
  bool ParseJson(const char* text);

  std::string GetWorkApiHost() const { return workApiHost; }
  std::string GetUserApiHost() const { return userApiHost; }
  // "关于" and the brand name.
  std::string GetAboutTitle() const;
  // <Documents>/<project name>
  std::string GetDocumentsProjectPath() const;
  // <work root>/<project name>/Data
  std::string GetDataPath() const;

  std::string clientid;
  std::string clientsecret;
  std::string projectname;
  std::string mainWindowClass;  // "ZMainFrame" + project name
  std::string brandname;
  std::string brandcopyrightowner;
  std::string instanceMark;  // "DEFAULTMARK_VESTRA_" + project name
  std::string updatefilelisturl;
  std::string updatedescurl;
  std::string commonproblemurl;
  std::string regdisplayversion;
  std::string regpublisher;
  std::string aboutdesc;
  std::int32_t brandid = 0;
  std::int32_t hprop = 0;
  std::int32_t producttype = 0;
  std::string userApiHost;
  std::string workApiHost;
  std::string cardDbUpdateUrl;
  std::string homeworkPageUrl;
  std::string copyrightLine;
  // The fixed host of the site-message operations: a deployment value, set
  // when the object is made, not read from the record.
  std::string messageHost;

 private:
  void SetProductTypeDefaults();
};

// The running program's folder with a trailing '/'; empty when unknown.
std::string GetModulePath();

// The work root, computed on the first call and kept for the run.
std::string GetWorkRoot();
// The work root for a program in programFolder, without the cache.
std::string WorkRootFor(const std::string& programFolder);
// The path with every occurrence of the work root removed.
std::string StripWorkRoot(const std::string& path);
// The work root followed directly by relativePath (which starts with '/').
std::string PrependWorkRoot(const std::string& relativePath);

// Whether the program runs from a removable drive, asked once per run. The
// drive that holds the root file system counts as fixed, also when it is a
// USB stick the whole system runs from.
bool IsRunFromRemovableDisk();
// Tests only: the next GetWorkRoot and IsRunFromRemovableDisk ask again, so
// a test case that gave the process another data home or drive list sees
// its own and not the one of the case that asked first.
void ForgetRunLocationForTesting();
bool IsPortableProgramFolder(const std::string& programFolder);

// The main frame's window, set by the main frame when it has made it.
void SetMainFrameWindow(HWND hwnd);
HWND GetMainFrameWindow();

// The homework browser: the first child of the main frame's window of class
// "VestraHomeworkBrowser" + project name titled "布置作业", kept once found.
// Null when the main frame has no window or no such child.
HWND FindHomeworkBrowserWindow();
