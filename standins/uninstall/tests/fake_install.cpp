/*
 * Builds a complete install for the uninstaller's tests in the test's private folders, and
 * provides helpers that inspect what is left afterwards. Make first clears the desktop, menu and
 * log-in folders and the registry file. It then writes the listed files and their list, neighbours
 * and outside files that a bad line could reach, the teacher's data, entries of ours and foreign
 * ones, and the log-in and uninstall values. It records everything in FakeInstall so tests can
 * check paths against it. Snapshot joins the tree listings of every root it names, so two equal
 * snapshots show those trees were untouched.
 */
#include "standins/uninstall/tests/fake_install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/win/desktop_entry.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "shell/install_manifest.h"
#include "testing/test_env.h"

namespace uninstall_test {

namespace fs = std::filesystem;

namespace {

// Parents are created first so nested names such as "skin/Images1/msgbox/icon_error.png" can be
// written; the mode is applied after writing.
void Write(const std::string& path, const std::string& bytes, unsigned mode = 0644) {
  fs::create_directories(fs::path(path).parent_path());
  testenv::WriteFile(path, bytes);
  chmod(path.c_str(), mode);
}

// Creates the entry's folder first, so the menu subfolder exists before its entries are written.
void Entry(const std::string& path, const std::string& name, const std::string& program) {
  fs::create_directories(fs::path(path).parent_path());
  win::DesktopEntry entry;
  entry.name = name;
  entry.program = program;
  win::WriteDesktopEntry(path, entry);
}

}  // namespace

FakeInstall FakeInstall::Make(const std::string& program) {
  // Each test starts from an empty desktop, menu, log-in folder and registry.
  for (const std::string& folder : {win::DesktopFolder(), win::DataHome() + "/applications",
                                    win::ConfigHome() + "/autostart"}) {
    fs::remove_all(folder);
  }
  // With the registry file gone, only the values set at the end of Make exist.
  fs::remove(win::RegistryFilePath());

  FakeInstall install;
  install.apps = testenv::MakeTempDir("apps");
  install.folder = install.apps + "/Brelo";
  install.outside = testenv::MakeTempDir("outside");
  const std::string& f = install.folder;
  // Mixes nested folders with an empty file whose name has a space and non-ASCII characters, so
  // more than plain names pass through the list.
  install.files = {"brelo", "update", "libbrelo_win.so", "mksd.db", "config/address.db",
                   "skin/Images1/brandRelatedImage/app_icon@2x.png", "skin/Images1/msgbox/icon_error.png",
                   "vuRaduviv/tasklane", "vuRaduviv/config/plugins.xml", "vuRaduviv/tasklaneext/libext.so",
                   "空 文件.txt"};
  for (const std::string& file : install.files) {
    const bool program = file == "brelo" || file == "update" || file == "vuRaduviv/tasklane";
    // Only "brelo", "update" and "vuRaduviv/tasklane" get mode 0755; the empty-named file gets no
    // bytes at all.
    Write(f + "/" + file, file == "空 文件.txt" ? "" : "bytes of " + file, program ? 0755 : 0644);
  }
  // A given program is listed as well, always after the other files.
  if (!program.empty()) {
    fs::copy_file(program, f + "/uninstall");
    install.files.push_back("uninstall");
  }
  // "Down" joins lines but not files, so files stays exactly the listed files while the list also
  // names an empty folder.
  fs::create_directories(f + "/Down");
  install.lines = install.files;
  install.lines.push_back("Down");
  install.WriteList(install.lines);

  // Beside the folder: a neighbour whose name starts like it, and one a
  // "../x" line would reach.
  Write(install.apps + "/x", "neighbour");
  Write(install.apps + "/Brelo2/brelo", "another program");
  Write(install.outside + "/victim.txt", "not ours");
  Write(install.outside + "/target.so", "not ours either");
  install.foreign = {install.apps + "/x", install.apps + "/Brelo2/brelo", install.outside + "/victim.txt",
                     install.outside + "/target.so"};

  // The teacher's data.
  for (const std::string& data : {win::DocumentsFolder() + "/Brelo/成绩.xls", win::ConfigHome() + "/brelo/settings"}) {
    Write(data, "the teacher's");
    install.foreign.push_back(data);
  }

  const std::string desktop = win::DesktopFolder() + "/贝乐英语.desktop";
  const std::string menu = win::DataHome() + "/applications/贝乐英语";
  const std::string autostart = win::ConfigHome() + "/autostart";
  Entry(desktop, "贝乐英语", f + "/brelo");
  Entry(menu + "/贝乐英语.desktop", "贝乐英语", f + "/brelo");
  Entry(menu + "/卸载贝乐英语.desktop", "卸载贝乐英语", f + "/uninstall");
  Entry(autostart + "/Brelo.desktop", "贝乐英语", f + "/brelo");
  // The program's own log-in start, reached through a link to the folder.
  fs::create_directory_symlink(f, install.apps + "/BreloLink");
  Entry(autostart + "/PelioUI.desktop", "贝乐英语", install.apps + "/BreloLink/brelo");
  install.entries = {desktop, menu + "/贝乐英语.desktop", menu + "/卸载贝乐英语.desktop", autostart + "/Brelo.desktop",
                     autostart + "/PelioUI.desktop"};
  // Foreign ones: in our menu folder, and ones that only look like ours.
  Entry(menu + "/其他.desktop", "其他", "/usr/bin/other");
  Entry(menu + "/邻居.desktop", "邻居", install.apps + "/Brelo2/brelo");
  // Spelled from inside the folder but climbing out with "..", so it really names the neighbour's
  // program.
  Entry(menu + "/绕出.desktop", "绕出", f + "/../Brelo2/brelo");
  // Points at our program but carries a name that isn't ours, so it belongs with what must stay.
  Entry(autostart + "/Other.desktop", "Other", f + "/brelo");
  for (const char* name : {"其他", "邻居", "绕出"}) install.foreign.push_back(menu + "/" + name + ".desktop");
  install.foreign.push_back(autostart + "/Other.desktop");

  win::RegSetText(uninstall::kRunKeyPath, "Brelo", f + "/brelo");
  // The same program, quoted, as a command line may be written.
  win::RegSetText(uninstall::kRunKeyPath, "PelioUI", "\"" + f + "/brelo\"");
  win::RegSetText(uninstall::kRunKeyPath, "Other", f + "/brelo");
  const std::string key = std::string(uninstall::kUninstallKeyRoot) + "Brelo";
  win::RegSetText(key, "DisplayName", "贝乐英语");
  win::RegSetText(key, "InstallPath", f);
  win::RegSetText(key, "UninstallString", f + "/uninstall");
  // A number beside the text values, so the key holds more than one kind of value.
  win::RegSetNumber(key, "EstimatedSize", 1234);
  return install;
}

void FakeInstall::WriteList(const std::vector<std::string>& lines) const {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  // Lines are written exactly as given, including any carriage return, and each one ends with
  // "\n".
  Write(folder + "/" + kInstalledFilesName, text);
}

std::string Snapshot(const FakeInstall& install) {
  std::string text;
  for (const std::string& root : {install.apps, install.outside, win::DesktopFolder(), win::DataHome() + "/applications",
                                  win::ConfigHome() + "/autostart", win::DocumentsFolder(), win::ConfigHome() + "/brelo"}) {
    text += testenv::TreeListing(root);
  }
  return text;
}

bool Exists(const std::string& path) {
  std::error_code error;
  // symlink_status doesn't follow the link, so a dangling link still counts; the error_code keeps
  // a missing path from throwing.
  return fs::exists(fs::symlink_status(path, error));
}

std::string RegText(const std::string& key, const std::string& name) {
  std::string value;
  // Any status other than kOk gives "", so a missing value and an unreadable one look the same.
  return win::RegGetText(key, name, value) == win::RegStatus::kOk ? value : "";
}

}  // namespace uninstall_test
