// The section chooser against the stand-in service with the demo teacher
// signed in. The browser host is a recording stand-in ("vuRaduviv/tasklane"
// beside this test) that writes down its command text and whether it found
// the single-instance mutex free; the correcting program is the gradewell
// stand-in, which writes down its start line. Each test process has its own
// HOME, so the preview's files land in a private documents folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "assign/homework_selection.h"
#include "assign/resource_kinds.h"
#include "assign/section_chooser.h"
#include "platform/toolkit/button.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/helpers_path.h"
#include "shell/launchers.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"

namespace {

namespace demo = standin::demo;
namespace kind = resource_kind;

// Service path the preview fetches its paper from; the preview tests queue a 500 answer on it or
// hold its answer there.
constexpr char kPaperPath[] = "/v1/package/examinationdata";
// Every host command's resurl begins with this base; the case with an unknown kind expects the
// base alone.
constexpr char kToolsBase[] = "http://tools.brelo.example:80/v1/tools/";

// Builds a row of module 10 whose catalogue id comes from the parent, so parent "v3057-1" gives
// "pc-v3057-1"; readTimes and speekingType stay at BookResourceRecord's defaults.
BookResourceRecord Resource(const std::string& type, const std::string& versionId, const std::string& parent,
                            const std::string& name) {
  BookResourceRecord r;
  r.packageCatalogueId = "pc-" + parent;
  r.moduleId = 10;
  r.moduleName = "课文跟读";
  r.parentVersionId = parent;
  r.versionId = versionId;
  r.resourceName = name;
  r.resourceType = type;
  return r;
}

// A copy-data block's bytes: the text as UTF-16LE, then what follows it.
std::string Utf16(const std::string& utf8, const std::string& after = std::string(2, '\0')) {
  // The default tail is two zero bytes, one UTF-16 terminator, so Utf16("w1,w2") is 12 bytes: 10
  // of text, then 2 of terminator.
  return win::Utf8ToUtf16LeBytes(utf8).value() + after;
}

// Splits the whole file on newlines, dropping the newline characters; an empty file gives no
// lines, so a log's line count is its number of starts.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(testenv::ReadFile(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SectionChooserTest : public ::testing::Test {
 protected:
  // Loaded once for the whole suite; the preview cases take their documents folder from this
  // controller.
  static void SetUpTestSuite() { ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource()); }

  void SetUp() override {
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    // Dropping the shared web API object makes GetInstance build a new one, so every case signs in
    // afresh instead of reusing an earlier token.
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    TokenRecord token;
    ASSERT_EQ(ZWebApiObj::GetInstance()->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token),
              "success");
    // Kept because every expected host address embeds this query right after the tool name.
    authQuery_ = ZWebApiObj::GetInstance()->GetAuthQuery();
    ASSERT_NE(authQuery_.find("access_token="), std::string::npos) << authQuery_;
    // Both recording programs read their log path from these variables; overwrite is 1, so this
    // case's paths win over anything inherited.
    setenv("BRELO_TASKLANE_LOG", hostLog_.c_str(), 1);
    setenv("BRELO_GRADEWELL_LOG", gradewellLog_.c_str(), 1);
    // HomeworkSelection::Get() hands out one selection for the process, so rows left by another
    // case would change where answers land.
    HomeworkSelection::Get().resources.clear();
  }

  void TearDown() override {
    // A host still running is ended with code 4, the code the chooser's own ending leaves, and
    // waited for up to ten seconds.
    if (auto host = section_chooser::TasklaneHandle()) {
      host->Terminate(4);
      host->Wait(10000);
    }
    // The handle outlives the case; the next one starts with no host.
    section_chooser::ForgetTasklaneForTesting();
    // Only a preview starts the correcting program; it is ended the same way when one is still
    // there.
    if (GradewellProcess().IsValid()) {
      GradewellProcess().Terminate(4);
      GradewellProcess().Wait(10000);
    }
    HomeworkSelection::Get().resources.clear();
  }

  static bool WaitForLines(const std::string& path, std::size_t count) {
    // Keeps the message loop turning while it polls, up to 30 seconds; it returns false on a
    // timeout, which the callers turn into a failed assertion.
    return win::PumpMessagesUntil([&] { return Lines(path).size() >= count; }, 30000);
  }

  std::string HostLine(const std::string& address, const std::string& sections, const std::string& settype) const {
    // The exact line the recording host writes; with no sections the value after "sectedsection="
    // is empty, e.g. "start 1 resurl=... sectedsection= projname=Brelo settype=0".
    return "start 1 resurl=" + address + " sectedsection=" + sections + " projname=Brelo settype=" + settype;
  }

  // A fresh member per case, so each case talks to its own service process rooted in a new
  // temporary folder; SetUp checks it runs.
  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  std::string authQuery_;
  // Both logs grow by one line per start, which is what the line counts in the tests rely on.
  std::string hostLog_ = testenv::Root() + "/tasklane.log";
  std::string gradewellLog_ = testenv::Root() + "/gradewell.log";
};

// ---- the browser host ----------------------------------------------------------

// The host gets its command text as its secret text: its command line holds
// the program alone ("start 1"), so the token is not in /proc/<pid>/cmdline.
TEST_F(SectionChooserTest, EachKindGivesItsCommandTextAndEachOpenEndsTheHostBefore) {
  // The settype is 0, 1 and 2 for words, paragraphs and big questions; a versionId of "0" sends
  // the parent's version instead, and a type the chooser does not know gets the bare base address
  // and an empty settype.
  struct Case {
    const char* what;
    BookResourceRecord resource;
    std::string address;  // after the base
    std::string settype;
  } cases[] = {
      {"words", Resource(kind::kWords, "v3057-102", "v3057-1", "单词跟读"),
       "followread_words?" + authQuery_ + "&versionid=v3057-102", "0"},
      {"paragraphs", Resource(kind::kParagraphs, "v3057-101", "v3057-1", "课文跟读"),
       "followread_text_paragraph?" + authQuery_ + "&versionid=v3057-101", "1"},
      {"big questions", Resource(kind::kBigQuestions, "v3057-151", "v3057-1", "听说训练"),
       "listen_speak_examination?" + authQuery_ + "&versionid=v3057-151", "2"},
      {"a shared version names its parent", Resource(kind::kWords, "0", "v3056-102", "单词跟读"),
       "followread_words?" + authQuery_ + "&versionid=v3056-102", "0"},
      {"an unknown kind opens the base address", Resource("4c1e7a52-0b6f-4f0e-9b2d-1a6e8f3c5d01", "v1", "v", "x"),
       "", ""},
  };
  // The host started for the previous case, checked after the next open.
  std::shared_ptr<win::Process> before;
  std::size_t count = 0;
  for (const Case& c : cases) {
    // No button is passed, so there is nothing to disable while the host starts.
    section_chooser::OpenSectionChooser(c.resource, c.resource.resourceType, nullptr);
    if (before) {
      // Wait(0) does not block: WAIT_OBJECT_0 here means the old host had already exited by the
      // time OpenSectionChooser returned.
      EXPECT_EQ(before->Wait(0), WAIT_OBJECT_0) << c.what << ": the host before was waited for";
      EXPECT_EQ(before->ExitCode(), 4) << c.what;
    }
    // Every open adds exactly one line to the host log, so the expected count rises by one per
    // case.
    ASSERT_TRUE(WaitForLines(hostLog_, ++count)) << c.what;
    EXPECT_EQ(Lines(hostLog_).back(), HostLine(kToolsBase + c.address, "", c.settype)) << c.what;
    // Remembered so the next case can check that this host was ended.
    before = section_chooser::TasklaneHandle();
    ASSERT_TRUE(before && before->IsValid()) << c.what;
  }
  // The first case ran with the selection SetUp emptied, so its line carries an empty section
  // list.
  const std::string nothingChosen = " sectedsection= projname=Brelo ";
  EXPECT_NE(Lines(hostLog_).front().find(nothingChosen), std::string::npos);
}

TEST_F(SectionChooserTest, ChosenSectionsTravelBackOnTheNextOpenWhileTheFirstHostEndsWithCodeFour) {
  const BookResourceRecord words = Resource(kind::kWords, "v3057-102", "v3057-1", "单词跟读");
  const BookResourceRecord paragraphs = Resource(kind::kParagraphs, "v3057-101", "v3057-1", "课文跟读");
  // Paragraphs first, so the words row the answer is meant for sits at index 1 and the untouched
  // row at index 0.
  HomeworkSelection::Get().resources = {paragraphs, words};
  // Both opens below use this address; only the sections in their lines differ.
  const std::string address = kToolsBase + ("followread_words?" + authQuery_ + "&versionid=v3057-102");

  section_chooser::OpenSectionChooser(words, kind::kWords, nullptr);
  ASSERT_TRUE(WaitForLines(hostLog_, 1));
  std::shared_ptr<win::Process> first = section_chooser::TasklaneHandle();
  ASSERT_TRUE(first);

  // The answer names the resource with the settings the page showed then.
  BookResourceRecord lastOpened = words;
  // The answer still lands on the words row though these reading settings differ from it, so
  // matching does not use readTimes or speekingType.
  lastOpened.readTimes = 3;
  lastOpened.speekingType = 2;
  const std::string bytes = Utf16("w1,w2");
  COPYDATASTRUCT block;
  // The size counts the terminator too: 12 bytes for the five characters.
  block.cbData = static_cast<DWORD>(bytes.size());
  block.lpData = bytes.data();
  // OnCopyData takes the resource last opened and the message's LPARAM, read as a pointer to the
  // COPYDATASTRUCT.
  section_chooser::OnCopyData(lastOpened, reinterpret_cast<LPARAM>(&block));
  EXPECT_EQ(HomeworkSelection::Get().resources[1].checkedSections, "w1,w2");
  EXPECT_EQ(HomeworkSelection::Get().resources[0].checkedSections, "");
  EXPECT_EQ(section_chooser::GetSelectedSections(words), "w1,w2");

  // The second open of the same resource carries the sections the first host sent back.
  section_chooser::OpenSectionChooser(words, kind::kWords, nullptr);
  ASSERT_TRUE(WaitForLines(hostLog_, 2));
  // Exactly these two lines: the new host found the mutex free, so the first host had ended before
  // the second started.
  EXPECT_EQ(Lines(hostLog_), (std::vector<std::string>{HostLine(address, "", "0"), HostLine(address, "w1,w2", "0")}))
      << "a \"busy\" line: the new host found the old one's mutex";
  EXPECT_EQ(first->Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(first->ExitCode(), 4);
  std::shared_ptr<win::Process> second = section_chooser::TasklaneHandle();
  ASSERT_TRUE(second);
  // A new process object, not the old handle reused.
  EXPECT_NE(second, first);
  // WAIT_TIMEOUT with a zero wait means the second host is still running.
  EXPECT_EQ(second->Wait(0), WAIT_TIMEOUT) << "the new host runs";

  // Ending it leaves the handle; ending it again is harmless.
  section_chooser::EndTasklane();
  section_chooser::EndTasklane();
  EXPECT_EQ(section_chooser::TasklaneHandle(), second);
  // The same exit code 4 that TearDown and the chooser's open leave.
  EXPECT_EQ(second->ExitCode(), 4);
}

// ---- the host's answer ---------------------------------------------------------

TEST_F(SectionChooserTest, AnAnswerIsReadWithinItsBlockAndLandsOnlyOnTheResourceLastOpened) {
  const BookResourceRecord first = Resource(kind::kWords, "v3057-102", "v3057-1", "单词跟读");
  const BookResourceRecord second = Resource(kind::kParagraphs, "v3057-101", "v3057-1", "课文跟读");
  const BookResourceRecord notChosen = Resource(kind::kWords, "v3058-102", "v3058-1", "单词跟读");
  // cbData decides how much is read: 4 bytes give "w1", 7 give the three whole UTF-16 units "w1,"
  // with the odd byte dropped, and 10 give all of "w1,w2" with no terminator inside the block
  // while the "XYZ" past it is never read; seven Chinese characters take 14 bytes; a null lpData
  // clears the sections whatever the size; an unset or unchosen resource changes nothing.
  struct Case {
    const char* what;
    std::optional<BookResourceRecord> lastOpened;
    std::string bytes;
    DWORD cbData;  // of bytes; the rest lies past the block
    bool nullData;
    std::string firstSections, secondSections;
  } cases[] = {
      {"terminated", second, Utf16("s1,s3"), 12, false, "old", "s1,s3"},
      {"no button clicked yet", std::nullopt, Utf16("s1"), 6, false, "old", "old"},
      {"a resource no longer chosen", notChosen, Utf16("s1"), 6, false, "old", "old"},
      {"cut short by its size", first, Utf16("w1,w2"), 4, false, "w1", "old"},
      {"unterminated, more bytes past the block", first, Utf16("w1,w2", Utf16("XYZ")), 10, false, "w1,w2", "old"},
      {"odd size", first, Utf16("w1,w2"), 7, false, "w1,", "old"},
      {"Chinese items", second, Utf16("第一段,第三段"), 14, false, "old", "第一段,第三段"},
      {"no data: nothing chosen", second, "", 64, true, "old", ""},
  };
  for (const Case& c : cases) {
    // Both rows start every case with "old", so a row the answer did not touch still shows "old".
    BookResourceRecord a = first, b = second;
    a.checkedSections = b.checkedSections = "old";
    HomeworkSelection::Get().resources = {a, b};
    COPYDATASTRUCT block;
    block.cbData = c.cbData;
    block.lpData = c.nullData ? nullptr : c.bytes.data();
    // A std::nullopt resource is the "no button clicked yet" case.
    section_chooser::OnCopyData(c.lastOpened, reinterpret_cast<LPARAM>(&block));
    EXPECT_EQ(HomeworkSelection::Get().resources[0].checkedSections, c.firstSections) << c.what;
    EXPECT_EQ(HomeworkSelection::Get().resources[1].checkedSections, c.secondSections) << c.what;
  }
}

// ---- the preview ---------------------------------------------------------------

TEST_F(SectionChooserTest, APreviewWritesThePaperAndTheHandOffAndStartsTheCorrectingProgramWithTypeSix) {
  // The video and online-answer cases differ in the hand-off file's name; a versionId of "0" again
  // yields the parent's version, here inside the paper.
  struct Case {
    const char* what;
    BookResourceRecord resource;
    bool serviceFails;
    std::string handOffName;
    std::string paperVersion;  // empty: the paper file is empty
  } cases[] = {
      {"video", Resource(kind::kVideoExplanation, "v3057-131", "v3057-1", "英文动画"), false,
       "reVideoExplanation.json", "v3057-131"},
      {"shared video", Resource(kind::kVideoExplanation, "0", "v3056-131", "英文动画"), false,
       "reVideoExplanation.json", "v3056-131"},
      {"online answer, service down", Resource(kind::kOnlineAnswer, "v3057-141", "v3057-1", "在线答题"), true,
       "reOnlineAnswer.json", ""},
      {"online answer", Resource(kind::kOnlineAnswer, "v3057-141", "v3057-1", "在线答题"), false,
       "reOnlineAnswer.json", "v3057-141"},
  };
  // The preview writes both files into the documents folder of the project controller loaded for
  // the suite.
  const std::string folder = CProjectModuleController::GetInstance()->GetDocumentsProjectPath() + "/";
  // rfind with position 0 is a prefix test: the folder must lie under the test root, so the files
  // read below are this test's own.
  ASSERT_EQ(folder.rfind(testenv::Root(), 0), 0u) << "the documents folder is the test's own: " << folder;
  const std::string paperFile = folder + "refanswerjsonfile.json";
  std::size_t count = 0;
  for (const Case& c : cases) {
    // The failing case queues a 500 for the paper fetch and leaves an earlier paper in the file,
    // to show that the file is emptied rather than kept.
    if (c.serviceFails) {
      ASSERT_TRUE(service_.QueueCannedAnswer(kPaperPath, 500, "busy", "text/plain"));
      testenv::WriteFile(paperFile, R"({"versionId":"of the preview before"})");
    }
    // The paper fetch finishes inside this call, so both files are in place when it returns.
    section_chooser::OpenSectionChooser(c.resource, c.resource.resourceType, nullptr);

    const std::string paper = testenv::ReadFile(paperFile);
    // A failed fetch leaves the paper file present with no bytes.
    if (c.paperVersion.empty()) {
      EXPECT_TRUE(PathFileExist(paperFile)) << c.what;
      EXPECT_EQ(paper.size(), 0u) << c.what;
    } else {
      Json::Value parsed;
      std::istringstream in(paper);
      ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &parsed, nullptr)) << c.what << paper;
      EXPECT_EQ(parsed["versionId"].asString(), c.paperVersion) << c.what;
      // The first byte is '{', so the file is written without a UTF-8 byte-order mark.
      EXPECT_EQ(paper.front(), '{') << c.what << ": no byte-order mark";
      EXPECT_EQ(paper.find('\n'), std::string::npos) << c.what << ": compact";
    }
    // The hand-off holds one object whose refanswerjsonfile is the paper file's full path; the
    // other fields are the same in every case.
    const std::string handOff = folder + c.handOffName;
    EXPECT_EQ(testenv::ReadFile(handOff),
              R"([{"ballowmarking":"0","bcurrentcheckitem":1,"checkedresource":"0","doworkid":0,"mediadir":0,)"
              R"("refanswerjsonfile":")" + paperFile + R"(","score":1,"useranswerjsonfile":"[]","userid":0,)"
              R"("username":0}])") << c.what;

    // The correcting program writes its line on its own schedule, so the line is waited for; each
    // case adds one.
    ASSERT_TRUE(WaitForLines(gradewellLog_, ++count)) << c.what;
    EXPECT_EQ(Lines(gradewellLog_).back(), "start paramfile=" + handOff + " projname=Brelo correcttype=6") << c.what;
  }
  // A preview starts no browser host: the host log stays empty and no handle is kept.
  EXPECT_EQ(testenv::ReadFile(hostLog_), "") << "no browser host for a preview";
  EXPECT_EQ(section_chooser::TasklaneHandle(), nullptr);
}

// The button is off while the paper is fetched and on again afterwards; a
// button that went with its row meanwhile is not touched again.
TEST_F(SectionChooserTest, ThePreviewButtonIsOffDuringTheServiceCallAndAButtonDestroyedMeanwhileIsLeftAlone) {
  // A message-only window that receives the posted task below; its window procedure does nothing.
  HWND poster = win::CreateMessageWindow({"SectionChooserTestPoster", "", nullptr, 0, 0},
                                         [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  ASSERT_NE(poster, nullptr);
  const BookResourceRecord video = Resource(kind::kVideoExplanation, "v3057-131", "v3057-1", "英文动画");
  for (bool destroyMeanwhile : {false, true}) {
    // A bare button, deleted by the task in one of the two runs.
    auto* button = new CButtonUI;
    std::optional<bool> enabledDuringCall;
    // The service holds the next paper answer until Release, keeping the call open.
    ASSERT_TRUE(service_.HoldNext(kPaperPath));
    // Runs in the loop that waits for the service call.
    win::PostTask(poster, [&] {
      // If the hold never happens the task returns without recording, and the assertion after the
      // open fails on the empty optional.
      if (!service_.WaitUntilHeld(kPaperPath)) return;
      enabledDuringCall = button->IsEnabled();
      if (destroyMeanwhile) {
        // Deleting the button here plays a row removed while the fetch waits; nulling the pointer
        // keeps the later checks from touching it.
        delete button;
        button = nullptr;
      }
      service_.Release(kPaperPath);
    });
    // The button is passed so the chooser can turn it off for the call and on again afterwards.
    section_chooser::OpenSectionChooser(video, kind::kVideoExplanation, button);
    ASSERT_EQ(enabledDuringCall, std::optional<bool>(false)) << destroyMeanwhile;
    if (!destroyMeanwhile) {
      // With the button still alive, it is on again after the call.
      EXPECT_TRUE(button->IsEnabled());
      delete button;
    }
    // The paper is written in both runs, even with the button gone.
    EXPECT_NE(testenv::ReadFile(CProjectModuleController::GetInstance()->GetDocumentsProjectPath() +
                                "/refanswerjsonfile.json"),
              "")
        << destroyMeanwhile;
  }
  win::DestroyWindow(poster);
}

// ---- no browser host installed --------------------------------------------------

// Marks the copy of this program that runs the case without a host.
constexpr char kWithoutHostChildVariable[] = "BRELO_SECTION_CHOOSER_WITHOUT_HOST_CHILD";

// Runs a copy of this executable from a folder without "vuRaduviv": there
// the chooser starts nothing and shows nothing.
TEST(SectionChooserWithoutHost, NothingStartsWhenTheProgramIsMissing) {
  namespace fs = std::filesystem;
  // A fresh folder, so the copy's own directory has no "vuRaduviv" folder beside it.
  const std::string folder = testenv::MakeTempDir("install");
  const std::string program = folder + "/section_chooser_test";
  // /proc/self/exe links to this running executable, which is copied under the name
  // section_chooser_test.
  fs::copy_file(fs::read_symlink("/proc/self/exe"), program);
  const std::string output = folder + "/output.txt";
  // The child's standard output goes to this file so its gtest summary can be checked; the parent
  // closes its own descriptor once the child has started.
  const int outputFd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(outputFd, 0);
  win::StartOptions options;
  options.environment = testenv::ChildSanitizerEnvironment();
  options.environment.push_back({"BRELO_TEST_CHILD", "1"});  // shares this test's folders
  // Without this variable the child suite skips, as it does in an ordinary run.
  options.environment.push_back({kWithoutHostChildVariable, "1"});
  options.stdOutput = outputFd;
  // The filter runs only the child suite in the copy.
  win::Process child = win::Process::Start({program, "--gtest_filter=SectionChooserWithoutHostChild.*"}, options);
  close(outputFd);
  ASSERT_TRUE(child.IsValid()) << child.Error();
  ASSERT_EQ(child.Wait(120'000), WAIT_OBJECT_0);
  EXPECT_EQ(child.ExitCode(), std::optional<int>(0)) << testenv::ReadFile(output);
  // A skipped child would also exit 0, so the summary line proves the one test actually ran and
  // passed.
  EXPECT_NE(testenv::ReadFile(output).find("[  PASSED  ] 1 test"), std::string::npos) << testenv::ReadFile(output);
}

// Run only by the test above, in its copy of this executable; this
// executable's own folder has the host.
TEST(SectionChooserWithoutHostChild, StartsNothing) {
  // Skips in a normal run, where the executable's folder does have the host.
  if (!std::getenv(kWithoutHostChildVariable)) GTEST_SKIP() << "run by SectionChooserWithoutHost.NothingStarts...";
  // A plain TEST has no suite setup, so the project resources are loaded here.
  ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
  // Guards the premise: the copy's folder must lack the host program.
  ASSERT_FALSE(PathFileExist(GetAppDirectory() + "/vuRaduviv/tasklane"));
  const BookResourceRecord words = Resource(kind::kWords, "v3057-102", "v3057-1", "单词跟读");
  section_chooser::OpenSectionChooser(words, kind::kWords, nullptr);
  EXPECT_EQ(section_chooser::TasklaneHandle(), nullptr);
  section_chooser::EndTasklane();  // harmless without a host
  EXPECT_EQ(section_chooser::TasklaneHandle(), nullptr);
}

}  // namespace
