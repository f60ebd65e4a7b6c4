// An install made by hand for the uninstaller's tests, in the test
// process's private HOME: program files and folders with their list, the
// desktop, menu and log-in entries, the log-in values and the uninstall
// entry, each beside foreign ones that must stay, and the teacher's data.
#pragma once

#include <string>
#include <vector>

#include "standins/uninstall/remove_install.h"

namespace uninstall_test {

inline const uninstall::InstallNames kNames{"Brelo", "贝乐英语"};

struct FakeInstall {
  std::string apps;     // where the folder was installed, with neighbours
  std::string folder;   // apps + "/Brelo"
  std::string outside;  // a folder elsewhere, reached by a link in the folder
  // The installed files, as the list names them.
  std::vector<std::string> files;
  // The list's lines: the files and the empty folder "Down".
  std::vector<std::string> lines;
  // What must stay, absolute: foreign entries, the teacher's data, the
  // neighbours and what lies outside.
  std::vector<std::string> foreign;
  // Ours outside the folder: entries (absolute paths).
  std::vector<std::string> entries;

  // Makes a fresh one; `program` is copied in as "uninstall" when given.
  static FakeInstall Make(const std::string& program = "");
  void WriteList(const std::vector<std::string>& lines) const;
};

// Every file, folder and link under the roots an uninstall may touch
// (the apps folder, outside, the entries' folders, the teacher's data),
// with sizes and link targets, and the registry's text: equal snapshots
// mean nothing was touched.
std::string Snapshot(const FakeInstall& install);

bool Exists(const std::string& path);  // a link counts, not what it points to
std::string RegText(const std::string& key, const std::string& name);  // "" when missing

}  // namespace uninstall_test
