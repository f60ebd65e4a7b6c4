// Loading unpacked homework packages: the head, each work type's answer file,
// names that try to leave the Res folder and files that do not parse.
#include "correct/work_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/test_env.h"

namespace {

namespace fs = std::filesystem;

// Makes the parent folders first, so a path deep inside a fresh folder can be written.
void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  testenv::WriteFile(path, bytes);
}

// Builds a head with every key set and a createTime larger than 32 bits. The answer and reference
// file names can be chosen.
std::string MainJson(int moduleId, const std::string& userAnswer = "answer.json", const std::string& refAnswer = "") {
  return "{\"moduleId\":" + std::to_string(moduleId) +
         ",\"workLong\":600,\"createTime\":1700000000123,\"workId\":\"w-1\",\"packageId\":\"p-2\","
         "\"cId\":\"42\",\"versionId\":\"v-4\",\"resourceName\":\"听说模考 1\",\"parentVersionId\":\"pv-5\","
         "\"resourceType\":\"t\",\"jsonVersion\":\"1.2\",\"userAnswer\":\"" +
         userAnswer + "\",\"refAnswer\":\"" + refAnswer + "\"}";
}

// A Res folder with "main.json" and the answer file.
std::string MakeRes(const std::string& mainJson, const std::string& answers, const std::string& answerName = "answer.json") {
  // Each call makes a new temporary folder, so no test sees another test's files.
  const std::string res = testenv::MakeTempDir("w") + "/Res";
  Write(res + "/main.json", mainJson);
  Write(res + "/" + answerName, answers);
  return res;
}

// --- the head ------------------------------------------------------------

TEST(PackageHead, KeysOfMainJson) {
  // A byte-order mark comes first. The answer name's JSON escape decodes to one backslash, and the
  // head keeps the name as given.
  const std::string res = MakeRes("\xEF\xBB\xBF" + MainJson(15, "sub\\\\answer.json", "ref.json"), "[]");
  WorkContentHead head;
  ASSERT_EQ(ParseMainJson(res + "/main.json", head), 1);
  WorkContentHead expected;
  expected.nModuleId = 15;
  expected.nWorkLong = 600;
  // 1700000000123 does not fit in 32 bits, so only its low 32 bits are kept.
  expected.nCreateTime = static_cast<std::int32_t>(1700000000123LL & 0xFFFFFFFF);
  expected.strWorkId = "w-1";
  expected.strPackageId = "p-2";
  expected.strCID = "42";
  expected.strVersionId = "v-4";
  expected.strResourceName = "听说模考 1";
  expected.strParentVersionId = "pv-5";
  expected.strResourceType = "t";
  expected.strJsonVersion = "1.2";
  expected.strUserAnswer = "sub\\answer.json";
  expected.strRefAnswer = "ref.json";
  EXPECT_EQ(head, expected);
}

TEST(PackageHead, CreateTimeKeepsItsLow32Bits) {
  // The low 32 bits are read as signed. 0xCFE5687B is above 2^31, so it becomes 0xCFE5687B minus
  // 2^32, which is -807049093. A fraction is cut toward zero, so 12.9 gives 12.
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"1700000000", 1700000000},
      {"4294967301", 5},                     // 2^32 + 5
      {"1700000000123", -807049093},         // 0x18BCFE5687B: low bits 0xCFE5687B
      {"-1", -1},
      {"18446744073709551615", -1},          // the largest unsigned 64-bit number
      {"12.9", 12},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // userAnswer is the only other key. The head parses even though a.json does not exist.
    const std::string res = MakeRes("{\"createTime\":" + text + ",\"userAnswer\":\"a.json\"}", "[]");
    WorkContentHead head;
    ASSERT_EQ(ParseMainJson(res + "/main.json", head), 1);
    EXPECT_EQ(head.nCreateTime, expected);
  }
}

// Type mismatches, extra text, a root array and answer or reference names that leave the folder
// all give 0.
TEST(PackageHead, RefusedHeadsChangeNothing) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"no file", ""},
      {"not JSON", "{\"userAnswer\":\"a.json\""},
      {"text after the object", "{\"userAnswer\":\"a.json\"} {}"},
      {"a root array", "[{\"userAnswer\":\"a.json\"}]"},
      {"no answer file", "{\"moduleId\":15}"},
      {"a number as text", "{\"moduleId\":\"15\",\"userAnswer\":\"a.json\"}"},
      {"an object as text", "{\"userAnswer\":{}}"},
      {"createTime as text", "{\"createTime\":\"1\",\"userAnswer\":\"a.json\"}"},
      {"an answer file above Res", "{\"userAnswer\":\"../a.json\"}"},
      {"an answer file above Res, Windows style", "{\"userAnswer\":\"x\\\\..\\\\..\\\\a.json\"}"},
      {"an absolute answer file", "{\"userAnswer\":\"/etc/passwd\"}"},
      {"a drive", "{\"userAnswer\":\"C:\\\\a.json\"}"},
      {"a reference file above Res", "{\"userAnswer\":\"a.json\",\"refAnswer\":\"../../r.json\"}"},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    const std::string folder = testenv::MakeTempDir("w");
    // The "no file" case writes nothing, so main.json is missing.
    if (!text.empty()) Write(folder + "/main.json", text);
    WorkContentHead head;
    head.strWorkId = "kept";
    EXPECT_EQ(ParseMainJson(folder + "/main.json", head), 0);
    // Apart from the head without an answer file, a refused head leaves strWorkId as it was. The
    // test does not check the head in that one case.
    if (std::string(what) != "no answer file") {
      EXPECT_EQ(head.strWorkId, "kept");
    }
  }
}

// --- listening-speaking, online answers, video -------------------------------

const char* kListenAnswers = R"([
  {"versionId":"b","score":2.5,"assess":1,"answers":[{"answerType":2,"content":"b.mp3"},{"answerType":1,"content":"听"}]},
  {"versionId":"a","score":1,"assess":2},
  {"versionId":"b","score":4,"assess":3,"answers":[]}
])";

// The two "b" items keep the first one. Its duplicate's 4 still counts: 2.5 + 1 + 4 = 7.5. cId
// "42" becomes nCodeID 42, and the preset strDoWorkID survives the load.
TEST(PackageListenSpeak, ItemsPathsAndScores) {
  const std::string res = MakeRes(MainJson(15, "answer.json", "refAnswer.json"), kListenAnswers);
  Write(res + "/refAnswer.json", "[1]");
  ListenSpeakContent content;
  content.scores.strDoWorkID = "dw-1";
  ASSERT_EQ(content.LoadFromPackage(res), 1);
  EXPECT_EQ(content.strMediaDir, res);
  EXPECT_EQ(content.strMainJsonFile, res + "/main.json");
  EXPECT_EQ(content.strUserAnswersJsonFile, res + "/answer.json");
  EXPECT_EQ(content.strRefAnswerJsonFile, res + "/refAnswer.json");
  EXPECT_EQ(content.head.strVersionId, "v-4");
  EXPECT_EQ(content.scores.nCodeID, 42);
  EXPECT_EQ(content.scores.strDoWorkID, "dw-1");
  EXPECT_FLOAT_EQ(content.scores.fActualScore, 7.5f) << "the dropped duplicate's score counts";
  const std::map<std::string, AnswerContentItem<AnswerTextItem>> expected = {
      {"a", {"a", 1.0f, 2, {}}},
      {"b", {"b", 2.5f, 1, {{"b.mp3", 2}, {"听", 1}}}},
  };
  EXPECT_EQ(content.scores.mapContentItem, expected);
}

// The first load copies refAnswer.json to BackupOfRefAnswer.json. A later load leaves the backup
// alone, so it keeps the first text even after the reference file is rewritten.
TEST(PackageListenSpeak, ReferenceBackupIsTakenOnceAndKept) {
  const std::string res = MakeRes(MainJson(15, "answer.json", "refAnswer.json"), kListenAnswers);
  Write(res + "/refAnswer.json", "first");
  ListenSpeakContent content;
  ASSERT_EQ(content.LoadFromPackage(res), 1);
  EXPECT_EQ(testenv::ReadFile(res + "/BackupOfRefAnswer.json"), "first");
  Write(res + "/refAnswer.json", "rewritten with the teacher's media");
  ASSERT_EQ(content.LoadFromPackage(res), 1);
  EXPECT_EQ(testenv::ReadFile(res + "/BackupOfRefAnswer.json"), "first");

  // No reference file named, or none there: no copy, and the load stands.
  for (const std::string& ref : {std::string(), std::string("missing.json")}) {
    const std::string other = MakeRes(MainJson(15, "answer.json", ref), kListenAnswers);
    ListenSpeakContent loaded;
    ASSERT_EQ(loaded.LoadFromPackage(other), 1);
    // A named but missing reference file still gets its path. A reference that is not named gives
    // an empty path.
    EXPECT_EQ(loaded.strRefAnswerJsonFile, ref.empty() ? "" : other + "/" + ref);
    EXPECT_FALSE(fs::exists(other + "/BackupOfRefAnswer.json"));
  }
}

// A second load adds to the map but keeps the items already there: "a" stays 1, and "c" and "d"
// are added. The total comes from the last file alone: 5 + 3 = 8.
TEST(PackageListenSpeak, LoadingAgainAddsToTheItemsHeld) {
  const std::string first = MakeRes(MainJson(15), R"([{"versionId":"a","score":1},{"versionId":"c","score":2}])");
  const std::string second = MakeRes(MainJson(15), R"([{"versionId":"a","score":5},{"versionId":"d","score":3}])");
  ListenSpeakContent content;
  ASSERT_EQ(content.LoadFromPackage(first), 1);
  ASSERT_EQ(content.LoadFromPackage(second), 1);
  ASSERT_EQ(content.scores.mapContentItem.size(), 3u);
  EXPECT_EQ(content.scores.mapContentItem.at("a").nScore, 1.0f) << "the item of the first load stays";
  EXPECT_FLOAT_EQ(content.scores.fActualScore, 8.0f) << "recomputed from the last file";
  EXPECT_EQ(content.strMediaDir, second);
}

// Each online answer keeps its own assess and score. The reference file is named, yet unlike
// listening-speaking, no backup is made.
TEST(PackageOnlineAnswer, AnswersKeepAssessAndScore) {
  const std::string res = MakeRes(
      MainJson(124, "answer.json", "ref.json"),
      R"([{"versionId":"q","score":3,"assess":1,"answers":[{"content":"It's fine","answerType":3,"assess":2,"score":1.5}]}])");
  OnlineAnswerContent content;
  ASSERT_EQ(content.LoadFromPackage(res), 1);
  EXPECT_EQ(content.scores.mapContentItem.at("q"),
            (AnswerContentItem<OnlineAnswerTextItem>{"q", 3.0f, 1, {{"It's fine", 3, 2, 1.5f}}}));
  EXPECT_EQ(content.strRefAnswerJsonFile, res + "/ref.json");
  EXPECT_FALSE(fs::exists(res + "/BackupOfRefAnswer.json"));
}

// Video items carry no score. The total is set to 0 even when it was 0.5 before, and v1's "score"
// is dropped. Learn records keep count and type in file order.
TEST(PackageVideo, LearnRecordsAndNoScoreSum) {
  const std::string res = MakeRes(
      MainJson(123),
      R"([{"versionId":"v2","masteredStatus":1,"learnCount":3,"learnRecods":[{"count":2,"type":1},{"count":1,"type":4}]},
          {"versionId":"v1","masteredStatus":0,"learnCount":0,"score":9}])");
  VideoExplainContent content;
  content.scores.fActualScore = 0.5f;
  ASSERT_EQ(content.LoadFromPackage(res), 1);
  EXPECT_EQ(content.scores.fActualScore, 0.0f);
  const std::map<std::string, VideoWorkAnswerItem> expected = {
      {"v1", {"v1", 0, 0, {}}},
      {"v2", {"v2", 1, 3, {{2, 1}, {1, 4}}}},
  };
  EXPECT_EQ(content.scores.mapContentItem, expected);
  EXPECT_EQ(content.strMediaDir, res);
}

// --- follow-reading and unit tests ---------------------------------------------

TEST(PackageFollowRead, WordsCountedAndRecordingsUnderRes) {
  // Items go into a vector in file order, so the duplicate s-1 stays. A backslash in a path
  // becomes a slash under Res/media.
  const std::string res = MakeRes(MainJson(10), R"([
    {"versionId":"s-1","score":88.5,"assess":1,"answers":[
      {"word":"apple","audioUrl":"media/1.mp3","readTimes":2,"audioDuration":1500},
      {"word":"pear","audioUrl":"media\\2.mp3","readTimes":1,"audioDuration":900}]},
    {"versionId":"s-2","score":10},
    {"versionId":"s-1","score":60,"assess":2,"answers":[{"word":"苹果","audioUrl":""}]}])");
  FollowReadContent content;
  // The preset values show what a load resets. lAudioCounts becomes the number of words, 2 + 0 + 1
  // = 3, and vtItem is replaced, while lAudioDuration stays 77.
  content.lAudioDuration = 77;
  content.lAudioCounts = 40;
  content.vtItem = {{"old", 1.0f, 1, {}}};
  std::string outRes;
  ASSERT_EQ(LoadFollowReadPackage(res, outRes, content), 1);
  EXPECT_EQ(outRes, res);
  // Follow-read points its media folder at Res/media, whereas the loaders above use Res itself.
  EXPECT_EQ(content.strMediaDir, res + "/media");
  EXPECT_EQ(content.strMainJsonFile, res + "/main.json");
  EXPECT_EQ(content.strUserAnswersJsonFile, res + "/answer.json");
  EXPECT_EQ(content.lAudioCounts, 3) << "words, not items; the item without answers adds nothing";
  EXPECT_EQ(content.lAudioDuration, 77);
  // An empty audioUrl stays empty, and missing readTimes or audioDuration read as 0.
  const std::vector<FollowReadItem> expected = {
      {"s-1", 88.5f, 1, {{"apple", res + "/media/1.mp3", 2, 1500}, {"pear", res + "/media/2.mp3", 1, 900}}},
      {"s-1", 60.0f, 2, {{"苹果", "", 0, 0}}},
  };
  EXPECT_EQ(content.vtItem, expected);
}

// Location entries of two numbers become points, and the three-number entry is skipped. An image
// without a location has no points, and image paths are resolved under Res.
TEST(PackageUnitTest, CardImagesAndCorners) {
  const std::string res = MakeRes(MainJson(5), R"([
    {"content":"media/A.jpg","location":[[1,2],[3.5,4],[5,6,7],[8,9]]},
    {"content":"media\\B.jpg"}])");
  fs::create_directories(res + "/media");
  UnitTestPackage package;
  ASSERT_EQ(LoadUnitTestPackage(res, package), 1);
  EXPECT_EQ(package.head.nModuleId, 5);
  EXPECT_EQ(package.strMediaDir, res + "/media");
  EXPECT_EQ(package.strMainJsonFile, res + "/main.json");
  EXPECT_EQ(package.strUserAnswersJsonFile, res + "/answer.json");
  ASSERT_EQ(package.vtCardImage.size(), 2u);
  EXPECT_EQ(package.vtCardImage[0].strImagePath, res + "/media/A.jpg");
  EXPECT_EQ(package.vtCardImage[0].vtPoint,
            (std::vector<std::pair<float, float>>{{1.0f, 2.0f}, {3.5f, 4.0f}, {8.0f, 9.0f}}))
      << "the three-number entry is skipped, the others stay";
  EXPECT_EQ(package.vtCardImage[1].strImagePath, res + "/media/B.jpg");
  EXPECT_TRUE(package.vtCardImage[1].vtPoint.empty());

  // With Res/media removed, the same package no longer loads.
  fs::remove_all(res + "/media");
  UnitTestPackage without;
  EXPECT_EQ(LoadUnitTestPackage(res, without), 0) << "a unit-test package needs its media folder";
}

// --- what fails a load --------------------------------------------------------------

// Every loader on the same Res folder; true when it loaded. A failed load
// must leave the record as it was.
bool LoadAny(int moduleId, const std::string& res) {
  switch (moduleId) {
    case kModuleListenSpeak: {
      ListenSpeakContent content;
      content.scores.strDoWorkID = "kept";
      const int loaded = content.LoadFromPackage(res);
      if (!loaded) {
        EXPECT_EQ(content, ([] { ListenSpeakContent c; c.scores.strDoWorkID = "kept"; return c; })());
      }
      return loaded;
    }
    case kModuleOnlineAnswer: {
      OnlineAnswerContent content;
      const int loaded = content.LoadFromPackage(res);
      if (!loaded) {
        EXPECT_EQ(content, OnlineAnswerContent());
      }
      return loaded;
    }
    case kModuleVideoExplain: {
      VideoExplainContent content;
      const int loaded = content.LoadFromPackage(res);
      if (!loaded) {
        EXPECT_EQ(content, VideoExplainContent());
      }
      return loaded;
    }
    case kModuleFollowRead: {
      FollowReadContent content;
      std::string out = "kept";
      const int loaded = LoadFollowReadPackage(res, out, content);
      if (!loaded) {
        EXPECT_EQ(content, FollowReadContent());
        EXPECT_EQ(out, "kept");
      }
      return loaded;
    }
    default: {
      std::error_code error;
      // The error_code overload does not throw when Res is a file, and the load must then fail.
      fs::create_directories(res + "/media", error);  // not when Res is a file
      UnitTestPackage package;
      const int loaded = LoadUnitTestPackage(res, package);
      if (!loaded) {
        EXPECT_TRUE(package.vtCardImage.empty() && package.strMainJsonFile.empty());
      }
      return loaded;
    }
  }
}

// Each file puts wrong types into score, masteredStatus, answers, learnRecods and location
// together, so every loader meets a bad field among those it reads.
TEST(PackageLoad, BadAnswerFilesFailEveryLoader) {
  const std::vector<std::pair<const char*, std::string>> files = {
      {"not JSON", R"([{"versionId":"a")"},
      {"text after the array", "[] []"},
      {"a root object", R"({"versionId":"a"})"},
      {"an element that is no object", "[1]"},
      {"a text where a number belongs", R"([{"versionId":"a","score":"3","masteredStatus":"1","location":[["1",2]]}])"},
      {"an object where a list belongs",
       R"([{"versionId":"a","answers":{},"learnRecods":{},"location":{}}])"},
      {"an answer that is no object", R"([{"versionId":"a","answers":[7],"learnRecods":[7],"location":[7]}])"},
  };
  for (int moduleId : {kModuleListenSpeak, kModuleOnlineAnswer, kModuleVideoExplain, kModuleFollowRead, kModuleUnitTest}) {
    for (const auto& [what, answers] : files) {
      SCOPED_TRACE(std::to_string(moduleId) + ": " + what);
      EXPECT_FALSE(LoadAny(moduleId, MakeRes(MainJson(moduleId), answers)));
    }
    SCOPED_TRACE(moduleId);
    // An empty array loads despite a byte-order mark, CRLF and four trailing NUL bytes.
    EXPECT_TRUE(LoadAny(moduleId, MakeRes(MainJson(moduleId), "\xEF\xBB\xBF[]\r\n" + std::string(4, '\0'))))
        << "a byte-order mark and the NULs the correcting program leaves are fine";
    // The answer file is written under a name other than the one main.json gives.
    EXPECT_FALSE(LoadAny(moduleId, MakeRes(MainJson(moduleId), "[]", "other.json"))) << "no answer file";
    // main.json is cut short and does not parse.
    EXPECT_FALSE(LoadAny(moduleId, MakeRes("{\"userAnswer\":\"a\"", "[]"))) << "main.json does not parse";
    EXPECT_FALSE(LoadAny(moduleId, testenv::MakeTempDir("w") + "/Res")) << "no Res folder";
    const std::string file = testenv::MakeTempDir("w") + "/Res";
    Write(file, "x");
    EXPECT_FALSE(LoadAny(moduleId, file)) << "Res is a file";
  }
}

// Names that leave Res through parent steps, backslashes, an absolute path or a drive fail both
// the follow-read and unit-test loads.
TEST(PackageLoad, NamesInAnswerFilesStayInsideRes) {
  const std::vector<std::string> names = {"../x.mp3", "media/../../x.mp3", "..\\x.mp3", "/tmp/x.mp3", "C:\\x.mp3"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Json::Value quotes and escapes the name, backslashes included. toStyledString ends with a
    // newline, which is cut off before the name goes into the file.
    Json::Value escaped(name);
    const std::string text = escaped.toStyledString();
    const std::string quoted = text.substr(0, text.find_last_not_of('\n') + 1);
    EXPECT_FALSE(LoadAny(kModuleFollowRead, MakeRes(MainJson(10), "[{\"answers\":[{\"audioUrl\":" + quoted + "}]}]")));
    EXPECT_FALSE(LoadAny(kModuleUnitTest, MakeRes(MainJson(5), "[{\"content\":" + quoted + "}]")));
  }
  // Dots that stay inside are fine.
  EXPECT_TRUE(LoadAny(kModuleFollowRead, MakeRes(MainJson(10), R"([{"answers":[{"audioUrl":"media/..x/./a..mp3"}]}])")));
}

}  // namespace
