// The window.external object without a web process: the file test and the
// refusals of Init and Uninit.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "browser/components/portico/portico.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/tests/fake_plugbay.h"
#include "testing/test_env.h"

namespace {

// Six names are checked: the empty name, an existing file, its folder, a missing file, a path that
// continues below a file, and a 5000-character name. Only the file and the folder count as
// existing, and any of them throwing fails the test. Each failure message shows at most 80
// characters of the name.
TEST(PorticoFileTest, IsExistFileFindsFilesAndFoldersAndNeverThrows) {
  std::string folder = testenv::MakeTempDir("exist");
  testenv::WriteFile(folder + "/a.js", "x");
  const std::map<std::string, bool> cases = {
      {"", false},
      {folder + "/a.js", true},
      {folder, true},
      {folder + "/missing.js", false},
      {folder + "/a.js/below", false},
      {std::string(5000, 'x'), false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(Portico::IsExistFile(name), expected) << name.substr(0, 80);
}

TEST(PorticoInitTest, RefusalsCarryTheirMessages) {
  // The object is reached through a raw pointer that the lambdas capture by reference. It is ended
  // by the Release at the end of the test.
  auto* portico = new ComObject<Portico>();
  componenttest::FakePlugbay manager;
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  const std::vector<Case> cases = {
      {[&] { portico->Init(nullptr, ""); }, "Init 参数manager不能为空 "},
      {[&] { portico->Uninit(nullptr); }, "Uninit 参数manager不能为空 "},
      {[&] { portico->Init(&manager, ""); }, "EventManager对象为空 "},
  };
  // Each call must throw a Dorvik::Exception whose text matches exactly, trailing blank included.
  // A call that returns normally adds a failure. Any other exception type leaves the loop and
  // fails the test.
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Dorvik::Exception& e) {
      EXPECT_EQ(e.GetMessageText(), c.message);
    }
  }
  // The third case has a real manager, yet manager.services must stay empty.
  EXPECT_TRUE(manager.services.empty()) << "a refused Init registers nothing";
  portico->Release();
}

}  // namespace
