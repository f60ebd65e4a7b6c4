// The installed product as the installer carries it (the staging folder the
// payload is packed from) and the payload itself: the layout, relative run
// paths, libraries found in the folder, no trace of the build, and programs
// that start with the build folder hidden. Also the packer's own rules and
// the statically linked probe that stands for the installer.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "setup/install/tests/layout_support.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

namespace fs = std::filesystem;

using layout_test::Outcome;
using layout_test::Quote;
using layout_test::Shell;
using layout_test::Staging;

// The two literals are kept apart because "\x7fELF" would read E and F as further hex digits; a
// file shorter than four bytes is not ELF.
bool IsElf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in.gcount() == 4 && std::string(magic, 4) == "\x7f" "ELF";
}

// Every entry below `folder`, relative, with "/" after folders.
std::set<std::string> TreeOf(const std::string& folder) {
  std::set<std::string> names;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = fs::relative(it->path(), folder).generic_string();
    // Links to folders get no "/" and are listed like files; the iterator does not descend into
    // them.
    if (it->is_directory() && !it->is_symlink()) name += "/";
    names.insert(name);
  }
  return names;
}

std::vector<std::string> ElfFilesOf(const std::string& folder) {
  std::vector<std::string> elves;
  // Names ending in "/" are folders and are never opened.
  for (const std::string& name : TreeOf(folder))
    if (name.back() != '/' && IsElf(folder + "/" + name)) elves.push_back(name);
  return elves;
}

// The run path an installed file of `relative` must have: one "/.." per
// folder between it and the top of the installation.
std::string ExpectedRunPath(const std::string& relative) {
  // Each "/" adds one "/..": "vuRaduviv/webext/libnavcore_web_extension.so" gives "$ORIGIN/../..",
  // and "brelo" at the top stays "$ORIGIN".
  std::string path = "$ORIGIN";
  for (char c : relative)
    if (c == '/') path += "/..";
  return path;
}

bool IsOurLibrary(const std::string& name) {
  static const std::set<std::string> components = {"libBindery.so", "libHeirloom.so", "libNavcore.so",
                                                   "libPagehost.so", "libPortico.so", "libplugbay.so",
                                                   "libFetchtask.so"};
  // Names starting libbrelo_ or libmarksight count, as do the seven listed component libraries.
  return name.rfind("libbrelo_", 0) == 0 || name.rfind("libmarksight", 0) == 0 || components.count(name);
}

class ProductLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test of the fixture stops here when the staging folder is missing, naming the target
    // that makes it.
    ASSERT_TRUE(fs::is_directory(Staging())) << Staging() << ": build the target brelo_install_payload";
  }
};

TEST_F(ProductLayout, HoldsTheProductAndNoToolOfTheBuild) {
  // kProgram is a plain file with the owner's execute bit, kFile one without it, kFolder a real
  // folder.
  enum Kind { kProgram, kFile, kFolder };
  struct Expected {
    const char* name;
    Kind kind;
  };
  std::vector<Expected> expected = {
      {"brelo", kProgram},
      {"update", kProgram},
      {"libbrelo_update_window.so", kFile},
      {"libmarksight.so", kFile},
      {"libmarksight_display.so", kFile},
      {"libbrelo_picture_c.so", kFile},
      {"libbrelo_web_engine.so", kFile},
      {"libbrelo_win.so", kFile},
      {"libbrelo_toolkit.so", kFile},
      {"libbrelo_toolkit_gtk.so", kFile},
      {"libbrelo_web.so", kFile},
      {"libbrelo_web_render.so", kFile},
      {"libbrelo_dorvik.so", kFile},
      {"mksd.db", kFile},
      {"config/address.db", kFile},
      {"skin", kFolder},
      {"skin/Images1/brandRelatedImage/app_icon@2x.png", kFile},
      {"taskwebpage/taskpage.js", kFile},
      {"Down", kFolder},
      {"vuRaduviv/tasklane", kProgram},
      {"vuRaduviv/gradewell", kProgram},
      {"vuRaduviv/download-manager", kProgram},
      {"vuRaduviv/libplugbay.so", kFile},
      {"vuRaduviv/libNavcore.so", kFile},
      {"vuRaduviv/libBindery.so", kFile},
      {"vuRaduviv/libPortico.so", kFile},
      {"vuRaduviv/libHeirloom.so", kFile},
      {"vuRaduviv/libPagehost.so", kFile},
      {"vuRaduviv/libFetchtask.so", kFile},
      {"vuRaduviv/config/component.xml", kFile},
      {"vuRaduviv/skin/brandRelatedImage/app_icon@2x.png", kFile},
      {"vuRaduviv/webext/libnavcore_web_extension.so", kFile},
      {"vuRaduviv/tasklaneext/libtasklane_web_extension.so", kFile},
  };
  // The uninstall program is expected only when the build says the product carries one.
  if (BRELO_PRODUCT_HAS_UNINSTALL) expected.push_back({"uninstall", kProgram});
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    fs::path path = fs::path(Staging()) / e.name;
    struct stat info {};
    // lstat, not stat, so a link in place of an entry is seen as a link and fails the kind checks.
    ASSERT_EQ(lstat(path.c_str(), &info), 0) << "missing";
    if (e.kind == kFolder) {
      EXPECT_TRUE(S_ISDIR(info.st_mode)) << "not a real folder";
    } else {
      EXPECT_TRUE(S_ISREG(info.st_mode)) << "not a plain file";
      // The execute bit must match both ways: a library with it set fails just as a program
      // without it does.
      EXPECT_EQ((info.st_mode & S_IXUSR) != 0, e.kind == kProgram) << std::oct << info.st_mode;
    }
  }
  EXPECT_TRUE(testenv::FolderEntries(Staging() + "/Down").empty());
  // The 16-byte length keeps the header's terminating NUL, which a plain C string constructor
  // would drop.
  EXPECT_EQ(testenv::ReadFile(Staging() + "/mksd.db").substr(0, 16), std::string("SQLite format 3\0", 16));

  const std::set<std::string> buildOnly = {"standin-service", "brelo-signin", "cardgen", "CMakeFiles",
                                           "brelo_card_database_file", "layout_static_probe", "vestrainstall"};
  for (const std::string& name : TreeOf(Staging())) {
    SCOPED_TRACE(name);
    // The trailing "/" is cut so filename() gives the folder's own name, not an empty one.
    std::string leaf = fs::path(name.back() == '/' ? name.substr(0, name.size() - 1) : name).filename();
    EXPECT_FALSE(fs::is_symlink(Staging() + "/" + name)) << "a link";
    EXPECT_EQ(buildOnly.count(leaf), 0u) << "a tool of the build";
    // The name must be longer than the suffix, so a leaf that is only "_test" is not flagged.
    for (const char* end : {"_test", "_bench", "_fuzzer", ".cmake"})
      EXPECT_FALSE(leaf.size() > std::strlen(end) && leaf.ends_with(end)) << "a test, benchmark or build file";
  }
}

TEST_F(ProductLayout, RunPathsAreRelativeToEachFolder) {
  std::vector<std::string> elves = ElfFilesOf(Staging());
  // More than 20 ELF files keeps an empty or half-staged folder from passing with nothing checked.
  ASSERT_GT(elves.size(), 20u);
  for (const std::string& name : elves) {
    SCOPED_TRACE(name);
    Outcome run = Shell("readelf -d " + Quote(Staging() + "/" + name));
    ASSERT_EQ(run.code, 0) << run.out;
    std::vector<std::string> paths;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // Only RPATH and RUNPATH lines count; their value sits between the square brackets.
      if (line.find("(RPATH)") == std::string::npos && line.find("(RUNPATH)") == std::string::npos) continue;
      std::size_t open = line.find('['), close = line.rfind(']');
      ASSERT_NE(open, std::string::npos) << line;
      paths.push_back(line.substr(open + 1, close - open - 1));
    }
    // Exactly one run path, equal to the expected one: none, two, or an absolute path all fail.
    EXPECT_EQ(paths, std::vector<std::string>{ExpectedRunPath(name)});
  }
}

TEST_F(ProductLayout, LoaderFindsOurLibrariesInTheFolder) {
  const std::string build = testenv::BuildDir() + "/";
  for (const std::string& name : ElfFilesOf(Staging())) {
    SCOPED_TRACE(name);
    Outcome run = Shell("ldd " + Quote(Staging() + "/" + name));
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(run.out.find("not found"), std::string::npos) << run.out;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      // Lines without " => ", such as the loader itself, are skipped.
      std::size_t arrow = line.find(" => ");
      if (arrow == std::string::npos) continue;
      std::string library = line.substr(0, arrow);
      library.erase(0, library.find_first_not_of(" \t"));
      // The path runs from after the arrow to the " (" that starts the load address.
      std::string path = line.substr(arrow + 4, line.find(" (") - arrow - 4);
      // Our libraries are compared by their normalised parent folder; any other library only must
      // not come from the build folder.
      if (IsOurLibrary(library))
        EXPECT_EQ(fs::path(path).lexically_normal().parent_path(), fs::path(Staging()).lexically_normal()) << line;
      else
        EXPECT_NE(path.rfind(build, 0), 0u) << "from the build: " << line;
    }
  }
}

TEST_F(ProductLayout, NoFileNamesTheBuildOrSourceFolder) {
  // Without the trailing "/" a path of the build named bare would slip by.
  const std::vector<std::string> folders = {testenv::BuildDir(), testenv::SourceDir()};
  int files = 0;
  for (const std::string& name : TreeOf(Staging())) {
    if (name.back() == '/') continue;
    ++files;
    // Each file is searched as raw bytes, so a folder path compiled into a binary is caught too.
    std::string bytes = testenv::ReadFile(Staging() + "/" + name);
    for (const std::string& folder : folders)
      EXPECT_EQ(bytes.find(folder), std::string::npos) << name << " names " << folder;
  }
  // More than 100 files keeps a near-empty tree from passing.
  EXPECT_GT(files, 100);
}

// The archive lists what python's zipfile reads back: name and mode a line.
std::map<std::string, unsigned> ArchiveModes(const std::string& archive) {
  // zipfile keeps the Unix mode in the top 16 bits of external_attr, printed in octal before the
  // name.
  Outcome run = Shell("/usr/bin/python3 -c " +
                  Quote("import sys, zipfile\n"
                        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                        "    print('%o' % (i.external_attr >> 16), i.filename)\n") +
                  " " + Quote(archive));
  std::map<std::string, unsigned> modes;
  if (run.code != 0) {
    ADD_FAILURE() << run.out;
    return modes;
  }
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::size_t space = line.find(' ');
    // The name is everything after the first space, so names with spaces stay whole; the mode is
    // parsed back from octal.
    modes[line.substr(space + 1)] = static_cast<unsigned>(std::stoul(line.substr(0, space), nullptr, 8));
  }
  return modes;
}

TEST_F(ProductLayout, PayloadHoldsTheStagedTreeWithItsModes) {
  std::map<std::string, unsigned> archived = ArchiveModes(testenv::BuildPath(BRELO_INSTALL_PAYLOAD));
  std::set<std::string> staged = TreeOf(Staging());
  std::set<std::string> names;
  for (const auto& [name, mode] : archived) names.insert(name);
  // Names must match exactly, folders on both sides ending in "/".
  EXPECT_EQ(names, staged);
  for (const std::string& name : staged) {
    struct stat info {};
    ASSERT_EQ(lstat((Staging() + "/" + name).c_str(), &info), 0);
    // Only file type and permission bits of the staged entry are compared; setuid, setgid and
    // sticky are masked off.
    EXPECT_EQ(archived[name], info.st_mode & (S_IFMT | 0777)) << name;
  }
}

// The packer on trees made here: what goes in, with which bits, and what
// makes it refuse.
TEST(PayloadPacker, KeepsFoldersAndPermissionBitsAndRefusesLinks) {
  const std::string packer = testenv::SourcePath(BRELO_ZIP_TREE);
  struct Case {
    const char* label;
    bool withLink;
    bool withFifo;
  };
  // Only the plain tree must pack; a link or a FIFO must make the packer exit 1.
  for (const Case& c : {Case{"plain", false, false}, Case{"link", true, false}, Case{"fifo", false, true}}) {
    SCOPED_TRACE(c.label);
    std::string tree = testenv::MakeTempDir("tree");
    fs::create_directories(tree + "/empty");
    fs::create_directories(tree + "/sub/deeper");
    testenv::WriteFile(tree + "/sub/deeper/a.txt", "a");
    testenv::WriteFile(tree + "/zero", "");
    testenv::WriteFile(tree + "/program", "#!/bin/sh\n");
    testenv::WriteFile(tree + "/setuid", "x");
    chmod((tree + "/program").c_str(), 0755);
    // The setuid file is expected back as 0755, so the archive keeps permission bits only.
    chmod((tree + "/setuid").c_str(), 04755);
    chmod((tree + "/sub").c_str(), 0750);
    chmod((tree + "/empty").c_str(), 0700);
    chmod((tree + "/sub/deeper").c_str(), 0711);
    chmod((tree + "/sub/deeper/a.txt").c_str(), 0640);
    chmod((tree + "/zero").c_str(), 0600);
    if (c.withLink) fs::create_symlink("/etc/passwd", tree + "/sub/link");
    if (c.withFifo) {
      ASSERT_EQ(mkfifo((tree + "/pipe").c_str(), 0644), 0);
    }

    std::string out = testenv::MakeTempDir("zip");
    Outcome first = Shell("/usr/bin/python3 " + Quote(packer) + " " + Quote(tree) + " " + Quote(out + "/a.zip"));
    if (c.withLink || c.withFifo) {
      EXPECT_EQ(first.code, 1) << first.out;
      // A refused tree must leave the output folder empty, with no partial archive.
      EXPECT_TRUE(testenv::FolderEntries(out).empty()) << "a refused tree left an archive behind";
      continue;
    }
    ASSERT_EQ(first.code, 0) << first.out;
    std::map<std::string, unsigned> expected = {
        {"empty/", S_IFDIR | 0700},           {"program", S_IFREG | 0755}, {"setuid", S_IFREG | 0755},
        {"sub/", S_IFDIR | 0750},             {"sub/deeper/", S_IFDIR | 0711},
        {"sub/deeper/a.txt", S_IFREG | 0640}, {"zero", S_IFREG | 0600},
    };
    EXPECT_EQ(ArchiveModes(out + "/a.zip"), expected);
    // The same tree, later, gives the same bytes.
    fs::last_write_time(tree + "/zero", fs::file_time_type::clock::now() - std::chrono::hours(30));
    Outcome second = Shell("/usr/bin/python3 " + Quote(packer) + " " + Quote(tree) + " " + Quote(out + "/b.zip"));
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(testenv::ReadFile(out + "/a.zip"), testenv::ReadFile(out + "/b.zip"));
  }
}

TEST(StaticLink, OurLibrariesAndThePayloadAreInsideTheProgram) {
  std::vector<std::string> programs = {testenv::BuildPath(BRELO_STATIC_PROBE)};
  // The installer is checked only when the build names one.
  if (std::string(BRELO_VESTRAINSTALL) != "") programs.push_back(testenv::BuildPath(BRELO_VESTRAINSTALL));
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    Outcome ldd = Shell("ldd " + Quote(program));
    ASSERT_EQ(ldd.code, 0) << ldd.out;
    // No libbrelo_ library may be a dynamic dependency, so their code must be linked in.
    EXPECT_EQ(ldd.out.find("libbrelo_"), std::string::npos) << ldd.out;
    EXPECT_EQ(ldd.out.find("not found"), std::string::npos) << ldd.out;
  }
  // A copy in a folder of its own runs our libraries' code and hands out
  // the payload it carries, byte for byte.
  std::string folder = testenv::MakeTempDir("alone");
  std::string copy = folder + "/probe";
  // The copy has nothing beside it, so what it prints and writes comes only from what it carries.
  fs::copy_file(programs[0], copy);
  Outcome run = Shell(Quote(copy) + " " + Quote(folder + "/payload.zip"));
  EXPECT_EQ(run.code, 0) << run.out;
  // The expected line is "ButtonUI" folded to lowercase and the copy's own path, showing that it
  // ran from its new folder.
  EXPECT_EQ(run.out, "buttonui " + copy + "\n");
  EXPECT_TRUE(testenv::ReadFile(folder + "/payload.zip") ==
              testenv::ReadFile(testenv::BuildPath(BRELO_INSTALL_PAYLOAD)))
      << "the embedded payload differs from payload.zip";
}

// The installed programs with an empty file system over the build folder,
// in a mount namespace of their own (skipped where the system refuses one):
// the loader finds every library, and `update` answers brelo's start-up
// question (33: no forced update, no service to offer one).
TEST(InstalledWithoutBuild, LibrariesLoadAndUpdateAnswersWithTheBuildHidden) {
  if (!layout_test::NamespacesWork()) GTEST_SKIP() << "no user and mount namespace here";
  std::string folder = layout_test::CopyOfTheInstallation();
  ASSERT_FALSE(folder.empty());
  // The script exits 9 when hiding the build fails, 3 at the first ELF file with an unresolved
  // library, and otherwise runs update.
  std::string script = layout_test::HideTheBuildLine() +
                       "cd /\n"
                       "for f in $(find " + Quote(folder) + " -type f); do\n"
                       "  if head -c4 \"$f\" | grep -q ELF && ldd \"$f\" | grep 'not found'; then\n"
                       "    echo \"unresolved: $f\"; exit 3\n"
                       "  fi\n"
                       "done\n" +
                       Quote(folder + "/update") + " Cmd_IsNeedForceUpdata\n"
                       "echo \"update answered $?\"\n";
  Outcome run = Shell("unshare -rm /bin/sh -c " + Quote(script));
  EXPECT_EQ(run.code, 0) << run.out;
  // The update's status is echoed rather than returned, so the shell exits 0 and 33 is read from
  // the output.
  EXPECT_NE(run.out.find("update answered 33"), std::string::npos) << run.out;
}

}  // namespace
