// The library's whole outward face besides its two exported functions: the
// abstract recognition object the main program drives. The main program
// calls by vtable slot, so the order of the thirteen operations is part of
// the boundary and the destructor comes after them.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core/types.hpp>

#include "vezezevora/card_result_record.h"

class CVezezeVoraI {
 public:
  // Slot 0: the template stored for cardId as result JSON (image null), or
  // a recognition of image with the template of cardId attached.
  virtual int QueryCard(const char* image, const char* cardId, std::string* json) = 0;
  // Slot 1: Recognize with the marks found on the image, as result JSON.
  virtual int RecognizeJson(const char* image, std::string* json) = 0;
  // Slot 2: Recognize with the given corners, as result JSON.
  virtual int RecognizeJsonAt(const char* image, std::vector<cv::Point2f> corners, std::string* json) = 0;
  // Slot 3: reads one card image (a path or an "http://" address). corners:
  // the four marks in any order, or four equal points to have them found.
  virtual int Recognize(const char* image, std::vector<cv::Point2f> corners, CardResultRecord* record,
                        std::string* answerCode) = 0;
  // Slot 4: the folder for answer crops (made when missing) and the job id
  // that begins their names; 0 or -1.
  virtual int SetWorkDir(const char* dir, unsigned jobId) = 0;
  // Slot 5: the template database file; empty means "mksd.db" here.
  virtual void SetDbPath(const char* path) = 0;
  // Slot 6: the four marks of the card as JSON.
  virtual int FindCornersJson(const char* image, std::string* json) = 0;
  // Slot 7: the four marks in the order top-left, top-right, bottom-right,
  // bottom-left.
  virtual int FindCorners(const char* image, std::vector<cv::Point2f>* points) = 0;
  // Slot 8: shows the points on the card for inspection; always 0.
  virtual int ShowCorners(const char* image, const std::vector<cv::Point2f>& points) = 0;
  // Slots 9 to 11: template learning from a blank card.
  virtual int LearnTemplate(const char* blankImage, std::string* templateJson, bool save) = 0;
  virtual int LearnTemplateNoSave(const char* blankImage, std::string* templateJson) = 0;
  virtual int AnalyzeTemplate(const char* blankImage) = 0;
  // Slot 12: closes every inspection window.
  virtual void CloseWindows() = 0;

  virtual ~CVezezeVoraI() = default;
};
