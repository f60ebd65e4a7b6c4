/*
 * Builds unit-test packages and installs recognition factories for tests. WriteCardPackage writes
 * main.json and a userAnswer.json that lists each scan with its corners, zips them with the scans
 * into Res.zip, and can also write the same files unpacked. ScriptedRecognition installs a factory
 * whose objects answer from a map keyed by image file name and count creations, releases and
 * reads. CountedLibraryRecognition wraps the library's factory with the same counting. Both
 * restore the previous factory in their destructors, so their lifetimes must nest.
 */
#include "correct/tests/card_package.h"

#include <json/json.h>

#include <opencv2/imgcodecs.hpp>

#include "correct/work_folders.h"
#include "platform/win/shell_folders.h"
#include "standins/service/packages_store.h"
#include "testing/test_env.h"

namespace cardtest {
namespace {

std::string JsonText(const Json::Value& value) {
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, value);
}

class ScriptedObject : public CVezezeVoraI {
 public:
  ScriptedObject(std::map<std::string, ScriptedRead> script, std::shared_ptr<ScriptCounters> counters)
      : script_(std::move(script)), counters_(std::move(counters)) {}

  // The corners are ignored; only the image's file name chooses the answer.
  int Recognize(const char* image, std::vector<cv::Point2f>, CardResultRecord* record,
                std::string* answerCode) override {
    ++counters_->recognitions;
    std::string name = image;
    // With no slash, npos + 1 wraps to 0 and the whole string is kept.
    name = name.substr(name.find_last_of('/') + 1);
    auto found = script_.find(name);
    // An unscripted image gives 1, and a scripted non-zero result is returned before the record is
    // touched.
    if (found == script_.end()) return 1;
    const ScriptedRead& read = found->second;
    if (read.result != 0) return read.result;
    record->version = read.version;
    // Only versions 1 and 3 carry answers and an answer code; other versions set just the version.
    if (read.version == 1 || read.version == 3) {
      record->answers = read.answers;
      record->answers_7s5 = read.sevenOfFive;
      *answerCode = read.answerCode;
    }
    // Crops are written as 8-bit images filled with 200 into the folder given by SetWorkDir, so
    // SetWorkDir must come first or they land relative to the current directory.
    if (!read.crops.empty()) {
      record->answerfilelist.clear();
      for (const auto& [cropName, size] : read.crops) {
        cv::imwrite(workDir_ + cropName, cv::Mat(size, CV_8UC1, cv::Scalar(200)));
        record->answerfilelist.push_back(cropName);
      }
    }
    return 0;
  }
  int SetWorkDir(const char* dir, unsigned) override {
    // The trailing slash lets crop names be appended directly.
    workDir_ = std::string(dir) + "/";
    return 0;
  }

  // The remaining calls fail with 1 or do nothing, except ShowCorners, which reports 0.
  int QueryCard(const char*, const char*, std::string*) override { return 1; }
  int RecognizeJson(const char*, std::string*) override { return 1; }
  int RecognizeJsonAt(const char*, std::vector<cv::Point2f>, std::string*) override { return 1; }
  void SetDbPath(const char*) override {}
  int FindCornersJson(const char*, std::string*) override { return 1; }
  int FindCorners(const char*, std::vector<cv::Point2f>*) override { return 1; }
  int ShowCorners(const char*, const std::vector<cv::Point2f>&) override { return 0; }
  int LearnTemplate(const char*, std::string*, bool) override { return 1; }
  int LearnTemplateNoSave(const char*, std::string*) override { return 1; }
  int AnalyzeTemplate(const char*) override { return 1; }
  void CloseWindows() override {}

 private:
  std::map<std::string, ScriptedRead> script_;
  std::shared_ptr<ScriptCounters> counters_;
  std::string workDir_;
};

}  // namespace

std::string JpegBytes(int width, int height) {
  std::vector<uchar> bytes;
  // cv::Mat takes rows, then columns, so height comes first here.
  cv::imencode(".jpg", cv::Mat(height, width, CV_8UC1, cv::Scalar(180)), bytes);
  return std::string(bytes.begin(), bytes.end());
}

std::string WriteCardPackage(std::int32_t teacherId, const DoWorkRecord& record, const std::vector<CardScan>& scans,
                             bool unpacked) {
  const std::string folder = GetStudentWorkFolder(teacherId, record);
  // An empty return means the folder could not be found or made.
  if (folder.empty() || !win::MakeFolders(folder)) return {};
  Json::Value head(Json::objectValue);
  head["moduleId"] = record.nModuleId;
  head["workLong"] = 900;
  head["createTime"] = 1700000000;
  head["versionId"] = "v-card";
  head["resourceName"] = record.strResourceName;
  head["jsonVersion"] = "1.0";
  head["userAnswer"] = "userAnswer.json";
  head["refAnswer"] = "";
  Json::Value answers(Json::arrayValue);
  std::vector<standin::PackageFile> files;
  for (const CardScan& scan : scans) {
    Json::Value item(Json::objectValue);
    // content is relative to Res, matching the Res/media entry added for the scan's bytes.
    item["content"] = "media/" + scan.name;
    item["location"] = Json::Value(Json::arrayValue);
    for (const auto& [x, y] : scan.corners) {
      Json::Value point(Json::arrayValue);
      point.append(x);
      point.append(y);
      item["location"].append(point);
    }
    answers.append(item);
    files.emplace_back("Res/media/" + scan.name, scan.bytes);
  }
  files.emplace_back("Res/main.json", JsonText(head));
  files.emplace_back("Res/userAnswer.json", JsonText(answers));
  // A failed zip returns empty, even though the folder already exists.
  if (!standin::WriteZipArchive(folder + "/Res.zip", files)) return {};
  if (unpacked) {
    win::MakeFolders(folder + "/Res/media");
    // The unpacked copies come from the same list as the zip, so each path under the folder
    // matches a zip entry.
    for (const auto& [name, bytes] : files) testenv::WriteFile(folder + "/" + name, bytes);
  }
  return folder;
}

ScriptedRecognition::ScriptedRecognition(std::map<std::string, ScriptedRead> script, bool noObject) {
  // The counters are shared with the lambdas, so they outlive this object for as long as any copy
  // of the factory lives.
  std::shared_ptr<ScriptCounters> counters = counters_;
  CardRecognizerFactory factory;
  factory.create = [script = std::move(script), counters, noObject]() -> CVezezeVoraI* {
    // With noObject, create returns null and nothing is counted, for cases where no recognition
    // object can be made.
    if (noObject) return nullptr;
    ++counters->created;
    // Each object gets its own copy of the script.
    return new ScriptedObject(script, counters);
  };
  factory.release = [counters](CVezezeVoraI* object) {
    ++counters->released;
    delete object;
  };
  // The factory that was installed before is kept so the destructor can put it back.
  previous_ = SetCardRecognizerFactory(std::move(factory));
}

ScriptedRecognition::~ScriptedRecognition() { SetCardRecognizerFactory(std::move(previous_)); }

CountedLibraryRecognition::CountedLibraryRecognition() {
  std::shared_ptr<ScriptCounters> counters = counters_;
  const CardRecognizerFactory library = MarksightLibraryFactory();
  CardRecognizerFactory factory;
  factory.create = [counters, library]() -> CVezezeVoraI* {
    CVezezeVoraI* object = library.create();
    // Creations are counted only when the library actually returns an object; every release is
    // counted.
    if (object) ++counters->created;
    return object;
  };
  factory.release = [counters, library](CVezezeVoraI* object) {
    ++counters->released;
    library.release(object);
  };
  previous_ = SetCardRecognizerFactory(std::move(factory));
}

CountedLibraryRecognition::~CountedLibraryRecognition() { SetCardRecognizerFactory(std::move(previous_)); }

}  // namespace cardtest
