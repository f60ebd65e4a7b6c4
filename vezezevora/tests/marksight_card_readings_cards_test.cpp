// Generated answer cards read through the built libmarksight.so, as the main
// program reads them: the file handed to Recognize and RecognizeJson of an
// object made by the exported factory, in every quarter turn, at two
// resolutions, clean and mildly degraded; the code and the answers must be
// the ones drawn.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <json/json.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "testing/test_env.h"
#include "vezezevora/marksight.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/upright_card.h"
#include "testing/tree_paths.h"

namespace {

// The library the build made, found at run time.
const std::string& BuiltLibraryFile() {
  // Resolved on the first call and kept for the rest of the run, so every test's LoadedLibrary
  // opens the same file.
  static const std::string path = testenv::BuildPath(MARKSIGHT_LIBRARY_PATH);
  return path;
}


using Marks = std::map<int, std::map<int, int>>;

// One parameter set: version and family are handed to the card generator as strings, rotate is a
// quarter turn in degrees, and seed feeds both the generator and the choice of skew direction.
struct CardCase {
  const char* version;
  const char* family;
  int dpi;
  int rotate;
  bool degraded;
  uint64_t seed;
};

// gtest picks this up to describe a failing parameter, e.g. "v3 A 150 dpi turned 180 clean seed
// 21".
void PrintTo(const CardCase& c, std::ostream* os) {
  *os << "v" << c.version << " " << c.family << " " << c.dpi << " dpi turned " << c.rotate
      << (c.degraded ? " degraded" : " clean") << " seed " << c.seed;
}

// Gives the per-case test name, which must be unique within a suite and use only letters and
// digits; {"5", "B", 300, 90, degraded} becomes "V5BAt300Turned90Degraded".
std::string CaseName(const CardCase& c) {
  return "V" + std::string(c.version) + c.family + "At" + std::to_string(c.dpi) + "Turned" + std::to_string(c.rotate) +
         (c.degraded ? "Degraded" : "Clean");
}

cardgen::CardRequest Request(const CardCase& c) {
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  // The turn applies to clean and degraded cards alike; only the skew, blur and noise below depend
  // on degraded.
  request.degrade.rotate = c.rotate;
  if (c.degraded) {
    // The seed's parity picks the skew sign. In both case lists each degraded case directly
    // follows its clean twin, so seed 22, for instance, gives -0.8.
    request.degrade.skewDegrees = c.seed % 2 == 0 ? -0.8 : 0.8;
    request.degrade.blurSigma = 1;
    request.degrade.noiseSigma = 8;
  }
  return request;
}

// Every drawn question with its four options, 1 where the student marked.
Marks ExpectedMarks(const std::map<int, std::vector<int>>& drawn, int options) {
  Marks marks;
  for (const auto& [question, marked] : drawn) {
    // Every option is first set to 0 so unmarked options still appear, then the marked ones become
    // 1; {3: {2}} with 4 options gives {3: {1:0, 2:1, 3:0, 4:0}}.
    for (int k = 1; k <= options; ++k) marks[question][k] = 0;
    for (int k : marked) marks[question][k] = 1;
  }
  return marks;
}

// The maps as the result JSON writes them: per key, in ascending order, the
// array of marks in ascending option order.
Json::Value MarksAsJson(const Marks& marks) {
  Json::Value array(Json::arrayValue);
  // std::map iterates in ascending key order, so the example above becomes [[0,1,0,0]]; the
  // question numbers themselves are not written, only their position.
  for (const auto& [question, options] : marks) {
    Json::Value row(Json::arrayValue);
    for (const auto& [option, mark] : options) row.append(mark);
    array.append(row);
  }
  return array;
}

Json::Value ParseJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  Json::Value value;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  // EXPECT rather than ASSERT, so a parse failure is recorded and a null value is returned; every
  // field comparison after it then fails as well.
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << "\n" << text;
  return value;
}

// The library as the main program loads it, and one object of it.
class LoadedLibrary {
 public:
  // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
  // mid-call. On failure create_ and release_ stay null, which makes loaded() false and leaves
  // dlerror's message for the test.
  LoadedLibrary() : handle_(dlopen(BuiltLibraryFile().c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    create_ = reinterpret_cast<CVezezeVoraI* (*)()>(dlsym(handle_, "CreateAnswerCdObject"));
    release_ = reinterpret_cast<int (*)(void*)>(dlsym(handle_, "ReleaseAnswerCdObject"));
  }
  ~LoadedLibrary() {
    if (handle_) dlclose(handle_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  // Both exports are required, because Create pairs every object with the library's own release
  // function.
  bool loaded() const { return create_ != nullptr && release_ != nullptr; }
  // The library's ReleaseAnswerCdObject serves as the deleter, so the object is destroyed by the
  // library's code rather than by delete here. A null from create_ gives an empty pointer, and the
  // deleter is never called for it.
  std::unique_ptr<CVezezeVoraI, int (*)(void*)> Create() const {
    return {create_(), release_};
  }

 private:
  void* handle_;
  CVezezeVoraI* (*create_)() = nullptr;
  int (*release_)(void*) = nullptr;
};

class CardsThroughTheLibrary : public testing::TestWithParam<CardCase> {};

TEST_P(CardsThroughTheLibrary, GiveTheDrawnCodeAndAnswers) {
  const CardCase& c = GetParam();
  cardgen::GeneratedCard card;
  ASSERT_TRUE(uprightcard::Generate(Request(c), &card));
  const std::string path = testenv::MakeTempDir("card") + "/card.png";
  testenv::WriteFile(path, std::string(card.bytes.begin(), card.bytes.end()));

  // Declared before the object, so it is destroyed after it: the object is released while the
  // library is still loaded.
  const LoadedLibrary library;
  ASSERT_TRUE(library.loaded()) << dlerror();
  const auto object = library.Create();
  ASSERT_NE(object, nullptr);
  const std::string workDir = testenv::MakeTempDir("work");
  object->SetWorkDir(workDir.c_str(), 0);

  const int version = std::stoi(c.version);
  const Marks answers = ExpectedMarks(card.truth.answers, 4);
  const Marks sevenOfFive = ExpectedMarks(card.truth.sevenOfFive, 7);
  if (version == 5) {
    ASSERT_EQ(answers.size(), 80u) << "the 640 x 945 card's questions";
  }
  CardResultRecord record;
  // Seeded with text so the test shows that Recognize replaces the code rather than keeping or
  // appending to it.
  std::string answerCode = "from an earlier card";
  EXPECT_EQ(object->Recognize(path.c_str(), std::vector<cv::Point2f>(4), &record, &answerCode), kResultOk);
  EXPECT_EQ(record.version, version);
  EXPECT_EQ(answerCode, card.truth.answerCode);
  EXPECT_EQ(record.answers, answers);
  EXPECT_EQ(record.answers_7s5, sevenOfFive);
  EXPECT_TRUE(record.answerfilelist.empty());
  EXPECT_TRUE(testenv::FolderEntries(workDir).empty()) << "no crops for a code and answer card";

  std::string text;
  EXPECT_EQ(object->RecognizeJson(path.c_str(), &text), kResultOk);
  const Json::Value json = ParseJson(text);
  EXPECT_EQ(json["ret"], 0);
  const Json::Value& data = json["data"];
  EXPECT_EQ(data["answercode"], card.truth.answerCode);
  EXPECT_EQ(data["version"], version);
  EXPECT_EQ(data["answers"], MarksAsJson(answers));
  EXPECT_EQ(data["answers_7s5"], MarksAsJson(sevenOfFive));

  // HasFailure also counts failed EXPECTs, so the card is kept for any mismatch, not only for
  // fatal ones.
  if (testing::Test::HasFailure()) {
    uprightcard::KeepArtifacts("card_readings-" + CaseName(c), card, {});
  }
}

std::vector<CardCase> Version5Cards() {
  std::vector<CardCase> cases;
  // 2 resolutions x 4 turns x clean/degraded gives 16 cases, with seeds 1 to 16.
  uint64_t seed = 1;
  for (int dpi : {150, 300}) {
    for (int rotate : {0, 90, 180, 270}) {
      for (bool degraded : {false, true}) cases.push_back({"5", "B", dpi, rotate, degraded, seed++});
    }
  }
  return cases;
}

// Every option-box family on both versions; each family is seen in all four
// turns, at both resolutions, clean and degraded.
std::vector<CardCase> CodeAndBoxCards() {
  std::vector<CardCase> cases;
  uint64_t seed = 21;
  for (const char* version : {"1", "3"}) {
    for (const char* family : {"A", "B", "C"}) {
      // Each family gets four cases and the turn advances 90 degrees with each. Version 1 runs 0,
      // 90, 180, 270 and version 3 runs 180, 270, 0, 90, so every family meets all four turns in
      // both versions. Seeds run from 21 to 44.
      int rotate = version == std::string("1") ? 0 : 180;
      for (int dpi : {150, 300}) {
        for (bool degraded : {false, true}) {
          cases.push_back({version, family, dpi, rotate, degraded, seed++});
          rotate = (rotate + 90) % 360;
        }
      }
    }
  }
  return cases;
}

// Both suites run the same test; the prefixes "Versions1And3/" and "Version5/" keep their
// generated names apart.
INSTANTIATE_TEST_SUITE_P(Versions1And3, CardsThroughTheLibrary, testing::ValuesIn(CodeAndBoxCards()),
                         [](const testing::TestParamInfo<CardCase>& info) { return CaseName(info.param); });

INSTANTIATE_TEST_SUITE_P(Version5, CardsThroughTheLibrary, testing::ValuesIn(Version5Cards()),
                         [](const testing::TestParamInfo<CardCase>& info) { return CaseName(info.param); });

}  // namespace
