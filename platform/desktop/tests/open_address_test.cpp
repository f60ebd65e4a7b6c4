// Opening addresses through the desktop's default application: a stand-in
// application, registered in the test's private XDG folders as the handler
// of a scheme of its own, writes the address it was given to a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/desktop/open_address.h"
#include "platform/desktop/tests/scheme_handler_fake.h"
#include "testing/test_env.h"

namespace {

TEST(OpenAddress, RefusesTextsWithoutAScheme) {
  struct Case {
    const char* address;
    bool scheme;
  };
  const Case cases[] = {
      {"https://help.brelo.example/faq?id=1", true}, {"file:///tmp/x", true}, {"brelo-test+x.1:abc", true},
      {"", false}, {":abc", false}, {"https:", false}, {"1http://x", false}, {"rm -rf /", false},
      {"/home/teacher/x.html", false}, {"ht tp://x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::HasUriScheme(c.address), c.scheme) << c.address;
  std::string error;
  EXPECT_FALSE(desktop::OpenAddress("/usr/bin/true", &error));
  EXPECT_NE(error.find("not an address"), std::string::npos) << error;
}

TEST(OpenAddress, StartsTheDefaultApplicationOfTheScheme) {
  const std::string folder = testenv::MakeTempDir("handler");
  ASSERT_TRUE(desktop::testing::InstallSchemeHandler(
      "brelotest", "brelo-test-handler", folder + "/record.sh",
      "#!/bin/sh\nprintf '%s' \"$1\" > '" + folder + "/opened.part' && mv '" + folder + "/opened.part' '" + folder +
          "/opened.txt'\n"));

  const std::string address = "brelotest://help/常见问题?id=2";
  std::string error;
  ASSERT_TRUE(desktop::OpenAddress(address, &error)) << error;
  std::string opened;
  for (int i = 0; i < 100 && opened.empty(); ++i) {
    opened = testenv::ReadFile(folder + "/opened.txt");
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(opened.empty()) << "the handler was not started";
  // GIO hands the address over as it stands or percent-encoded.
  EXPECT_TRUE(opened == address || opened == "brelotest://help/%E5%B8%B8%E8%A7%81%E9%97%AE%E9%A2%98?id=2") << opened;
}

}  // namespace
