// Unit-test submissions made by the answer-card correction's tests: the
// student work folder W with Res/main.json, Res/userAnswer.json, the scans
// under Res/media and the same files as W/Res.zip, as a downloaded package
// leaves them; and a scripted recognition object for the cases the card
// library cannot produce.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "records/do_work_record.h"
#include "correct/unit_test_correct.h"

namespace cardtest {

struct CardScan {
  std::string name;   // under Res/media
  std::string bytes;  // the image file
  std::vector<std::pair<double, double>> corners;
};

// Writes the package of record into its student work folder and returns
// that folder (Res unpacked beside Res.zip unless unpacked is false).
std::string WriteCardPackage(std::int32_t teacherId, const DoWorkRecord& record, const std::vector<CardScan>& scans,
                             bool unpacked = true);

// A grey JPEG of the size, as scans and crops are stored.
std::string JpegBytes(int width, int height);

// What the scripted object answers for one image (by its file name).
struct ScriptedRead {
  int result = 0;
  int version = 0;
  std::map<int, std::map<int, int>> answers;
  std::map<int, std::map<int, int>> sevenOfFive;
  std::string answerCode;  // given back when the read is a version 1 or 3 success
  // Crops written into the work folder under these names, of these sizes.
  std::vector<std::pair<std::string, cv::Size>> crops;
};

struct ScriptCounters {
  std::atomic<int> created{0};
  std::atomic<int> released{0};
  std::atomic<int> recognitions{0};
};

// Installs a factory whose objects follow script; restores the previous
// factory when it goes.
class ScriptedRecognition {
 public:
  explicit ScriptedRecognition(std::map<std::string, ScriptedRead> script, bool noObject = false);
  ~ScriptedRecognition();
  ScriptedRecognition(const ScriptedRecognition&) = delete;
  ScriptedRecognition& operator=(const ScriptedRecognition&) = delete;

  const ScriptCounters& counters() const { return *counters_; }

 private:
  std::shared_ptr<ScriptCounters> counters_ = std::make_shared<ScriptCounters>();
  CardRecognizerFactory previous_;
};

// The library's own objects, counted.
class CountedLibraryRecognition {
 public:
  CountedLibraryRecognition();
  ~CountedLibraryRecognition();
  CountedLibraryRecognition(const CountedLibraryRecognition&) = delete;
  CountedLibraryRecognition& operator=(const CountedLibraryRecognition&) = delete;

  int created() const { return counters_->created.load(); }
  int released() const { return counters_->released.load(); }

 private:
  std::shared_ptr<ScriptCounters> counters_ = std::make_shared<ScriptCounters>();
  CardRecognizerFactory previous_;
};

}  // namespace cardtest
