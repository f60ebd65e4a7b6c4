// Grid variants, shaded and partial marks, page-unit truth and the
// page-corner discs: what each request prints and what the truth says.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include <opencv2/imgproc.hpp>

#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_image_checks.h"
#include "vezezevora/tests/cardgen/card_printer.h"
#include "vezezevora/tests/cardgen/card_sets.h"
#include "vezezevora/tests/cardgen/scan_effects.h"
#include "vezezevora/tests/cardgen/sidecar.h"

namespace cardgen {
namespace {

// Starts from a default-constructed BoxGridVariant and lets a lambda change only the fields a case
// needs. Every other field keeps its default.
BoxGridVariant Variant(const std::function<void(BoxGridVariant&)>& set) {
  BoxGridVariant v;
  set(v);
  return v;
}

// Builds a MisprintedBlock that moves the block at row and column by dx, dy. strip and box default
// to -1, which leaves them unset. The refused-request table shows that a strip given without a box
// is rejected with "missing box".
MisprintedBlock Misprint(int row, int column, double dx, double dy, int strip = -1, int box = -1) {
  MisprintedBlock m;
  m.row = row, m.column = column, m.shiftX = dx, m.shiftY = dy, m.missingStrip = strip, m.missingBox = box;
  return m;
}

// share defaults to 1, the whole box. grey defaults to -1, which ApplyShades treats as keeping the
// grey the mark was planned with. Only grey >= 0 overwrites it.
MarkShade Shade(const char* field, int index, int option, double share = 1, int grey = -1) {
  MarkShade m;
  m.field = field, m.index = index, m.option = option, m.share = share, m.grey = grey;
  return m;
}

// Builds a layout for card "1" and reports a refusal through EXPECT_TRUE with the error text. It
// then returns a default CardLayout, so the caller keeps running instead of aborting.
CardLayout Layout(const std::string& family, const BoxGridVariant& variant) {
  std::string error;
  std::optional<CardLayout> card = MakeCardLayout("1", family, variant, &error);
  EXPECT_TRUE(card) << error;
  return card ? *card : CardLayout{};
}

// Question numbers start at 1, but strips are stored from index 0. at() throws on a number past
// the end rather than reading beyond the vector.
const OptionStrip& Question(const CardLayout& card, int question) { return card.strips.at(question - 1); }

// One parametrized grid case: the family and variant to build, the question count it must give,
// whether a seven-of-five block must exist, and a check of its own run on the layout.
struct GridCase {
  const char* name;
  const char* family;
  BoxGridVariant variant;
  int questions;
  bool sevenOfFive;
  std::function<void(const CardLayout&)> check;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class CardgenGridVariant : public testing::TestWithParam<GridCase> {};

// Checks that hold for every variant: the question count, whether a seven-of-five block exists,
// and the gridVariant flag. Strips must be numbered 1..N in order, and nothing may stick out above
// or below the answer frame's inner rect. The case's own check runs last.
TEST_P(CardgenGridVariant, PrintsWhatItAsks) {
  const GridCase& c = GetParam();
  const CardLayout card = Layout(c.family, c.variant);
  EXPECT_EQ(card.QuestionCount(), c.questions);
  EXPECT_EQ(card.sevenOfFive.has_value(), c.sevenOfFive);
  EXPECT_TRUE(card.gridVariant);
  // Strips must carry consecutive numbers from 1, which Question() relies on when it indexes by
  // question - 1.
  for (int q = 1; q <= card.QuestionCount(); ++q) EXPECT_EQ(Question(card, q).question, q);
  const CardRect inner = card.answerFrame->Inner();
  // For each strip, only the vertical extent of the key box and of the fourth option box is tested
  // against the frame.
  for (const OptionStrip& strip : card.strips)
    for (const CardRect& r : {strip.key, strip.options[3]}) {
      EXPECT_GE(r.y, inner.y);
      EXPECT_LE(r.Bottom(), inner.Bottom());
    }
  // Without a seven-of-five block there is no frame to check.
  if (card.sevenOfFive) {
    EXPECT_LE(card.sevenOfFive->frame.outer.Bottom(), inner.Bottom());
  }
  c.check(card);
}

// The float rule of reader C: b the middle key of the block, k the last key
// box of the last question.
bool Floats(const CardLayout& card) {
  // The block floats when its middle key lies above the last key's row. It also floats when it
  // lies less than 109 units below that row and to its left. For example, "CLeft" is level with or
  // below k but left of it, so it floats. "CBelow" is at least 109 below, so neither branch holds.
  const CardRect& b = card.sevenOfFive->keys[2];
  const CardRect& k = card.strips.back().key;
  return b.y < k.y || (b.y < k.y + 109 && b.x < k.x);
}

const GridCase kGridCases[] = {
    {"ANone", "A", Variant([](auto& v) { v.sevenOfFive = "none"; }), 90, false, [](const CardLayout&) {}},
    {"ATall", "A", Variant([](auto& v) { v.tallBoxes = true; }), 90, true,
     [](const CardLayout& card) {
       // For tall boxes the plain family A card is the reference. Tall option boxes are 12 units
       // high, yet questions 1, 45 and 90 keep the plain card's vertical centres, so a box grows
       // equally up and down.
       const CardLayout plain = *MakeCardLayout("1", "A");
       for (int q : {1, 45, 90}) {
         EXPECT_EQ(Question(card, q).options[2].height, 12);
         EXPECT_DOUBLE_EQ(Question(card, q).options[2].CentreY(), Question(plain, q).options[2].CentreY());
       }
       // The seven-of-five boxes grow too; [4][6] is the fifth blank's seventh option.
       EXPECT_EQ(card.sevenOfFive->options[4][6].height, 12);
     }},
    {"BTwoRows", "B", Variant([](auto& v) { v.blockRows = 2; }), 30, false, [](const CardLayout&) {}},
    {"CRight", "C", Variant([](auto& v) { v.tallBoxes = true; }), 50, true,
     [](const CardLayout& card) {
       // The default placement for family C with tall boxes must not float, and its last key box
       // is 14 units high.
       EXPECT_FALSE(Floats(card));
       EXPECT_EQ(Question(card, 50).key.height, 14);
     }},
    {"CBelow", "C", Variant([](auto& v) { v.sevenOfFive = "below", v.blockRows = 3; }), 45, true,
     [](const CardLayout& card) {
       // At least 109 units below the last key fails both branches of Floats.
       EXPECT_GE(card.sevenOfFive->keys[2].y, card.strips.back().key.y + 109);
       EXPECT_FALSE(Floats(card));
     }},
    {"CLeft", "C", Variant([](auto& v) { v.sevenOfFive = "left"; }), 50, true,
     [](const CardLayout& card) {
       // Left of the last key and not above it, so only the second branch of Floats can hold; the
       // test expects it to.
       EXPECT_LT(card.sevenOfFive->keys[2].x, card.strips.back().key.x);
       EXPECT_GE(card.sevenOfFive->keys[2].y, card.strips.back().key.y);
       EXPECT_TRUE(Floats(card));
     }},
    {"CAbove", "C", Variant([](auto& v) { v.sevenOfFive = "above"; }), 50, true,
     [](const CardLayout& card) {
       // Above the last key makes the first branch of Floats true on its own.
       EXPECT_LT(card.sevenOfFive->keys[2].y, card.strips.back().key.y);
       EXPECT_TRUE(Floats(card));
     }},
    {"BBlankPlace", "B", Variant([](auto& v) { v.blankPlaces = {{1, 1}}; }), 55, false,
     [](const CardLayout& card) {
       // Question 21 follows 20 at the next block printed, the third column.
       EXPECT_DOUBLE_EQ(Question(card, 20).key.x, 36 + 4 * 40);
       // The blanked place makes question 21 jump to the next printed block, on the same row as
       // question 20. With one place blank, family B holds 55 questions.
       EXPECT_DOUBLE_EQ(Question(card, 21).key.x, 465);
       EXPECT_DOUBLE_EQ(Question(card, 21).key.y, Question(card, 20).key.y);
     }},
    {"CMisprint", "C", Variant([](auto& v) { v.misprints = {Misprint(0, 2, 6, -3, 2, 3)}; }),
     50, true,
     [](const CardLayout& card) {
       // Block (0, 2) is shifted by +6 across and -3 down. Its first question, 11, moves by
       // exactly that offset, while question 10 in the block before stays put.
       const CardLayout plain = *MakeCardLayout("1", "C");
       EXPECT_DOUBLE_EQ(Question(card, 11).key.x, Question(plain, 11).key.x + 6);
       EXPECT_DOUBLE_EQ(Question(card, 11).key.y, Question(plain, 11).key.y - 3);
       EXPECT_EQ(Question(card, 10).key, Question(plain, 10).key);
       // Strip 2 of the block, counted from 0, is question 11 + 2 = 13. Box 3 of that strip is
       // left unprinted, giving the pair {13, 3}.
       EXPECT_EQ(card.unprintedBoxes, (std::vector<std::pair<int, int>>{{13, 3}}));
     }},
};

// Each test instance is named after its case, so a failure reads as
// "Cases/CardgenGridVariant.PrintsWhatItAsks/CMisprint".
INSTANTIATE_TEST_SUITE_P(Cases, CardgenGridVariant, testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An all-default BoxGridVariant must yield the same option boxes as the overload without a
// variant. It must also leave gridVariant false, for card "3" in each of the families A, B and C.
TEST(CardgenGridVariant, DefaultVariantIsTheDefaultCard) {
  for (const char* family : {"A", "B", "C"}) {
    std::string error;
    const std::optional<CardLayout> a = MakeCardLayout("3", family, BoxGridVariant{}, &error);
    const std::optional<CardLayout> b = MakeCardLayout("3", family);
    ASSERT_TRUE(a && b) << error;
    EXPECT_FALSE(a->gridVariant);
    ASSERT_EQ(a->strips.size(), b->strips.size());
    for (size_t i = 0; i < a->strips.size(); ++i) EXPECT_EQ(a->strips[i].options, b->strips[i].options);
  }
}

// Each bad request starts from defaults with one change. GenerateCard must refuse it, and the
// error must contain the listed phrase. The phrase is matched as a substring, so the wording
// around it may change freely.
TEST(CardgenGridVariant, BadRequestsAreRefusedByName) {
  struct Bad {
    std::function<void(CardRequest&)> setUp;
    const char* message;
  };
  const Bad cases[] = {
      {[](CardRequest& r) { r.version = "5", r.grid.tallBoxes = true; }, "option-box family"},
      {[](CardRequest& r) { r.family = "C", r.grid.sevenOfFive = "none"; }, "below, left or above"},
      {[](CardRequest& r) { r.grid.sevenOfFive = "left"; }, "family B has no seven-of-five"},
      {[](CardRequest& r) { r.family = "A", r.grid.blockRows = 3; }, "five block rows"},
      {[](CardRequest& r) { r.grid.blockRows = 5; }, "block rows must lie in 1..4"},
      {[](CardRequest& r) { r.family = "C", r.grid.sevenOfFive = "below"; }, "at most 3 block rows"},
      {[](CardRequest& r) { r.family = "C", r.grid.blankPlaces = {{3, 2}}; }, "where the seven-of-five block stands"},
      {[](CardRequest& r) { r.grid.blankPlaces = {{0, 3}}; }, "not on the grid"},
      {[](CardRequest& r) { r.grid.blankPlaces = {{0, 1}, {0, 1}}; }, "listed twice"},
      {[](CardRequest& r) { r.grid.blockRows = 1, r.grid.blankPlaces = {{0, 0}, {0, 1}, {0, 2}}; }, "no question block"},
      {[](CardRequest& r) { r.grid.misprints = {Misprint(1, 1, 25, 0)}; }, "-20..20"},
      {[](CardRequest& r) { r.grid.misprints = {Misprint(1, 1, 0, 0, 2)}; }, "missing box"},
      {[](CardRequest& r) { r.grid.tallBoxes = true, r.grid.misprints = {Misprint(3, 2, 0, 20)}; },
       "shifted out of the answer frame"},
      {[](CardRequest& r) { r.grid.blockRows = 2, r.mergedFixedBlock = 1; }, "no built-in answer blocks"},
      {[](CardRequest& r) { r.degrade.partialFills = 1.5; }, "partial fill share"},
      {[](CardRequest& r) { r.shades = {Shade("name", 1, 1)}; }, "is not answer"},
      {[](CardRequest& r) { r.shades = {Shade("answer", 1, 1, 0.05)}; }, "0.1..1"},
      {[](CardRequest& r) { r.shades = {Shade("answer", 1, 1, 1, 240)}; }, "0..235"},
      {[](CardRequest& r) { r.answers = {{{1, {2}}}}, r.shades = {Shade("answer", 1, 1)}; },
       "no answer mark at 1, 1"},
      {[](CardRequest& r) { r.peerDiscs = true, r.degrade.skewDegrees = 1; }, "discs would leave the image"},
  };
  // The dpi of 60 lies inside the 50..600 range ValidateRequest allows, so only the change made by
  // setUp can cause the refusal.
  for (const Bad& bad : cases) {
    CardRequest request;
    request.dpi = 60;
    bad.setUp(request);
    std::string error;
    EXPECT_FALSE(GenerateCard(request, &error)) << bad.message;
    // A refusal with the wrong reason still fails here, even though GenerateCard returned nothing.
    EXPECT_NE(error.find(bad.message), std::string::npos) << error;
  }
}

// --- Generated cards ---------------------------------------------------------

GeneratedCard Generate(const CardRequest& request) {
  // Same pattern as Layout: a failure is recorded with its message and an empty GeneratedCard is
  // returned.
  std::string error;
  std::optional<GeneratedCard> card = GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  return card ? std::move(*card) : GeneratedCard{};
}

// Returns the first truth mark matching field, index and option, or nullptr when there is none.
const StudentMark* FindMark(const CardTruth& t, const std::string& field, int index, int option) {
  for (const StudentMark& m : t.marks)
    if (m.field == field && m.index == index && m.option == option) return &m;
  return nullptr;
}

// Returns the first page box matching field, index and option, or nullptr when there is none.
const PageBox* FindBox(const PageTruth& page, const std::string& field, int index, int option) {
  for (const PageBox& b : page.boxes)
    if (b.field == field && b.index == index && b.option == option) return &b;
  return nullptr;
}

// Questions 1 to 4 are answered, with question 3 given options 3 and 4. Q1 option 1 is cut to 40%.
// Q2 option 2 is a full fill at grey 180, at or above kLightGrey, so it is reported as light. Q3
// option 4 is cut to 60% at grey 120. Q3 option 3 is left unshaded, and one erasure is added.
CardRequest ShadedRequest() {
  CardRequest request;
  request.dpi = 150;
  request.seed = 4;
  request.answers = std::map<int, std::vector<int>>{{1, {1}}, {2, {2}}, {3, {3, 4}}, {4, {1}}};
  request.shades = {Shade("answer", 1, 1, 0.4), Shade("answer", 2, 2, 1, 180), Shade("answer", 3, 4, 0.6, 120)};
  request.degrade.erasures = 1;
  return request;
}

TEST(CardgenShades, PartialFillsCoverTheirShareAndShadesAreTheTruth) {
  const GeneratedCard card = Generate(ShadedRequest());
  const CardTruth& t = card.truth;
  const StudentMark* partial = FindMark(t, "answer", 1, 1);
  const StudentMark* light = FindMark(t, "answer", 2, 2);
  const StudentMark* both = FindMark(t, "answer", 3, 4);
  ASSERT_TRUE(partial && light && both);
  EXPECT_EQ(partial->style, MarkStyle::kPartial);
  // The share is compared exactly because ApplyShades copies the requested share without
  // quantizing it.
  EXPECT_EQ(partial->share, 0.4);
  EXPECT_EQ(light->style, MarkStyle::kFill);
  EXPECT_EQ(light->grey, 180);
  EXPECT_EQ(both->style, MarkStyle::kPartial);
  EXPECT_EQ(both->grey, 120);
  // The answer list is rebuilt from marks, so a partial fill is still counted in it.
  EXPECT_EQ(t.answers.at(1), std::vector<int>{1});  // a partial fill still counts as the student's mark

  // Ink on the left of a partial fill, none on its right beyond the printed letter.
  const CardRect& box = partial->box;
  // The left window runs from 2 units inside the box to 40% of its width, inside the inked share
  // of 0.4.
  const CardRect left{box.x + 2, box.y, box.width * 0.4 - 2, box.height};
  // The right window starts at 60% of the width and stops 2.5 units short of the right edge.
  const CardRect right{box.x + box.width * 0.6, box.y, box.width * 0.4 - 2.5, box.height};
  // Question 4 option 1 is an unshaded full fill, the reference for a normal mark.
  const CardRect full = FindMark(t, "answer", 4, 1)->box;
  EXPECT_LT(checks::MeanInside(card.image, t, left, 1), 140);
  EXPECT_GT(checks::MeanInside(card.image, t, right, 1), 170);
  // The full fill does have ink in the window where the partial one has none.
  EXPECT_LT(checks::MeanInside(card.image, t, {full.x + full.width * 0.6, full.y, full.width * 0.4 - 2.5, full.height}, 1),
            140);
  // The light shade is lighter than a normal fill.
  EXPECT_GT(checks::MeanInside(card.image, t, light->box, 1.5), checks::MeanInside(card.image, t, full, 1.5) + 40);
}

// With partialFills at 0.5, every partial share drawn must lie in 0.35..0.75, the range PlanMarks
// draws from. More than ten of them must appear.
TEST(CardgenShades, DrawnPartialFillsFollowTheirShare) {
  CardRequest request;
  request.dpi = 80;
  request.seed = 8;
  request.degrade.partialFills = 0.5;
  const GeneratedCard card = Generate(request);
  int partial = 0;
  for (const StudentMark& m : card.truth.marks) {
    if (m.style != MarkStyle::kPartial) continue;
    ++partial;
    EXPECT_GE(m.share, 0.35);
    EXPECT_LE(m.share, 0.75);
  }
  EXPECT_GT(partial, 10);
  // The same request with partial fills turned off must encode to different bytes.
  CardRequest plain = request;
  plain.degrade.partialFills = 0;
  EXPECT_NE(Generate(plain).bytes, card.bytes);
}

// Each answer box's page state must follow its mark: partial, light (grey 180), filled, or blank
// when unmarked.
TEST(CardgenPage, BoxStatesFollowTheMarks) {
  const GeneratedCard card = Generate(ShadedRequest());
  const PageTruth& page = card.truth.page;
  const std::optional<CardLayout> layout = MakeCardLayout("1");
  // The count is 90 boxes plus four option boxes per strip of the version "1" layout.
  EXPECT_EQ(page.boxes.size(), 90 + 4 * layout->strips.size());
  const std::pair<std::tuple<int, int>, const char*> expected[] = {
      {{1, 1}, "partial"}, {{2, 2}, "light"}, {{3, 3}, "filled"}, {{3, 4}, "partial"}, {{4, 2}, "blank"}};
  for (const auto& [where, state] : expected) {
    const PageBox* box = FindBox(page, "answer", std::get<0>(where), std::get<1>(where));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->state, state);
    // marked is true for every state except blank.
    EXPECT_EQ(box->marked, std::string(state) != "blank");
  }
  // Exactly one box is erased, since the request asks for one erasure. marked must be false for
  // erased and blank boxes alone. The marked code boxes must number the digits of the answer code,
  // that is, the characters other than '-'.
  int erased = 0, codeMarked = 0;
  for (const PageBox& box : page.boxes) {
    erased += box.state == "erased";
    EXPECT_EQ(box.marked, box.state != "erased" && box.state != "blank");
    codeMarked += box.field == "code" && box.marked;
  }
  EXPECT_EQ(erased, 1);
  EXPECT_EQ(codeMarked, static_cast<int>(std::count_if(card.truth.answerCode.begin(), card.truth.answerCode.end(),
                                                        [](char c) { return c != '-'; })));
}

TEST(CardgenPage, MillimetresMapOntoTheImageAsCardUnitsDo) {
  for (const char* version : {"1", "5"}) {
    CardRequest request;
    request.version = version;
    request.dpi = 100;
    request.degrade.rotate = 90;
    request.degrade.scale = 0.9;
    const GeneratedCard card = Generate(request);
    const PageTruth& page = card.truth.page;
    // The page width in pixels is the paper width at 100 dpi, rounded: widthMm * 100 / 25.4.
    EXPECT_EQ(page.widthPixels, std::lround(page.widthMm * 100 / 25.4));
    // Question 7, option 3 is strips[6].options[2], because both indices count from 0.
    const PageBox* box = FindBox(page, "answer", 7, 3);
    const std::optional<CardLayout> layout = MakeCardLayout(version);
    const CardRect& units = layout->strips[6].options[2];
    const double ppmm = 100 / 25.4;
    // The millimetre centre goes to page pixels at 100 / 25.4 pixels per mm, less half a pixel,
    // before pageToImage maps it.
    const cv::Point2d fromMm = MapPoint(page.pageToImage, {box->mm.CentreX() * ppmm - 0.5, box->mm.CentreY() * ppmm - 0.5});
    const cv::Point2d fromUnits = MapPoint(card.truth.cardToImage, {units.CentreX(), units.CentreY()});
    EXPECT_NEAR(fromMm.x, fromUnits.x, 1e-3);
    EXPECT_NEAR(fromMm.y, fromUnits.y, 1e-3);
    // The printed width in mm includes the 0.9 scale, so scale shrinks the paper print itself, not
    // only the scan.
    EXPECT_NEAR(box->mm.width, units.width * layout->unitMm * 0.9, 1e-3);
  }
}

// Each version is generated twice at 150 dpi, without and with peerDiscs, so the two images can be
// compared pixel by pixel.
TEST(CardgenPage, DiscsAreDrawnOnlyWhenAskedAndKeepClearOfTheMarks) {
  for (const char* version : {"1", "5"}) {
    SCOPED_TRACE(version);
    CardRequest request;
    request.version = version;
    request.dpi = 150;
    const GeneratedCard plain = Generate(request);
    request.peerDiscs = true;
    const GeneratedCard discs = Generate(request);
    EXPECT_FALSE(plain.truth.page.discsPrinted);
    EXPECT_TRUE(discs.truth.page.discsPrinted);
    // The disc geometry in the truth is the same whether or not the discs are printed; only
    // discsPrinted and the pixels differ.
    EXPECT_EQ(plain.truth.page.discs, discs.truth.page.discs);
    // The diameter in pixels at 150 dpi; all four discs share the first disc's size here.
    const double pixels = discs.truth.page.discs[0].diameterMm * 150 / 25.4;
    for (int i = 0; i < 4; ++i) {
      const cv::Point2d c = discs.truth.page.discs[i].centreInImage;
      // A square half a diameter wide, centred on the disc, lies wholly inside it.
      const cv::Rect core(static_cast<int>(c.x - pixels / 4), static_cast<int>(c.y - pixels / 4),
                          static_cast<int>(pixels / 2), static_cast<int>(pixels / 2));
      EXPECT_LT(cv::mean(discs.image(core))[0], 60);
      EXPECT_GT(cv::mean(plain.image(core))[0], 230);
      // Where the ink lies, its centre is the disc's (the window stops short of the mark).
      const cv::Point2d ink = checks::InkCentre(discs.image, c, pixels * 1.05);
      EXPECT_NEAR(ink.x, c.x, 0.3);
      EXPECT_NEAR(ink.y, c.y, 0.3);
      // Between disc and mark the paper stays blank: a third of the way
      // from the disc's centre to the mark's lies in the gap between them.
      const cv::Point2d mark = discs.truth.corners[i];
      // 0.34 is just over a third of the way from the disc's centre to the corner mark.
      const cv::Point2d between = c + (mark - c) * 0.34;
      EXPECT_GT(discs.image.at<uchar>(cv::Point(between)), 200);
    }
    // Outside the discs nothing changed.
    cv::Mat differs = plain.image != discs.image;
    // Masking each disc with a 3-pixel margin must remove every differing pixel. A change anywhere
    // else in the image fails the count.
    for (const PageDisc& d : discs.truth.page.discs)
      cv::circle(differs, d.centreInImage, static_cast<int>(pixels / 2 + 3), cv::Scalar(0), cv::FILLED);
    EXPECT_EQ(cv::countNonZero(differs), 0);
  }
}

// Every new option is set at once. The parsed sidecar must give back the exact request and truth.
// Generating again from the parsed request must reproduce the same bytes, which holds because
// every random draw is keyed to the request's seed.
TEST(CardgenPage, NewOptionsRoundTripThroughTheSidecar) {
  CardRequest request = ShadedRequest();
  request.dpi = 60;
  request.family = "C";
  request.peerDiscs = true;
  request.degrade.partialFills = 0.2;
  request.grid.sevenOfFive = "above";
  request.grid.blankPlaces = {{0, 1}};
  // Block (1, 0) is shifted 3 across and loses box 0 of its strip 1.
  request.grid.misprints = {Misprint(1, 0, 3, 0, 1, 0)};
  request.grid.tallBoxes = true;
  const GeneratedCard card = Generate(request);
  std::string error;
  const std::optional<Sidecar> back = ParseSidecar(SidecarJson(card.request, card.truth, "card.png"), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->request, card.request);
  EXPECT_EQ(back->truth, card.truth);
  const std::optional<GeneratedCard> again = GenerateCard(back->request, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->bytes, card.bytes);
}

TEST(CardgenPage, PeerSetCardsCarryDiscsPartialFillsAndDoubleMarks) {
  // Every card in the named "peer" set must carry printed discs. Together, the set's cards must
  // cover every version and family pair listed below, and exceed 50 partial fills and 50 double
  // answers.
  const auto set = NamedSet("peer", 3, 60);
  ASSERT_TRUE(set);
  std::set<std::string> kinds;
  int partial = 0, doubles = 0;
  for (const SetEntry& entry : *set) {
    SCOPED_TRACE(entry.fileName);
    const GeneratedCard card = Generate(entry.request);
    EXPECT_TRUE(card.truth.page.discsPrinted);
    kinds.insert(card.truth.version + card.truth.family);
    for (const StudentMark& m : card.truth.marks) partial += m.style == MarkStyle::kPartial;
    // A question counts as a double when more than one option is chosen for it.
    for (const auto& [question, chosen] : card.truth.answers) doubles += chosen.size() > 1;
  }
  // Version 5 cards add no family letter, so they appear as "5".
  EXPECT_EQ(kinds, (std::set<std::string>{"1A", "1B", "1C", "3A", "3B", "3C", "5"}));
  EXPECT_GT(partial, 50);
  EXPECT_GT(doubles, 50);
}

}  // namespace
}  // namespace cardgen
