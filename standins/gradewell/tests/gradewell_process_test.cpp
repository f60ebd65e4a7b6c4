// gradewell as the teacher program meets it: started on a check file this
// test writes, worked by a script, it sends its answer records and the
// batch notice of 完成 to a main-frame window this test owns, which answers
// each record with 0x2B2D and the new total as the results pages do; the
// window then shows that total. Under a display a screenshot of the window
// is kept as gradewell_marking.png under $BRELO_TEST_ARTIFACTS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "testing/test_env.h"

namespace {

using namespace std::string_literals;

// What the teacher program sends to the marking window: the user id as wParam and the new total
// times 1000 as lParam, e.g. 5.5 as 5500.
constexpr UINT kScoreMessage = 0x2B2D;

struct Copy {
  WPARAM wParam;
  std::string text;
};

// A silent one-second recording.
std::string Wav() {
  // 8-bit mono PCM at 8000 Hz, so 8000 one-byte samples last one second. Byte 128 is the unsigned
  // midpoint, that is silence, and the RIFF size of 36 plus data covers "WAVE", the 24-byte fmt
  // chunk and the 8-byte data header.
  const std::uint32_t rate = 8000, samples = 8000;
  std::string wav = "RIFF";
  // WAV fields are little-endian, so the lowest byte is written first.
  auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>(v >> (8 * i))); };
  auto put16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) wav.push_back(static_cast<char>(v >> (8 * i))); };
  put32(36 + samples);
  wav += "WAVEfmt ";
  put32(16);
  put16(1);
  put16(1);
  put32(rate);
  put32(rate);
  put16(1);
  put16(8);
  wav += "data";
  put32(samples);
  wav.append(samples, static_cast<char>(128));
  return wav;
}

class GradewellProcess : public ::testing::Test {
 protected:
  // Students 12 and 13 get identical work: module 15, item q7 scored 0 with a recording, and q8
  // scored 2, so each total is 2 before marking. The reference names ask.wav by file_url, which
  // gives the item a second recording to play.
  void SetUp() override {
    dir_ = testenv::MakeTempDir("hand");
    logPath_ = dir_ + "/gradewell.log";
    for (const char* student : {"12", "13"}) {
      const std::string res = dir_ + "/" + student + "/Res";
      std::filesystem::create_directories(res + "/media");
      testenv::WriteFile(res + "/main.json", R"({"moduleId":15,"userAnswer":"userAnswer.json","refAnswer":"refAnswer.json"})");
      // As the teacher program writes an answer file back: JSON and four NULs.
      testenv::WriteFile(res + "/userAnswer.json",
                         R"([{"versionId":"q7","score":0,"assess":1,"answers":[{"answerType":2,"content":"media/q7.wav"},)"
                         R"({"answerType":1,"content":"My name's Amy."}]},)"
                         R"({"versionId":"q8","score":2,"assess":3,"answers":[{"answerType":1,"content":"This is my family."}]}])"s +
                             "\0\0\0\0"s);
      testenv::WriteFile(res + "/refAnswer.json",
                         R"([{"versionId":"q7","score":4,"answers":[{"answerType":1,"content":"My name's Amy."}],)"
                         R"("file_url":"file://)" + res + R"(/media/ask.wav"},)"
                         R"({"versionId":"q8","score":4,"answers":[{"answerType":1,"content":"This is my family."}]}])");
      testenv::WriteFile(res + "/media/q7.wav", Wav());
      testenv::WriteFile(res + "/media/ask.wav", Wav());
    }
  }

  // doworkid is w9 for student 12 and w plus the id otherwise, so 12's records end in "w9".
  std::string Entry(const std::string& id, const std::string& name, int allow, int current) {
    const std::string res = dir_ + "/" + id + "/Res";
    return R"({"ResourceName":"Unit 3 听说","ballowmarking":)" + std::to_string(allow) +
           R"(,"bcurrentcheckitem":)" + std::to_string(current) + R"(,"checkedresource":"听说模考 第三单元",)" +
           R"("doworkid":"w)" + (id == "12" ? std::string("9") : id) + R"(","mediadir":")" + res +
           R"(","refanswerjsonfile":")" + res + R"(/refAnswer.json","score":"2.00","useranswerjsonfile":")" + res +
           R"(/userAnswer.json","userid":)" + id + R"(,"username":")" + name + R"("})";
  }

  // Runs gradewell to its end while a main-frame window of this process
  // takes its copy-data texts and answers each record with the total.
  std::vector<Copy> Run(int correctType, const std::string& script, int allow12 = 1) {
    const std::string check = dir_ + "/listeningspeaking.json";
    // Student 13 comes first in the list, but 12 is the chosen one (current 1); allow12 decides
    // whether 12 may be marked.
    testenv::WriteFile(check, "[" + Entry("13", "王芳", 1, 0) + "," + Entry("12", "李小明", allow12, 1) + "]");
    testenv::WriteFile(dir_ + "/script.txt", script);
    std::map<std::string, double> totals = {{"12", 2}, {"13", 2}};
    std::vector<Copy> copies;
    // gradewell finds this window by "ZMainFrame" plus projname=Brelo and sends to it
    // synchronously, so a reply sent from this handler reaches gradewell before its own send
    // returns.
    HWND frame = win::CreateMessageWindow(
        {"ZMainFrameBrelo", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
          if (msg != WM_COPYDATA) return 0;
          const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
          std::optional<std::string> text = win::Utf16LeBytesToUtf8(data->lpData, data->cbData);
          EXPECT_EQ(data->dwData, 0u);
          if (!text) return 0;
          copies.push_back({wParam, *text});
          // wParam 0 and 4 carry answer records; batch notices (1 and 5) are only collected.
          if (wParam != 0 && wParam != 4) return 0;
          // A record: "user&assess&score&&&item&module&dowork". The item
          // scores of this test's answer files are 0 and 2 before marking.
          std::vector<std::string> fields;
          std::stringstream in(*text);
          for (std::string field; std::getline(in, field, '&');) fields.push_back(field);
          if (fields.size() != 8) return 0;
          // Only one item is marked per run, so the new total is the typed score plus the other
          // item's unmarked score: 3.5 on q7 plus q8's 2 gives 5.5, sent as 5500.
          std::string other = fields[5] == "q7" ? "q8" : "q7";
          double otherScore = other == "q8" ? 2 : 0;
          totals[fields[0]] = std::stod(fields[2]) + otherScore;
          HWND gradewell = win::FindWindow("pelioVestraBrowserBrelo", "批改作业");
          if (gradewell) win::SendMessage(gradewell, kScoreMessage, std::stoul(fields[0]),
                                          static_cast<LPARAM>(totals[fields[0]] * 1000));
          return 0;
        });
    EXPECT_NE(frame, nullptr);
    win::StartOptions options;
    options.environment = {{"BRELO_GRADEWELL_LOG", logPath_}, {"BRELO_AUDIO_SINK", "fakesink"}};
    for (auto& variable : testenv::ChildSanitizerEnvironment()) options.environment.push_back(variable);
    win::Process process = win::Process::Start(
        {testenv::ExecutableDir() + "/../../bin/vuRaduviv/gradewell", "paramfile=" + check, "projname=Brelo",
         "correcttype=" + std::to_string(correctType), "--script", dir_ + "/script.txt"},
        options);
    EXPECT_TRUE(process.IsValid());
    // Messages must be pumped while waiting, or the child's sends to the frame window would block
    // it. After 60 seconds the child is killed with code 4, which the exit-code check then
    // reports.
    EXPECT_TRUE(win::PumpMessagesUntil([&] { return process.Wait(0) == WAIT_OBJECT_0; }, 60000));
    if (process.Wait(0) != WAIT_OBJECT_0) process.Terminate(4);
    EXPECT_EQ(process.ExitCode(), 0);
    win::DestroyWindow(frame);
    return copies;
  }

  // Lines of gradewell's log that begin with the given prefix.
  std::vector<std::string> Log(const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(testenv::ReadFile(logPath_));
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }

  std::string dir_;
  std::string logPath_;
};

TEST_F(GradewellProcess, MarksAStudentAndShowsTheTotalTheTeacherProgramAnswers) {
  const std::string shot = toolkit::testing::ArtifactPath("gradewell_marking.png");
  std::remove(shot.c_str());
  const bool screen = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  struct Case {
    int correctType;
    WPARAM record;
    WPARAM batch;
  } cases[] = {{1, 4, 5}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("correcttype " + std::to_string(c.correctType));
    std::remove(logPath_.c_str());
    std::string script = "state\nstudent 12\nitem q7\nscore 3.5\nplay 1\nplay 2\nstate\n";
    // The screenshot needs a display and is taken once, in the type 1 run, after the score and
    // both plays.
    if (screen && c.correctType == 1) script += "shot " + shot + "\n";
    script += "finish\nquit\n";
    std::vector<Copy> copies = Run(c.correctType, script);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].wParam, c.record);
    EXPECT_EQ(copies[0].text, "12&1&3.5&&&q7&15&w9");
    EXPECT_EQ(copies[1].wParam, c.batch);
    // Student 13 is untouched at 2, and 12 has the 5.5 the frame's reply confirmed.
    EXPECT_EQ(copies[1].text, "13&2|12&5.5");  // both totals, in list order

    // The single score line is the frame's reply to the one record, total 5.5 times 1000.
    EXPECT_EQ(Log("score"), std::vector<std::string>{"score 12 5500"});
    std::vector<std::string> states = Log("state");
    ASSERT_EQ(states.size(), 2u);
    // The student the check file marks as chosen is shown first.
    EXPECT_EQ(states[0].substr(0, states[0].find(" total=")),
              "state student=12 item=q7 score=0 assess=1 marking=on recordings=2");
    EXPECT_NE(states[1].find("score=3.5 assess=1 marking=on recordings=2 total=总分：5.5 "), std::string::npos)
        << states[1];
    const std::string res = dir_ + "/12/Res/media/";
    // play 1 is the student's own recording and play 2 is the reference's ask.wav, both under 12's
    // media dir.
    EXPECT_EQ(Log("played"), (std::vector<std::string>{"played " + res + "q7.wav ok", "played " + res + "ask.wav ok"}));
    EXPECT_TRUE(Log("error").empty()) << Log("error")[0];
  }
  if (screen) {
    EXPECT_GT(testenv::ReadFile(shot).size(), 1000u) << "no screenshot at " << shot;
  }
}

// Under type 6, or with 12 not allowed, the score and the assess are each refused with one logged
// error, nothing is sent, and the state keeps the file's values with marking off.
TEST_F(GradewellProcess, ReadOnlyWorkSendsNothing) {
  struct Case {
    int correctType;
    int allow;
    std::string errorPart;
  } cases[] = {{6, 1, "只能查看"}, {0, 0, "不能再批改"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("correcttype " + std::to_string(c.correctType));
    std::remove(logPath_.c_str());
    std::vector<Copy> copies = Run(c.correctType, "student 12\nscore 3.5\nassess 2\nstate\nquit\n", c.allow);
    EXPECT_TRUE(copies.empty());
    std::vector<std::string> states = Log("state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NE(states[0].find("score=0 assess=1 marking=off"), std::string::npos) << states[0];
    std::vector<std::string> errors = Log("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(c.errorPart), std::string::npos) << errors[0];
  }
  // Type 6 offers no 完成 either.
  std::remove(logPath_.c_str());
  // Under type 6 the finish command itself logs one error and sends nothing.
  EXPECT_TRUE(Run(6, "finish\nquit\n").empty());
  EXPECT_EQ(Log("error").size(), 1u);
}

// The userid here is text, so the check file is refused. The window still opens and shows no
// student with the reason, and the score command gives the one logged error; quit still ends with
// code 0.
TEST_F(GradewellProcess, ABrokenCheckFileStillOpensTheWindowAndSaysWhy) {
  testenv::WriteFile(dir_ + "/script.txt", "state\nscore 1\nquit\n");
  testenv::WriteFile(dir_ + "/OnlineAnswer.json", "[{\"userid\":\"x\"}]");
  win::StartOptions options;
  options.environment = {{"BRELO_GRADEWELL_LOG", logPath_}};
  for (auto& variable : testenv::ChildSanitizerEnvironment()) options.environment.push_back(variable);
  win::Process process = win::Process::Start({testenv::ExecutableDir() + "/../../bin/vuRaduviv/gradewell",
                                              "paramfile=" + dir_ + "/OnlineAnswer.json", "projname=Brelo",
                                              "correcttype=0", "--script", dir_ + "/script.txt"},
                                             options);
  ASSERT_TRUE(process.IsValid());
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return process.Wait(0) == WAIT_OBJECT_0; }, 60000));
  if (process.Wait(0) != WAIT_OBJECT_0) process.Terminate(4);
  EXPECT_EQ(process.ExitCode(), 0);
  std::vector<std::string> states = Log("state");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_NE(states[0].find("state student=- item=- score= assess=0 marking=off"), std::string::npos) << states[0];
  EXPECT_NE(states[0].find("\"userid\"不是整数"), std::string::npos) << states[0];
  EXPECT_EQ(Log("error").size(), 1u);
}

// The environment's script runs only when --script is absent: it shows the chosen student 12,
// while the given script first moves to 13.
TEST_F(GradewellProcess, RunsTheScriptOfTheEnvironmentUnlessOneIsGiven) {
  const std::string check = dir_ + "/listeningspeaking.json";
  testenv::WriteFile(check, "[" + Entry("13", "王芳", 1, 0) + "," + Entry("12", "李小明", 1, 1) + "]");
  testenv::WriteFile(dir_ + "/environment.txt", "state\nquit\n");
  testenv::WriteFile(dir_ + "/given.txt", "student 13\nstate\nquit\n");
  struct Case {
    bool given;
    std::string student;  // whom the state line shows
  } cases[] = {{false, "12"}, {true, "13"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given ? "--script given" : "environment only");
    std::remove(logPath_.c_str());
    win::StartOptions options;
    options.environment = {{"BRELO_GRADEWELL_LOG", logPath_}, {"BRELO_GRADEWELL_SCRIPT", dir_ + "/environment.txt"}};
    for (auto& variable : testenv::ChildSanitizerEnvironment()) options.environment.push_back(variable);
    std::vector<std::string> argv = {testenv::ExecutableDir() + "/../../bin/vuRaduviv/gradewell", "paramfile=" + check,
                                     "projname=Brelo", "correcttype=0"};
    if (c.given) argv.insert(argv.end(), {"--script", dir_ + "/given.txt"});
    win::Process process = win::Process::Start(argv, options);
    ASSERT_TRUE(process.IsValid());
    EXPECT_TRUE(win::PumpMessagesUntil([&] { return process.Wait(0) == WAIT_OBJECT_0; }, 60000));
    if (process.Wait(0) != WAIT_OBJECT_0) process.Terminate(4);
    EXPECT_EQ(process.ExitCode(), 0) << "the script's quit ends it";
    std::vector<std::string> states = Log("state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].rfind("state student=" + c.student + " ", 0), 0u) << states[0];
  }
}

}  // namespace
