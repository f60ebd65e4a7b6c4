// The card-2 layout read from a real template database through the card
// library, its cache, and the templates it refuses.
#include "check/card_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "correct/refer_answer_cache.h"
#include "platform/sqlbox/db_obj.h"
#include "standins/service/demo_assets.h"
#include "standins/service/unit_test_cards.h"
#include "testing/test_env.h"

namespace {

// Exercises the card-layout loader against template databases written to disk: each test points
// the loader at a database, installs a counting recognizer factory, and checks the returned layout
// and how many recognition objects were made. The object count is how caching shows: an id already
// cached makes no new object, while a missing or ill-typed template makes one per request. The
// fixture installs the counting factory before each test, then restores the previous factory,
// clears the database path and clears the global id map, so each test starts from the same state.
// kGoodTemplate is the shared valid template, with two top lines and no bottom lines.
constexpr char kGoodTemplate[] =
    R"({"lwidth":3,"toprspan":40,"btrspan":40,"verbar":[5,900,7,3],"topbox":[80,120,1040,260],)"
    R"("toplines":[[100,200,300,40],[90,172,310,30]],"btlines":[],"anchor":[10,20,600,0]})";

// A template database as the library keeps it: one JSON text per
// upper-case id.
std::string MakeCardDb(const std::vector<std::pair<std::string, std::string>>& templates) {
  // Each call gets a fresh temporary directory, so tests never share a database file.
  const std::string path = testenv::MakeTempDir("cards") + "/mksd.db";
  ZDbObj db;
  // EXPECT rather than ASSERT: a failed step is reported but the path is still returned.
  EXPECT_EQ(db.Open(path), 0);
  EXPECT_TRUE(ZDbObj::IsOk(db.Execute("CREATE TABLE tb_vezezevora_json (id varchar(40) PRIMARY KEY, json text)")));
  for (const auto& [id, json] : templates) {
    EXPECT_TRUE(ZDbObj::IsOk(db.Execute("INSERT INTO tb_vezezevora_json (id, json) VALUES (?, ?)", {id, json})));
  }
  db.Close();
  return path;
}

// Counts the recognition objects the loader makes, made by the library.
struct CountingFactory {
  // Every object the loader makes should be released once, so after a load created and released
  // should match.
  int created = 0;
  int released = 0;
  CardRecognizerFactory Make() {
    const CardRecognizerFactory library = MarksightLibraryFactory();
    // The lambdas capture this, so counter_ must outlive any use of the factory; TearDown swaps
    // the factory back before the fixture's members are destroyed.
    return {[this, library] {
              ++created;
              return library.create();
            },
            [this, library](CVezezeVoraI* object) {
              ++released;
              library.release(object);
            }};
  }
};

class CardLayoutTest : public ::testing::Test {
 protected:
  // SetCardLayoutFactory returns the factory it replaces, which is kept so TearDown can put it
  // back.
  void SetUp() override { previous_ = SetCardLayoutFactory(counter_.Make()); }
  void TearDown() override {
    SetCardLayoutFactory(previous_);
    // These resets keep tests apart: without them, a layout cached for ABC123 in one test could
    // let a later test load it without the factory, and that test's created count of 1 would fail.
    SetCardLayoutDbPath({});
    ClearGlobalIdObjectMap();
  }
  CountingFactory counter_;
  CardRecognizerFactory previous_;
};

TEST_F(CardLayoutTest, RealDatabaseGivesAnchorAndQuestionBands) {
  SetCardLayoutDbPath(MakeCardDb({{"ABC123", kGoodTemplate}}));
  sCardLayout layout;
  // The lower-case id finds the row stored as ABC123.
  ASSERT_EQ(LoadCardLayout("abc123", layout), kCardLayoutFound);
  // Worked from kGoodTemplate: left 10 and top 20 come from anchor, right is 10+600=610, and
  // bottom 900 is the second verbar value.
  EXPECT_EQ(layout.anchor, (RECT{10, 20, 610, 900}));
  ASSERT_EQ(layout.questions.size(), 2u);
  // Both expected bands are 75 high, and each right edge is x+width: 100+300 and 90+310, both 400.
  EXPECT_EQ(layout.questions[0], (RECT{100, 205, 400, 280}));
  EXPECT_EQ(layout.questions[1], (RECT{90, 157, 400, 232}));
  EXPECT_EQ(counter_.created, 1);
  EXPECT_EQ(counter_.released, 1);

  // A second request, and one of another unit test with the same card
  // type, come from the cache: no object, the same layout.
  sCardLayout again;
  // The stray rectangle checks that a cached load replaces the questions instead of appending to
  // them.
  again.questions.push_back({1, 1, 2, 2});
  EXPECT_EQ(LoadCardLayout("abc123", again), kCardLayoutFound);
  EXPECT_EQ(again, layout);
  EXPECT_EQ(counter_.created, 1);
}

TEST_F(CardLayoutTest, MissingTemplateLeavesLayoutAndAsksAgain) {
  SetCardLayoutDbPath(MakeCardDb({{"ABC123", kGoodTemplate}}));
  sCardLayout layout;
  EXPECT_EQ(LoadCardLayout("NOPE", layout), kCardLayoutMissing);
  EXPECT_EQ(layout, sCardLayout{});
  EXPECT_EQ(LoadCardLayout("NOPE", layout), kCardLayoutMissing);
  // Two requests make two objects, so a missing id is not cached.
  EXPECT_EQ(counter_.created, 2);
  EXPECT_EQ(counter_.released, 2);
}

TEST_F(CardLayoutTest, NoRecognitionObjectGivesFive) {
  // This factory returns no object and its release does nothing.
  SetCardLayoutFactory({[] { return static_cast<CVezezeVoraI*>(nullptr); }, [](CVezezeVoraI*) {}});
  sCardLayout layout;
  layout.anchor = {1, 2, 3, 4};
  EXPECT_EQ(LoadCardLayout("ABC123", layout), kCardLayoutNoObject);
  // With no object the anchor set beforehand is left as it was.
  EXPECT_EQ(layout.anchor, (RECT{1, 2, 3, 4}));
}

// Templates of another shape are not usable: 0, layout untouched, nothing
// kept (the good id read afterwards still makes an object of its own).
TEST_F(CardLayoutTest, IllTypedTemplatesGiveZeroAndAreNotCached) {
  const std::string base = R"("toprspan":40,"topbox":[1,2,3,4])";
  const std::pair<const char*, std::string> cases[] = {
      {"NOLINES", "{" + base + R"(,"anchor":[1,2,3,4],"verbar":[1,2,3,4]})"},
      {"NOSPAN", R"({"topbox":[1,2,3,4],"toplines":[],"anchor":[1,2,3,4],"verbar":[1,2,3,4]})"},
      {"NOBOX", R"({"toprspan":1,"toplines":[],"anchor":[1,2,3,4],"verbar":[1,2,3,4]})"},
      {"NOANCHOR", "{" + base + R"(,"toplines":[],"verbar":[1,2,3,4]})"},
      {"TEXTANCHOR", "{" + base + R"(,"toplines":[],"anchor":"1,2,3,4","verbar":[1,2,3,4]})"},
      {"SHORTANCHOR", "{" + base + R"(,"toplines":[],"anchor":[1,2,3],"verbar":[1,2,3,4]})"},
      {"FLOATANCHOR", "{" + base + R"(,"toplines":[],"anchor":[1.5,2,3,4],"verbar":[1,2,3,4]})"},
      {"NOVERBAR", "{" + base + R"(,"toplines":[],"anchor":[1,2,3,4]})"},
      {"SHORTVERBAR", "{" + base + R"(,"toplines":[],"anchor":[1,2,3,4],"verbar":[1]})"},
      {"TEXTVERBAR", "{" + base + R"(,"toplines":[],"anchor":[1,2,3,4],"verbar":[1,"900"]})"},
      {"LINESOBJECT", "{" + base + R"(,"toplines":{"a":1},"anchor":[1,2,3,4],"verbar":[1,2,3,4]})"},
      {"LINETEXT", "{" + base + R"(,"toplines":[[1,2,3,4],"x"],"anchor":[1,2,3,4],"verbar":[1,2,3,4]})"},
      {"LINESHORT", "{" + base + R"(,"toplines":[[1,2,3]],"anchor":[1,2,3,4],"verbar":[1,2,3,4]})"},
      {"LINENEGATIVE", "{" + base + R"(,"toplines":[[1,2,-3,4]],"anchor":[1,2,3,4],"verbar":[1,2,3,4]})"},
      {"LINEHUGE", "{" + base + R"(,"toplines":[[1,2000000000,3,2000000000]],"anchor":[1,2,3,4],"verbar":[1,2,3,4]})"},
      {"ANCHORHUGE", "{" + base + R"(,"toplines":[],"anchor":[2000000000,2,2000000000,4],"verbar":[1,2,3,4]})"},
  };
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& [id, json] : cases) rows.emplace_back(id, json);
  rows.emplace_back("GOOD", kGoodTemplate);
  SetCardLayoutDbPath(MakeCardDb(rows));
  int expectedObjects = 0;
  for (const auto& [id, json] : cases) {
    sCardLayout layout;
    layout.anchor = {7, 7, 7, 7};
    // Each bad id is loaded twice, and the count rises by two each time, showing that a rejected
    // template is read again rather than cached.
    EXPECT_EQ(LoadCardLayout(id, layout), kCardLayoutMissing) << id;
    EXPECT_EQ(layout.anchor, (RECT{7, 7, 7, 7})) << id;
    EXPECT_TRUE(layout.questions.empty()) << id;
    EXPECT_EQ(LoadCardLayout(id, layout), kCardLayoutMissing) << id;
    expectedObjects += 2;
    EXPECT_EQ(counter_.created, expectedObjects) << id;
  }
  sCardLayout good;
  EXPECT_EQ(LoadCardLayout("GOOD", good), kCardLayoutFound);
  EXPECT_EQ(good.questions.size(), 2u);
}

TEST(ParseCardLayout, EmptyTopLinesGiveAnAnchorOnly) {
  sCardLayout layout;
  ASSERT_TRUE(ParseCardLayout(
      R"({"data":{"filedetail":{"toprspan":0,"topbox":0,"toplines":[],"anchor":[0,0,5,5],"verbar":[0,9]}}})", layout));
  EXPECT_EQ(layout.anchor, (RECT{0, 0, 5, 9}));
  EXPECT_TRUE(layout.questions.empty());
  // Empty text, cut-off JSON and wrong container types at each level are all rejected.
  for (const char* text : {"", "{", "[]", R"({"data":[]})", R"({"data":{"filedetail":[]}})", R"({"data":{}})"}) {
    EXPECT_FALSE(ParseCardLayout(text, layout)) << text;
  }
}

// The unit test's own card type: the reference answers in the cache name
// the template; two unit tests of that card share one read.
TEST_F(CardLayoutTest, UnitTestsOfOneCardTypeShareOneRead) {
  SetCardLayoutDbPath(MakeCardDb({{"ABC123", kGoodTemplate}}));
  sReferAnswer_DanYuanCeShi answers;
  answers.strCardTypeId = "ABC123";
  // Two unit-test ids are cached with the same card type, so both loads resolve to one template.
  CacheReferAnswers(41, answers);
  CacheReferAnswers(42, answers);
  sCardLayout first;
  sCardLayout second;
  EXPECT_EQ(LoadUnitTestCardLayout(41, first), kCardLayoutFound);
  EXPECT_EQ(LoadUnitTestCardLayout(42, second), kCardLayoutFound);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.questions.size(), 2u);
  // Only the first load reads the database; the second comes from the cache.
  EXPECT_EQ(counter_.created, 1);
}

// The demo unit tests name a template of the demo database whose two bands
// lie one below the other inside picture B, one per subjective question.
TEST_F(CardLayoutTest, DemoUnitTestCardHasABandPerSubjectiveQuestion) {
  const std::string path = testenv::MakeTempDir("demo") + "/mksd.db";
  // The demo database bytes are written out as the file the loader opens.
  testenv::WriteFile(path, standin::demo::CardDatabaseBytes());
  SetCardLayoutDbPath(path);
  const Json::Value paper = standin::UnitTestPaper("v-paper", "Unit 1");
  int subjective = 0;
  for (const Json::Value& question : paper["questions"]) {
    // A question counts as subjective when isObjective is 0 and qtype is 3; the comparison result
    // adds 1 or 0.
    subjective += question["isObjective"].asInt() == 0 && question["qtype"].asInt() == 3;
  }
  sCardLayout layout;
  ASSERT_EQ(LoadCardLayout(standin::UnitTestCardTypeId(), layout), kCardLayoutFound);
  EXPECT_EQ(layout.anchor, (RECT{0, 0, 1066, 634}));
  ASSERT_EQ(static_cast<int>(layout.questions.size()), subjective);
  for (size_t i = 0; i < layout.questions.size(); ++i) {
    const RECT& band = layout.questions[i];
    EXPECT_EQ(band.Height(), kCardQuestionBandHeight);
    // Each band must lie inside the anchor.
    EXPECT_TRUE(band.left >= 0 && band.right <= layout.anchor.right && band.top >= 0 &&
                band.bottom <= layout.anchor.bottom)
        << i;
    if (i > 0) {
      // Bands must not overlap and must run top to bottom in order.
      EXPECT_GE(band.top, layout.questions[i - 1].bottom) << i;
    }
  }
}

}  // namespace
