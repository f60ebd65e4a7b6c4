// The component logger: configured from the program folder's
// config/log.conf, whole lines however long, UTF-8, two threads at once.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

#include "browser/components/public/helper.h"
#include "browser/components/public/logger.h"
#include "testing/test_env.h"

namespace {

// A program folder whose config/log.conf writes every category to a file
// with a layout of priority, category and message.
std::string ProgramFolderLoggingTo(const std::string& logFile) {
  // The folder is fresh for each call, so a case never reads a log.conf left by another case.
  std::string folder = testenv::MakeTempDir("program");
  std::string config = folder + "/config";
  mkdir(config.c_str(), 0700);
  // With the pattern "%p %c [%m]%n", a warning "x" in category sub2 becomes the line "WARN sub2
  // [x]", which is the shape every expected string below uses.
  testenv::WriteFile(config + "/log.conf",
                     "log4cpp.rootCategory=DEBUG, file\n"
                     "log4cpp.appender.file=FileAppender\n"
                     "log4cpp.appender.file.fileName=" + logFile + "\n"
                     "log4cpp.appender.file.layout=PatternLayout\n"
                     "log4cpp.appender.file.layout.ConversionPattern=%p %c [%m]%n\n");
  return folder;
}

// The logger reads its configuration once per process; each case starts as
// a new process would, from the program folder it sets.
class ComponentLogger : public ::testing::Test {
 protected:
  // Resetting before and after each case makes the next Logger::Instance() read its configuration
  // from the program folder that case sets.
  void SetUp() override { Logger::ResetForTesting(); }
  void TearDown() override {
    Logger::ResetForTesting();
    // The folder is cleared as well, so the next case starts without one.
    Helper::ClearProcessContext();
  }
};

TEST_F(ComponentLogger, WritesWholeLongAndChineseLinesToTheirCategories) {
  std::string logFile = testenv::Root() + "/browser.log";
  Helper::SetProcessContext("", ProgramFolderLoggingTo(logFile));
  Logger& logger = Logger::Instance();
  // Instance() hands back the same object on every call.
  EXPECT_EQ(&logger, &Logger::Instance());
  EXPECT_EQ(logger.ConfigPath(), Helper::GetExeDirectory() + "/config/log.conf");

  // The 5000 characters plus one multibyte character test that a long UTF-8 line is written whole,
  // not cut to a fixed length.
  std::string longText(5000, 'x');
  longText += "尾";
  // Errors land in category sub3 and warnings in sub2, as the expected text shows.
  logger.LogError("[FILE:%s LINE:%d][%s]", "host.cpp", 42, longText.c_str());
  logger.LogWarn("%s", "无法绑定对象 %s %d");  // outside text with % signs is an argument
  // "%%" in the format gives a single "%", so 100 becomes "100%".
  logger.LogWarn("%d%%", 100);
  std::string expected = "ERROR sub3 [[FILE:host.cpp LINE:42][" + longText + "]]\n" +
                         "WARN sub2 [无法绑定对象 %s %d]\n" + "WARN sub2 [100%]\n";
  EXPECT_EQ(testenv::ReadFile(logFile), expected);
}

// The shipped configuration uses its own layout ("PRIORITY category: message") and writes under
// HOME/.cache/brelo.
TEST_F(ComponentLogger, TheShippedConfigurationWritesUnderTheCacheFolder) {
  std::string shipped = testenv::ExecutableDir() + "/../../bin/vuRaduviv";
  Helper::SetProcessContext("", shipped);
  Logger::Instance().LogError("出错了 %d", 7);
  Logger::Instance().LogWarn("警告 %s", "w");
  std::string text = testenv::ReadFile(std::string(getenv("HOME")) + "/.cache/brelo/browser.log");
  // find is used rather than equality, so other lines already in that log file don't fail the
  // case.
  EXPECT_NE(text.find("ERROR sub3: 出错了 7\n"), std::string::npos) << text;
  EXPECT_NE(text.find("WARN sub2: 警告 w\n"), std::string::npos) << text;
}

// A program folder with no config/log.conf: both calls must return, and nothing may be created in
// the folder.
TEST_F(ComponentLogger, WithoutAConfigurationCallsReturn) {
  Helper::SetProcessContext("", testenv::MakeTempDir("bare"));
  Logger::Instance().LogError("%s", std::string(3000, 'e').c_str());
  Logger::Instance().LogWarn("plain");
  EXPECT_EQ(testenv::FolderEntries(Helper::GetExeDirectory()), std::vector<std::string>{});
}

// Both threads call Instance() for the first time at once, then write 200 lines of 1500 '=' each.
TEST_F(ComponentLogger, TwoThreadsFirstUseAndWriteAtOnce) {
  std::string logFile = testenv::Root() + "/threads.log";
  Helper::SetProcessContext("", ProgramFolderLoggingTo(logFile));
  constexpr int kLines = 200;
  auto writer = [](const char* who) {
    for (int i = 0; i < kLines; ++i) Logger::Instance().LogWarn("%s %04d %s", who, i, std::string(1500, '=').c_str());
  };
  std::thread one(writer, "一");
  std::thread two(writer, "二");
  one.join();
  two.join();
  std::string text = testenv::ReadFile(logFile);
  // Every line whole: none torn by the other thread.
  std::string tail = " " + std::string(1500, '=') + "]\n";
  // Walks the file line by line; every line must start with one thread's prefix and end with the
  // whole tail, and there must be 400 lines.
  std::size_t lines = 0, start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(start, end + 1 - start);
    EXPECT_TRUE(line.starts_with("WARN sub2 [一 ") || line.starts_with("WARN sub2 [二 ")) << line.substr(0, 40);
    EXPECT_TRUE(line.ends_with(tail));
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 2u * kLines);
}

TEST(FormatLogText, EndsAtTheFirstNul) {
  // Wraps FormatLogText in a variadic lambda so it can be called with plain arguments.
  auto format = [](const char* f, ...) {
    va_list args;
    va_start(args, f);
    std::string text = FormatLogText(f, args);
    va_end(args);
    return text;
  };
  // A %c with 0 puts a NUL in the text, and the result ends there: "a%cb" gives "a".
  EXPECT_EQ(format("a%cb", 0), "a");
  // Lengths on either side of 1024 come back whole, as does a 4002-character result.
  EXPECT_EQ(format("%s", std::string(1023, 'z').c_str()).size(), 1023u);
  EXPECT_EQ(format("%s", std::string(1024, 'z').c_str()).size(), 1024u);
  std::string joined(4000, 'p');
  joined += "-q";
  EXPECT_EQ(format("%s-%s", std::string(4000, 'p').c_str(), "q"), joined);
}

}  // namespace
