/*
 * Reads answer-card layouts. LoadUnitTestCardLayout finds the card type id in the unit test's
 * reference answers, taken from the refer-answer cache or fetched from the service through
 * ui::RunBlocking, and passes it to LoadCardLayout. LoadCardLayout checks a process-wide map
 * first. Otherwise it creates a recognition object from the current factory, points it at the
 * database path and queries the template JSON, which ParseCardLayout turns into rectangles. Only
 * layouts parsed whole enter the map. The factory, the path override and the map are
 * function-local statics shared by all callers.
 */
#include "check/card_layout.h"

#include <json/value.h>

#include <array>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "correct/refer_answer_cache.h"
#include "service/web_api_obj.h"
#include "shell/helpers_path.h"
#include "shell/json_document.h"
#include "shell/project_module_controller.h"
#include "ui/blocking_call.h"

namespace {

// A function-local static, so the default factory is built on first use; SetCardLayoutFactory
// swaps its contents.
CardRecognizerFactory& Factory() {
  static CardRecognizerFactory factory = MarksightLibraryFactory();
  return factory;
}

// Empty means the default "mksd.db" in the module directory; LoadCardLayout reads it on each
// library query.
std::string& DbPathOverride() {
  static std::string path;
  return path;
}

// Keyed by template id. Entries are never removed, and only layouts that parsed completely are
// stored.
std::map<std::string, sCardLayout>& LayoutCache() {
  static std::map<std::string, sCardLayout> cache;
  return cache;
}

// A stored number that fits the 32-bit fields of the layout.
std::optional<std::int64_t> IntAt(const Json::Value& array, Json::ArrayIndex index) {
  // Non-arrays and out-of-range indexes give nullopt instead of jsoncpp's null value. isInt
  // accepts only values inside int range, so every number returned here fits an int.
  if (!array.isArray() || index >= array.size()) return std::nullopt;
  const Json::Value& value = array[index];
  if (!value.isInt()) return std::nullopt;
  return value.asInt64();
}

// Applied after sums such as x + w or y + 2h, which can leave int range even when each part fits;
// that is why the arithmetic is 64-bit.
bool FitsInt(std::int64_t value) {
  return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// [x, y, w, h]: four whole numbers, the size not negative.
std::optional<std::array<std::int64_t, 4>> BoxOf(const Json::Value& value) {
  if (!value.isArray() || value.size() != 4) return std::nullopt;
  std::array<std::int64_t, 4> box{};
  for (Json::ArrayIndex i = 0; i < 4; ++i) {
    const std::optional<std::int64_t> number = IntAt(value, i);
    if (!number) return std::nullopt;
    box[i] = *number;
  }
  // A negative width or height would put the right or bottom edge before the left or top.
  if (box[2] < 0 || box[3] < 0) return std::nullopt;
  return box;
}

std::optional<RECT> RectOf(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
  if (!FitsInt(left) || !FitsInt(top) || !FitsInt(right) || !FitsInt(bottom)) return std::nullopt;
  return RECT{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

}  // namespace

CardRecognizerFactory SetCardLayoutFactory(CardRecognizerFactory factory) {
  // A factory missing either function is replaced by the default, so create and release can always
  // be called. The old factory is returned so a caller can restore it.
  if (!factory.create || !factory.release) factory = MarksightLibraryFactory();
  return std::exchange(Factory(), std::move(factory));
}

// Returns the previous override; an empty path restores the default location.
std::string SetCardLayoutDbPath(const std::string& path) { return std::exchange(DbPathOverride(), path); }

namespace {

// Json::Value::find takes the key as a range; a string_view keeps its length.
const Json::Value* FindMember(const Json::Value& object, std::string_view key) {
  return object.find(key.data(), key.data() + key.size());
}

}  // namespace

bool ParseCardLayout(const std::string& answerJson, sCardLayout& layout) {
  const std::optional<Json::Value> root = ParseJsonDocument(answerJson);
  if (!root || !root->isObject()) return false;
  const Json::Value* data = FindMember(*root, "data");
  if (!data || !data->isObject()) return false;
  const Json::Value* detail = FindMember(*data, "filedetail");
  if (!detail || !detail->isObject()) return false;
  // toprspan and topbox only have to be present; their values are never read.
  if (!detail->isMember("toprspan") || !detail->isMember("topbox")) return false;
  const Json::Value& lines = (*detail)["toplines"];
  if (!lines.isArray()) return false;

  const auto anchor = BoxOf((*detail)["anchor"]);
  const Json::Value& verbar = (*detail)["verbar"];
  // The anchor's bottom edge comes from verbar's second number, not from the anchor's height. For
  // example, anchor [10,20,300,40] with verbar [5,900] gives RECT{10,20,310,900}.
  const std::optional<std::int64_t> verbarBottom = verbar.isArray() && verbar.size() >= 2 ? IntAt(verbar, 1) : std::nullopt;
  if (!anchor || !verbarBottom) return false;
  const std::optional<RECT> anchorRect = RectOf((*anchor)[0], (*anchor)[1], (*anchor)[0] + (*anchor)[2], *verbarBottom);
  if (!anchorRect) return false;

  std::vector<RECT> questions;
  for (const Json::Value& line : lines) {
    const auto box = BoxOf(line);
    if (!box) return false;
    const auto [x, y, w, h] = *box;
    // Line [100,400,500,30] gives a bottom of 400 + 60 = 460 and a 75-pixel band
    // RECT{100,385,600,460}.
    const std::int64_t bottom = y + 2 * h;
    const std::optional<RECT> band = RectOf(x, bottom - kCardQuestionBandHeight, x + w, bottom);
    // One bad line rejects the whole card. layout is written only after every line has parsed, so
    // a failed parse leaves it unchanged.
    if (!band) return false;
    questions.push_back(*band);
  }
  layout.anchor = *anchorRect;
  layout.questions = std::move(questions);
  return true;
}

int LoadCardLayout(const std::string& templateId, sCardLayout& layout) {
  auto& cache = LayoutCache();
  if (auto found = cache.find(templateId); found != cache.end()) {
    layout = found->second;
    return kCardLayoutFound;
  }
  // A copy, so the release paired with this object stays the one that created it even if the
  // factory is replaced meanwhile.
  const CardRecognizerFactory factory = Factory();
  CVezezeVoraI* object = factory.create();
  if (object == nullptr) return kCardLayoutNoObject;
  // Releases the object through that release function on every return below.
  std::unique_ptr<CVezezeVoraI, std::function<void(CVezezeVoraI*)>> owned(object, factory.release);

  const std::string dbPath = DbPathOverride().empty() ? GetModuleDirectory() + "/mksd.db" : DbPathOverride();
  object->SetDbPath(dbPath.c_str());
  std::string answer;
  // A failed query and an unparsable answer both report missing and cache nothing, so the next
  // call asks the library again.
  if (object->QueryCard(nullptr, templateId.c_str(), &answer) != 0) return kCardLayoutMissing;
  sCardLayout read;
  if (!ParseCardLayout(answer, read)) return kCardLayoutMissing;
  cache.emplace(templateId, read);
  layout = std::move(read);
  return kCardLayoutFound;
}

int LoadUnitTestCardLayout(std::int32_t codeId, sCardLayout& layout) {
  sReferAnswer_DanYuanCeShi answers;
  // On a cache miss the answers are fetched once and cached, so later calls for the same codeId
  // skip the service. A failed fetch returns 0 and leaves layout untouched.
  if (!LookupCachedReferAnswers(codeId, answers)) {
    ZWebApiObj* client = ZWebApiObj::GetInstance();
    if (client == nullptr) return kCardLayoutMissing;
    ReferAnswerRecord fetched;
    const int got = ui::RunBlocking(GetMainFrameWindow(), [&] { return client->GetPaperAnswers(codeId, fetched); });
    // Only a result of exactly 1 counts as a successful fetch.
    if (got != 1) return kCardLayoutMissing;
    answers = std::move(fetched);
    CacheReferAnswers(codeId, answers);
  }
  return LoadCardLayout(answers.strCardTypeId, layout);
}
