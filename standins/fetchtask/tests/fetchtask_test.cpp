// libFetchtask.so as the web-logic component meets it: loaded by file and
// asked through CreateObject; the save paths StartDownload gives for the
// names pages suggest, which never leave the download folder.
#include "standins/fetchtask/fetchtask.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win/shell_folders.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

// True when stat succeeds, whether the path is a file or a folder.
bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Everything before the last '/', used to check that a save path sits directly in the download
// folder.
std::string Parent(const std::string& path) { return path.substr(0, path.rfind('/')); }

class FetchtaskLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loads the built library by file. RTLD_NOW makes an unresolved symbol fail here rather than
    // at its first call.
    handle_ = dlopen(testenv::BuildPath(BRELO_FETCHTASK_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    // The unmangled name from the extern "C" export.
    create_ = reinterpret_cast<CreateObjectFunction>(dlsym(handle_, "CreateObject"));
    ASSERT_NE(create_, nullptr);
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }

  void* handle_ = nullptr;
  CreateObjectFunction create_ = nullptr;
};

TEST_F(FetchtaskLibrary, CreateObjectAnswersOnlyTheDownloadTask) {
  struct Case {
    const char* what;
    const Dorvik::GUID* iid;
    Dorvik::HRESULT result;
  } cases[] = {
      {"download task", &IID_IDownloadTask, Dorvik::S_OK},
      {"base interface", &Dorvik::IID_IUnknown, Dorvik::E_NOINTERFACE},
      {"component", &IID_IComponent, Dorvik::E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A sentinel in the out-pointer shows that a refused call leaves it untouched.
    void* sentinel = reinterpret_cast<void*>(0x5a5a);
    void* object = sentinel;
    ASSERT_EQ(create_(c.iid, &object), c.result);
    if (c.result != Dorvik::S_OK) {
      EXPECT_EQ(object, sentinel);
      continue;
    }
    ASSERT_NE(object, sentinel);
    auto* task = static_cast<Dorvik::IDownloadTask*>(object);
    void* again = nullptr;
    // QueryInterface for the base interface returns the same pointer and adds a reference. That is
    // why two Releases follow, the first leaving 1 and the second 0.
    ASSERT_EQ(task->QueryInterface(Dorvik::IID_IUnknown, &again), Dorvik::S_OK);
    EXPECT_EQ(again, object);
    EXPECT_EQ(task->QueryInterface(IID_IComponent, &again), Dorvik::E_NOINTERFACE);
    // Unlike a refused CreateObject, a failed QueryInterface clears its out-pointer.
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(task->Release(), 1);
    EXPECT_EQ(task->Release(), 0);
  }
  // A null out-pointer is refused with E_INVALIDARG.
  EXPECT_EQ(create_(&IID_IDownloadTask, nullptr), Dorvik::E_INVALIDARG);
}

TEST_F(FetchtaskLibrary, TakesADownloadIntoTheUsersDownloadFolder) {
  void* object = nullptr;
  ASSERT_EQ(create_(&IID_IDownloadTask, &object), Dorvik::S_OK);
  auto* task = static_cast<Dorvik::IDownloadTask*>(object);
  // A user-dirs file under the config home names $HOME/下载 as the download folder. The expected
  // path shows that it is read and $HOME expanded.
  testenv::WriteFile(win::ConfigHome() + "/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
  std::string savePath;
  bool flag = false;
  EXPECT_TRUE(task->StartDownload(nullptr, "http://files.example/unit3.pdf", savePath, "第三单元.pdf", flag, 4096));
  EXPECT_TRUE(flag);
  EXPECT_EQ(savePath, win::HomeFolder() + "/下载/第三单元.pdf");
  EXPECT_TRUE(Exists(win::HomeFolder() + "/下载"));
  EXPECT_FALSE(Exists(savePath));  // the browser writes the file, not the task
  task->Release();
}

// Builds the object directly in this process instead of through the library. The cases: "1"
// refuses, while "0" and an empty value do not, and with the variable unset an empty address still
// refuses.
TEST(Fetchtask, RefusesWhenTheSwitchSaysSoAndWritesNothing) {
  struct Case {
    const char* refuse;
    const char* url;
    bool taken;
  } cases[] = {{"1", "http://files.example/a.zip", false},
               {"0", "http://files.example/a.zip", true},
               {"", "http://files.example/a.zip", true},
               {nullptr, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("refuse=") + (c.refuse ? c.refuse : "(unset)") + " url=" + c.url);
    if (c.refuse) setenv(fetchtask::kRefuseVariable, c.refuse, 1);
    else unsetenv(fetchtask::kRefuseVariable);
    const std::string folder = win::DownloadFolder();
    // Whatever ran before in this process may have made the folder.
    std::filesystem::remove_all(folder);
    std::string savePath = "unchanged";
    bool flag = false;
    auto* task = new ComObject<fetchtask::Fetchtask>();
    EXPECT_EQ(task->StartDownload(nullptr, c.url, savePath, "a.zip", flag, -1), c.taken);
    EXPECT_EQ(flag, c.taken);
    if (c.taken) {
      EXPECT_EQ(savePath, folder + "/a.zip");
    } else {
      EXPECT_EQ(savePath, "unchanged");
      // A refused download does not even create the folder.
      EXPECT_FALSE(Exists(folder)) << "a refused download made " << folder;
    }
    task->Release();
    std::filesystem::remove_all(folder);
  }
  unsetenv(fetchtask::kRefuseVariable);
}

// Everything up to the last '/' or '\' is dropped, and so are leading dots and spaces, and
// trailing ones too. Runs of dots become one dot, and a name left empty becomes "download". Tab,
// newline and NUL each become '_'.
TEST(Fetchtask, SuggestedNamesStayInTheFolder) {
  struct Case {
    std::string suggested;
    std::string name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../x", "x"},
      {"../../etc/passwd", "passwd"},
      {"/etc/x", "x"},
      {"a\\..\\b.txt", "b.txt"},
      {"dir/", "download"},
      {"..", "download"},
      {".hidden", "hidden"},
      {"...bashrc", "bashrc"},
      {" . leading.txt", "leading.txt"},
      {"a..b", "a.b"},
      {"trailing. . ", "trailing"},
      {"", "download"},
      {std::string("tab\there\nnul") + '\0' + "x", "tab_here_nul_x"},
      {"bad\xff\xfe" "utf8.txt", "bad__utf8.txt"},
      {"\xed\xa0\x80surrogate", "___surrogate"},
      {"作业 第三单元.docx", "作业 第三单元.docx"},
      {"c1\xc2\x85line\xc2\x9f" "end", "c1_line_end"},
      {"\xe2\x80\xaetxt.exe", "_txt.exe"},
      {"a\xe2\x81\xa6" "b\xe2\x81\xa9" "c\xe2\x80\x8f" "d", "a_b_c_d"},
      {"\xc2\xa0nbsp\xe2\x80\x94" "dash\xe2\x80\xa6", "\xc2\xa0nbsp\xe2\x80\x94" "dash\xe2\x80\xa6"},
  };
  // Each C1 control and each direction mark becomes one '_'. Invalid UTF-8 gives one '_' per byte,
  // three for the encoded surrogate. Other non-ASCII characters, as in the last case, pass
  // unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suggested);
    EXPECT_EQ(fetchtask::SafeFileName(c.suggested), c.name);
  }
}

TEST(Fetchtask, LongNamesAreCutKeepingTheExtensionAndWholeCharacters) {
  std::string longName;
  // 120 characters of 3 bytes each plus ".pdf" make 364 bytes, well over the 200-byte limit.
  for (int i = 0; i < 120; ++i) longName += "作";  // 3 bytes each
  const std::string name = fetchtask::SafeFileName(longName + ".pdf");
  EXPECT_LE(name.size(), 200u);
  ASSERT_GE(name.size(), 4u);
  EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
  // With 196 bytes left for the stem, a cut on a character boundary keeps at most 195 bytes, a
  // multiple of 3.
  EXPECT_EQ((name.size() - 4) % 3, 0u) << "a character was split";
}

// Existing files lead to report (3).pdf and README (2). Both "../x" and "/etc/x" reduce to x and
// both get x (2), because StartDownload creates no file, so the first call does not take that
// name.
TEST(Fetchtask, TakenNamesGetTheNextFreeNumber) {
  auto* task = new ComObject<fetchtask::Fetchtask>();
  const std::string folder = win::DownloadFolder();
  ASSERT_TRUE(win::MakeFolders(folder));
  testenv::WriteFile(folder + "/report.pdf", "old");
  testenv::WriteFile(folder + "/report (2).pdf", "old");
  testenv::WriteFile(folder + "/README", "old");
  testenv::WriteFile(folder + "/x", "old");
  struct Case {
    std::string suggested;
    std::string path;
  } cases[] = {
      {"report.pdf", folder + "/report (3).pdf"},
      {"README", folder + "/README (2)"},
      {"../x", folder + "/x (2)"},
      {"/etc/x", folder + "/x (2)"},
      {"fresh.pdf", folder + "/fresh.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suggested);
    std::string savePath;
    bool flag = false;
    ASSERT_TRUE(task->StartDownload(nullptr, "http://files.example/f", savePath, c.suggested, flag, 3));
    EXPECT_EQ(savePath, c.path);
    EXPECT_EQ(Parent(savePath), folder);
  }
  // The existing file with the taken name keeps its contents.
  EXPECT_EQ(testenv::ReadFile(folder + "/report.pdf"), "old");
  task->Release();
}

}  // namespace
