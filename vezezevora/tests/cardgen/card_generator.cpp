// One card from request to image and truth: lay out, print, add the student's
// work, scan, encode; the truth maps card units through the same transforms
// the pixels went through.
#include "vezezevora/tests/cardgen/card_generator.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <opencv2/imgcodecs.hpp>

#include "vezezevora/tests/cardgen/card_painter.h"
#include "vezezevora/tests/cardgen/card_printer.h"
#include "vezezevora/tests/cardgen/printed_faults.h"
#include "vezezevora/tests/cardgen/scan_effects.h"
#include "vezezevora/tests/cardgen/seeded_random.h"
#include "vezezevora/tests/cardgen/student_marks.h"

namespace cardgen {
namespace {

// error may be null; the false result alone then tells of the failure.
bool FailWith(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Rounds to four decimals, e.g. 12.345678 to 12.3457.
double Quantized(double value) { return std::round(value * 1e4) / 1e4; }

// Pencil this light (the light-pencil range starts here) counts as a light mark.
constexpr int kLightGrey = 150;

// Rounds each coordinate to four decimals, as the scalar overload does.
cv::Point2d Quantized(cv::Point2d p) { return {Quantized(p.x), Quantized(p.y)}; }

// Answers a student might give: mostly one option, some blanks, a few doubles.
std::map<int, std::vector<int>> DrawAnswers(uint64_t seed, int questions, int options, const char* tag) {
  // One uniform roll decides each question: below 0.08 it stays blank, above 0.96 it gets two
  // options, and otherwise one. A blank still gets an empty entry, because answers[q] creates it.
  SeededRandom random(seed, tag);
  std::map<int, std::vector<int>> answers;
  for (int q = 1; q <= questions; ++q) {
    const double roll = random.Uniform();
    std::vector<int>& chosen = answers[q];
    if (roll < 0.08) continue;
    const int first = random.Int(1, options);
    chosen.push_back(first);
    if (roll > 0.96) {
      const int second = random.Int(1, options - 1);
      // The second option is drawn from options - 1 values and shifted past the first, so the two
      // always differ. For example, first 2 and a second draw of 2 gives 3.
      chosen.push_back(second >= first ? second + 1 : second);
      std::sort(chosen.begin(), chosen.end());
    }
  }
  return answers;
}

std::string DrawAnswerCode(uint64_t seed) {
  SeededRandom random(seed, "code");
  // 60% of codes have all nine digits; the others have 6 to 8 digits followed by '-', e.g. seven
  // digits then "--".
  const int length = random.Chance(0.6) ? 9 : random.Int(6, 8);
  std::string code;
  for (int i = 0; i < 9; ++i) code += i < length ? static_cast<char>('0' + random.Int(0, 9)) : '-';
  return code;
}

// Rejects a question outside 1..questions, an option outside 1..options, or an option listed twice
// for one question. Duplicates are caught by std::set::insert reporting no insertion.
bool CheckAnswers(const std::map<int, std::vector<int>>& answers, int questions, int options, const char* what,
                  std::string* error) {
  for (const auto& [q, chosen] : answers) {
    if (q < 1 || q > questions)
      return FailWith(error, std::string(what) + ": question " + std::to_string(q) + " is not on this card (1.." +
                             std::to_string(questions) + ")");
    std::set<int> seen;
    for (int option : chosen)
      if (option < 1 || option > options || !seen.insert(option).second)
        return FailWith(error, std::string(what) + ": bad option " + std::to_string(option) + " for " + std::to_string(q));
  }
  return true;
}

// The request with answers and code resolved for this layout.
bool ResolveContent(CardRequest& request, const CardLayout& layout, std::string* error) {
  // A layout without strips accepts no answers, no code and no seven-of-five answers. For such a
  // layout, resolution ends with nothing drawn.
  const bool hasBoxes = !layout.strips.empty();
  if (!hasBoxes && (request.answers || request.answerCode || request.sevenOfFiveAnswers))
    return FailWith(error, "version " + request.version + " has no answer boxes or code grid");
  if (!layout.sevenOfFive && request.sevenOfFiveAnswers)
    return FailWith(error, "this card has no seven-of-five block");
  if (!hasBoxes) return true;
  const int questions = layout.QuestionCount();
  // Missing answers are drawn from the seed. Supplied ones are only checked, and both are written
  // back into the request, so the sidecar holds the content actually used.
  if (!request.answers) request.answers = DrawAnswers(request.seed, questions, 4, "answers");
  if (!CheckAnswers(*request.answers, questions, 4, "answers", error)) return false;
  // Gives every question an entry, even an empty one, so the at() lookups in PlanMarks never throw
  // for an unanswered question.
  for (int q = 1; q <= questions; ++q) (*request.answers)[q];
  if (layout.sevenOfFive) {
    if (!request.sevenOfFiveAnswers) request.sevenOfFiveAnswers = DrawAnswers(request.seed, 5, 7, "seven_of_five");
    if (!CheckAnswers(*request.sevenOfFiveAnswers, 5, 7, "seven-of-five answers", error)) return false;
    // Same for the five seven-of-five blanks.
    for (int r = 1; r <= 5; ++r) (*request.sevenOfFiveAnswers)[r];
  }
  if (!request.answerCode) request.answerCode = DrawAnswerCode(request.seed);
  std::string& code = *request.answerCode;
  // The code may be shorter than nine characters but may hold only digits and '-'. It is then
  // padded, e.g. "123" becomes "123------".
  if (code.size() > 9 || code.find_first_not_of("0123456789-") != std::string::npos)
    return FailWith(error, "answer code: up to nine digits or '-'");
  code.resize(9, '-');
  // The code faults are checked against the padded nine-character code.
  return CheckCodeMarkFaults(request.codeFaults, code, error);
}

// Every pencil mark with its style and grey, each decided by streams keyed
// to the mark, so the decisions of one never move another.
std::vector<StudentMark> PlanMarks(const CardRequest& request, const CardLayout& layout) {
  // Each decision is drawn from its own SeededRandom keyed by seed, field, purpose, index and
  // option. A light mark gets grey 150..200, always at or above kLightGrey. A normal one gets
  // 45..90.
  std::vector<StudentMark> marks;
  const Degradation& d = request.degrade;
  auto add = [&](const std::string& field, int index, int option, const CardRect& box, bool canTick) {
    StudentMark m{field, index, option, MarkStyle::kFill, 0, box};
    const std::string key = field + ":";
    const bool light = SeededRandom(request.seed, key + "light", index, option).Chance(d.lightPencil);
    m.grey = light ? SeededRandom(request.seed, key + "light grey", index, option).Int(150, 200)
                   : SeededRandom(request.seed, key + "grey", index, option).Int(45, 90);
    // Ticks and partial fills are allowed only where canTick is set, which code marks never have.
    // A mark already turned into a tick is never also made partial.
    if (canTick && SeededRandom(request.seed, key + "tick", index, option).Chance(d.ticks)) m.style = MarkStyle::kTick;
    if (canTick && m.style == MarkStyle::kFill && d.partialFills > 0 &&
        SeededRandom(request.seed, key + "partial", index, option).Chance(d.partialFills)) {
      m.style = MarkStyle::kPartial;
      // The share is drawn in 0.35..0.75 and quantized to four decimals.
      m.share = Quantized(SeededRandom(request.seed, key + "partial share", index, option).Uniform(0.35, 0.75));
    }
    marks.push_back(m);
  };
  if (request.answerCode && layout.codeFrame) {
    const std::vector<int>& solid = request.codeFaults.solidColumns;
    for (int column = 0; column < 9; ++column) {
      const char c = (*request.answerCode)[column];
      if (c == '-') continue;
      // c - '0' is the digit, which selects the row of code boxes in that column.
      add("code", column, c - '0', layout.codeBoxes[column][c - '0'], false);
      // A column listed as solid gets a kSolid mark at kInkLevel, replacing the pencil style and
      // grey just drawn.
      if (std::find(solid.begin(), solid.end(), column) != solid.end()) {
        marks.back().style = MarkStyle::kSolid;
        marks.back().grey = static_cast<int>(kInkLevel);
      }
    }
    // Extra code marks are added after the digits, each through the same add as any other code
    // mark.
    for (const auto& [column, digit] : request.codeFaults.extraMarks)
      add("code", column, digit, layout.codeBoxes[column][digit], false);
  }
  // Answer marks come from each strip's chosen options; option n lies in options[n - 1].
  if (request.answers)
    for (const OptionStrip& strip : layout.strips)
      for (int option : request.answers->at(strip.question))
        add("answer", strip.question, option, strip.options[option - 1], true);
  if (request.sevenOfFiveAnswers && layout.sevenOfFive)
    for (const auto& [blank, chosen] : *request.sevenOfFiveAnswers)
      for (int option : chosen) add("seven_of_five", blank, option, layout.sevenOfFive->options[blank - 1][option - 1], true);

  // Erasures go into boxes nobody marked.
  if (d.erasures > 0 && request.answers) {
    // Only answer boxes the student did not choose can be erased. Picks are made without
    // replacement, so no box is erased twice, and the count stops early when no free box is left.
    std::vector<StudentMark> free;
    for (const OptionStrip& strip : layout.strips)
      for (int option = 1; option <= 4; ++option) {
        const std::vector<int>& chosen = request.answers->at(strip.question);
        if (std::find(chosen.begin(), chosen.end(), option) == chosen.end())
          free.push_back(StudentMark{"answer", strip.question, option, MarkStyle::kErased, 0, strip.options[option - 1]});
      }
    SeededRandom random(request.seed, "erasures");
    for (int i = 0; i < d.erasures && !free.empty(); ++i) {
      const int pick = random.Int(0, static_cast<int>(free.size()) - 1);
      StudentMark m = free[pick];
      free.erase(free.begin() + pick);
      // Erased remains get grey 208..228, each keyed to its own box.
      m.grey = SeededRandom(request.seed, "answer:erased grey", m.index, m.option).Int(208, 228);
      marks.push_back(m);
    }
  }
  return marks;
}

void DrawMarks(CardPainter& painter, const CardRequest& request, const std::vector<StudentMark>& marks) {
  for (const StudentMark& m : marks) {
    // The shape stream is keyed to the mark, so a mark's drawn shape does not depend on how many
    // marks were drawn before it.
    SeededRandom shape(request.seed, m.field + ":shape", m.index, m.option);
    switch (m.style) {
      case MarkStyle::kFill: DrawPencilFill(painter, m.box, static_cast<float>(m.grey), shape); break;
      case MarkStyle::kTick: DrawPencilTick(painter, m.box, static_cast<float>(m.grey), shape); break;
      case MarkStyle::kErased: DrawErasedFill(painter, m.box, static_cast<float>(m.grey), shape); break;
      case MarkStyle::kSolid: painter.FillRects({m.box}, static_cast<float>(m.grey)); break;
      case MarkStyle::kPartial: DrawPartialFill(painter, m.box, m.share, static_cast<float>(m.grey), shape); break;
    }
  }
}

// The request's shades laid onto the planned marks; a shade must name a
// mark of the pencil (erased remains are no marks).
bool ApplyShades(const std::vector<MarkShade>& shades, std::vector<StudentMark>& marks, std::string* error) {
  // Only the first non-erased mark matching field, index and option is shaded. A shade that names
  // an erased or unmarked box is refused.
  for (const MarkShade& shade : shades) {
    auto m = std::find_if(marks.begin(), marks.end(), [&](const StudentMark& mark) {
      return mark.field == shade.field && mark.index == shade.index && mark.option == shade.option &&
             mark.style != MarkStyle::kErased;
    });
    if (m == marks.end())
      return FailWith(error, "mark shade: no " + shade.field + " mark at " + std::to_string(shade.index) + ", " +
                             std::to_string(shade.option));
    if (m->style == MarkStyle::kSolid) return FailWith(error, "mark shade: a solid code mark cannot be shaded");
    // A share below 1 makes the mark partial. A share of 1 on a mark that PlanMarks made partial
    // turns it back into a full fill.
    if (shade.share < 1) {
      m->style = MarkStyle::kPartial;
      m->share = shade.share;
    } else if (m->style == MarkStyle::kPartial) {
      m->style = MarkStyle::kFill;
      m->share = 1;
    }
    if (shade.grey >= 0) m->grey = shade.grey;
  }
  return true;
}

void DrawWriting(CardPainter& painter, const CardRequest& request, const CardLayout& layout) {
  // The first line is always written. When the layout has written-answer areas, each later line is
  // written with chance 0.7 from its own stream.
  if (!request.handwriting) return;
  for (size_t i = 0; i < layout.writingLines.size(); ++i) {
    SeededRandom random(request.seed, "writing", static_cast<int64_t>(i));
    // Written-answer areas are not written full; a name line always is.
    if (!layout.writtenAreas.empty() && i > 0 && !random.Chance(0.7)) continue;
    DrawHandwriting(painter, layout.writingLines[i], random);
  }
}

// The four corner marks, with a quiet zone of half a module, must stay
// inside the image whatever the geometry did.
bool MarksInsideImage(const CardLayout& layout, const cv::Matx33d& cardToImage, cv::Size image) {
  // A corner mark is 7 modules wide, so half its width is 3.5 modules; half a module of quiet zone
  // makes 4. Each corner of that square is mapped into the image and must lie within 0..width-1
  // and 0..height-1.
  const double half = 4 * MarkModuleUnits(layout);
  for (const cv::Point2d& c : CornerMarkCentres(layout))
    for (double dx : {-half, half})
      for (double dy : {-half, half}) {
        const cv::Point2d p = MapPoint(cardToImage, c + cv::Point2d(dx, dy));
        if (p.x < 0 || p.y < 0 || p.x > image.width - 1 || p.y > image.height - 1) return false;
      }
  return true;
}

const char* BoxState(const StudentMark& m) {
  switch (m.style) {
    case MarkStyle::kTick: return "tick";
    case MarkStyle::kErased: return "erased";
    case MarkStyle::kPartial: return "partial";
    case MarkStyle::kSolid: return "filled";
    // A plain fill with grey at or above 150 is "light", e.g. 180; one at 120 is "filled". A solid
    // code mark is always "filled".
    default: return m.grey >= kLightGrey ? "light" : "filled";
  }
}

PageTruth MakePageTruth(const CardRequest& request, const CardLayout& layout, const CardPainter& painter,
                        const cv::Matx33d& pageToImage, const std::vector<StudentMark>& marks) {
  // The page size in pixels is that of the painted page, before scan geometry.
  PageTruth page;
  page.widthMm = layout.paperWidthMm;
  page.heightMm = layout.paperHeightMm;
  page.dpi = request.dpi;
  page.widthPixels = painter.Page().cols;
  page.heightPixels = painter.Page().rows;
  page.pageToImage = pageToImage;
  page.discsPrinted = request.peerDiscs;
  // The disc positions are recorded even when the discs are not printed. Their diameter is
  // converted from units to pixels, then to mm.
  const auto centres = PeerDiscCentres(layout);
  const cv::Matx33d cardToImage = pageToImage * painter.UnitsToPage();
  for (int i = 0; i < 4; ++i) {
    const cv::Point2d mm = CardPointToMm(painter, centres[i]);
    page.discs[i] = PageDisc{Quantized(mm), Quantized(PeerDiscDiameterUnits(layout) * painter.PixelsPerUnit() /
                                                      painter.PixelsPerMm()),
                             Quantized(MapPoint(cardToImage, centres[i]))};
  }
  for (const PrintedBox& printed : PrintedBoxes(layout)) {
    const CardRect mm = CardRectToMm(painter, printed.box);
    PageBox box{printed.field, printed.index, printed.option,
                CardRect{Quantized(mm.x), Quantized(mm.y), Quantized(mm.width), Quantized(mm.height)}};
    // If several marks name the same box, the last one in the list sets its state.
    for (const StudentMark& m : marks)
      if (m.field == box.field && m.index == box.index && m.option == box.option) box.state = BoxState(m);
    box.marked = box.state != "blank" && box.state != "erased";
    page.boxes.push_back(box);
  }
  return page;
}

// The discs, whole, inside the image.
bool DiscsInsideImage(const CardLayout& layout, const cv::Matx33d& cardToImage, cv::Size image) {
  // The disc radius plus one unit of margin; the four corners of that square must stay in the
  // image.
  const double radius = PeerDiscDiameterUnits(layout) / 2 + 1;
  for (const cv::Point2d& c : PeerDiscCentres(layout))
    for (double dx : {-radius, radius})
      for (double dy : {-radius, radius}) {
        const cv::Point2d p = MapPoint(cardToImage, c + cv::Point2d(dx, dy));
        if (p.x < 0 || p.y < 0 || p.x > image.width - 1 || p.y > image.height - 1) return false;
      }
  return true;
}

CardTruth MakeTruth(const CardRequest& request, const CardLayout& layout, const CardPainter& painter,
                    const cv::Matx33d& pageToImage, cv::Size image, int quarterTurns, std::vector<StudentMark> marks) {
  // cardToImage chains units-to-page with page-to-image, the same chain the pixels took.
  const cv::Matx33d cardToImage = pageToImage * painter.UnitsToPage();
  const double markSizePixels = 7 * MarkModuleUnits(layout) * painter.PixelsPerUnit();
  CardTruth t;
  t.version = layout.version;
  t.family = layout.family;
  t.layout = layout.size == LayoutSize::k680x800 ? "680x800" : "640x945";
  t.imageWidth = image.width;
  t.imageHeight = image.height;
  const auto centres = CornerMarkCentres(layout);
  for (int i = 0; i < 4; ++i) t.corners[i] = Quantized(MapPoint(cardToImage, centres[i]));
  // The corners are rotated by the scan's quarter turns. For example, with one turn, slot 0 takes
  // corner 3 and slot 1 takes corner 0.
  for (int i = 0; i < 4; ++i) t.cornersInImageOrder[i] = t.corners[(i - quarterTurns + 4) % 4];
  t.markSizePixels = Quantized(markSizePixels);
  t.cardToImage = cardToImage;
  t.versionBars = layout.versionBars;
  t.versionRow = layout.versionRow;
  if (layout.codeFrame && request.answerCode) t.answerCode = *request.answerCode;
  // Answers are rebuilt from the final marks, so ticks, partial and shaded marks all count and
  // erased ones do not. Indexing t.answers by each strip creates an empty list for every blank
  // question.
  for (const StudentMark& m : marks) {
    if (m.style == MarkStyle::kErased) continue;
    if (m.field == "answer") t.answers[m.index].push_back(m.option);
    if (m.field == "seven_of_five") t.sevenOfFive[m.index].push_back(m.option);
  }
  for (const OptionStrip& strip : layout.strips) std::sort(t.answers[strip.question].begin(), t.answers[strip.question].end());
  if (layout.sevenOfFive)
    for (int r = 1; r <= 5; ++r) std::sort(t.sevenOfFive[r].begin(), t.sevenOfFive[r].end());
  // The page truth reads the marks before they are moved into t.marks, so this order must hold.
  t.page = MakePageTruth(request, layout, painter, pageToImage, marks);
  t.marks = std::move(marks);
  for (const WrittenArea& area : layout.writtenAreas) {
    WrittenAreaTruth w{area.name, area.frame.outer, area.crop, {}};
    const CardRect& r = area.frame.outer;
    // The frame's corners run clockwise from top-left before being mapped into the image.
    const cv::Point2d corners[4] = {{r.x, r.y}, {r.Right(), r.y}, {r.Right(), r.Bottom()}, {r.x, r.Bottom()}};
    for (int i = 0; i < 4; ++i) w.frameInImage.points[i] = Quantized(MapPoint(cardToImage, corners[i]));
    t.writtenAreas.push_back(w);
  }
  return t;
}

// PNG uses compression 6 and, when dithered, bilevel output. JPEG uses the request's quality, and
// BMP takes no parameters.
bool Encode(const cv::Mat& image, const CardRequest& request, std::vector<uchar>* bytes) {
  std::vector<int> params;
  const char* extension = ".png";
  switch (request.format) {
    case ImageFormat::kPng:
      params = {cv::IMWRITE_PNG_COMPRESSION, 6};
      if (request.degrade.dither) params.insert(params.end(), {cv::IMWRITE_PNG_BILEVEL, 1});
      break;
    case ImageFormat::kJpeg:
      extension = ".jpg";
      params = {cv::IMWRITE_JPEG_QUALITY, request.jpegQuality};
      break;
    case ImageFormat::kBmp: extension = ".bmp"; break;
  }
  return cv::imencode(extension, image, *bytes, params);
}

}  // namespace

// The 3x3 transform is compared element by element with exact equality, as are all other fields.
bool CardTruth::operator==(const CardTruth& o) const {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (cardToImage(r, c) != o.cardToImage(r, c)) return false;
  return version == o.version && family == o.family && layout == o.layout && imageWidth == o.imageWidth &&
         imageHeight == o.imageHeight && corners == o.corners && cornersInImageOrder == o.cornersInImageOrder &&
         markSizePixels == o.markSizePixels && versionBars == o.versionBars && versionRow == o.versionRow &&
         answerCode == o.answerCode && answers == o.answers && sevenOfFive == o.sevenOfFive && marks == o.marks &&
         writtenAreas == o.writtenAreas && page == o.page;
}

// Checks run in order, and the first failure's message is returned. Range tests written as !(a <=
// x && x <= b) also refuse NaN. The family is checked only for versions 1 and 3. A non-default
// grid is checked by building its layout.
bool ValidateRequest(const CardRequest& request, std::string* error) {
  const Degradation& d = request.degrade;
  if (!IsKnownVersion(request.version)) return FailWith(error, "unknown version \"" + request.version + "\" (1, 2, 2.1, 3, 5)");
  if ((request.version == "1" || request.version == "3") && !IsKnownFamily(request.family))
    return FailWith(error, "unknown option-box family \"" + request.family + "\"");
  if (request.dpi < 50 || request.dpi > 600) return FailWith(error, "dpi must lie in 50..600");
  if (request.jpegQuality < 1 || request.jpegQuality > 100) return FailWith(error, "JPEG quality must lie in 1..100");
  if (d.rotate % 90 != 0 || d.rotate < 0 || d.rotate > 270) return FailWith(error, "rotate must be 0, 90, 180 or 270");
  if (!(std::fabs(d.skewDegrees) <= 3)) return FailWith(error, "skew must lie in -3..3 degrees");
  if (!(d.perspective >= 0 && d.perspective <= 0.03)) return FailWith(error, "perspective must lie in 0..0.03");
  if (!(d.scale >= 0.7 && d.scale <= 1.05)) return FailWith(error, "scale must lie in 0.7..1.05");
  if (!(d.blurSigma >= 0 && d.blurSigma <= 4)) return FailWith(error, "blur must lie in 0..4 pixels");
  if (!(d.noiseSigma >= 0 && d.noiseSigma <= 40)) return FailWith(error, "noise must lie in 0..40");
  if (!(d.lighting >= 0 && d.lighting <= 0.6)) return FailWith(error, "lighting must lie in 0..0.6");
  if (d.streaks < 0 || d.streaks > 20) return FailWith(error, "streaks must lie in 0..20");
  if (!(d.lightPencil >= 0 && d.lightPencil <= 1)) return FailWith(error, "light pencil share must lie in 0..1");
  if (!(d.ticks >= 0 && d.ticks <= 1)) return FailWith(error, "tick share must lie in 0..1");
  if (d.erasures < 0 || d.erasures > 20) return FailWith(error, "erasures must lie in 0..20");
  if (!(d.partialFills >= 0 && d.partialFills <= 1)) return FailWith(error, "partial fill share must lie in 0..1");
  for (const MarkShade& shade : request.shades) {
    if (shade.field != "answer" && shade.field != "seven_of_five" && shade.field != "code")
      return FailWith(error, "mark shade: field \"" + shade.field + "\" is not answer, seven_of_five or code");
    if (!(shade.share >= 0.1 && shade.share <= 1)) return FailWith(error, "mark shade: share must lie in 0.1..1");
    if (shade.grey < -1 || shade.grey > 235) return FailWith(error, "mark shade: grey must lie in 0..235 (-1 keeps it)");
  }
  if (!request.grid.IsDefault() && !MakeCardLayout(request.version, request.family, request.grid, error)) return false;
  return CheckPrintedFaults(request, error);
}

std::optional<GeneratedCard> GenerateCard(const CardRequest& order, std::string* error) {
  if (!ValidateRequest(order, error)) return std::nullopt;
  // The layout is built again here, since ValidateRequest may have built it only to test it. The
  // code frame is cut before anything is painted.
  std::optional<CardLayout> layout = MakeCardLayout(order.version, order.family, order.grid, error);
  if (!layout) return std::nullopt;
  CutCodeFrame(*layout, order.codeFaults.frameCut);
  GeneratedCard card;
  card.request = order;
  // The stored request takes the layout's family, and ResolveContent then writes the resolved
  // answers and code into it.
  card.request.family = layout->family;
  if (!ResolveContent(card.request, *layout, error)) return std::nullopt;
  const CardRequest& request = card.request;
  const Degradation& d = request.degrade;

  // Paper content is painted first, then handwriting and discs, then the student's marks. Shades
  // are applied to the planned marks before drawing, so the pixels and the truth agree.
  CardPainter painter(*layout, request.dpi, d.scale);
  PrintCard(painter, *layout);
  PrintJoiningInk(painter, *layout, request);
  DrawWriting(painter, request, *layout);
  if (request.peerDiscs) PrintPeerDiscs(painter, *layout);
  std::vector<StudentMark> marks = PlanMarks(request, *layout);
  if (!ApplyShades(request.shades, marks, error)) return std::nullopt;
  DrawMarks(painter, request, marks);

  const ScanGeometry geometry =
      MakeScanGeometry(painter.Page().size(), d.rotate, d.skewDegrees, d.perspective, request.seed);
  const cv::Matx33d cardToImage = geometry.pageToImage * painter.UnitsToPage();
  // The geometry is checked against the marks and discs before the page is placed, so a refused
  // request costs no scan work.
  if (!MarksInsideImage(*layout, cardToImage, geometry.imageSize)) {
    FailWith(error, "the corner marks would leave the image: lower skew, perspective or scale");
    return std::nullopt;
  }
  if (request.peerDiscs && !DiscsInsideImage(*layout, cardToImage, geometry.imageSize)) {
    FailWith(error, "the page-corner discs would leave the image: lower skew, perspective or scale");
    return std::nullopt;
  }
  // Scan effects run in a fixed order, each keyed to the seed: lighting, blur, streaks, noise,
  // then quantizing and optional dithering.
  cv::Mat scan = PlacePageInImage(painter.Page(), geometry);
  ApplyUnevenLighting(scan, d.lighting, request.seed);
  ApplyBlur(scan, d.blurSigma);
  ApplyStreaks(scan, d.streaks, request.seed);
  ApplyNoise(scan, d.noiseSigma, request.seed);
  cv::Mat grey = Quantize(scan);
  if (d.dither) grey = DitherToOneBit(grey);
  if (!Encode(grey, request, &card.bytes)) {
    FailWith(error, "the image could not be encoded");
    return std::nullopt;
  }
  // The image is decoded from the encoded bytes, so it carries any JPEG loss.
  card.image = cv::imdecode(card.bytes, cv::IMREAD_GRAYSCALE);
  card.truth = MakeTruth(request, *layout, painter, geometry.pageToImage, geometry.imageSize, geometry.quarterTurns,
                         std::move(marks));
  return card;
}

// The inverse of MarkStyleByName; any value not listed falls to "fill".
const char* MarkStyleName(MarkStyle style) {
  switch (style) {
    case MarkStyle::kTick: return "tick";
    case MarkStyle::kErased: return "erased";
    case MarkStyle::kSolid: return "solid";
    case MarkStyle::kPartial: return "partial";
    default: return "fill";
  }
}

// Unknown names give nullopt.
std::optional<MarkStyle> MarkStyleByName(const std::string& name) {
  if (name == "fill") return MarkStyle::kFill;
  if (name == "tick") return MarkStyle::kTick;
  if (name == "erased") return MarkStyle::kErased;
  if (name == "solid") return MarkStyle::kSolid;
  if (name == "partial") return MarkStyle::kPartial;
  return std::nullopt;
}

}  // namespace cardgen
