// The thirteen operations of the recognition object.
#include "vezezevora/vezezevora_h.h"

#include <sys/stat.h>

#include "vezezevora/card_database.h"
#include "vezezevora/card_template.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/corner_operations.h"
#include "vezezevora/learn_template.h"
#include "vezezevora/recognition_driver.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/result_json.h"

namespace {

// Four (0, 0) points are what the automatic recognition paths pass as corners.
std::vector<cv::Point2f> FourZeroPoints() { return std::vector<cv::Point2f>(4, cv::Point2f(0, 0)); }

bool FolderExists(const std::string& path) {
  struct stat info {};
  // Any path that stat finds counts, whatever its kind.
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

int CVezezeVoraH::QueryCard(const char* image, const char* cardId, std::string* json) {
  // A null card id becomes an empty id for the stored-template lookup.
  const std::string id = cardId ? cardId : "";
  if (!image) {
    // With no image, only the stored template is returned, always with kResultOk; the id is
    // upper-cased first.
    const std::string stored = StoredTemplate(ToUpperAscii(id));
    if (json) *json = MakeResultJson(stored, kResultOk, "", nullptr);
    return kResultOk;
  }
  // Without a card id the result is a plain recognition, with no stored template in its JSON.
  if (!cardId) return RecognizeJson(image, json);
  CardResultRecord record;
  std::string answerCode;
  const int result = RecognizeAuto(image, &record, &answerCode);
  const std::string stored = StoredTemplate(id);
  // The JSON carries both the stored template text and the reading, under the recognition's result
  // code.
  if (json) *json = MakeResultJson(stored, result, answerCode, &record);
  return result;
}

int CVezezeVoraH::RecognizeJson(const char* image, std::string* json) {
  return RecognizeJsonAt(image, FourZeroPoints(), json);
}

int CVezezeVoraH::RecognizeJsonAt(const char* image, std::vector<cv::Point2f> corners, std::string* json) {
  CardResultRecord record;
  std::string answerCode;
  const int result = Recognize(image, corners, &record, &answerCode);
  // An empty template text goes into the JSON here.
  if (json) *json = MakeResultJson("", result, answerCode, &record);
  return result;
}

int CVezezeVoraH::Recognize(const char* image, std::vector<cv::Point2f> corners, CardResultRecord* record,
                            std::string* answerCode) {
  // These placeholders let callers pass null for record or answerCode, while RecognizeCard always
  // gets references.
  CardResultRecord unusedRecord;
  std::string unusedCode;
  // Crops go into workDir_ and are tagged with jobIdText_, both as SetWorkDir last left them.
  return RecognizeCard(image, std::move(corners), CropDestination{workDir_, jobIdText_},
                       record ? *record : unusedRecord, answerCode ? *answerCode : unusedCode);
}

int CVezezeVoraH::RecognizeAuto(const char* image, CardResultRecord* record, std::string* answerCode) {
  return Recognize(image, FourZeroPoints(), record, answerCode);
}

int CVezezeVoraH::SetWorkDir(const char* dir, unsigned jobId) {
  if (dir) {
    // A null dir keeps the previous work folder. A '/' is added when missing, so "out" becomes
    // "out/" and file names can be appended.
    workDir_ = dir;
    if (!workDir_.empty() && workDir_.back() != '/') workDir_ += '/';
  }
  // A jobId of 0 keeps the previous job text.
  if (jobId != 0) jobIdText_ = std::to_string(jobId);
  if (workDir_.empty()) return kResultFailed;
  if (FolderExists(workDir_)) return kResultOk;
  // mkdir makes only the last folder of the path, so a missing parent gives kResultFailed.
  return mkdir(workDir_.c_str(), 0755) == 0 ? kResultOk : kResultFailed;
}

void CVezezeVoraH::SetDbPath(const char* path) { dbPath_ = path ? path : ""; }

int CVezezeVoraH::FindCornersJson(const char* image, std::string* json) {
  std::vector<cv::Point2f> points;
  const int result = FindCorners(image, &points);
  if (json) *json = CornerPointsJson(points);
  return result;
}

int CVezezeVoraH::FindCorners(const char* image, std::vector<cv::Point2f>* points) {
  std::vector<cv::Point2f> unused;
  // The same placeholder pattern: a null points still lets the search run.
  return FindCardCorners(image, points ? *points : unused);
}

int CVezezeVoraH::ShowCorners(const char* image, const std::vector<cv::Point2f>& points) {
  return ShowCardCorners(image, points);
}

int CVezezeVoraH::LearnTemplate(const char* blankImage, std::string* templateJson, bool save) {
  CardTemplate learnt;
  const int result = LearnTemplateFile(*this, blankImage, learnt, save);
  // Also after a failure: the analysis writes the template only on success,
  // so the caller then gets the empty template's JSON.
  if (templateJson) *templateJson = MakeTemplateJson(learnt);
  return result;
}

int CVezezeVoraH::LearnTemplateNoSave(const char* blankImage, std::string* templateJson) {
  return LearnTemplate(blankImage, templateJson, false);
}

int CVezezeVoraH::AnalyzeTemplate(const char* blankImage) {
  CardTemplate discarded;
  // The template is analysed but neither saved nor returned.
  return LearnTemplateFile(*this, blankImage, discarded, false);
}

void CVezezeVoraH::CloseWindows() { CloseInspectionWindows(); }

std::string CVezezeVoraH::StoredTemplate(const std::string& id) {
  std::string stored;
  LoadTemplateJson(GetCardDbPath(dbPath_.c_str()), id, stored);
  // Text that is not a stored template comes back as "", so the JSON then holds an empty template.
  return IsStoredTemplateText(stored) ? stored : std::string();
}
