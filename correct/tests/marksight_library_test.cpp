// The program's way to the answer-card library: opened on the first
// recognition object, not before; a library that is missing or not the
// answer-card library gives no object, a log line naming why, and the
// card's "no recognition object" code, never a crash.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "correct/correct_codes.h"
#include "correct/marksight_library.h"
#include "correct/unit_test_correct.h"
#include "correct/work_package.h"
#include "records/do_work_record.h"
#include "shell/log_file.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "vezezevora/card_result_record.h"
#include "vezezevora/result_codes.h"

namespace {

class MarksightLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UserLog().Open(LogPath())); }
  void TearDown() override { SetMarksightLibraryPath(testenv::BuildPath(MARKSIGHT_LIBRARY_PATH)); }

  // The log opens once a process, in the private tree of the first case (not
  // before main, when there is no tree yet); each test reads what it added.
  static const std::string& LogPath() {
    static const std::string path = testenv::MakeTempDir("log") + "/user.log";
    return path;
  }
};

TEST_F(MarksightLibraryTest, TheLibraryIsOpenedByTheFirstObjectAndMakesWorkingObjects) {
  SetMarksightLibraryPath(testenv::BuildPath(MARKSIGHT_LIBRARY_PATH));
  EXPECT_EQ(dlopen(testenv::BuildPath(MARKSIGHT_LIBRARY_PATH).c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "loaded before any card was read";
  const CardRecognizerFactory factory = MarksightLibraryFactory();
  CVezezeVoraI* object = factory.create();
  ASSERT_NE(object, nullptr) << testenv::ReadFile(LogPath());
  void* loaded = dlopen(testenv::BuildPath(MARKSIGHT_LIBRARY_PATH).c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(loaded, nullptr);
  if (loaded) dlclose(loaded);
  std::vector<cv::Point2f> corners;
  EXPECT_EQ(object->FindCorners((testenv::MakeTempDir("card") + "/missing.jpg").c_str(), &corners),
            kResultImageNotLoaded);
  factory.release(object);
}

TEST_F(MarksightLibraryTest, AnUnusableLibraryGivesTheCardsErrorAndALogLine) {
  const std::string folder = testenv::MakeTempDir("lib");
  testenv::WriteFile(folder + "/not-elf.so", "MZ this is no library");
  struct Case {
    const char* name;
    std::string path;
    const char* reason;  // part of the logged line
  };
  const Case cases[] = {
      {"renamed away", folder + "/libmarksight.so", "libmarksight.so"},
      {"not a library", folder + "/not-elf.so", "not-elf.so"},
      {"another library", "libz.so.1", "not the answer-card library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMarksightLibraryPath(c.path);
    const std::size_t before = testenv::ReadFile(LogPath()).size();
    EXPECT_EQ(MarksightLibraryFactory().create(), nullptr);
    const std::string added = testenv::ReadFile(LogPath()).substr(before);
    EXPECT_NE(added.find("答题卡识别库无法加载:"), std::string::npos) << added;
    EXPECT_NE(added.find(c.reason), std::string::npos) << added;

    // The correction's own road: the card is not read and says why.
    UnitTestPackage package;
    package.vtCardImage.push_back({{}, folder + "/a.jpg"});
    CardResultRecord card;
    DoWorkRecord record;
    int version = 0;
    EXPECT_EQ(RecognizeCardImages(card, record, package, folder, version), kCorrectNoRecognizer);
  }
}

}  // namespace
