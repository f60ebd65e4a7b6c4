// Sidecar JSON: "parameters" holds the resolved request, "truth" what a reader
// should find. Rectangles are [x, y, width, height] in card units, points
// [x, y] in output pixels; maps of answers are objects keyed by number.
#include "vezezevora/tests/cardgen/sidecar.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <fstream>

#include "vezezevora/tests/cardgen/card_files.h"
#include "vezezevora/tests/cardgen/json_value.h"

namespace cardgen {
namespace {

// ReadSidecar refuses a file once more than this many bytes (16 << 20, i.e. 16,777,216) have been
// read; a file of exactly this size still passes because the check is a strict greater-than.
constexpr size_t kMaxSidecarBytes = 16 << 20;

// Writes x, y, width, height in that order; RectOf reads the four numbers back in the same order
// into a CardRect.
JsonValue RectJson(const CardRect& r) {
  JsonValue a = JsonValue::Array();
  for (double v : {r.x, r.y, r.width, r.height}) a.Push(JsonValue::Number(v));
  return a;
}

JsonValue PointJson(const cv::Point2d& p) {
  JsonValue a = JsonValue::Array();
  a.Push(JsonValue::Number(p.x));
  a.Push(JsonValue::Number(p.y));
  return a;
}

// Always four points, each [x, y]; the Points reader refuses any other count, so writer and reader
// must agree on four.
JsonValue PointsJson(const std::array<cv::Point2d, 4>& points) {
  JsonValue a = JsonValue::Array();
  for (const cv::Point2d& p : points) a.Push(PointJson(p));
  return a;
}

// Keys are written with std::to_string, which is the only spelling ObjectReader::Answers accepts
// back: a key must parse to 1..100000 and print the same, so "01" is refused even though it
// denotes 1.
JsonValue AnswersJson(const std::map<int, std::vector<int>>& answers) {
  JsonValue object = JsonValue::Object();
  for (const auto& [number, options] : answers) {
    JsonValue list = JsonValue::Array();
    for (int o : options) list.Push(JsonValue::Integer(o));
    object.Set(std::to_string(number), std::move(list));
  }
  return object;
}

JsonValue IntegersJson(std::initializer_list<int> values) {
  JsonValue a = JsonValue::Array();
  for (int v : values) a.Push(JsonValue::Integer(v));
  return a;
}

// Writes every member of the variant; ReadGrid requires all five (seven_of_five, block_rows,
// tall_boxes, blank_places, misprints) and, for each misprint, place, shift and missing_box.
JsonValue GridJson(const BoxGridVariant& grid) {
  JsonValue g = JsonValue::Object();
  g.Set("seven_of_five", JsonValue::String(grid.sevenOfFive));
  g.Set("block_rows", JsonValue::Integer(grid.blockRows));
  JsonValue blank = JsonValue::Array();
  // Each blank place becomes a bare [row, column] pair, which ReadGrid has to wrap in an object
  // before IntegerPair can read it.
  for (const auto& [row, column] : grid.blankPlaces) blank.Push(IntegersJson({row, column}));
  g.Set("blank_places", std::move(blank));
  JsonValue misprints = JsonValue::Array();
  for (const MisprintedBlock& m : grid.misprints) {
    JsonValue o = JsonValue::Object();
    o.Set("place", IntegersJson({m.row, m.column}));
    JsonValue shift = JsonValue::Array();
    shift.Push(JsonValue::Number(m.shiftX));
    shift.Push(JsonValue::Number(m.shiftY));
    o.Set("shift", std::move(shift));
    o.Set("missing_box", IntegersJson({m.missingStrip, m.missingBox}));
    misprints.Push(std::move(o));
  }
  g.Set("misprints", std::move(misprints));
  g.Set("tall_boxes", JsonValue::Bool(grid.tallBoxes));
  return g;
}

// Nine numbers in row-major order, m(0,0), m(0,1), m(0,2), m(1,0) and so on; the readers rebuild
// the matrix with cv::Matx33d's array constructor, which fills in the same row-major order.
JsonValue MatrixJson(const cv::Matx33d& m) {
  JsonValue matrix = JsonValue::Array();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) matrix.Push(JsonValue::Number(m(r, c)));
  return matrix;
}

// The discs are written in order from page.discs; ReadPage requires exactly four entries and reads
// them back by index.
JsonValue PageJson(const PageTruth& page) {
  JsonValue j = JsonValue::Object();
  JsonValue size = JsonValue::Array();
  size.Push(JsonValue::Number(page.widthMm));
  size.Push(JsonValue::Number(page.heightMm));
  j.Set("size_mm", std::move(size));
  j.Set("dpi", JsonValue::Integer(page.dpi));
  j.Set("size_pixels", IntegersJson({page.widthPixels, page.heightPixels}));
  j.Set("page_to_image", MatrixJson(page.pageToImage));
  j.Set("discs_printed", JsonValue::Bool(page.discsPrinted));
  JsonValue discs = JsonValue::Array();
  for (const PageDisc& disc : page.discs) {
    JsonValue o = JsonValue::Object();
    o.Set("centre_mm", PointJson(disc.centreMm));
    o.Set("diameter_mm", JsonValue::Number(disc.diameterMm));
    o.Set("centre_in_image", PointJson(disc.centreInImage));
    discs.Push(std::move(o));
  }
  j.Set("discs", std::move(discs));
  JsonValue boxes = JsonValue::Array();
  for (const PageBox& box : page.boxes) {
    JsonValue o = JsonValue::Object();
    o.Set("field", JsonValue::String(box.field));
    o.Set("index", JsonValue::Integer(box.index));
    o.Set("option", JsonValue::Integer(box.option));
    o.Set("mm", RectJson(box.mm));
    o.Set("state", JsonValue::String(box.state));
    o.Set("marked", JsonValue::Bool(box.marked));
    boxes.Push(std::move(o));
  }
  j.Set("boxes", std::move(boxes));
  return j;
}

// Members that are optional or newer are written only when they carry something, and
// ReadParameters looks for them with Has, so an absent member reads back as not set.
JsonValue ParametersJson(const CardRequest& request) {
  const Degradation& d = request.degrade;
  JsonValue p = JsonValue::Object();
  p.Set("version", JsonValue::String(request.version));
  p.Set("family", JsonValue::String(request.family));
  p.Set("dpi", JsonValue::Integer(request.dpi));
  p.Set("seed", JsonValue::Unsigned(request.seed));
  p.Set("format", JsonValue::String(FormatName(request.format)));
  p.Set("jpeg_quality", JsonValue::Integer(request.jpegQuality));
  p.Set("handwriting", JsonValue::Bool(request.handwriting));
  // An engaged optional is written even when its value is empty; on reading, the member's presence
  // alone engages the optional again through emplace.
  if (request.answerCode) p.Set("answer_code", JsonValue::String(*request.answerCode));
  if (request.answers) p.Set("answers", AnswersJson(*request.answers));
  if (request.sevenOfFiveAnswers) p.Set("seven_of_five", AnswersJson(*request.sevenOfFiveAnswers));
  p.Set("rotate", JsonValue::Integer(d.rotate));
  p.Set("skew", JsonValue::Number(d.skewDegrees));
  p.Set("perspective", JsonValue::Number(d.perspective));
  p.Set("scale", JsonValue::Number(d.scale));
  p.Set("blur", JsonValue::Number(d.blurSigma));
  p.Set("noise", JsonValue::Number(d.noiseSigma));
  p.Set("lighting", JsonValue::Number(d.lighting));
  p.Set("streaks", JsonValue::Integer(d.streaks));
  p.Set("dither", JsonValue::Bool(d.dither));
  p.Set("light_pencil", JsonValue::Number(d.lightPencil));
  p.Set("ticks", JsonValue::Number(d.ticks));
  p.Set("erasures", JsonValue::Integer(d.erasures));
  // Newer options only when set, so older sidecars stay what they were.
  if (d.partialFills > 0) p.Set("partial_fills", JsonValue::Number(d.partialFills));
  // Only true is written; when the member is absent the reader leaves request->peerDiscs
  // untouched, so false round-trips only if the CardRequest being filled already holds false.
  if (request.peerDiscs) p.Set("peer_discs", JsonValue::Bool(true));
  // The grid is written only when it differs from the default; ReadGrid appends to the grid's
  // lists, so an absent member leaves the request's own grid as it was.
  if (!request.grid.IsDefault()) p.Set("grid", GridJson(request.grid));
  if (!request.shades.empty()) {
    JsonValue shades = JsonValue::Array();
    for (const MarkShade& shade : request.shades) {
      JsonValue o = JsonValue::Object();
      o.Set("field", JsonValue::String(shade.field));
      o.Set("index", JsonValue::Integer(shade.index));
      o.Set("option", JsonValue::Integer(shade.option));
      o.Set("share", JsonValue::Number(shade.share));
      o.Set("grey", JsonValue::Integer(shade.grey));
      shades.Push(std::move(o));
    }
    p.Set("shades", std::move(shades));
  }
  return p;
}

// ReadTruth requires every member written here; image_size goes out as integers but is read back
// as numbers and then checked to be whole, at least 1 and at most 1e6.
JsonValue TruthJson(const CardTruth& t) {
  JsonValue j = JsonValue::Object();
  j.Set("version", JsonValue::String(t.version));
  j.Set("family", JsonValue::String(t.family));
  j.Set("layout", JsonValue::String(t.layout));
  JsonValue size = JsonValue::Array();
  size.Push(JsonValue::Integer(t.imageWidth));
  size.Push(JsonValue::Integer(t.imageHeight));
  j.Set("image_size", std::move(size));
  j.Set("corners", PointsJson(t.corners));
  j.Set("corners_in_image_order", PointsJson(t.cornersInImageOrder));
  j.Set("mark_size", JsonValue::Number(t.markSizePixels));
  j.Set("card_to_image", MatrixJson(t.cardToImage));
  j.Set("version_row", RectJson(t.versionRow));
  JsonValue bars = JsonValue::Array();
  for (const CardRect& b : t.versionBars) bars.Push(RectJson(b));
  j.Set("version_bars", std::move(bars));
  j.Set("answer_code", JsonValue::String(t.answerCode));
  j.Set("answers", AnswersJson(t.answers));
  j.Set("seven_of_five", AnswersJson(t.sevenOfFive));
  JsonValue marks = JsonValue::Array();
  for (const StudentMark& m : t.marks) {
    JsonValue o = JsonValue::Object();
    o.Set("field", JsonValue::String(m.field));
    o.Set("index", JsonValue::Integer(m.index));
    o.Set("option", JsonValue::Integer(m.option));
    o.Set("style", JsonValue::String(MarkStyleName(m.style)));
    o.Set("grey", JsonValue::Integer(m.grey));
    o.Set("box", RectJson(m.box));
    o.Set("share", JsonValue::Number(m.share));
    marks.Push(std::move(o));
  }
  j.Set("marks", std::move(marks));
  JsonValue areas = JsonValue::Array();
  for (const WrittenAreaTruth& w : t.writtenAreas) {
    JsonValue o = JsonValue::Object();
    o.Set("name", JsonValue::String(w.name));
    o.Set("frame", RectJson(w.frame));
    o.Set("crop", RectJson(w.crop));
    o.Set("frame_in_image", PointsJson(w.frameInImage.points));
    areas.Push(std::move(o));
  }
  j.Set("written_areas", std::move(areas));
  j.Set("page", PageJson(t.page));
  return j;
}

// Reads the members of one object; the first failure is kept with the
// member's path, and later reads do nothing.
class ObjectReader {
 public:
  // A null or non-object value fails at once and leaves object_ null; Has and Get test ok_ before
  // touching object_, and every other read goes through Get, so the null is never dereferenced. A
  // null error keeps ok() accurate but drops the message, which lets nested readers fail quietly
  // while their caller reports one summary at its own path.
  ObjectReader(const JsonValue* object, std::string path, std::string* error) : path_(std::move(path)), error_(error) {
    if (!object || !object->IsObject()) Fail(path_, "an object is expected");
    else object_ = object;
  }

  bool ok() const { return ok_; }
  // False after any failure, so optional members guarded by Has are skipped once the reader has
  // failed.
  bool Has(const char* key) const { return ok_ && object_->Find(key); }

  // A missing member fails with the reader's path plus the key, for example "parameters.dpi:
  // missing"; the callers then pass the null on and do nothing more.
  const JsonValue* Get(const char* key) {
    if (!ok_) return nullptr;
    const JsonValue* v = object_->Find(key);
    if (!v) Fail(Path(key), "missing");
    return v;
  }

  // If the member is missing, Get has already failed, so only a present value of the wrong type
  // adds a failure here; out is written only on success.
  void String(const char* key, std::string* out) {
    const JsonValue* v = Get(key);
    if (v && v->IsString()) *out = v->AsString();
    else if (v) Fail(Path(key), "a string is expected");
  }

  void Bool(const char* key, bool* out) {
    const JsonValue* v = Get(key);
    if (v && v->IsBool()) *out = v->AsBool();
    else if (v) Fail(Path(key), "true or false is expected");
  }

  // Accepts only a value that AsInt64 yields and that fits in 32 bits; 3000000000, or a rotate of
  // 1e400, gives "an integer is expected" and leaves out unchanged.
  void Int(const char* key, int* out) {
    const JsonValue* v = Get(key);
    if (!v) return;
    const std::optional<int64_t> n = v->AsInt64();
    if (n && *n >= INT32_MIN && *n <= INT32_MAX) *out = static_cast<int>(*n);
    else Fail(Path(key), "an integer is expected");
  }

  // A negative seed such as -31 yields no AsUint64 value and fails with "an unsigned integer is
  // expected".
  void Uint64(const char* key, uint64_t* out) {
    const JsonValue* v = Get(key);
    if (!v) return;
    const std::optional<uint64_t> n = v->AsUint64();
    if (n) *out = *n;
    else Fail(Path(key), "an unsigned integer is expected");
  }

  void Double(const char* key, double* out) {
    const JsonValue* v = Get(key);
    if (!v) return;
    const std::optional<double> n = v->AsDouble();
    if (n) *out = *n;
    else Fail(Path(key), "a number is expected");
  }

  // Numbers of a flat array of exactly count entries.
  void Numbers(const char* key, size_t count, double* out) { NumbersOf(Get(key), Path(key), count, out); }

  // Does nothing when v is null (the lookup has already failed) or when this reader failed
  // earlier. The count must match exactly: a card_to_image with one extra entry has ten items and
  // fails with "an array of 9 numbers is expected". A bad element stops the read at an indexed
  // path such as "truth.card_to_image[3]", leaving out partly written.
  void NumbersOf(const JsonValue* v, const std::string& path, size_t count, double* out) {
    if (!v || !ok_) return;
    if (!v->IsArray() || v->Items().size() != count) {
      Fail(path, "an array of " + std::to_string(count) + " numbers is expected");
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      const std::optional<double> n = v->Items()[i].AsDouble();
      if (!n) {
        Fail(path + "[" + std::to_string(i) + "]", "a number is expected");
        return;
      }
      out[i] = *n;
    }
  }

  void Rect(const char* key, CardRect* out) { RectOf(Get(key), Path(key), out); }

  // n is copied out only while the reader is still ok, so on failure out keeps its previous value.
  void RectOf(const JsonValue* v, const std::string& path, CardRect* out) {
    double n[4];
    NumbersOf(v, path, 4, n);
    if (ok_) *out = CardRect{n[0], n[1], n[2], n[3]};
  }

  // The outer array must hold exactly four entries, each read as two numbers under an indexed path
  // such as "truth.corners[2]"; a point is stored only while the reader stays ok.
  void Points(const char* key, std::array<cv::Point2d, 4>* out) {
    const JsonValue* v = Get(key);
    if (!v) return;
    if (!v->IsArray() || v->Items().size() != 4) {
      Fail(Path(key), "four points are expected");
      return;
    }
    for (int i = 0; i < 4; ++i) {
      double n[2];
      NumbersOf(&v->Items()[i], Path(key) + "[" + std::to_string(i) + "]", 2, n);
      if (ok_) (*out)[i] = cv::Point2d(n[0], n[1]);
    }
  }

  // Replaces out entirely. Each key must be a decimal number from 1 to 100000 that prints back
  // identically, and each value an array of integers from 0 to 100; the key "01" parses to 1 but
  // prints as "1", so it fails at the reader's path followed by ".answers.01".
  void Answers(const char* key, std::map<int, std::vector<int>>* out) {
    const JsonValue* v = Get(key);
    if (!v) return;
    if (!v->IsObject()) {
      Fail(Path(key), "an object of numbered lists is expected");
      return;
    }
    out->clear();
    for (const auto& [name, list] : v->Members()) {
      const std::string at = Path(key) + "." + name;
      const std::optional<int64_t> number = JsonValue::NumberText(name).AsInt64();
      if (!number || *number < 1 || *number > 100000 || std::to_string(*number) != name || !list.IsArray()) {
        Fail(at, "a number with a list of options is expected");
        return;
      }
      // operator[] creates the entry before its options are read, so a number with an empty list
      // still reads back as a key with no options.
      std::vector<int>& options = (*out)[static_cast<int>(*number)];
      for (const JsonValue& item : list.Items()) {
        const std::optional<int64_t> o = item.AsInt64();
        if (!o || *o < 0 || *o > 100) {
          Fail(at, "options are small integers");
          return;
        }
        options.push_back(static_cast<int>(*o));
      }
    }
  }

  std::string Path(const char* key) const { return path_ + "." + key; }

  // Only the first failure's message is stored, so the error names the earliest wrong member; ok_
  // drops to false even when there is no error string to fill.
  void Fail(const std::string& path, const std::string& what) {
    if (ok_ && error_) *error_ = path + ": " + what;
    ok_ = false;
  }

 private:
  const JsonValue* object_ = nullptr;
  std::string path_;
  std::string* error_;
  bool ok_ = true;
};

// Two integers of a flat array.
bool IntegerPair(ObjectReader& r, const char* key, int* a, int* b) {
  // The pair is read as doubles and accepted only if both are whole and within ±1e6, which keeps
  // the int casts in range: [3, 4] gives 3 and 4, while [2.5, 4] fails with "two integers are
  // expected". It also returns false when the reader had already failed.
  double n[2];
  r.Numbers(key, 2, n);
  if (!r.ok()) return false;
  if (n[0] != std::floor(n[0]) || n[1] != std::floor(n[1]) || std::fabs(n[0]) > 1e6 || std::fabs(n[1]) > 1e6) {
    r.Fail(r.Path(key), "two integers are expected");
    return false;
  }
  *a = static_cast<int>(n[0]);
  *b = static_cast<int>(n[1]);
  return true;
}

// The parent is failed only for a present value that is not an array; a null means the owning
// reader's Get already recorded "missing", and the caller gets nullptr in both cases.
const std::vector<JsonValue>* ArrayOf(const JsonValue* v, const std::string& path, ObjectReader& parent) {
  if (v && v->IsArray()) return &v->Items();
  if (v) parent.Fail(path, "an array is expected");
  return nullptr;
}

// The grid reader has no error string, so failures are reported on the parent, under
// "parameters.grid" or a more exact path; if ArrayOf already failed the parent, the later summary
// is ignored because the parent keeps its first message. Each place and misprint is appended to
// the grid before it is checked.
void ReadGrid(const JsonValue* json, BoxGridVariant* grid, ObjectReader& parent) {
  ObjectReader g(json, "parameters.grid", nullptr);
  g.String("seven_of_five", &grid->sevenOfFive);
  g.Int("block_rows", &grid->blockRows);
  g.Bool("tall_boxes", &grid->tallBoxes);
  const auto* blank = ArrayOf(g.Get("blank_places"), "parameters.grid.blank_places", parent);
  const auto* misprints = ArrayOf(g.Get("misprints"), "parameters.grid.misprints", parent);
  if (!g.ok() || !blank || !misprints) return parent.Fail("parameters.grid", "a grid variant is expected");
  for (size_t i = 0; i < blank->size(); ++i) {
    // A blank place is a bare [row, column] array, so it is wrapped as the "place" member of a
    // temporary object, letting IntegerPair, which reads by key, handle it.
    JsonValue wrap = JsonValue::Object();
    wrap.Set("place", (*blank)[i]);
    ObjectReader place(&wrap, "parameters.grid.blank_places[" + std::to_string(i) + "]", nullptr);
    auto& p = grid->blankPlaces.emplace_back();
    if (!IntegerPair(place, "place", &p.first, &p.second))
      return parent.Fail("parameters.grid.blank_places[" + std::to_string(i) + "]", "a row and a column are expected");
  }
  for (size_t i = 0; i < misprints->size(); ++i) {
    const std::string path = "parameters.grid.misprints[" + std::to_string(i) + "]";
    ObjectReader m(&(*misprints)[i], path, nullptr);
    MisprintedBlock& block = grid->misprints.emplace_back();
    // shift defaults to zeros and is read before the integer pairs; if shift fails, IntegerPair
    // finds the reader already failed and returns false, so every fault ends in the same summary
    // at "parameters.grid.misprints[i]".
    double shift[2] = {0, 0};
    m.Numbers("shift", 2, shift);
    block.shiftX = shift[0];
    block.shiftY = shift[1];
    if (!IntegerPair(m, "place", &block.row, &block.column) ||
        !IntegerPair(m, "missing_box", &block.missingStrip, &block.missingBox))
      return parent.Fail(path, "a misprint with place, shift and missing_box is expected");
  }
}

// Each shade needs all five members; the shade is appended before it is checked, and the first bad
// one fails the parent at its indexed path.
void ReadShades(const JsonValue* json, std::vector<MarkShade>* shades, ObjectReader& parent) {
  const auto* items = ArrayOf(json, "parameters.shades", parent);
  if (!items) return;
  for (size_t i = 0; i < items->size(); ++i) {
    const std::string path = "parameters.shades[" + std::to_string(i) + "]";
    ObjectReader o(&(*items)[i], path, nullptr);
    MarkShade& shade = shades->emplace_back();
    o.String("field", &shade.field);
    o.Int("index", &shade.index);
    o.Int("option", &shade.option);
    o.Double("share", &shade.share);
    o.Int("grey", &shade.grey);
    if (!o.ok()) return parent.Fail(path, "a shade with field, index, option, share and grey is expected");
  }
}

// Every required member is read in a fixed order through one reader bound to error, so the first
// missing or mistyped member names the failure. The format name and the request as a whole are
// checked only after all members have parsed: an unknown format fails at "parameters.format", and
// ValidateRequest's reason is reported under "parameters".
bool ReadParameters(const JsonValue* json, CardRequest* request, std::string* error) {
  ObjectReader r(json, "parameters", error);
  Degradation& d = request->degrade;
  std::string format;
  r.String("version", &request->version);
  r.String("family", &request->family);
  r.Int("dpi", &request->dpi);
  r.Uint64("seed", &request->seed);
  r.String("format", &format);
  r.Int("jpeg_quality", &request->jpegQuality);
  r.Bool("handwriting", &request->handwriting);
  // emplace engages the optional before its value is read, so a present member marks the field as
  // set; if the read fails, the whole call fails anyway.
  if (r.Has("answer_code")) r.String("answer_code", &request->answerCode.emplace());
  if (r.Has("answers")) r.Answers("answers", &request->answers.emplace());
  if (r.Has("seven_of_five")) r.Answers("seven_of_five", &request->sevenOfFiveAnswers.emplace());
  r.Int("rotate", &d.rotate);
  r.Double("skew", &d.skewDegrees);
  r.Double("perspective", &d.perspective);
  r.Double("scale", &d.scale);
  r.Double("blur", &d.blurSigma);
  r.Double("noise", &d.noiseSigma);
  r.Double("lighting", &d.lighting);
  r.Int("streaks", &d.streaks);
  r.Bool("dither", &d.dither);
  r.Double("light_pencil", &d.lightPencil);
  r.Double("ticks", &d.ticks);
  r.Int("erasures", &d.erasures);
  if (r.Has("partial_fills")) r.Double("partial_fills", &d.partialFills);
  if (r.Has("peer_discs")) r.Bool("peer_discs", &request->peerDiscs);
  // Has has just confirmed the member, so Get returns non-null here; ReadGrid and ReadShades
  // report on r, and the check below sees their failure.
  if (r.Has("grid")) ReadGrid(r.Get("grid"), &request->grid, r);
  if (r.Has("shades")) ReadShades(r.Get("shades"), &request->shades, r);
  if (!r.ok()) return false;
  const std::optional<ImageFormat> f = FormatByName(format);
  if (!f) {
    r.Fail("parameters.format", "png, jpeg or bmp is expected");
    return false;
  }
  request->format = *f;
  std::string why;
  if (!ValidateRequest(*request, &why)) {
    r.Fail("parameters", why);
    return false;
  }
  return true;
}

// Each mark is built in a local and appended only after both its reader and its style name check
// out, so an unknown style such as "smudge" fails at "truth.marks[i]". share is optional, so a
// mark without it keeps StudentMark's default.
bool ReadMarks(ObjectReader& r, CardTruth* t) {
  const JsonValue* marks = r.Get("marks");
  if (!marks) return false;
  if (!marks->IsArray()) {
    r.Fail("truth.marks", "an array is expected");
    return false;
  }
  for (size_t i = 0; i < marks->Items().size(); ++i) {
    ObjectReader m(&marks->Items()[i], "truth.marks[" + std::to_string(i) + "]", nullptr);
    StudentMark mark;
    std::string style;
    m.String("field", &mark.field);
    m.Int("index", &mark.index);
    m.Int("option", &mark.option);
    m.String("style", &style);
    m.Int("grey", &mark.grey);
    m.Rect("box", &mark.box);
    if (m.Has("share")) m.Double("share", &mark.share);
    const std::optional<MarkStyle> s = MarkStyleByName(style);
    if (!m.ok() || !s) {
      r.Fail("truth.marks[" + std::to_string(i) + "]", "a mark with field, index, option, style, grey and box is expected");
      return false;
    }
    mark.style = *s;
    t->marks.push_back(mark);
  }
  return true;
}

// Follows the same pattern as ReadMarks: all four members are required, an area is appended only
// when valid, and a fault is reported on the truth reader at the area's indexed path.
bool ReadWrittenAreas(ObjectReader& r, CardTruth* t) {
  const JsonValue* areas = r.Get("written_areas");
  if (!areas) return false;
  if (!areas->IsArray()) {
    r.Fail("truth.written_areas", "an array is expected");
    return false;
  }
  for (size_t i = 0; i < areas->Items().size(); ++i) {
    const std::string path = "truth.written_areas[" + std::to_string(i) + "]";
    ObjectReader a(&areas->Items()[i], path, nullptr);
    WrittenAreaTruth area;
    a.String("name", &area.name);
    a.Rect("frame", &area.frame);
    a.Rect("crop", &area.crop);
    a.Points("frame_in_image", &area.frameInImage.points);
    if (!a.ok()) {
      r.Fail(path, "a written area with name, frame, crop and frame_in_image is expected");
      return false;
    }
    t->writtenAreas.push_back(area);
  }
  return true;
}

// If "page" is absent, the parent records "truth.page: missing" and the inner reader, which has no
// error string, fails silently; the summary below is then ignored by the parent.
bool ReadPage(ObjectReader& parent, PageTruth* page) {
  ObjectReader r(parent.Get("page"), "truth.page", nullptr);
  double size[2] = {0, 0}, matrix[9];
  r.Numbers("size_mm", 2, size);
  r.Int("dpi", &page->dpi);
  // The result is not checked here; a failure leaves r not ok, and the test below catches that.
  IntegerPair(r, "size_pixels", &page->widthPixels, &page->heightPixels);
  r.Numbers("page_to_image", 9, matrix);
  r.Bool("discs_printed", &page->discsPrinted);
  const JsonValue* discs = r.Get("discs");
  const JsonValue* boxes = r.Get("boxes");
  // discs and boxes are dereferenced only after r.ok() holds, which also means both lookups
  // succeeded; exactly four discs are required because they are read into page->discs by index 0
  // to 3.
  if (!r.ok() || !discs->IsArray() || discs->Items().size() != 4 || !boxes->IsArray()) {
    parent.Fail("truth.page", "a page with size_mm, dpi, size_pixels, page_to_image, discs and boxes is expected");
    return false;
  }
  page->widthMm = size[0];
  page->heightMm = size[1];
  page->pageToImage = cv::Matx33d(matrix);
  for (int i = 0; i < 4; ++i) {
    ObjectReader d(&discs->Items()[i], "truth.page.discs", nullptr);
    double centre[2], inImage[2];
    d.Numbers("centre_mm", 2, centre);
    // The diameter goes straight into the page, while the centres are held in locals and stored
    // only after the disc checks out.
    d.Double("diameter_mm", &page->discs[i].diameterMm);
    d.Numbers("centre_in_image", 2, inImage);
    if (!d.ok()) {
      parent.Fail("truth.page.discs[" + std::to_string(i) + "]", "a disc with centre_mm, diameter_mm and centre_in_image is expected");
      return false;
    }
    page->discs[i].centreMm = cv::Point2d(centre[0], centre[1]);
    page->discs[i].centreInImage = cv::Point2d(inImage[0], inImage[1]);
  }
  for (size_t i = 0; i < boxes->Items().size(); ++i) {
    ObjectReader b(&boxes->Items()[i], "truth.page.boxes", nullptr);
    // The box is appended before its members are read, so a failure leaves a partly read box
    // behind; the whole parse then returns nothing.
    PageBox& box = page->boxes.emplace_back();
    b.String("field", &box.field);
    b.Int("index", &box.index);
    b.Int("option", &box.option);
    b.Rect("mm", &box.mm);
    b.String("state", &box.state);
    b.Bool("marked", &box.marked);
    if (!b.ok()) {
      parent.Fail("truth.page.boxes[" + std::to_string(i) + "]", "a box with field, index, option, mm, state and marked is expected");
      return false;
    }
  }
  return true;
}

// Members are read in order on one reader bound to error; marks, written areas and page run only
// if everything before them succeeded, because the || chain stops at the first false. image_size
// and card_to_image are held in locals and committed after the size check: both dimensions must be
// whole numbers from 1 to 1e6, so [640, 480.5] or [0, 480] fails at "truth.image_size".
bool ReadTruth(const JsonValue* json, CardTruth* t, std::string* error) {
  ObjectReader r(json, "truth", error);
  r.String("version", &t->version);
  r.String("family", &t->family);
  r.String("layout", &t->layout);
  double size[2] = {0, 0};
  r.Numbers("image_size", 2, size);
  r.Points("corners", &t->corners);
  r.Points("corners_in_image_order", &t->cornersInImageOrder);
  r.Double("mark_size", &t->markSizePixels);
  double matrix[9];
  r.Numbers("card_to_image", 9, matrix);
  r.Rect("version_row", &t->versionRow);
  const JsonValue* bars = r.Get("version_bars");
  // A non-array value or more than five entries fails; when the member is missing, Get has already
  // failed r and the loop's r.ok() test keeps bars from being dereferenced. Each rectangle is
  // appended before it is read.
  if (bars && (!bars->IsArray() || bars->Items().size() > 5)) r.Fail("truth.version_bars", "up to five rectangles are expected");
  for (size_t i = 0; r.ok() && i < bars->Items().size(); ++i)
    r.RectOf(&bars->Items()[i], "truth.version_bars[" + std::to_string(i) + "]", &t->versionBars.emplace_back());
  r.String("answer_code", &t->answerCode);
  r.Answers("answers", &t->answers);
  r.Answers("seven_of_five", &t->sevenOfFive);
  if (!r.ok() || !ReadMarks(r, t) || !ReadWrittenAreas(r, t) || !ReadPage(r, &t->page)) return false;
  if (size[0] < 1 || size[1] < 1 || size[0] > 1e6 || size[1] > 1e6 || size[0] != static_cast<int>(size[0]) ||
      size[1] != static_cast<int>(size[1])) {
    r.Fail("truth.image_size", "a positive width and height are expected");
    return false;
  }
  t->imageWidth = static_cast<int>(size[0]);
  t->imageHeight = static_cast<int>(size[1]);
  t->cardToImage = cv::Matx33d(matrix);
  return true;
}

}  // namespace

// ParseSidecar checks the generator tag, format number and image name written here before it reads
// parameters and truth.
std::string SidecarJson(const CardRequest& request, const CardTruth& truth, const std::string& imageFile) {
  JsonValue root = JsonValue::Object();
  root.Set("generator", JsonValue::String("cardgen"));
  root.Set("format", JsonValue::Integer(kSidecarFormat));
  root.Set("image", JsonValue::String(imageFile));
  root.Set("parameters", ParametersJson(request));
  root.Set("truth", TruthJson(truth));
  return WriteJson(root);
}

// Each step returns on failure, in this order: parse the text, check generator and format, check
// the image name, read parameters, read truth. The image name must be a plain file name:
// non-empty, free of '/', and neither "." nor "..", so "../card.png" fails at "sidecar.image".
std::optional<Sidecar> ParseSidecar(std::string_view json, std::string* error) {
  const std::optional<JsonValue> root = ParseJson(json, error);
  if (!root) return std::nullopt;
  ObjectReader r(&*root, "sidecar", error);
  std::string generator;
  int format = 0;
  Sidecar sidecar;
  r.String("generator", &generator);
  r.Int("format", &format);
  r.String("image", &sidecar.imageFile);
  if (!r.ok()) return std::nullopt;
  if (generator != "cardgen" || format != kSidecarFormat) {
    r.Fail("sidecar", "not a card generator sidecar of format " + std::to_string(kSidecarFormat));
    return std::nullopt;
  }
  if (sidecar.imageFile.empty() || sidecar.imageFile.find('/') != std::string::npos || sidecar.imageFile == "." ||
      sidecar.imageFile == "..") {
    r.Fail("sidecar.image", "a plain file name is expected");
    return std::nullopt;
  }
  if (!ReadParameters(r.Get("parameters"), &sidecar.request, error)) return std::nullopt;
  if (!ReadTruth(r.Get("truth"), &sidecar.truth, error)) return std::nullopt;
  return sidecar;
}

std::optional<Sidecar> ReadSidecar(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  // read fails on the last partial chunk, but gcount still reports the bytes it got, so those are
  // appended; the next read gets nothing and ends the loop. The limit is checked after every
  // chunk, so an oversized file is refused without reading the rest.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxSidecarBytes) {
      if (error) *error = path + ": larger than a sidecar can be";
      return std::nullopt;
    }
  }
  return ParseSidecar(text, error);
}

}  // namespace cardgen
