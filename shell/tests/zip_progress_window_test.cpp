// Unpacking on a worker thread with progress posted to a window owned by the
// test's thread, as the program's pages receive it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/win/message.h"
#include "shell/tests/zip_test_archives.h"
#include "shell/unzip.h"
#include "testing/test_env.h"

namespace {

// Files carry "data"; directory entries are empty and flagged.
ziptest::Entry Item(std::string name, bool dir = false) {
  ziptest::Entry e;
  e.name = std::move(name);
  e.data = dir ? "" : "data";
  e.dir = dir;
  return e;
}

// The eight entries include three directories. A message is expected only for files: WPARAM is the
// file's zero-based index among all eight entries, and LPARAM is 8. For example, b/3.txt at index
// 4 gives {4, 8}.
TEST(UnzipProgressWindow, PostsOneMessagePerFileFromTheWorker) {
  std::string archive = ziptest::MakeArchive(ziptest::Of(
      {Item("a/", true), Item("a/1.txt"), Item("a/2.txt"), Item("b/", true), Item("b/3.txt"), Item("c/", true),
       Item("c/4.txt"), Item("5.txt")}));
  std::vector<std::pair<WPARAM, LPARAM>> progress;
  HWND window = win::CreateMessageWindow({"UnzipProgressTest", "progress"}, [&](HWND, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_UNZIP_PROGRESS) progress.emplace_back(w, l);
    return LRESULT{0};
  });
  ASSERT_NE(window, nullptr);

  UnzipResult result;
  // The worker is joined before pumping, so the progress messages are posted and wait in this
  // thread's queue until PumpMessagesUntil dispatches them.
  std::thread worker([&] { result = UnzipFileToFolder(archive, testenv::MakeTempDir("out"), window); });
  worker.join();
  ASSERT_TRUE(result) << result.strMessage;
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return progress.size() == 5; }, 5000));
  EXPECT_EQ(progress, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 8}, {2, 8}, {4, 8}, {6, 8}, {7, 8}}));
  win::DestroyWindow(window);
}

// With a null window nothing is posted, and the file is still written with its content.
TEST(UnzipProgressWindow, ANullWindowGetsNothingAndTheUnpackingStillWorks) {
  std::string archive = ziptest::MakeArchive(ziptest::Of({Item("x.txt")}));
  std::string target = testenv::MakeTempDir("out");
  HWND none = nullptr;
  EXPECT_TRUE(UnzipFileToFolder(archive, target, none));
  EXPECT_EQ(testenv::ReadFile(target + "/x.txt"), "data");
}

}  // namespace
