// Loading the unpacked homework package of a submission, and unpacking it.
//
// Sections: reading the package's files; names taken from them; the head;
// the answer files of each work type; the loaders; unpacking.
//
// A package comes from the service and is checked like any outside input: a
// file that does not parse, a value of the wrong kind or a name that leaves
// the Res folder fails the load, and a failed load changes nothing in the
// record it was loading into.
#include "correct/work_package.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include <json/reader.h>

#include "records/record_json.h"
#include "platform/win/codepage.h"
#include "platform/win/shell_folders.h"
#include "shell/helpers_path.h"
#include "shell/json_document.h"
#include "shell/log_file.h"
#include "shell/unzip.h"

using correct_json::Reader;

namespace {

// --- reading the package's files ---------------------------------------------

// Package files are small JSON texts; a file beyond this is not one.
constexpr std::uintmax_t kMaxPackageFileSize = 64u << 20;

const std::string kNoWorkRoot;

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadPackageFile(const std::string& path) {
  if (!IsRegularFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[16384];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxPackageFileSize) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The whole file as JSON, after a UTF-8 byte-order mark; nullopt when it
// cannot be read or does not parse to its end.
std::optional<Json::Value> ReadJsonFile(const std::string& path) {
  std::optional<std::string> bytes = ReadPackageFile(path);
  if (!bytes) return std::nullopt;
  std::string_view text = win::SkipUtf8Bom(*bytes);
  // The correcting program ends the answer files it rewrites with NULs.
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return ParseJsonDocument(text);
}

// --- names taken from the package ----------------------------------------------

// A name inside the Res folder with '/' between its parts ('\' is taken as a
// separator too: packages are made on Windows). nullopt for an absolute name,
// a drive, a ".." part or a NUL: such a name could reach outside the folder.
std::optional<std::string> InsideName(const std::string& name) {
  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  if (relative.find('\0') != std::string::npos || relative.starts_with('/')) return std::nullopt;
  if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;
  for (std::size_t start = 0; start <= relative.size();) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (std::string_view(relative).substr(start, end - start) == "..") return std::nullopt;
    start = end + 1;
  }
  return relative;
}

// resDir + "/" + name for a name inside it; an empty name stays empty.
std::optional<std::string> PathInside(const std::string& resDir, const std::string& name) {
  if (name.empty()) return std::string();
  std::optional<std::string> relative = InsideName(name);
  if (!relative) return std::nullopt;
  return resDir + "/" + *relative;
}

// The elements of the root array, each an object; nullptr otherwise.
const Json::Value* ObjectArray(const std::optional<Json::Value>& root) {
  if (!root || !root->isArray()) return nullptr;
  for (const Json::Value& element : *root)
    if (!element.isObject()) return nullptr;
  return &*root;
}

// --- the head ----------------------------------------------------------------

// A whole number kept as its low 32 bits, as the service's 64-bit time
// stamps are; a fraction is cut towards zero.
std::int32_t LowBits(Reader& fields, const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  if (value.isNull()) return 0;
  if (value.isBool()) return value.asBool() ? 1 : 0;
  std::uint64_t bits = 0;
  if (value.isUInt64()) {
    bits = value.asUInt64();
  } else if (value.isInt64()) {
    bits = static_cast<std::uint64_t>(value.asInt64());
  } else if (value.isDouble() && std::isfinite(value.asDouble()) && std::fabs(value.asDouble()) < 9.2e18) {
    bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value.asDouble()));
  } else {
    fields.Fail();
    return 0;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

// The leading decimal number of a text, as the service's class ids are; 0
// when there is none or it does not fit.
std::int32_t DecimalValue(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  if (text[start] == '+') ++start;
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? value : 0;
}

// --- the answer files of each work type ----------------------------------------

// The marks an online answer carries beside its text.
void ReadAnswerMarks(Reader&, AnswerTextItem&) {}
void ReadAnswerMarks(Reader& answer, OnlineAnswerTextItem& text) {
  text.nAssess = answer.Int("assess");
  text.nScore = answer.Float("score");
}

template <typename Answer>
void ReadAnswers(Reader& fields, AnswerContentItem<Answer>& item) {
  if (const Json::Value* answers = fields.Array("answers")) {
    for (const Json::Value& entry : *answers) {
      Reader answer(entry, kNoWorkRoot);
      Answer text;
      text.strScontent = answer.Text("content");
      text.nAnswerType = answer.Int("answerType");
      ReadAnswerMarks(answer, text);
      if (!answer.ok() || !entry.isObject()) fields.Fail();
      item.vtAnswersItem.push_back(std::move(text));
    }
  }
}

// Listening-speaking and online answers: fActualScore is the sum of every
// element's score, a dropped duplicate's included.
template <typename Answer>
int ParseScoredAnswers(const std::string& path, ContentItemScore<AnswerContentItem<Answer>>& scores) {
  const std::optional<Json::Value> root = ReadJsonFile(path);
  const Json::Value* elements = ObjectArray(root);
  if (!elements) return 0;
  ContentItemScore<AnswerContentItem<Answer>> read = scores;
  read.fActualScore = 0.0f;
  for (const Json::Value& element : *elements) {
    Reader fields(element, kNoWorkRoot);
    AnswerContentItem<Answer> item;
    item.strVersionID = fields.Text("versionId");
    item.nScore = fields.Float("score");
    item.nAssess = fields.Int("assess");
    ReadAnswers(fields, item);
    if (!fields.ok()) return 0;
    read.fActualScore += item.nScore;
    std::string key = item.strVersionID;
    read.mapContentItem.try_emplace(std::move(key), std::move(item));  // the first one stays
  }
  scores = std::move(read);
  return 1;
}

// --- the loaders -----------------------------------------------------------------

// The head and paths every loader fills: nullopt when the package does not
// give them.
struct PackageFiles {
  WorkContentHead head;
  std::string mainJsonFile;
  std::string userAnswersJsonFile;
  std::string refAnswerJsonFile;  // empty when the package names none
};

std::optional<PackageFiles> ReadPackageFiles(const std::string& resDir) {
  if (!IsFolder(resDir)) return std::nullopt;
  PackageFiles files;
  files.mainJsonFile = resDir + "/main.json";
  if (!ParseMainJson(files.mainJsonFile, files.head)) return std::nullopt;
  std::optional<std::string> answers = PathInside(resDir, files.head.strUserAnswer);
  std::optional<std::string> reference = PathInside(resDir, files.head.strRefAnswer);
  if (!answers || !reference) return std::nullopt;  // ParseMainJson has refused them already
  files.userAnswersJsonFile = *answers;
  files.refAnswerJsonFile = *reference;
  return files;
}

// The copy of the reference file taken at the first load; the reference
// file may later be rewritten with the teacher's media, the copy never is.
void KeepReferenceBackup(const std::string& resDir, const std::string& refFile) {
  if (refFile.empty()) return;
  const std::string backup = resDir + "/BackupOfRefAnswer.json";
  struct stat st;
  if (lstat(backup.c_str(), &st) == 0) return;
  std::optional<std::string> bytes = ReadPackageFile(refFile);
  if (!bytes) return;
  win::WriteFileAtomically(backup, *bytes, 0644);
}

template <typename Content, typename Parse>
int LoadContent(Content& content, const std::string& resDir, Parse parse) {
  std::optional<PackageFiles> files = ReadPackageFiles(resDir);
  if (!files) return 0;
  Content read = content;
  read.head = files->head;
  read.strMediaDir = resDir;
  read.strMainJsonFile = files->mainJsonFile;
  read.strUserAnswersJsonFile = files->userAnswersJsonFile;
  read.strRefAnswerJsonFile = files->refAnswerJsonFile;
  read.scores.nCodeID = DecimalValue(read.head.strCID);
  if (!parse(read.strUserAnswersJsonFile, read.scores)) return 0;
  content = std::move(read);
  return 1;
}

// --- unpacking -----------------------------------------------------------------------

constexpr const char* kUnpackPrefix = ".unpack-";

// A new empty folder inside workFolder; empty on failure.
std::string MakeFreshFolder(const std::string& workFolder) {
  std::string name = workFolder + "/" + kUnpackPrefix + "XXXXXX";
  if (!mkdtemp(name.data())) return {};
  return name;
}

void RemoveTree(const std::string& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);  // links are removed, never followed
}

// Folders an interrupted unpacking left behind.
void RemoveLeftovers(const std::string& workFolder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(workFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kUnpackPrefix)) RemoveTree(entry.path().string());
  }
}

// Renames without replacing anything: a rename over an empty folder would
// otherwise succeed.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// The one entry of the folder when it is a folder itself; empty otherwise.
std::string OnlyFolderIn(const std::string& folder) {
  std::error_code error;
  std::string only;
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    ++count;
    if (entry.is_directory(error) && !entry.is_symlink(error)) only = entry.path().string();
  }
  return count == 1 ? only : std::string();
}

}  // namespace

// --- the head ----------------------------------------------------------------

int ParseMainJson(const std::string& path, WorkContentHead& head) {
  const std::optional<Json::Value> root = ReadJsonFile(path);
  if (!root || !root->isObject()) return 0;
  Reader fields(*root, kNoWorkRoot);
  WorkContentHead read;
  read.nModuleId = fields.Int("moduleId");
  read.nWorkLong = fields.Int("workLong");
  read.nCreateTime = LowBits(fields, *root, "createTime");
  read.strWorkId = fields.Text("workId");
  read.strPackageId = fields.Text("packageId");
  read.strCID = fields.Text("cId");
  read.strVersionId = fields.Text("versionId");
  read.strResourceName = fields.Text("resourceName");
  read.strParentVersionId = fields.Text("parentVersionId");
  read.strResourceType = fields.Text("resourceType");
  read.strJsonVersion = fields.Text("jsonVersion");
  read.strUserAnswer = fields.Text("userAnswer");
  read.strRefAnswer = fields.Text("refAnswer");
  if (!fields.ok()) return 0;
  if (!InsideName(read.strUserAnswer) || !InsideName(read.strRefAnswer)) return 0;
  head = std::move(read);
  return head.strUserAnswer.empty() ? 0 : 1;
}

// --- the answer files --------------------------------------------------------------

int ParseUnitTestAnswers(const std::string& path, UnitTestPackage& package) {
  const std::optional<Json::Value> root = ReadJsonFile(path);
  const Json::Value* elements = ObjectArray(root);
  if (!elements) return 0;
  std::vector<CardImageItem> images;
  for (const Json::Value& element : *elements) {
    Reader fields(element, kNoWorkRoot);
    CardImageItem image;
    image.strImagePath = fields.Text("content");
    if (const Json::Value* location = fields.Array("location")) {
      for (const Json::Value& point : *location) {
        if (!point.isArray()) return 0;
        if (point.size() != 2) continue;  // not a corner: skipped
        Json::Value pair(Json::objectValue);
        pair["x"] = point[0];
        pair["y"] = point[1];
        Reader numbers(pair, kNoWorkRoot);
        const float x = numbers.Float("x");
        const float y = numbers.Float("y");
        if (!numbers.ok()) return 0;
        image.vtPoint.emplace_back(x, y);
      }
    }
    if (!fields.ok() || !InsideName(image.strImagePath)) return 0;
    images.push_back(std::move(image));
  }
  package.vtCardImage.insert(package.vtCardImage.end(), std::make_move_iterator(images.begin()),
                             std::make_move_iterator(images.end()));
  return 1;
}

int ParseListenSpeakAnswers(const std::string& path,
                            ContentItemScore<AnswerContentItem<AnswerTextItem>>& scores) {
  return ParseScoredAnswers(path, scores);
}

int ParseOnlineAnswers(const std::string& path,
                       ContentItemScore<AnswerContentItem<OnlineAnswerTextItem>>& scores) {
  return ParseScoredAnswers(path, scores);
}

int ParseVideoLearnRecords(const std::string& path, ContentItemScore<VideoWorkAnswerItem>& scores) {
  const std::optional<Json::Value> root = ReadJsonFile(path);
  const Json::Value* elements = ObjectArray(root);
  if (!elements) return 0;
  ContentItemScore<VideoWorkAnswerItem> read = scores;
  read.fActualScore = 0.0f;  // the mastered share is worked out by the correction
  for (const Json::Value& element : *elements) {
    Reader fields(element, kNoWorkRoot);
    VideoWorkAnswerItem item;
    item.versionId = fields.Text("versionId");
    item.masteredStatus = fields.Int("masteredStatus");
    item.learnCount = fields.Int("learnCount");
    if (const Json::Value* records = fields.Array("learnRecods")) {
      for (const Json::Value& entry : *records) {
        Reader record(entry, kNoWorkRoot);
        LearnRecordEntry learnt;
        learnt.count = record.Int("count");
        learnt.type = record.Int("type");
        if (!record.ok() || !entry.isObject()) return 0;
        item.learnRecods.push_back(learnt);
      }
    }
    if (!fields.ok()) return 0;
    std::string key = item.versionId;
    read.mapContentItem.try_emplace(std::move(key), std::move(item));
  }
  scores = std::move(read);
  return 1;
}

int ParseFollowReadAnswers(const std::string& resDir, const std::string& path, FollowReadContent& content) {
  const std::optional<Json::Value> root = ReadJsonFile(path);
  const Json::Value* elements = ObjectArray(root);
  if (!elements) return 0;
  std::vector<FollowReadItem> items;
  std::int32_t words = 0;
  for (const Json::Value& element : *elements) {
    Reader fields(element, kNoWorkRoot);
    FollowReadItem item;
    item.strVersionID = fields.Text("versionId");
    item.fscore = fields.Float("score");
    item.nAssess = fields.Int("assess");
    const Json::Value* answers = fields.Array("answers");
    if (!fields.ok()) return 0;
    if (!answers) continue;  // an element without recordings is not kept
    for (const Json::Value& entry : *answers) {
      Reader answer(entry, kNoWorkRoot);
      FollowReadWord word;
      word.strWord = answer.Text("word");
      std::optional<std::string> audio = PathInside(resDir, answer.Text("audioUrl"));
      word.nReadTimes = answer.Int("readTimes");
      word.nAudioDuration = answer.Int("audioDuration");
      if (!answer.ok() || !entry.isObject() || !audio) return 0;
      word.strAudioUrl = std::move(*audio);
      item.vtAnswersItem.push_back(std::move(word));
    }
    words += static_cast<std::int32_t>(item.vtAnswersItem.size());
    items.push_back(std::move(item));
  }
  // Counted afresh: the words of this file, the items of this file.
  content.lAudioCounts = words;
  content.vtItem = std::move(items);
  return 1;
}

// --- the loaders -----------------------------------------------------------------

int ListenSpeakContent::LoadFromPackage(const std::string& resDir) {
  const int loaded = LoadContent(*this, resDir, ParseListenSpeakAnswers);
  if (loaded) KeepReferenceBackup(resDir, strRefAnswerJsonFile);
  return loaded;
}

int OnlineAnswerContent::LoadFromPackage(const std::string& resDir) {
  return LoadContent(*this, resDir, ParseOnlineAnswers);
}

int VideoExplainContent::LoadFromPackage(const std::string& resDir) {
  return LoadContent(*this, resDir, ParseVideoLearnRecords);
}

int LoadFollowReadPackage(const std::string& resDir, std::string& outResDir, FollowReadContent& content) {
  std::optional<PackageFiles> files = ReadPackageFiles(resDir);
  if (!files) return 0;
  FollowReadContent read = content;
  read.head = files->head;
  read.strMediaDir = resDir + "/media";
  read.strMainJsonFile = files->mainJsonFile;
  read.strUserAnswersJsonFile = files->userAnswersJsonFile;
  if (!ParseFollowReadAnswers(resDir, read.strUserAnswersJsonFile, read)) return 0;
  content = std::move(read);
  outResDir = resDir;
  return 1;
}

int LoadUnitTestPackage(const std::string& resDir, UnitTestPackage& package) {
  if (!IsFolder(resDir + "/media")) return 0;
  std::optional<PackageFiles> files = ReadPackageFiles(resDir);
  if (!files) return 0;
  UnitTestPackage read = package;
  const std::size_t firstNew = read.vtCardImage.size();
  read.head = files->head;
  read.strMediaDir = resDir + "/media";
  read.strMainJsonFile = files->mainJsonFile;
  read.strUserAnswersJsonFile = files->userAnswersJsonFile;
  if (!ParseUnitTestAnswers(read.strUserAnswersJsonFile, read)) return 0;
  for (std::size_t i = firstNew; i < read.vtCardImage.size(); ++i) {
    CardImageItem& image = read.vtCardImage[i];
    std::optional<std::string> full = PathInside(resDir, image.strImagePath);
    if (!full) return 0;
    image.strImagePath = std::move(*full);
  }
  package = std::move(read);
  return 1;
}

// --- unpacking -----------------------------------------------------------------------

bool UnpackWorkPackage(const std::string& workFolder) {
  const std::string zipPath = workFolder + "/Res.zip";
  const std::string resDir = workFolder + "/Res";
  if (!IsRegularFile(zipPath)) return false;
  RemoveLeftovers(workFolder);
  const std::string fresh = MakeFreshFolder(workFolder);
  if (fresh.empty()) {
    UserLog().WriteLog("解压作业包失败:" + workFolder + ":cannot create a folder");
    return false;
  }
  const UnzipResult unzipped = UnzipFileToFolder(zipPath, fresh, nullptr);
  const std::string top = unzipped ? OnlyFolderIn(fresh) : std::string();
  if (top.empty()) {
    UserLog().WriteLog("解压作业包失败:" + zipPath + ":" +
                       (unzipped ? std::string("no single top folder") : unzipped.strEntryName + " " + unzipped.strMessage));
    RemoveTree(fresh);
    return false;
  }
  // An old Res folder did not load (else nothing would be unpacked): it is
  // set aside inside the fresh folder, beside the top folder, and goes with it.
  const std::string aside = top + ".old";
  std::error_code error;
  const bool hadOld = std::filesystem::symlink_status(resDir, error).type() != std::filesystem::file_type::not_found;
  if (hadOld && !RenameNoReplace(resDir, aside)) {
    UserLog().WriteLog("解压作业包失败:" + resDir + ":cannot move the old folder aside");
    RemoveTree(fresh);
    return false;
  }
  if (!RenameNoReplace(top, resDir)) {
    if (hadOld) RenameNoReplace(aside, resDir);
    UserLog().WriteLog("解压作业包失败:" + resDir + ":cannot rename the unpacked folder");
    RemoveTree(fresh);
    return false;
  }
  RemoveTree(fresh);
  return true;
}
