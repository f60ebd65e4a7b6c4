// The cardgen command line and the named sets.
#include "vezezevora/tests/cardgen/command.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "testing/test_env.h"
#include "vezezevora/tests/cardgen/card_files.h"
#include "vezezevora/tests/cardgen/card_sets.h"
#include "vezezevora/tests/cardgen/json_value.h"
#include "vezezevora/tests/cardgen/sidecar.h"

namespace cardgen {
namespace {

// Gives ParseCommandLine a throwaway string when the caller passes no error pointer, so the parser
// always has somewhere to write its message.
std::optional<CommandRequest> Parse(std::vector<std::string> args, std::string* error = nullptr) {
  std::string ignored;
  return ParseCommandLine(args, error ? error : &ignored);
}

// Each card option must land in its field of the request; the first parse also shows that G is
// read as option 7 and that "2:" yields an empty answer list rather than a missing question.
TEST(CardgenCommand, CardOptionsFillTheRequest) {
  const std::optional<CommandRequest> family =
      Parse({"--version", "3", "--family", "A", "--seven-of-five", "1:G,2:", "--out", "a.png"});
  ASSERT_TRUE(family);
  EXPECT_EQ(family->card.family, "A");
  EXPECT_EQ(family->card.sevenOfFiveAnswers, (std::map<int, std::vector<int>>{{1, {7}}, {2, {}}}));
  // No --format is given here, yet the format below comes out as JPEG, so the format follows the
  // extension of --out.
  const std::optional<CommandRequest> c =
      Parse({"--version", "2", "--dpi", "200", "--seed", "7", "--rotate", "90", "--skew", "1.5", "--perspective", "0.01",
             "--scale", "0.9", "--blur", "0.7", "--noise", "4", "--lighting", "0.2", "--streaks", "2", "--dither",
             "--light-pencil", "0.25", "--ticks", "0.1", "--erasures", "3", "--jpeg-quality", "70", "--no-handwriting",
             "--out", "dir/card.jpg"});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->mode, CommandRequest::Mode::kCard);
  EXPECT_EQ(c->outPath, "dir/card.jpg");
  const CardRequest& r = c->card;
  EXPECT_EQ(r.version, "2");
  EXPECT_EQ(r.dpi, 200);
  EXPECT_EQ(r.seed, 7u);
  EXPECT_EQ(r.format, ImageFormat::kJpeg);
  EXPECT_EQ(r.jpegQuality, 70);
  EXPECT_FALSE(r.handwriting);
  // The whole Degradation is compared with ==, so any field the parser set beyond those listed
  // here would fail the test.
  Degradation expected;
  expected.rotate = 90;
  expected.skewDegrees = 1.5;
  expected.perspective = 0.01;
  expected.scale = 0.9;
  expected.blurSigma = 0.7;
  expected.noiseSigma = 4;
  expected.lighting = 0.2;
  expected.streaks = 2;
  expected.dither = true;
  expected.lightPencil = 0.25;
  expected.ticks = 0.1;
  expected.erasures = 3;
  EXPECT_EQ(r.degrade, expected);
}

// Seed 4 with "strong" must give exactly RandomDegradation(4, true); in the mixed line --blur
// comes first and --seed last, so an explicit value wins over the drawn one whatever the order of
// the options.
TEST(CardgenCommand, DrawnDegradationsYieldToExplicitOnes) {
  const std::optional<CommandRequest> drawn = Parse({"--seed", "4", "--random-degradations", "strong", "--out", "a.png"});
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->card.degrade, RandomDegradation(4, true));
  const std::optional<CommandRequest> mixed =
      Parse({"--blur", "0", "--random-degradations", "strong", "--seed", "4", "--out", "a.png"});
  ASSERT_TRUE(mixed);
  Degradation expected = RandomDegradation(4, true);
  expected.blurSigma = 0;
  EXPECT_EQ(mixed->card.degrade, expected);
}

// Each bad command line is paired with a word its error must contain; for example, a missing --out
// names --out, and a question given twice ("1:A,1:B") names QUESTION.
TEST(CardgenCommand, BadCommandLinesAreRefusedWithAReason) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--version", "1"}, "--out"},
      {{"--out", "card.gif"}, ".png"},
      {{"--out", "card"}, ".png"},
      {{"--format", "bmp", "--out", "card.png"}, "does not match"},
      {{"--dpi", "abc", "--out", "a.png"}, "--dpi"},
      {{"--dpi", "2000", "--out", "a.png"}, "dpi"},
      {{"--seed", "-1", "--out", "a.png"}, "--seed"},
      {{"--skew", "1.5x", "--out", "a.png"}, "--skew"},
      {{"--rotate", "45", "--out", "a.png"}, "rotate"},
      {{"--version", "9", "--out", "a.png"}, "version"},
      {{"--answers", "1:Z", "--out", "a.png"}, "option"},
      {{"--answers", "x:A", "--out", "a.png"}, "QUESTION"},
      {{"--answers", "1:A,1:B", "--out", "a.png"}, "QUESTION"},
      {{"--random-degradations", "wild", "--out", "a.png"}, "mild or strong"},
      {{"--bogus", "1"}, "unknown option"},
      {{"--out"}, "needs a value"},
      {{"stray"}, "unexpected argument"},
  };
  // Both must hold: the parse fails, and its error names the reason.
  for (const auto& [args, word] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << word;
    EXPECT_NE(error.find(word), std::string::npos) << error;
  }
}

// Letters are read in either case ("bd" gives 2 and 4), digits give the option number directly,
// the two can mix ("1G" gives 1 and 7), question numbers may exceed 9, and empty text parses to an
// empty map rather than failing.
TEST(CardgenCommand, AnswerListsReadLettersAndDigits) {
  std::string error;
  const auto answers = ParseAnswerList("1:A,2:bd,3:,12:4,5:1G", &error);
  ASSERT_TRUE(answers) << error;
  const std::map<int, std::vector<int>> expected = {{1, {1}}, {2, {2, 4}}, {3, {}}, {12, {4}}, {5, {1, 7}}};
  EXPECT_EQ(*answers, expected);
  EXPECT_TRUE(ParseAnswerList("", &error)->empty());
}

// The sidecar is written as card.json beside card.bmp and nothing else is left in the folder;
// question 1, never given, still appears with an empty list, and the image read back must match
// the size the sidecar records.
TEST(CardgenCommand, WritesTheCardAndItsSidecar) {
  const std::string folder = testenv::MakeTempDir();
  std::ostringstream out, err;
  const int code = RunCommand({"--version", "3", "--dpi", "80", "--seed", "12", "--code", "77", "--answers", "2:C",
                               "--rotate", "180", "--out", folder + "/card.bmp"},
                              out, err);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_EQ(testenv::FolderEntries(folder), (std::vector<std::string>{"card.bmp", "card.json"}));
  std::string error;
  const std::optional<Sidecar> sidecar = ReadSidecar(folder + "/card.json", &error);
  ASSERT_TRUE(sidecar) << error;
  EXPECT_EQ(sidecar->imageFile, "card.bmp");
  EXPECT_EQ(sidecar->truth.answerCode, "77-------");
  EXPECT_EQ(sidecar->truth.answers.at(2), std::vector<int>{3});
  EXPECT_TRUE(sidecar->truth.answers.at(1).empty());
  EXPECT_EQ(sidecar->request.degrade.rotate, 180);
  const cv::Mat image = cv::imread(folder + "/card.bmp", cv::IMREAD_GRAYSCALE);
  EXPECT_EQ(image.cols, sidecar->truth.imageWidth);
  EXPECT_EQ(image.rows, sidecar->truth.imageHeight);
}

// Exit code 1 covers failures while running (an unwritable path, an unknown set) and 2 a bad
// command line (an unknown option, --set without --dir); the folder must stay empty afterwards, so
// no partial card is left behind.
TEST(CardgenCommand, FailuresExitWithoutLeavingFiles) {
  const std::string folder = testenv::MakeTempDir();
  std::ostringstream out, err;
  EXPECT_EQ(RunCommand({"--version", "1", "--out", folder + "/missing/card.png"}, out, err), 1);
  EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
  EXPECT_EQ(RunCommand({"--nonsense"}, out, err), 2);
  EXPECT_EQ(RunCommand({"--set", "nope", "--dir", folder}, out, err), 1);
  EXPECT_EQ(RunCommand({"--set", "clean"}, out, err), 2);
  EXPECT_TRUE(testenv::FolderEntries(folder).empty());
}

// The table must name every set, since its length is checked against SetNames(); each card must
// validate, have a format matching its file name, and use a file name no other card in the set
// uses.
TEST(CardgenSets, HaveTheirDocumentedSizesAndValidCards) {
  const std::pair<const char*, size_t> sizes[] = {
      {"clean", 14}, {"rotations", 20}, {"degradations", 15}, {"degraded", 40}, {"bench", 200}, {"peer", 14}};
  ASSERT_EQ(SetNames().size(), std::size(sizes));
  for (const auto& [name, size] : sizes) {
    SCOPED_TRACE(name);
    const auto set = NamedSet(name, 3);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->size(), size);
    std::set<std::string> files;
    for (const SetEntry& entry : *set) {
      std::string error;
      EXPECT_TRUE(ValidateRequest(entry.request, &error)) << entry.fileName << ": " << error;
      EXPECT_EQ(FormatForPath(entry.fileName), entry.request.format) << entry.fileName;
      files.insert(entry.fileName);
    }
    EXPECT_EQ(files.size(), size);  // no two cards share a file
  }
  EXPECT_FALSE(NamedSet("nope"));
  const std::optional<CommandRequest> set = Parse({"--set", "bench", "--dir", "x", "--dpi", "150", "--seed", "9"});
  ASSERT_TRUE(set);
  EXPECT_EQ(set->mode, CommandRequest::Mode::kSet);
  EXPECT_EQ(set->setDpi, 150);
  EXPECT_EQ(set->card.seed, 9u);
  // A --dpi of 20 is refused with --set as well, so the set resolution is range-checked too.
  EXPECT_FALSE(Parse({"--set", "bench", "--dir", "x", "--dpi", "20"}));
  // The second argument of NamedSet changes the seeds the cards get.
  EXPECT_NE(NamedSet("bench", 1)->front().request.seed, NamedSet("bench", 2)->front().request.seed);
}

// The test makes only the temporary folder; sets/rotations below it must be created by
// WriteNamedSet. Seed 1 and 60 dpi are passed, and every sidecar and file name must carry that
// dpi.
TEST(CardgenSets, WrittenSetListsEveryCardInItsIndex) {
  const std::string folder = testenv::MakeTempDir() + "/sets/rotations";
  std::string error;
  const std::optional<int> count = WriteNamedSet("rotations", folder, 1, 60, &error);
  ASSERT_TRUE(count) << error;
  EXPECT_EQ(*count, 20);
  const std::optional<JsonValue> index = ParseJson(testenv::ReadFile(folder + "/index.json"), &error);
  ASSERT_TRUE(index) << error;
  const JsonValue* cards = index->Find("cards");
  ASSERT_TRUE(cards && cards->IsArray());
  ASSERT_EQ(cards->Items().size(), 20u);
  EXPECT_EQ(testenv::FolderEntries(folder).size(), 41u);  // images, sidecars, index
  for (const JsonValue& file : cards->Items()) {
    const std::optional<Sidecar> sidecar = ReadSidecar(folder + "/" + SidecarPathFor(file.AsString()), &error);
    ASSERT_TRUE(sidecar) << error;
    EXPECT_EQ(sidecar->imageFile, file.AsString());
    EXPECT_EQ(sidecar->request.dpi, 60);
    EXPECT_NE(file.AsString().find("-60dpi-"), std::string::npos);
  }
}

}  // namespace
}  // namespace cardgen
