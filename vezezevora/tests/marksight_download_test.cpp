// Images given by address, fetched by wget from a loopback server: the
// address never reaches a shell, names that are no file are refused, each
// fetch has a folder of its own, and that folder goes away afterwards.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "testing/test_env.h"
#include "vezezevora/card_download.h"
#include "vezezevora/card_image.h"
#include "vezezevora/tests/marksight_test_support.h"

namespace {

using marksight_test::EncodeImage;
using marksight_test::LoopbackServer;
using marksight_test::ScopedWorkingDirectory;
using marksight_test::UniformImage;

// The grey value of the image a fetch left at its local path, or -1.
int FetchedGrey(const std::string& address, uint32_t folder = 0) {
  RecognitionContext context;
  context.downloadFolder = folder;
  const LocalCardImage local(address.c_str(), context);
  const cv::Mat image = LoadCardImage(local.path());
  return image.empty() ? -1 : image.at<uchar>(0, 0);
}

TEST(CardImageAddress, OnlyHttpPrefixFollowedByMoreCounts) {
  struct Case {
    const char* text;
    bool address;
  };
  const Case cases[] = {
      {"http://a", true},        {"http://", false},          {"HTTP://host/a.png", false},
      {"https://h/a.png", false}, {"/tmp/http://x.png", false}, {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsImageAddress(c.text), c.address) << (c.text ? c.text : "null");
}

TEST(CardImageAddress, FileNameIsTheTextAfterTheLastSlash) {
  struct Case {
    const char* address;
    const char* name;
  };
  const Case cases[] = {
      {"http://h/a/b/card.png", "card.png"},
      {"http://h/card.png?x=1;y&z", "card.png?x=1;y&z"},
      {"http://h/", ""},
      {"http://h/.", ""},
      {"http://h/a/..", ""},
      {"http://h/...", "..."},
      {"noslash.png", "noslash.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(DownloadFileName(c.address), c.name) << c.address;
  EXPECT_EQ(DownloadFileName("http://h/" + std::string(300, 'n')), "");
}

TEST(CardDownload, FetchesIntoAPrivateFolderThatIsRemovedAfterwards) {
  ScopedWorkingDirectory cwd;
  LoopbackServer server([](const httplib::Request&, httplib::Response& response) {
    response.set_content(EncodeImage(".png", UniformImage(8, 8, 77)), "image/png");
  });
  RecognitionContext context;
  {
    const LocalCardImage local((server.base() + "/cards/card.png").c_str(), context);
    EXPECT_EQ(local.path().rfind("./0/", 0), 0u) << local.path();
    EXPECT_EQ(local.path().substr(local.path().size() - 9), "/card.png");
    EXPECT_EQ(LoadCardImage(local.path()).at<uchar>(0, 0), 77);
  }
  EXPECT_EQ(testenv::FolderEntries(cwd.path()), std::vector<std::string>{"0"});
  EXPECT_TRUE(testenv::FolderEntries(cwd.path() + "/0").empty());
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/cards/card.png"});

  EXPECT_EQ(FetchedGrey(server.base() + "/c.png", 15186), 77);
  EXPECT_EQ(testenv::FolderEntries(cwd.path()), (std::vector<std::string>{"0", "15186"}));
}

// Each would create a file in the current directory if a shell read the
// command text "wget -q <address> -O ./0/<name>".
const char* const kHostileTargets[] = {
    "/card.png;touch shell_ran_1;",
    "/card.png&touch shell_ran_2&",
    "/c.png?a=1;touch shell_ran_3&b=2&touch shell_ran_4;",
    "/x$(touch shell_ran_5).png",
    "/x`touch shell_ran_6`.png",
    "/x.png|touch shell_ran_7;",
    "/x.png>shell_ran_8",
};

TEST(CardDownload, HostileAddressesWouldRunCommandsInAShell) {
  // The control: the same command text in a shell (with a harmless program
  // in wget's place) does create the files the next test looks for.
  for (const char* target : kHostileTargets) {
    ScopedWorkingDirectory cwd;
    const std::string address = std::string("http://127.0.0.1:1") + target;
    const std::string command = "true -q " + address + " -O ./0/" + DownloadFileName(address) + " 2>/dev/null; wait";
    std::system(command.c_str());
    bool created = false;
    for (const std::string& name : testenv::FolderEntries(cwd.path())) created |= name.rfind("shell_ran_", 0) == 0;
    EXPECT_TRUE(created) << target;
  }
}

TEST(CardDownload, ShellSyntaxInTheAddressRunsNothing) {
  ScopedWorkingDirectory cwd;
  LoopbackServer server([](const httplib::Request&, httplib::Response& response) {
    response.set_content(EncodeImage(".png", UniformImage(4, 4, 200)), "image/png");
  });
  for (const char* target : kHostileTargets) {
    EXPECT_EQ(FetchedGrey(server.base() + target), 200) << target;
  }
  EXPECT_EQ(server.targets().size(), std::size(kHostileTargets));
  EXPECT_EQ(testenv::FolderEntries(cwd.path()), std::vector<std::string>{"0"});
  EXPECT_TRUE(testenv::FolderEntries(cwd.path() + "/0").empty());
}

TEST(CardDownload, AddressesWithoutAFileNameFetchNothing) {
  ScopedWorkingDirectory cwd;
  LoopbackServer server([](const httplib::Request&, httplib::Response& response) {
    response.set_content(EncodeImage(".png", UniformImage(4, 4, 1)), "image/png");
  });
  for (const char* target : {"/", "/.", "/cards/..", "/cards/."}) {
    EXPECT_EQ(FetchedGrey(server.base() + target), -1) << target;
  }
  EXPECT_TRUE(server.targets().empty());
  EXPECT_TRUE(testenv::FolderEntries(cwd.path()).empty());
}

TEST(CardDownload, FailedFetchLeavesNothingLoadable) {
  ScopedWorkingDirectory cwd;
  LoopbackServer server([](const httplib::Request& request, httplib::Response& response) {
    if (request.path == "/text.png") {
      response.set_content("not an image", "image/png");
      return;
    }
    response.status = 404;
  });
  EXPECT_EQ(FetchedGrey(server.base() + "/missing.png"), -1);
  EXPECT_EQ(FetchedGrey(server.base() + "/text.png"), -1);
  EXPECT_EQ(server.targets().size(), 2u);
  EXPECT_TRUE(testenv::FolderEntries(cwd.path() + "/0").empty());
}

TEST(CardDownload, SameNameFetchedAtOnceGivesEachCallerItsOwnBytes) {
  ScopedWorkingDirectory cwd;
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  // Both requests are held until both have arrived, so the two fetches
  // overlap for certain.
  LoopbackServer server([&](const httplib::Request& request, httplib::Response& response) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      ++waiting;
      arrived.notify_all();
      arrived.wait_for(lock, std::chrono::seconds(10), [&] { return waiting >= 2; });
    }
    const int grey = request.path == "/a/card.png" ? 30 : 220;
    response.set_content(EncodeImage(".png", UniformImage(64, 64, grey)), "image/png");
  });
  int greyA = 0;
  int greyB = 0;
  std::thread a([&] { greyA = FetchedGrey(server.base() + "/a/card.png"); });
  std::thread b([&] { greyB = FetchedGrey(server.base() + "/b/card.png"); });
  a.join();
  b.join();
  {
    // The server's threads wrote it; a socket ordered that, which TSan cannot see.
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(waiting, 2);
  }
  EXPECT_EQ(greyA, 30);
  EXPECT_EQ(greyB, 220);
}

}  // namespace
