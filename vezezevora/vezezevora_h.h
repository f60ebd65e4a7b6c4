// The recognition object behind CVezezeVoraI. Its only state is the work
// folder, the job id text and the database path; every operation builds and
// releases its own images, records and connections.
#pragma once

#include <string>
#include <vector>

#include "vezezevora/vezezevora_i.h"

class CVezezeVoraH : public CVezezeVoraI {
 public:
  int QueryCard(const char* image, const char* cardId, std::string* json) override;
  int RecognizeJson(const char* image, std::string* json) override;
  int RecognizeJsonAt(const char* image, std::vector<cv::Point2f> corners, std::string* json) override;
  int Recognize(const char* image, std::vector<cv::Point2f> corners, CardResultRecord* record,
                std::string* answerCode) override;
  int SetWorkDir(const char* dir, unsigned jobId) override;
  void SetDbPath(const char* path) override;
  int FindCornersJson(const char* image, std::string* json) override;
  int FindCorners(const char* image, std::vector<cv::Point2f>* points) override;
  int ShowCorners(const char* image, const std::vector<cv::Point2f>& points) override;
  int LearnTemplate(const char* blankImage, std::string* templateJson, bool save) override;
  int LearnTemplateNoSave(const char* blankImage, std::string* templateJson) override;
  int AnalyzeTemplate(const char* blankImage) override;
  void CloseWindows() override;

  const std::string& workDir() const { return workDir_; }
  const std::string& jobIdText() const { return jobIdText_; }
  const std::string& dbPath() const { return dbPath_; }

 private:
  // Recognize with four (0, 0) points: the marks are found on the image.
  int RecognizeAuto(const char* image, CardResultRecord* record, std::string* answerCode);
  // The stored template text of id, or empty when there is none or it is
  // not JSON that a result can carry.
  std::string StoredTemplate(const std::string& id);

  std::string workDir_;    // empty, or ending in '/'
  std::string jobIdText_;  // decimal text of the last non-zero job id
  std::string dbPath_;     // empty: "mksd.db" in the current directory
};
