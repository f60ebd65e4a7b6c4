// The installation worker on payloads built in the test, in a fresh home:
// the unpacked files and their modes, the list of installed files, the
// uninstall entry as the updater reads it, menu, desktop and autostart
// entries, hostile and broken payloads that register nothing, one request
// per worker, and the install folder made from the wizard's text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "platform/win/desktop_entry.h"
#include "platform/win/message.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "setup/install/install_obj.h"
#include "setup/install/install_path.h"
#include "setup/install/install_register.h"
#include "setup/install/tests/worker_test_support.h"
#include "setup/update/update_check.h"
#include "setup/update/update_plan.h"
#include "shell/helpers_path.h"
#include "shell/install_manifest.h"
#include "shell/project_module_controller.h"
#include "shell/tests/no_hard_links.h"
#include "shell/unzip.h"
#include "store/system_setting.h"
#include "testing/test_env.h"

namespace install::testing {
namespace {

namespace fs = std::filesystem;

// Returns the controller singleton that FreshHome::SetUp loads from the installer resource, so
// brandname, projectname and the registry fields below are filled before any fixture test reads
// them.
const CProjectModuleController& Brand() { return *CProjectModuleController::GetInstance(); }

// A small product: folders, an empty file, programs, a setuid entry.
ziptest::Recipe Product() {
  // The file entries' sizes are 21, 9, 0, 10, 3 and 70000 bytes, 70043 in all; the size checks
  // below add up exactly these, and the two folders add nothing. The modes carry setuid (04755),
  // setgid (02644) and sticky (01711) bits that the install must strip.
  return ziptest::Of({
      Folder("config/"),
      File("brelo", "#!/bin/sh\necho brelo\n", S_IFREG | 0755),
      File("config/address.db", "addresses", S_IFREG | 0640),
      Folder("Down/"),
      File("empty.txt", ""),
      File("uninstall", "#!/bin/sh\n", S_IFREG | 04755),
      File("skin/Images1/brandRelatedImage/app_icon@2x.png", "png", S_IFREG | 02644),
      File("vuRaduviv/tasklane", std::string(70000, 't'), S_IFREG | 01711),
  });
}

// Reads the list of installed files that the worker writes inside the install folder itself.
std::string InstalledList(const std::string& folder) { return testenv::ReadFile(folder + "/" + kInstalledFilesName); }

// Nothing of an installation outside the folder: no entry, no list, no
// shortcuts, no start at log-in.
void ExpectNothingRegistered(const std::string& folder) {
  // The uninstall key must be absent as a whole (kNotFound), not merely missing some values.
  std::vector<win::RegValue> values;
  EXPECT_EQ(win::RegListValues(UninstallKey(), values), win::RegStatus::kNotFound);
  std::string run;
  EXPECT_EQ(win::RegGetText(kRunKeyPath, Brand().projectname, run), win::RegStatus::kNotFound);
  EXPECT_FALSE(fs::exists(folder + "/" + kInstalledFilesName));
  EXPECT_FALSE(fs::exists(MenuFolder(Brand().brandname)));
  EXPECT_FALSE(fs::exists(DesktopShortcutPath(Brand().brandname)));
  // Checks the whole autostart folder of the fresh home, so any entry there fails, not only this
  // product's.
  EXPECT_TRUE(Names(win::ConfigHome() + "/autostart").empty());
}

using InstallWorker = FreshHome;

TEST_F(InstallWorker, UnpacksEveryFileWithItsModeAndListsIt) {
  const std::string folder = home_ + "/.local/share/Brelo";
  Outcome outcome = Install(Payload(Product()), folder);
  // ASSERT rather than EXPECT: without the done message, result and failure still hold their
  // defaults and the checks below would prove nothing.
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.result, 0u) << outcome.failure;
  EXPECT_EQ(outcome.failure, "");

  // The list file is compared with its own contents, so this map checks only that the list exists
  // and that nothing else, such as a leftover temporary, stands in the folder.
  EXPECT_EQ(ziptest::Tree(folder), (std::map<std::string, std::string>{
                                       {"config", "<dir>"},
                                       {"config/address.db", "addresses"},
                                       {"brelo", "#!/bin/sh\necho brelo\n"},
                                       {"Down", "<dir>"},
                                       {"empty.txt", ""},
                                       {"uninstall", "#!/bin/sh\n"},
                                       {"skin", "<dir>"},
                                       {"skin/Images1", "<dir>"},
                                       {"skin/Images1/brandRelatedImage", "<dir>"},
                                       {"skin/Images1/brandRelatedImage/app_icon@2x.png", "png"},
                                       {"vuRaduviv", "<dir>"},
                                       {"vuRaduviv/tasklane", ziptest::Content(std::string(70000, 't'))},
                                       {kInstalledFilesName, ziptest::Content(InstalledList(folder))},
                                   }));
  // rwx as packed; setuid, setgid and sticky never.
  const std::pair<const char*, int> modes[] = {
      {"brelo", 0755}, {"config/address.db", 0640}, {"empty.txt", 0644}, {"uninstall", 0755},
      {"skin/Images1/brandRelatedImage/app_icon@2x.png", 0644}, {"vuRaduviv/tasklane", 0711},
  };
  // Each packed mode keeps only its nine permission bits: uninstall's 04755 lands as 0755, the
  // icon's 02644 as 0644, tasklane's 01711 as 0711. ModeOf masks with 07777, so a special bit left
  // behind would show here.
  for (const auto& [name, mode] : modes) EXPECT_EQ(ModeOf(folder + "/" + name), mode) << name;

  // One message after each file: its index among all 8 entries.
  EXPECT_EQ(outcome.progress,
            (std::vector<std::pair<WPARAM, LPARAM>>{{1, 8}, {2, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}}));
  // Folders are listed with the files, in the archive's order.
  EXPECT_EQ(InstalledList(folder),
            "config\nbrelo\nconfig/address.db\nDown\nempty.txt\nuninstall\n"
            "skin/Images1/brandRelatedImage/app_icon@2x.png\nvuRaduviv/tasklane\n");
}

TEST_F(InstallWorker, WritesTheUninstallEntryTheUpdaterReads) {
  const std::string folder = home_ + "/apps/Brelo";
  // The install time is bracketed by two clock reads, so the stamped InstallDate can be checked
  // against a window instead of a fixed value.
  const std::time_t before = std::time(nullptr);
  Outcome outcome = Install(Payload(Product()), folder);
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(outcome.result, 0u) << outcome.failure;

  const std::string key = UninstallKey();
  // Pins the full path that UninstallKeyPath derives from projectname, so a change to either the
  // name or the derivation shows up here.
  EXPECT_EQ(key, "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Brelo");
  // DisplayIcon and UninstallString name files from the payload inside the folder, so the entry
  // points at what was actually unpacked.
  const std::pair<const char*, std::string> texts[] = {
      {"DisplayName", Brand().brandname},
      {"Publisher", Brand().regpublisher},
      {"DisplayVersion", Brand().regdisplayversion},
      {"InstallPath", folder},
      {"DisplayIcon", folder + "/brelo"},
      {"UninstallString", folder + "/uninstall"},
  };
  for (const auto& [name, expected] : texts) {
    std::string value;
    EXPECT_EQ(win::RegGetText(key, name, value), win::RegStatus::kOk) << name;
    EXPECT_EQ(value, expected) << name;
  }
  // Guards against a vacuous pass: if the brand fields were empty, an empty registry value would
  // match them too.
  EXPECT_FALSE(Brand().brandname.empty());
  EXPECT_FALSE(Brand().regdisplayversion.empty());

  std::string date;
  ASSERT_EQ(win::RegGetText(key, "InstallDate", date), win::RegStatus::kOk);
  std::tm parsed{};
  // The format is matched first because strptime's result is not checked; a date in another format
  // would otherwise leave parsed zeroed and fail with an unclear message.
  ASSERT_TRUE(std::regex_match(date, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << date;
  strptime(date.c_str(), "%Y-%m-%d %H:%M:%S", &parsed);
  // -1 lets mktime decide daylight saving itself, so the date, read as local time, compares with
  // time() without being off by an hour.
  parsed.tm_isdst = -1;
  const std::time_t stamped = std::mktime(&parsed);
  // One second of slack on each side of the window, since the stamp carries whole seconds only.
  EXPECT_GE(stamped, before - 1);
  EXPECT_LE(stamped, after + 1);

  // The uncompressed sizes of all entries, a 32-bit number.
  const std::uint32_t size = 21 + 9 + 0 + 10 + 3 + 70000;
  std::uint32_t number = 0;
  // EstimatedSize is a number value, not text: 70043 here.
  EXPECT_EQ(win::RegGetNumber(key, "EstimatedSize", number), win::RegStatus::kOk);
  EXPECT_EQ(number, size);

  update::sUninstallInfo info;
  // The updater's own reader must parse the same entry and return 1; the cast is needed because
  // its EstimatedSize field is signed 32-bit.
  ASSERT_EQ(update::ReadUninstallEntry(Brand().projectname, info), 1);
  EXPECT_EQ(info.DisplayName, Brand().brandname);
  EXPECT_EQ(info.Publisher, Brand().regpublisher);
  EXPECT_EQ(info.InstallPath, folder);
  EXPECT_TRUE(info.hasEstimatedSize);
  EXPECT_EQ(info.EstimatedSize, static_cast<std::int32_t>(size));
  // The updater finds the main program through what this install registered.
  EXPECT_EQ(update::GetMainProgramPath(), folder + "/brelo");
}

TEST_F(InstallWorker, PayloadSizeSumsEveryEntryIn32Bits) {
  ZInstallObj worker;
  worker.SetPayloadForTest(Payload(Product()));
  std::uint32_t compressed = 0;
  std::uint32_t uncompressed = 0;
  // 70043 uncompressed; the compressed size stays below it because the 70000 repeated bytes
  // compress well.
  ASSERT_TRUE(worker.GetPayloadSize(compressed, uncompressed));
  EXPECT_EQ(uncompressed, 21u + 9 + 0 + 10 + 3 + 70000);
  EXPECT_GT(compressed, 0u);
  EXPECT_LT(compressed, uncompressed);
  // The bytes needed equal the uncompressed total, 70043 here.
  EXPECT_EQ(worker.GetPayloadBytesNeeded(), uncompressed);

  // compressed and uncompressed still hold the earlier values when this runs, so the checks below
  // prove that a failed read zeroes both outputs instead of leaving them stale.
  worker.SetPayloadForTest("not an archive");
  EXPECT_FALSE(worker.GetPayloadSize(compressed, uncompressed));
  EXPECT_EQ(compressed, 0u);
  EXPECT_EQ(uncompressed, 0u);
  EXPECT_EQ(worker.GetPayloadBytesNeeded(), 0u);
}

// desktop-file-validate's verdict on an entry; its complaints when not clean.
std::string ValidatorComplaints(const std::string& path) {
  // Each call writes the validator's output to a file in its own new temporary folder.
  const std::string out = testenv::MakeTempDir("validate") + "/out.txt";
  // The entry path and the output file are passed to sh as $0 and $1, so neither is spliced into
  // the command text and spaces or quotes in them need no escaping.
  int status = ziptest::RunProgram({"/bin/sh", "-c", "desktop-file-validate \"$0\" >\"$1\" 2>&1", path, out});
  std::string text = testenv::ReadFile(out);
  // Clean only when the exit status is 0 and nothing is printed; warnings print with status 0, so
  // they count as complaints too.
  if (status == 0 && text.empty()) return "";
  return "exit " + std::to_string(status) + ": " + text;
}

TEST_F(InstallWorker, MakesMenuDesktopAndAutostartEntriesThatValidate) {
  // Fails with a hint naming the package to install, instead of silently skipping the validation.
  ASSERT_TRUE(fs::exists("/usr/bin/desktop-file-validate")) << "apt-get install desktop-file-utils";
  const std::string folder = home_ + "/.local/share/Brelo";
  Outcome outcome = Install(Payload(Product()), folder);
  ASSERT_EQ(outcome.result, 0u) << outcome.failure;

  const std::string brand = Brand().brandname;
  const std::string menu = win::DataHome() + "/applications/" + brand;
  // The menu folder is named after the brand and holds two entries: one for the program and a
  // prefixed one for the uninstaller.
  EXPECT_EQ(Names(menu), (std::vector<std::string>{"卸载" + brand + ".desktop", brand + ".desktop"}));
  const std::string autostart = win::ConfigHome() + "/autostart";
  EXPECT_EQ(Names(autostart), std::vector<std::string>{"Brelo.desktop"});
  const std::string desktop = win::DesktopFolder() + "/" + brand + ".desktop";

  struct Expected {
    std::string path;
    std::string program;
    std::string name;
    // Of the four entries, only the desktop shortcut carries the owner's execute bit.
    bool executable;
  };
  const Expected entries[] = {
      {desktop, folder + "/brelo", brand, true},
      {menu + "/" + brand + ".desktop", folder + "/brelo", brand, false},
      {menu + "/卸载" + brand + ".desktop", folder + "/uninstall", "卸载" + brand, false},
      {autostart + "/Brelo.desktop", folder + "/brelo", brand, false},
  };
  for (const Expected& e : entries) {
    SCOPED_TRACE(e.path);
    EXPECT_EQ(ValidatorComplaints(e.path), "");
    // A single-element Exec line means the program is started with no arguments.
    EXPECT_EQ(win::ReadExecLine(e.path), std::vector<std::string>{e.program});
    std::optional<win::DesktopEntry> read = win::ReadDesktopEntry(e.path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, e.name);
    EXPECT_EQ(read->icon, folder + "/skin/Images1/brandRelatedImage/app_icon@2x.png");
    // 0100 is the owner's execute bit; the other bits are not looked at.
    EXPECT_EQ((ModeOf(e.path) & 0100) != 0, e.executable);
  }
  std::string run;
  // The run value is written alongside the autostart entry and holds the main program's path.
  EXPECT_EQ(win::RegGetText(kRunKeyPath, "Brelo", run), win::RegStatus::kOk);
  EXPECT_EQ(run, folder + "/brelo");

  // The main program's own start at log-in, switched off at its first
  // sign-in, is another entry: the installer's choice stays.
  ASSERT_EQ(SetAutoRun(1), 0);
  EXPECT_EQ(Names(autostart).size(), 2u);
  EXPECT_EQ(SetAutoRun(0), 0);
  EXPECT_EQ(Names(autostart), std::vector<std::string>{"Brelo.desktop"});
  EXPECT_TRUE(win::IsAutostartEnabled("Brelo"));
  EXPECT_EQ(win::RegGetText(kRunKeyPath, "Brelo", run), win::RegStatus::kOk);
  EXPECT_EQ(run, folder + "/brelo");

  // Quick launch has no counterpart here; the log says so.
  EXPECT_NE(testenv::ReadFile(GetMyDocumentsPath() + "/VestraInstallLog.txt").find("快速启动栏"), std::string::npos);
}

TEST_F(InstallWorker, WithoutTheOptionsOnlyTheMenuEntriesAreMade) {
  const std::string folder = home_ + "/Brelo";
  // With desktop 0 and autoRun 0, the two menu entries are still made, but no shortcut, autostart
  // file or run value.
  Outcome outcome = Install(Payload(Product()), folder, /*desktop=*/0, /*autoRun=*/0);
  ASSERT_EQ(outcome.result, 0u) << outcome.failure;
  EXPECT_EQ(Names(MenuFolder(Brand().brandname)).size(), 2u);
  EXPECT_FALSE(fs::exists(DesktopShortcutPath(Brand().brandname)));
  EXPECT_TRUE(Names(win::ConfigHome() + "/autostart").empty());
  std::string run;
  EXPECT_EQ(win::RegGetText(kRunKeyPath, "Brelo", run), win::RegStatus::kNotFound);
}

// An entry the teacher asked for that cannot be made fails the install,
// named, and everything written goes back: a file where the entry's folder
// belongs, and an install folder whose path no entry may name.
TEST_F(InstallWorker, AnEntryThatCannotBeMadeFailsTheInstallAndTakesItAllBack) {
  struct Case {
    const char* what;
    std::string blocked;  // a file put where a folder belongs
    std::string folder;
    std::string failureHas;
  } cases[] = {
      {"the desktop folder is a file", win::DesktopFolder(), home_ + "/Brelo", DesktopShortcutPath(Brand().brandname)},
      {"the log-in folder is a file", win::ConfigHome() + "/autostart", home_ + "/Brelo",
       win::ConfigHome() + "/autostart/Brelo.desktop"},
      {"a folder with \"=\"", "", home_ + "/a=b/Brelo", MenuFolder(Brand().brandname)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A plain file put where a folder must be created makes that entry impossible to write.
    if (!c.blocked.empty()) testenv::WriteFile(c.blocked, "in the way");
    Outcome outcome = Install(Payload(Product()), c.folder);
    EXPECT_EQ(outcome.result, 1u);
    // rfind with position 0 only matches at the start, so this checks the failure text begins with
    // the prefix.
    EXPECT_EQ(outcome.failure.rfind("未能创建：", 0), 0u) << outcome.failure;
    EXPECT_NE(outcome.failure.find(c.failureHas), std::string::npos) << outcome.failure;
    ExpectNothingRegistered(c.folder);
    EXPECT_FALSE(fs::exists(c.folder)) << "every file and folder it made went";
    // In the "=" case the install would create home/a=b as a parent; taking it back must remove
    // that folder too, not only the install folder.
    EXPECT_FALSE(fs::exists(home_ + "/a=b"));
    // The applications folder must be left with no entries, including the menu subfolder the
    // failed install may have created.
    EXPECT_EQ(testenv::FolderEntries(win::DataHome() + "/applications"), std::vector<std::string>{});
    if (!c.blocked.empty()) {
      // The blocking file is left untouched, then removed so the next case starts from a clean
      // home.
      EXPECT_EQ(testenv::ReadFile(c.blocked), "in the way");
      fs::remove(c.blocked);
    }
  }
}

// A killed install leaves its temporaries: the next one into the folder
// takes those of dead processes and ends as a clean install does.
TEST_F(InstallWorker, AnInstallSweepsAKilledInstallsTemporaries) {
  const std::string folder = home_ + "/Brelo";
  // A clean install into another folder gives the names to compare against at the end.
  ASSERT_EQ(Install(Payload(Product()), home_ + "/Clean").result, 0u);
  const pid_t dead = 0x3FFFFFFF;  // above any pid_max
  fs::create_directories(folder + "/config");
  // Temporaries use the pattern .unzip-<pid>-<n>.tmp, one at the top and one in a subfolder, both
  // owned by a pid that cannot be running.
  for (const std::string& name : {"/.unzip-" + std::to_string(dead) + "-0.tmp",
                                   "/config/.unzip-" + std::to_string(dead) + "-7.tmp"})
    testenv::WriteFile(folder + name, "cut short");
  // A name whose pid part is not a number does not match the pattern and is left where it is.
  testenv::WriteFile(folder + "/.unzip-notapid-1.tmp", "the teacher's");
  ASSERT_EQ(Install(Payload(Product()), folder).result, 0u);
  EXPECT_EQ(testenv::ReadFile(folder + "/.unzip-notapid-1.tmp"), "the teacher's");
  // Removed before comparing, so the listings differ only if a dead process's temporary survived.
  fs::remove(folder + "/.unzip-notapid-1.tmp");
  EXPECT_EQ(Names(folder), Names(home_ + "/Clean"));
  EXPECT_EQ(Names(folder + "/config"), Names(home_ + "/Clean/config"));
}

TEST_F(InstallWorker, HostileOrBrokenPayloadsFailAndRegisterNothing) {
  // An S_IFLNK entry whose target is /bin/sh, under the main program's name.
  ziptest::Entry link = File("brelo", "/bin/sh", S_IFLNK | 0777);
  // 30000 noise bytes; the damage and truncation cases below are applied to this entry.
  ziptest::Entry big = File("b.bin", ziptest::NoiseBytes(30000, 2));
  struct Case {
    const char* label;
    std::string payload;
    std::string failureHas;
    // Every case leaves this empty: whatever was written in the folder must be gone again.
    std::set<std::string> left;  // what may stay in the folder
  };
  const Case cases[] = {
      {"a name leading out", Payload(ziptest::Of({File("a.txt", "a"), File("../evil", "x")})), "../evil", {}},
      {"a link", Payload(ziptest::Of({File("a.txt", "a"), link})), "链接", {}},
      {"a damaged entry", Payload(ziptest::Of({File("a.txt", "a"), big}, {{"crc", 1, 0}})), "b.bin", {}},
      {"a truncated archive", Payload(ziptest::Of({big}, {{"truncate", 0, 2000}})), "安装包", {}},
      {"no archive at all", "just text", "安装包", {}},
      {"nothing", "", "安装包", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new root per case, so one case's leftovers cannot hide or cause another's.
    const std::string root = testenv::MakeTempDir("root");
    const std::string folder = root + "/Brelo";
    Outcome outcome = Install(c.payload, folder);
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(outcome.result, 1u);
    EXPECT_NE(outcome.failure.find(c.failureHas), std::string::npos) << outcome.failure;
    ExpectNothingRegistered(folder);
    std::vector<std::string> names = Names(folder);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.left);
    // Nothing may appear beside the install folder, for example a file from an escaping name.
    for (const std::string& name : Names(root)) EXPECT_EQ(name, "Brelo");
    // "../evil" relative to root/Brelo would resolve to root/evil.
    EXPECT_FALSE(fs::exists(root + "/evil"));
  }
}

TEST_F(InstallWorker, AFileThatCannotBeWrittenFailsTheInstallAndIsNamed) {
  const std::string folder = home_ + "/Brelo";
  // A folder where the payload has a file.
  fs::create_directories(folder + "/config/address.db/inside");
  Outcome outcome = Install(Payload(Product()), folder);
  EXPECT_EQ(outcome.result, 1u);
  // The failure names the full path of the file that could not be written.
  EXPECT_NE(outcome.failure.find(folder + "/config/address.db"), std::string::npos) << outcome.failure;
  ExpectNothingRegistered(folder);
  // The files written before it went again; what was there stays.
  EXPECT_EQ(Names(folder), std::vector<std::string>{"config"});
  EXPECT_EQ(Names(folder + "/config"), std::vector<std::string>{"address.db"});
  EXPECT_TRUE(fs::is_directory(folder + "/config/address.db/inside"));
}

TEST_F(InstallWorker, ASecondStartQueuesNothingAlsoForAnotherFolder) {
  const std::string first = home_ + "/one/Brelo";
  const std::string second = home_ + "/two/Brelo";
  bool done = false;
  int finished = 0;
  // Counts done messages, so a second request that somehow ran would show up as a second finish.
  HWND window = win::CreateMessageWindow({"InstallWorkerTest", "wizard"}, [&](HWND, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INSTALL_DONE) {
      done = true;
      ++finished;
    }
    return LRESULT{0};
  });
  {
    ZInstallObj worker;
    worker.SetPayloadForTest(Payload(Product()));
    // Only the first Start is taken; further starts are refused while it runs, whether for another
    // folder or the same one.
    EXPECT_TRUE(worker.Start(first, window));
    EXPECT_FALSE(worker.Start(second, window));
    EXPECT_FALSE(worker.Start(first, window));
    // Pumps messages until done is posted, for at most 60 seconds.
    ASSERT_TRUE(win::PumpMessagesUntil([&] { return done; }, 60000));
    // Still refused after the first request has finished: one request per worker.
    EXPECT_FALSE(worker.Start(second, window));
  }
  // The worker has ended: anything it posted waits in the queue now.
  win::PumpMessages();
  win::DestroyWindow(window);
  // Exactly one done message arrived, and the second folder's parent was never made.
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(fs::exists(first + "/brelo"));
  EXPECT_FALSE(fs::exists(home_ + "/two"));
}

TEST_F(InstallWorker, WithoutAWindowTheWorkIsTheSame) {
  const std::string folder = home_ + "/Brelo";
  {
    ZInstallObj worker;
    worker.SetPayloadForTest(Payload(Product()));
    // With a null window Start still succeeds; the effects are checked on disk once the worker's
    // scope ends.
    ASSERT_TRUE(worker.Start(folder, nullptr));
    // Leaving the scope waits for the request in progress.
  }
  EXPECT_EQ(ModeOf(folder + "/brelo"), 0755);
  EXPECT_EQ(update::GetMainProgramPath(), folder + "/brelo");
  EXPECT_EQ(Names(MenuFolder(Brand().brandname)).size(), 2u);
  EXPECT_FALSE(InstalledList(folder).empty());
}

TEST_F(InstallWorker, OtherRequestCodesAreIgnored) {
  const std::string folder = home_ + "/Brelo";
  ZInstallObj worker;
  worker.SetPayloadForTest(Payload(Product()));
  // OnPackFinish with any of these request codes unpacks and registers nothing; the folder is
  // never made.
  for (std::int32_t code : {0, 99, 101, 2035}) {
    CReqPack pack(code, 0, 0, folder);
    worker.OnPackFinish(&pack);
  }
  EXPECT_FALSE(fs::exists(folder));
  ExpectNothingRegistered(folder);
}

TEST_F(InstallWorker, ASecondInstallMergesTheListAndReplacesTheFiles) {
  const std::string folder = home_ + "/Brelo";
  ASSERT_EQ(Install(Payload(ziptest::Of({File("brelo", "v1"), File("old.txt", "o")})), folder).result, 0u);
  ASSERT_EQ(Install(Payload(ziptest::Of({File("brelo", "v2"), File("lib/new.so", "n")})), folder).result, 0u);
  // The second install keeps the earlier lines first, adds only the new name, and lists brelo
  // once.
  EXPECT_EQ(InstalledList(folder), "brelo\nold.txt\nlib/new.so\n");
  EXPECT_EQ(testenv::ReadFile(folder + "/brelo"), "v2");
  // A file missing from the second payload is left on disk and in the list.
  EXPECT_EQ(testenv::ReadFile(folder + "/old.txt"), "o");
}

// Installing, installing over, an update's swap and the removal keep the
// old bytes by copies where hard links fail as on FAT, and every step ends
// as with links: what is taken back comes back byte for byte.
TEST_F(InstallWorker, WithoutHardLinksEveryStepEndsAsWithThem) {
  // Each step of the walk yields a name and the folder's listing at that point; the listings are
  // relative, so walks in two folders can be compared.
  const auto withLinks = WalkInstallLife(home_ + "/links/Brelo", /*modes=*/true);
  std::vector<std::pair<std::string, std::string>> withCopies;
  {
    // Hard links are refused only while this object lives; the second walk therefore has to keep
    // old bytes by copying.
    testlinks::NoHardLinks noLinks;
    withCopies = WalkInstallLife(home_ + "/copies/Brelo", /*modes=*/true);
    // Proves the copy path was actually taken, not merely that the results match.
    EXPECT_GT(testlinks::NoHardLinks::Refused(), 0);
  }
  ASSERT_EQ(withCopies.size(), withLinks.size());
  for (std::size_t i = 0; i < withLinks.size(); ++i) {
    EXPECT_EQ(withCopies[i].first, withLinks[i].first);
    EXPECT_EQ(withCopies[i].second, withLinks[i].second) << withLinks[i].first;
  }
}

// Two entries that land on one file, or a name no line of the list can
// hold: refused with both names before a byte is written, over an install
// as into a new folder.
TEST_F(InstallWorker, APayloadThatWouldOverwriteItselfOrSplitTheListIsRefusedUnwritten) {
  const std::string folder = home_ + "/Brelo";
  ASSERT_EQ(Install(Payload(Product()), folder).result, 0u);
  // Snapshot of the good install; every refused payload must leave it exactly as it is.
  const std::string installed = testenv::TreeListing(folder);
  // Entries made outside the folder, in config and the applications menu, are compared as well.
  auto homeListing = [this] {
    return testenv::TreeListing(home_ + "/.config") + testenv::TreeListing(home_ + "/.local/share/applications");
  };
  const std::string home = homeListing();
  struct Case {
    std::vector<ziptest::Entry> entries;
    std::string failure;
  };
  // Pairs that name one file after normalising: a repeated name, "//", "./", a backslash, a
  // difference in case, or a folder and a file of the same name. Names with CR or LF are refused
  // too, and the failure shows them escaped.
  const Case cases[] = {
      {{File("brelo", "one"), File("brelo", "two")}, "安装包中有两项是同一个文件:brelo 与 brelo"},
      {{File("lib/a.so", "one"), File("lib//a.so", "two")}, "安装包中有两项是同一个文件:lib/a.so 与 lib//a.so"},
      {{File("./brelo", "one"), File("brelo", "two")}, "安装包中有两项是同一个文件:./brelo 与 brelo"},
      {{File("lib\\a.so", "one"), File("lib/a.so", "two")}, "安装包中有两项是同一个文件:lib\\a.so 与 lib/a.so"},
      {{File("Brelo", "one"), File("brelo", "two")}, "安装包中有两项是同一个文件:Brelo 与 brelo"},
      {{Folder("Down/"), File("Down", "two")}, "安装包中有两项是同一个文件:Down/ 与 Down"},
      {{File("skin/Login/a.png", "one"), File("skin/login/a.png", "two")},
       "安装包中有两项是同一个文件:skin/Login/a.png 与 skin/login/a.png"},
      {{File("brelo", "x"), File("readme\nskin", "y")}, "安装包中的文件名含有换行符或回车符:readme\\nskin"},
      {{File("brelo", "x"), File("readme\rskin", "y")}, "安装包中的文件名含有换行符或回车符:readme\\rskin"},
      {{File("skin\r", "y")}, "安装包中的文件名含有换行符或回车符:skin\\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    // Over an existing install the refused payload changes neither the folder nor the home.
    Outcome over = Install(Payload(ziptest::Of(c.entries)), folder);
    EXPECT_EQ(over.result, 1u);
    EXPECT_EQ(over.failure, c.failure);
    EXPECT_EQ(testenv::TreeListing(folder), installed);
    EXPECT_EQ(homeListing(), home);

    // Into a new folder the same refusal happens before the folder is even created.
    const std::string fresh = testenv::MakeTempDir("fresh") + "/Brelo";
    Outcome into = Install(Payload(ziptest::Of(c.entries)), fresh);
    EXPECT_EQ(into.failure, c.failure);
    EXPECT_FALSE(fs::exists(fresh));
  }
  // Folders whose names differ in case only hold different files, as the
  // product's own skin does: one folder on FAT, no file lost.
  const std::string skins = testenv::MakeTempDir("skins") + "/Brelo";
  // Path comparison ignores case, so "skin/Login" and "skin/login" are accepted only because their
  // files, a.png and b.png, differ.
  Outcome skin = Install(Payload(ziptest::Of({Folder("skin/Login/"), File("skin/Login/a.png", "one"),
                                              Folder("skin/login/"), File("skin/login/b.png", "two")})),
                         skins);
  EXPECT_EQ(skin.result, 0u) << skin.failure;
  // Both files survive: on a case-sensitive file system the two folders stay separate.
  EXPECT_EQ(testenv::ReadFile(skins + "/skin/login/b.png"), "two");
}

TEST(InstallUnzipModes, OnlyTheInstallerAppliesTheEntriesModes) {
  const std::string archive = ziptest::MakeArchive(
      ziptest::Of({File("run", "x", S_IFREG | 06755), File("private", "y", S_IFREG | 0600)}));
  const std::string bytes = testenv::ReadFile(archive);
  const std::string plain = testenv::MakeTempDir("plain");
  // Unpacking from a file and from memory without options, then from memory with applyUnixModes.
  ASSERT_TRUE(UnzipFileToFolder(archive, plain));
  const std::string fromMemory = testenv::MakeTempDir("memory");
  ASSERT_TRUE(UnzipFileToFolder(ZipBytes{bytes}, fromMemory));
  UnzipOptions options;
  options.applyUnixModes = true;
  const std::string kept = testenv::MakeTempDir("kept");
  ASSERT_TRUE(UnzipFileToFolder(ZipBytes{bytes}, kept, {}, options));

  // umask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = umask(0);
  umask(mask);
  // Without the option every file gets 0666 minus the umask: with umask 022, both run (packed
  // 06755) and private (packed 0600) become 0644.
  const int dropped = 0666 & ~static_cast<int>(mask);
  for (const std::string& folder : {plain, fromMemory}) {
    EXPECT_EQ(ModeOf(folder + "/run"), dropped);
    EXPECT_EQ(ModeOf(folder + "/private"), dropped);
  }
  // With the option the packed permission bits are kept but setuid and setgid are dropped: 06755
  // lands as 0755.
  EXPECT_EQ(ModeOf(kept + "/run"), 0755);
  EXPECT_EQ(ModeOf(kept + "/private"), 0600);
  EXPECT_EQ(testenv::ReadFile(kept + "/run"), "x");
}

TEST(InstallFolder, IsMadeFromTheEditsText) {
  const std::string home = win::HomeFolder();
  struct Case {
    const char* text;
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"relative/path", std::nullopt},
      {"./x", std::nullopt},
      {"~user/x", std::nullopt},
      {"~", home + "/Brelo"},
      {"~/", home + "/Brelo"},
      {"~/apps", home + "/apps/Brelo"},
      {"/x/../y", "/y/Brelo"},
      {"/", "/Brelo"},
      {"/..", "/Brelo"},
      {"//opt//./apps/", "/opt/apps/Brelo"},
      {"/opt/a b/程序", "/opt/a b/程序/Brelo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Empty, relative, "./" and "~user" texts give no folder. "~" expands to the home, "..", "."
    // and doubled slashes are resolved ("/.." stays at "/"), and the product name is appended.
    EXPECT_EQ(InstallFolderFromEdit(c.text, "Brelo"), c.folder);
  }
}

TEST(InstallFolder, DefaultRootIsTheDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string keep = saved ? saved : "";
  // The trailing slash is dropped: "/srv/data/" gives "/srv/data".
  setenv("XDG_DATA_HOME", "/srv/data/", 1);
  EXPECT_EQ(GetDefaultInstallRoot(), "/srv/data");
  unsetenv("XDG_DATA_HOME");
  // With the variable unset, the root falls back to home/.local/share.
  EXPECT_EQ(GetDefaultInstallRoot(), win::HomeFolder() + "/.local/share");
  // Restores the earlier value; if it was unset before, the unset above already restored it.
  if (saved) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

TEST(InstallFolder, IsCheckedForPlaceAndRoom) {
  const std::string root = testenv::MakeTempDir("check");
  // A plain file in the path: the refusal must name that file, whether it is the parent or the
  // folder itself.
  testenv::WriteFile(root + "/file", "x");
  fs::create_directories(root + "/existing/Brelo");
  struct Case {
    std::string folder;
    std::uint64_t need;
    std::string reasonHas;  // empty: accepted
  };
  // Existing and not-yet-existing folders are accepted; 1<<62 bytes fails for room; "=" or a
  // newline anywhere in the path is refused.
  const Case cases[] = {
      {root + "/existing/Brelo", 1000, ""},
      {root + "/new/deeper/Brelo", 1000, ""},
      {"relative/Brelo", 0, "请选择有效的安装路径"},
      {"", 0, "请选择有效的安装路径"},
      {root + "/file/Brelo", 0, root + "/file"},
      {root + "/file", 0, root + "/file"},
      {root + "/new/Brelo", std::uint64_t(1) << 62, "磁盘空间不足"},
      {root + "/new/a=b/Brelo", 0, "安装路径不能包含“=”或换行"},
      {root + "/new/a\nb/Brelo", 0, "安装路径不能包含“=”或换行"},
      {root + "/existing=/Brelo", 0, "安装路径不能包含“=”或换行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::string reason = CheckInstallFolder(c.folder, c.need);
    if (c.reasonHas.empty()) {
      EXPECT_EQ(reason, "");
    } else {
      EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
    }
  }
  // Checking makes nothing.
  EXPECT_FALSE(fs::exists(root + "/new"));
}

// Room a file system does not state (statvfs's f_blocks 0, as a FUSE file
// system without a statfs handler answers) is unknown, not none: the folder
// is taken, and the unpacking's own writes tell.
TEST(InstallFolder, AFileSystemThatStatesNoSizesIsNotTakenForFull) {
  const std::string folder = testenv::MakeTempDir("unstated") + "/Brelo";
  constexpr std::uint64_t kNeed = std::uint64_t{1} << 61;  // more than any volume here has
  struct Case {
    const char* what;
    fsblkcnt_t blocks;
    fsblkcnt_t available;
    bool accepted;
  };
  const Case cases[] = {
      {"no sizes stated", 0, 0, true},
      {"full", 1000, 0, false},
      {"room enough", fsblkcnt_t{1} << 50, fsblkcnt_t{1} << 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The statvfs hook reports a 4096-byte block size: "full" has 1000 blocks with 0 available,
    // and "room enough" has 2^50 blocks, 2^62 bytes, above the 2^61 needed.
    update::SetStatvfsForTesting([&](const char*, struct statvfs* answer) {
      *answer = {};
      answer->f_bsize = answer->f_frsize = 4096;
      answer->f_blocks = c.blocks;
      answer->f_bfree = answer->f_bavail = c.available;
      return 0;
    });
    const std::string reason = CheckInstallFolder(folder, kNeed);
    if (c.accepted) {
      EXPECT_EQ(reason, "");
    } else {
      EXPECT_NE(reason.find("磁盘空间不足"), std::string::npos) << reason;
    }
  }
  // Resets the hook so later tests use the real statvfs.
  update::SetStatvfsForTesting(nullptr);
}

}  // namespace
}  // namespace install::testing
