// The installed `brelo` started from a copy of the installation outside the
// build, on the test display, until its sign-in window shows: once with an
// empty file system over the build folder (where a user and mount namespace
// can be had), once beside the build, where the libraries it has mapped show
// that nothing came from the build.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "setup/install/tests/layout_support.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using layout_test::Quote;

TEST(InstalledBrelo, ReachesItsSignInWindowWithoutTheBuild) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  for (bool hideTheBuild : {true, false}) {
    SCOPED_TRACE(hideTheBuild ? "build hidden" : "beside the build");
    if (hideTheBuild && !layout_test::NamespacesWork()) {
      std::printf("no user and mount namespace here: the run with the build hidden is left out\n");
      continue;
    }
    std::string folder = layout_test::CopyOfTheInstallation();
    ASSERT_FALSE(folder.empty());
    std::string work = testenv::MakeTempDir("run");
    testenv::WriteFile(work + "/script.txt", "wait ZLoginDlg 60000\nmark signin-window-shown\n");
    std::string out = Quote(work + "/output.txt");
    std::string script = (hideTheBuild ? layout_test::HideTheBuildLine() : std::string()) +
                         "cd /\n"
                         "BRELO_UI_SCRIPT=" + Quote(work + "/script.txt") + " " + Quote(folder + "/brelo") +
                         " >" + out + " 2>&1 &\n"
                         "pid=$!\n"
                         "i=0\n"
                         "while [ $i -lt 900 ] && kill -0 $pid 2>/dev/null; do\n"
                         "  grep -q 'brelo-ui: signin-window-shown' " + out + " && break\n"
                         "  sleep 0.1; i=$((i + 1))\n"
                         "done\n"
                         "cat /proc/$pid/maps >" + Quote(work + "/maps.txt") + "\n"
                         "kill $pid 2>/dev/null; wait $pid\n";
    std::string command = "/bin/sh -c " + Quote(script);
    if (hideTheBuild) command = "unshare -rm " + command;
    layout_test::Outcome run = layout_test::Shell(command);
    std::string output = testenv::ReadFile(work + "/output.txt");
    EXPECT_NE(output.find("brelo-ui: signin-window-shown"), std::string::npos) << run.out << output;

    std::string maps = testenv::ReadFile(work + "/maps.txt");
    EXPECT_NE(maps.find(folder + "/libbrelo_toolkit_gtk.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find(testenv::BuildDir() + "/"), std::string::npos) << maps;
  }
}

}  // namespace
