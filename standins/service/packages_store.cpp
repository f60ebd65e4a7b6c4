// Homework packages of the stand-in; see packages_store.h.
#include "standins/service/packages_store.h"

#include <gsf/gsf-outfile-zip.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-outfile.h>
#include <json/json.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "standins/service/demo_media.h"
#include "standins/service/unit_test_cards.h"
#include "vezezevora/tests/cardgen/card_generator.h"

namespace standin {
namespace {

// main.json points to these names. Every package has the answer file, and only packages with
// references have the reference file.
constexpr char kAnswerFile[] = "userAnswer.json";
constexpr char kRefFile[] = "refAnswer.json";
// Each package outside the unit-test route holds this many items.
constexpr int kItemsPerPackage = 3;
constexpr int kAnswerTypeAudio = 2;
// FindPackageSource gives unit-test hand-ins this module number, and PackageFiles routes it to
// UnitTestFiles.
constexpr int kPackageUnitTestModule = 5;

// Writes one-line JSON, with UTF-8 left as is rather than escaped.
std::string JsonText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

// Version "v9" with item 0 gives "v9-1".
std::string ItemVersion(const PackageSource& source, int item) {
  return source.versionId + "-" + std::to_string(item + 1);
}

// The scores of the items add up to the submission's score.
double ItemScore(const PackageSource& source, int item) {
  // The first items get the score divided by three and rounded down, and the last gets the rest: a
  // score of 100 gives 33, 33 and 34.
  double share = std::floor(source.actualScore / kItemsPerPackage);
  return item == kItemsPerPackage - 1 ? source.actualScore - share * (kItemsPerPackage - 1) : share;
}

// createTime is the stored seconds times 1000, in milliseconds. refAnswer names the reference file
// only when withRef is set and is empty otherwise.
Json::Value MainJson(const PackageSource& source, bool withRef) {
  Json::Value head(Json::objectValue);
  head["moduleId"] = Json::Int64(source.moduleId);
  head["workLong"] = Json::Int64(source.workLong);
  head["createTime"] = Json::Int64(source.submitDate * 1000);
  head["workId"] = source.workId;
  head["packageId"] = source.packageId;
  head["cId"] = source.cId;
  head["versionId"] = source.versionId;
  head["resourceName"] = source.resourceName;
  head["parentVersionId"] = source.parentVersionId;
  head["resourceType"] = source.resourceType;
  head["jsonVersion"] = "1.0";
  head["userAnswer"] = kAnswerFile;
  head["refAnswer"] = withRef ? kRefFile : "";
  return head;
}

// The card image's entry of a unit test's answer file: its name and the
// corner-mark centres the scanning app found.
Json::Value CardItem(const std::string& image, const cardgen::GeneratedCard& card) {
  // Each corner coordinate is rounded to one decimal: 123.456 becomes 123.5.
  Json::Value item(Json::objectValue);
  item["content"] = image;
  item["location"] = Json::Value(Json::arrayValue);
  for (const cv::Point2d& corner : card.truth.corners) {
    Json::Value point(Json::arrayValue);
    point.append(std::round(corner.x * 10) / 10);
    point.append(std::round(corner.y * 10) / 10);
    item["location"].append(point);
  }
  return item;
}

// A unit test hands in both sides of the scanned answer card (unit_test_cards.h).
std::vector<PackageFile> UnitTestFiles(const PackageSource& source) {
  // If either side fails to generate, the result is no files, which SubmissionPackagePath reports
  // as no package for the module.
  std::string error;
  std::optional<cardgen::GeneratedCard> sideA =
      cardgen::GenerateCard(SideARequest(source.userId, source.cardFault), &error);
  const cardgen::CardRequest sideBRequest = SideBRequest(source.userId);
  std::optional<cardgen::GeneratedCard> sideB = cardgen::GenerateCard(sideBRequest, &error);
  if (!sideA || !sideB) return {};
  // The blank page keeps side B's image size and request seed and replaces only its bytes, so side
  // B's corners stay in the answer file.
  if (source.cardFault.defect == CardDefect::kUnreadableSideB) {
    // The sheet went through the scanner face down: a blank page where side
    // B should be, its corners where the app marked them.
    const std::string blank = BlankScanJpeg(sideB->truth.imageWidth, sideB->truth.imageHeight, sideBRequest.seed);
    if (blank.empty()) return {};
    sideB->bytes.assign(blank.begin(), blank.end());
  }
  std::vector<std::pair<std::string, const cardgen::GeneratedCard*>> sides{{"media/card1.jpg", &*sideA},
                                                                            {"media/card2.jpg", &*sideB}};
  // When the card's truth puts side B first, the two images swap under the same names, so
  // card1.jpg then holds side B.
  if (CardTruthOf(source.userId, source.cardFault).sideBFirst) {
    sides[0].second = &*sideB;
    sides[1].second = &*sideA;
  }
  Json::Value answers(Json::arrayValue);
  std::vector<PackageFile> files;
  // The order is main.json without a reference, then the answer file listing both images in name
  // order, then the two JPEG images.
  files.emplace_back("main.json", JsonText(MainJson(source, false)));
  for (const auto& [image, card] : sides) answers.append(CardItem(image, *card));
  files.emplace_back(kAnswerFile, JsonText(answers));
  for (const auto& [image, card] : sides) files.emplace_back(image, std::string(card->bytes.begin(), card->bytes.end()));
  return files;
}

// The reference recording of an item: on the download host, the second
// under a name without a dot; a video's third at the outside video service.
// A shared version ("0") keeps its media with its paper, under the version
// it shares.
std::string RefMediaUrl(const PackageSource& source, int item) {
  // Version "v9" with item 1 gives "refv9-2" without an extension, and item 0 gives "refv9-1.wav".
  const std::string name = ItemVersion(source, item);
  const std::string& mediaVersion = source.versionId == "0" ? source.parentVersionId : source.versionId;
  if (item == 1) return demo::MediaUrl(mediaVersion, "ref" + name);
  if (item == 2 && source.moduleId == 123) return demo::OutsideVideoUrl(name);
  return demo::MediaUrl(mediaVersion, "ref" + name + ".wav");
}

// Word texts that the answer files cycle through by item and word number.
const char* const kWords[] = {"hello", "family", "colour", "morning", "teacher", "friend"};

}  // namespace

std::vector<PackageFile> PackageFiles(const PackageSource& source) {
  // Module 5 takes the card route. The switch below handles modules 10, 15, 124 and 123, and any
  // other module gives no files.
  if (source.moduleId == kPackageUnitTestModule) return UnitTestFiles(source);
  std::vector<PackageFile> files;
  Json::Value answers(Json::arrayValue);
  Json::Value refs(Json::arrayValue);
  // Follow-reading (module 10) has no reference file and no reference URLs.
  bool withRef = source.moduleId != 10;
  for (int i = 0; i < kItemsPerPackage; ++i) {
    Json::Value item(Json::objectValue);
    item["versionId"] = ItemVersion(source, i);
    Json::Value ref(Json::objectValue);
    ref["versionId"] = ItemVersion(source, i);
    // Reference scores are fixed at 100 divided by three and rounded down, 33 per item, whatever
    // the submission scored.
    ref["score"] = std::floor(100.0 / kItemsPerPackage);
    if (withRef) ref["file_url"] = RefMediaUrl(source, i);
    switch (source.moduleId) {
      case 10: {  // follow-reading: words read aloud, recordings under "media"
        item["score"] = ItemScore(source, i);
        item["assess"] = 1 + i % 3;
        // Each item has two recordings. The word index is (item*2+word) mod 6, so item 2's second
        // word uses index 5, and that index is also the recording's tone number.
        for (int w = 0; w < 2; ++w) {
          std::string audio = "media/" + ItemVersion(source, i) + "-" + std::to_string(w + 1) + ".wav";
          Json::Value word(Json::objectValue);
          word["word"] = kWords[(i * 2 + w) % 6];
          word["audioUrl"] = audio;
          word["readTimes"] = 1 + w;
          word["audioDuration"] = 200;
          item["answers"].append(word);
          files.emplace_back(audio, demo::ToneWav(i * 2 + w));
        }
        break;
      }
      case 15:    // listening-speaking: a spoken answer and a written one
      case 124: {  // online answer: the same, with each answer scored
        item["score"] = ItemScore(source, i);
        item["assess"] = 1 + i % 3;
        std::string audio = "media/" + ItemVersion(source, i) + ".wav";
        Json::Value spoken(Json::objectValue);
        spoken["answerType"] = kAnswerTypeAudio;
        spoken["content"] = audio;
        Json::Value written(Json::objectValue);
        written["answerType"] = 1;
        written["content"] = kWords[i % 6];
        if (source.moduleId == 124) {
          // Online answers split the item score equally between the spoken and the written answer,
          // and each answer copies the item's assess value.
          spoken["assess"] = item["assess"];
          spoken["score"] = ItemScore(source, i) / 2;
          written["assess"] = item["assess"];
          written["score"] = ItemScore(source, i) / 2;
        }
        item["answers"].append(spoken);
        item["answers"].append(written);
        files.emplace_back(audio, demo::ToneWav(i));
        Json::Value refAnswer(Json::objectValue);
        refAnswer["answerType"] = 1;
        refAnswer["content"] = kWords[i % 6];
        ref["answers"].append(refAnswer);
        break;
      }
      case 123: {  // video explanation: how often each part was watched
        item["masteredStatus"] = i % 2;
        item["learnCount"] = 1 + i;
        // Item i gets i+1 watch records, with counts 1 to i+1 and types alternating 0 and 1.
        for (int t = 0; t <= i; ++t) {
          Json::Value record(Json::objectValue);
          record["count"] = 1 + t;
          record["type"] = t % 2;
          item["learnRecods"].append(record);
        }
        break;
      }
      default:
        // The module never changes inside the loop, so any other module returns on the first item
        // before anything is added.
        return {};
    }
    answers.append(item);
    refs.append(ref);
  }
  // The inserts are placed so the order ends as main.json, the answer file, the reference file
  // when there is one, and then the recordings in item order.
  files.insert(files.begin(), {kAnswerFile, JsonText(answers)});
  if (withRef) files.insert(files.begin() + 1, {kRefFile, JsonText(refs)});
  files.insert(files.begin(), {"main.json", JsonText(MainJson(source, withRef))});
  return files;
}

bool WriteZipArchive(const std::string& path, const std::vector<PackageFile>& files) {
  // The archive is written under a temporary name, made unique by the process id and the file
  // list's address. It is renamed onto path only after every entry and the archive have closed. On
  // any failure the temporary file is removed, so path is only ever replaced by a finished
  // archive.
  std::string temp = path + ".part" + std::to_string(getpid()) + "-" +
                     std::to_string(reinterpret_cast<std::uintptr_t>(&files));
  GError* error = nullptr;
  GsfOutput* sink = gsf_output_stdio_new(temp.c_str(), &error);
  if (!sink) {
    if (error) g_error_free(error);
    return false;
  }
  GsfOutfile* zip = gsf_outfile_zip_new(sink, &error);
  g_object_unref(sink);
  if (!zip) {
    if (error) g_error_free(error);
    std::remove(temp.c_str());
    return false;
  }
  bool ok = true;
  // Each distinct text before a name's last slash gets one folder entry. It is made on first use
  // and closed after all files but before the archive itself.
  std::map<std::string, GsfOutfile*> folders;
  for (const auto& [name, bytes] : files) {
    GsfOutfile* parent = zip;
    std::string leaf = name;
    if (std::size_t slash = name.rfind('/'); slash != std::string::npos) {
      std::string folder = name.substr(0, slash);
      GsfOutfile*& made = folders[folder];
      if (!made) made = GSF_OUTFILE(gsf_outfile_new_child(zip, folder.c_str(), TRUE));
      parent = made;
      leaf = name.substr(slash + 1);
    }
    GsfOutput* child = parent ? gsf_outfile_new_child(parent, leaf.c_str(), FALSE) : nullptr;
    if (!child) {
      ok = false;
      break;
    }
    // Each file is written and closed at once. The first failure stops the loop, but the folders
    // and the archive are still closed and released below.
    ok = gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data())) &&
         gsf_output_close(child);
    g_object_unref(child);
    if (!ok) break;
  }
  for (auto& [folder, outfile] : folders) {
    if (!outfile) continue;
    ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
    g_object_unref(outfile);
  }
  ok = gsf_output_close(GSF_OUTPUT(zip)) && ok;
  g_object_unref(zip);
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}

std::string DataFolderOf(StandinStore& store) {
  std::optional<SqlRow> row = store.QueryOne("SELECT file FROM pragma_database_list WHERE name = 'main'");
  if (!row) return {};
  return std::filesystem::path(row->Text(0)).parent_path().string();
}

namespace {

// The content item of published homework the submission answers.
bool FillFromHomework(const SqlRow& row, PackageSource& source) {
  // Reads the homework query's columns in order: work id, user, content index, submit date, work
  // long, score and batch contents. The index must point at an object in the contents array,
  // otherwise the result is false.
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string text = row.Text(6);
  Json::Value contents;
  std::int64_t index = row.Int(2);
  if (!reader->parse(text.data(), text.data() + text.size(), &contents, nullptr) || !contents.isArray() ||
      index < 0 || index >= static_cast<std::int64_t>(contents.size()) ||
      !contents[static_cast<Json::ArrayIndex>(index)].isObject()) {
    return false;
  }
  const Json::Value& content = contents[static_cast<Json::ArrayIndex>(index)];
  auto textOf = [&content](const char* key) {
    return content[key].isString() ? content[key].asString() : std::string();
  };
  source.workId = row.Text(0);
  source.userId = row.Int(1);
  source.submitDate = row.Int(3);
  source.workLong = row.Int(4);
  source.actualScore = row.Double(5);
  // A content without an integer moduleId gets module 0, for which PackageFiles makes nothing.
  source.moduleId = content["moduleId"].isIntegral() ? content["moduleId"].asInt64() : 0;
  source.packageId = textOf("packageId");
  source.cId = textOf("cId");
  source.versionId = textOf("versionId");
  source.resourceName = textOf("resourceName");
  source.parentVersionId = textOf("parentVersionId");
  source.resourceType = textOf("resourceType");
  return true;
}

// Self-study work and unit tests name a chapter resource: columns from 0 on
// are user_id, submit_date, work_long, actual_score, package id, c id,
// module id, version_id, resource_name, parent_version_id, resource_type.
void FillFromResource(const SqlRow& row, PackageSource& source) {
  source.userId = row.Int(0);
  source.submitDate = row.Int(1);
  source.workLong = row.Int(2);
  source.actualScore = row.Double(3);
  source.packageId = row.Text(4);
  source.cId = row.Text(5);
  source.moduleId = row.Int(6);
  source.versionId = row.Text(7);
  source.resourceName = row.Text(8);
  source.parentVersionId = row.Text(9);
  source.resourceType = row.Text(10);
}

}  // namespace

// Tries homework submissions, then self-study submissions, then unit-test submissions, and returns
// the first match. A homework row whose contents cannot be read gives nothing, without trying the
// others.
std::optional<PackageSource> FindPackageSource(StandinStore& store, const std::string& doWorkId) {
  PackageSource source;
  source.doWorkId = doWorkId;
  if (std::optional<SqlRow> row = store.QueryOne(
          "SELECT s.work_id, s.user_id, s.content_index, s.submit_date, s.work_long, s.actual_score, b.contents"
          " FROM homework_submissions s JOIN homework_works w ON w.work_id = s.work_id"
          " JOIN homework_batches b ON b.batch_id = w.batch_id WHERE s.do_work_id = ?",
          {doWorkId})) {
    if (!FillFromHomework(*row, source)) return std::nullopt;
    return source;
  }
  if (std::optional<SqlRow> row = store.QueryOne(
          "SELECT s.user_id, s.submit_date, s.work_long, s.actual_score, CAST(s.package_id AS TEXT), s.c_id,"
          " m.module_id, r.version_id, r.resource_name, r.parent_version_id, r.resource_type"
          " FROM self_learn_submissions s JOIN chapter_resources r ON r.resource_id = s.resource_id"
          " JOIN chapter_modules m ON m.package_catalogue_id = r.package_catalogue_id WHERE s.do_work_id = ?",
          {doWorkId})) {
    FillFromResource(*row, source);
    return source;
  }
  if (std::optional<SqlRow> row = store.QueryOne(
          "SELECT s.user_id, s.submit_date, s.work_long, s.actual_score, '', CAST(s.code_id AS TEXT),"
          " 5, r.version_id, r.resource_name, r.parent_version_id, r.resource_type, s.class_id,"
          " COALESCE(d.defect, ''), COALESCE(d.student_id, 0)"
          " FROM unit_test_submissions s JOIN unit_tests t ON t.code_id = s.code_id AND t.class_id = s.class_id"
          " JOIN chapter_resources r ON r.resource_id = t.resource_id"
          " LEFT JOIN card_defects d ON d.do_work_id = s.do_work_id WHERE s.do_work_id = ?",
          {doWorkId})) {
    // The unit-test query returns the same first eleven columns as the self-study one, with module
    // 5 as a literal, and then the class id, the defect name and the student in columns 11 to 13.
    // A missing defect row gives an empty name and 0.
    FillFromResource(*row, source);
    source.moduleId = kPackageUnitTestModule;
    source.classId = row->Int(11);
    // A name this build does not know leaves the card as it is.
    source.cardFault.defect = CardDefectByName(row->Text(12)).value_or(CardDefect::kNone);
    source.cardFault.studentId = row->Int(13);
    return source;
  }
  return std::nullopt;
}

namespace {

// One package is made at a time: libgsf registers its types on first use
// without a lock, and the first requests of a pass arrive together. A
// package is dropped under the same lock, never while it is being made.
std::mutex& PackageMakingLock() {
  static std::mutex lock;
  return lock;
}

// The id becomes a folder name: only what our ids are made of.
bool IsPlainId(const std::string& doWorkId) {
  // The id must be non-empty, at most 64 characters, and made only of '-', digits and lowercase
  // letters, so no slash or dot can lead the folder out of packages.
  bool plain = !doWorkId.empty() && doWorkId.size() <= 64;
  for (char c : doWorkId) {
    plain = plain && (c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'));
  }
  return plain;
}

// Each hand-in's Res.zip lives under packages/<id> in the data folder and is served again from
// there.
std::string PackageFolder(const std::string& dataFolder, const std::string& doWorkId) {
  return dataFolder + "/packages/" + doWorkId;
}

constexpr std::int64_t kLargestStudentNumber = 999999999;

}  // namespace

bool SetCardFault(StandinStore& store, const std::string& dataFolder, const std::string& doWorkId,
                  const CardFault& fault, std::string* error) {
  // Only an existing unit-test hand-in can carry a card fault.
  std::optional<PackageSource> source = IsPlainId(doWorkId) ? FindPackageSource(store, doWorkId) : std::nullopt;
  if (!source || source->moduleId != kPackageUnitTestModule) {
    *error = "no unit-test hand-in " + doWorkId;
    return false;
  }
  // A non-member fault needs a student number of one to nine digits that does not belong to the
  // hand-in's class.
  if (fault.defect == CardDefect::kNonMember) {
    if (fault.studentId <= 0 || fault.studentId > kLargestStudentNumber) {
      *error = "a student number has one to nine digits";
      return false;
    }
    if (store.QueryOne("SELECT 1 FROM class_members WHERE class_id = ? AND user_id = ?",
                       {source->classId, fault.studentId})) {
      *error = "student " + std::to_string(fault.studentId) + " is a member of class " +
               std::to_string(source->classId);
      return false;
    }
  }
  std::lock_guard<std::mutex> making(PackageMakingLock());
  // A fault of none deletes the row. Any other fault writes or replaces it, keeping the student
  // number only for a non-member fault and 0 otherwise.
  const bool stored =
      fault.defect == CardDefect::kNone
          ? store.Execute("DELETE FROM card_defects WHERE do_work_id = ?", {doWorkId})
          : store.Execute("INSERT OR REPLACE INTO card_defects VALUES (?,?,?)",
                          {doWorkId, std::string(CardDefectName(fault.defect)),
                           fault.defect == CardDefect::kNonMember ? fault.studentId : std::int64_t{0}});
  if (!stored) {
    *error = "cannot store the defect";
    return false;
  }
  std::error_code fsError;
  // Removing the cached package makes the next request rebuild it with the new fault. A package
  // that does not exist yet is not an error here.
  std::filesystem::remove(PackageFolder(dataFolder, doWorkId) + "/Res.zip", fsError);
  if (fsError) {
    *error = "cannot drop the package made before: " + fsError.message();
    return false;
  }
  return true;
}

std::optional<std::string> SubmissionPackagePath(StandinStore& store, const std::string& dataFolder,
                                                 const std::string& doWorkId, std::string* error) {
  // The source is read under the lock too, so a defect set meanwhile is
  // either in the package or drops it.
  std::lock_guard<std::mutex> making(PackageMakingLock());
  std::optional<PackageSource> source = IsPlainId(doWorkId) ? FindPackageSource(store, doWorkId) : std::nullopt;
  if (!source) {
    *error = "no such submission";
    return std::nullopt;
  }
  std::string folder = PackageFolder(dataFolder, doWorkId);
  std::string path = folder + "/Res.zip";
  std::error_code fsError;
  // A package made earlier is served as it is; it changes only when SetCardFault removes it.
  if (std::filesystem::is_regular_file(path, fsError)) return path;
  std::vector<PackageFile> files = PackageFiles(*source);
  if (files.empty()) {
    *error = "no package for module " + std::to_string(source->moduleId);
    return std::nullopt;
  }
  // Packages keep their files under one top folder, which the teacher's
  // program renames to "Res" when it unpacks them.
  for (PackageFile& file : files) file.first = doWorkId + "/" + file.first;
  // A folder that could not be made shows up as the write failure below.
  std::filesystem::create_directories(folder, fsError);
  if (!WriteZipArchive(path, files)) {
    *error = "cannot write " + path;
    return std::nullopt;
  }
  return path;
}

}  // namespace standin
