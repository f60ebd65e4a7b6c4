/*
 * Corrects one unit-test work record. CorrectUnitTest checks the record, then finds the student's
 * work folder and its Res.zip. It loads the package, unpacking again when Res does not load. From
 * there it takes one of two roads: a saved card progress record, or fresh recognition of the card
 * images. Recognition uses a recognizer built from the process-wide factory slot, which
 * SetCardRecognizerFactory swaps under its mutex. Both roads take reference answers from the cache
 * or the service, score the objective questions by card version, then run FinishScoring. Only the
 * fresh road saves a progress record, so the next pass can skip recognition.
 */
#include "correct/unit_test_correct.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "correct/card_progress_record.h"
#include "correct/correct_codes.h"
#include "records/do_work_record.h"
#include "correct/objective_scoring.h"
#include "correct/picture_c_library.h"
#include "correct/refer_answer_cache.h"
#include "correct/work_folders.h"
#include "correct/work_package.h"
#include "platform/transferd/syn_down_obj.h"
#include "platform/win/shell_folders.h"
#include "service/web_api_obj.h"
#include "shell/helpers_data_paths.h"
#include "shell/helpers_digest.h"
#include "shell/helpers_path.h"
#include "shell/log_file.h"
#include "store/answer_item_db.h"

namespace {

constexpr char kResFolderName[] = "Res";
constexpr char kPackageFileName[] = "Res.zip";

// One factory for the whole process, read and replaced only under lock; it starts as
// MarksightLibraryFactory until SetCardRecognizerFactory installs another.
struct FactorySlot {
  std::mutex lock;
  CardRecognizerFactory factory = MarksightLibraryFactory();
};

// A function-local static is built on first use, and its construction is thread-safe, so callers
// need no setup order.
FactorySlot& GetFactorySlot() {
  static FactorySlot slot;
  return slot;
}

// Returns the factory by value while holding the lock, so a later swap does not change the create
// and release pair a running recognition already took.
CardRecognizerFactory CurrentFactory() {
  FactorySlot& slot = GetFactorySlot();
  std::lock_guard guard(slot.lock);
  return slot.factory;
}

// An empty path is refused before stat is called. Directories, missing files and zero-byte files
// all give false.
bool IsNonEmptyFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// A crop name from the library must name a file in the work folder itself.
bool IsPlainFileName(const std::string& name) {
  // The separator set is built with length 3 so it keeps the NUL, which the char-pointer
  // constructor alone would cut off. For example "b.jpg" passes, while "x/b.jpg", "x\\b.jpg" and
  // ".." are refused.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string InFolder(const std::string& folder, const std::string& name) { return folder + "/" + name; }

void Log(const std::string& text) { UserLog().WriteLog(text); }

// Cache first, then the service, whose answers are cached in turn.
bool TakeReferAnswers(DoWorkRecord& record) {
  // A reference into the record, so a cache hit fills the record's own answers directly.
  sReferAnswer_DanYuanCeShi& answers = record.scorrectresult.ReferAnswer;
  if (LookupCachedReferAnswers(record.nCodeId, answers)) return true;
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  // The client appends to what it is given: a fresh record, so a half-read
  // answer or an earlier list never mixes in.
  ReferAnswerRecord fetched;
  // Only a return of 1 from the service counts as success; with no client or any other return the
  // function fails and nothing is cached.
  if (client == nullptr || client->GetPaperAnswers(record.nCodeId, fetched) != 1) return false;
  answers = std::move(fetched);
  CacheReferAnswers(record.nCodeId, answers);
  return true;
}

// Scores by the card version; other versions score nothing.
void ScoreByVersion(int version, const CardAnswerMap& mapA, const CardAnswerMap& mapB, DoWorkRecord& record,
                    ZLockedDbObj* answerItemDb) {
  // Version 1 matches by question number and 3 by question type; for any other version
  // nScoreOfPicA keeps whatever it held.
  if (version == 1) {
    Log("DoWorkID:" + record.strDoWorkId + "按题号匹配");
    record.scorrectresult.nScoreOfPicA = ScoreObjectiveByNumber(mapA, mapB, record, answerItemDb);
  } else if (version == 3) {
    Log("DoWorkID:" + record.strDoWorkId + "按题型匹配");
    record.scorrectresult.nScoreOfPicA = ScoreObjectiveByType(mapA, mapB, record, answerItemDb);
  }
}

// The subjective questions, the written expression, the answer page and the
// service's corrections: what follows the objective score in both roads.
void FinishScoring(DoWorkRecord& record, const CorrectContext& context) {
  UnitTestCorrectResult& result = record.scorrectresult;
  // A re-scored record already lists its subjective questions, perhaps with
  // the teacher's scores: only questions not listed yet are added.
  std::vector<RationalClozeItem> collected;
  CollectSubjectiveItems(result.ReferAnswer, collected);
  // Each collected item is compared by Sid against every listed item, so a question added in an
  // earlier pass keeps its teacher's score.
  for (RationalClozeItem& item : collected) {
    bool listed = false;
    for (const RationalClozeItem& present : result.RationalClozes) listed = listed || present.Sid == item.Sid;
    if (!listed) result.RationalClozes.push_back(std::move(item));
  }
  LoadWrittenExpressionItem(result.ReferAnswer, result);
  KeepUnitTestAnswerPage(GetVezezeVoraHtmlPath(context.teacherId, record.nClassID, record.nCodeId),
                         result.strDescrip);
  // Offline contexts never contact the service for corrections.
  if (!context.IsOffline()) ApplyServerCardCorrections(context.teacherId, record);
}

void LogObjectiveScore(const DoWorkRecord& record) {
  const std::string format = "用户:%ld  客观题得分:%f  DoWorkID:%s   资源:%s";
  const UnitTestCorrectResult& result = record.scorrectresult;
  // The first snprintf, with a null buffer, only measures. The buffer gets one extra byte for the
  // terminator, which the resize afterwards drops. A negative size means a formatting error, and
  // then nothing is logged.
  const int size = std::snprintf(nullptr, 0, format.c_str(), static_cast<long>(record.nUserId),
                                 static_cast<double>(result.nScoreOfPicA), record.strDoWorkId.c_str(),
                                 result.strPicALocalPath.c_str());
  if (size < 0) return;
  std::string line(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(line.data(), line.size(), format.c_str(), static_cast<long>(record.nUserId),
                static_cast<double>(result.nScoreOfPicA), record.strDoWorkId.c_str(),
                result.strPicALocalPath.c_str());
  line.resize(static_cast<std::size_t>(size));
  Log(line);
}

void EnterExamination(const DoWorkRecord& record, const CorrectContext& context) {
  // With no answer-item database, or offline, no examination table is created.
  if (context.IsOffline() || !context.answerItemDb) return;
  CreateExaminationTable(*context.answerItemDb, record.nClassID, record.nCodeId, record.strResourceName);
}

// Loads the package from W/Res, unpacking Res.zip again when it does not.
bool LoadPackage(const std::string& workFolder, UnitTestPackage& package) {
  const std::string resDir = InFolder(workFolder, kResFolderName);
  // LoadUnitTestPackage reports success as 1.
  if (LoadUnitTestPackage(resDir, package) == 1) return true;
  if (!UnpackWorkPackage(workFolder)) return false;
  package = UnitTestPackage();
  return LoadUnitTestPackage(resDir, package) == 1;
}

// Moves the library's crops into place as pictures B and C.
void PlaceCrops(const std::vector<std::string>& crops, const std::string& workFolder, const std::string& otherImage,
                DoWorkRecord& record) {
  UnitTestCorrectResult& result = record.scorrectresult;
  // With no crops, pictures B and C both point at the image not taken as picture A.
  if (crops.empty()) {
    result.strPicBLocalPath = otherImage;
    result.strPicCLocalPath = otherImage;
    return;
  }
  // Only the first two crops are used: the first becomes picture B, the second picture C. The
  // result names the target even when the name is refused or the move fails, so that file may not
  // exist.
  for (std::size_t k = 0; k < crops.size() && k < 2; ++k) {
    const std::string target = InFolder(workFolder, k == 0 ? kCropBFileName : kCropCFileName);
    if (k == 0) {
      result.strPicBLocalPath = target;
    } else {
      result.strPicCLocalPath = target;
    }
    if (!IsPlainFileName(crops[k])) {
      Log("单元测试:" + record.strDoWorkId + ":答题卡截图名称无效:" + crops[k]);
      continue;
    }
    const std::string crop = InFolder(workFolder, crops[k]);
    // Picture B is moved as it is; picture C goes through StoreCropAsPictureC, which may shrink
    // it.
    const bool placed = k == 0 ? MoveFileOverwrite(crop, target) : StoreCropAsPictureC(crop, target);
    if (!placed) Log("单元测试:" + record.strDoWorkId + ":答题卡截图保存失败:" + crop);
  }
}

}  // namespace

// A factory without create is replaced whole by the default, and a missing release becomes plain
// delete. After the swap, factory holds the previous one, which is returned.
CardRecognizerFactory SetCardRecognizerFactory(CardRecognizerFactory factory) {
  if (!factory.create) factory = MarksightLibraryFactory();
  if (!factory.release) factory.release = [](CVezezeVoraI* object) { delete object; };
  FactorySlot& slot = GetFactorySlot();
  std::lock_guard guard(slot.lock);
  std::swap(slot.factory, factory);
  return factory;
}

// Leading and trailing dashes are trimmed, and any dash left inside gives 0. Digits are read up to
// the first non-digit, so "--0123a-" gives 123 and "12-34" gives 0. An empty or all-dash code also
// gives 0.
std::int32_t StudentNumberFromAnswerCode(const std::string& answerCode) {
  const std::size_t first = answerCode.find_first_not_of('-');
  if (first == std::string::npos) return 0;
  const std::size_t last = answerCode.find_last_not_of('-');
  const std::string code = answerCode.substr(first, last - first + 1);
  if (code.find('-') != std::string::npos) return 0;
  // An int64 accumulator holds value*10+9 without overflow while value stays at most the int32
  // maximum, so the check after each digit catches the overflow.
  std::int64_t value = 0;
  for (char c : code) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // A number the record cannot hold is no student's: unread.
    if (value > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  return static_cast<std::int32_t>(value);
}

// Without the shrink module, or when the crop cannot be read, the crop is moved unchanged.
// kBreloPictureCShrunk writes the bytes the store callback collected. Any other result fails and
// leaves the crop where it was.
bool StoreCropAsPictureC(const std::string& cropPath, const std::string& targetPath) {
  std::string why;
  const PictureCFunctions* module = PictureCModule(&why);
  if (!module) {
    // As for a crop that cannot be decoded: kept whole rather than lost.
    Log("单元测试:图片C缩小模块无法加载,截图原样保存:" + why);
    return MoveFileOverwrite(cropPath, targetPath);
  }
  const std::optional<std::string> bytes = ReadWholeFile(cropPath);
  std::vector<unsigned char> jpeg;
  const BreloPictureCStore store = [](void* context, const unsigned char* data, std::size_t size) {
    // The callback replaces the vector's contents, so only the last block it is given is written.
    static_cast<std::vector<unsigned char>*>(context)->assign(data, data + size);
  };
  const int shrunk =
      bytes ? module->brelo_picture_c_shrink(bytes->data(), bytes->size(), kCropCMaxWidth, store, &jpeg)
            : kBreloPictureCKeep;
  if (shrunk == kBreloPictureCKeep) return MoveFileOverwrite(cropPath, targetPath);
  if (shrunk != kBreloPictureCShrunk) return false;
  // The crop stays until picture C is in place, so a failed write loses nothing.
  if (!win::WriteFileAtomically(targetPath, std::string_view(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()),
                                0644)) {
    return false;
  }
  unlink(cropPath.c_str());
  return true;
}

// Gives 1 only when picture A is a non-empty file and the reference answers hold objective
// answers.
int IsCardFileValid(const UnitTestCorrectResult& result) {
  return IsNonEmptyFile(result.strPicALocalPath) && !result.ReferAnswer.AnswersObj.empty() ? 1 : 0;
}

int RecognizeCardImages(CardResultRecord& cardRecord, DoWorkRecord& record, const UnitTestPackage& package,
                        const std::string& workFolder, int& version) {
  const CardRecognizerFactory factory = CurrentFactory();
  // Each call builds its own recognizer and frees it through the factory's release when the
  // function returns. A null create result gives kCorrectNoRecognizer.
  std::unique_ptr<CVezezeVoraI, std::function<void(CVezezeVoraI*)>> recognizer(factory.create(), factory.release);
  if (!recognizer) return kCorrectNoRecognizer;
  recognizer->SetWorkDir(workFolder.c_str(), 0);

  UnitTestCorrectResult& result = record.scorrectresult;
  // Cleared so a picture A path from an earlier pass cannot survive a recognition that finds none.
  result.strPicALocalPath.clear();
  std::string otherImage;
  std::string answerCode;
  // At most two images are read, into the same cardRecord and answerCode. A read that succeeds
  // with version 1 or 3 sets picture A and version. Any other successful read sets the other
  // image. A failed read fills either path only while it is still empty.
  for (std::size_t k = 0; k < package.vtCardImage.size() && k < 2; ++k) {
    const CardImageItem& image = package.vtCardImage[k];
    std::vector<cv::Point2f> corners;
    for (const auto& [x, y] : image.vtPoint) corners.emplace_back(x, y);
    const int read = recognizer->Recognize(image.strImagePath.c_str(), corners, &cardRecord, &answerCode);
    if (read == 0 && (cardRecord.version == 1 || cardRecord.version == 3)) {
      version = cardRecord.version;
      result.strPicALocalPath = image.strImagePath;
    } else if (read == 0) {
      otherImage = image.strImagePath;
    } else {
      if (result.strPicALocalPath.empty()) result.strPicALocalPath = image.strImagePath;
      if (otherImage.empty()) otherImage = image.strImagePath;
    }
  }
  result.strCard2OriginalPath = otherImage;
  PlaceCrops(cardRecord.answerfilelist, workFolder, otherImage, record);
  record.nUserId = StudentNumberFromAnswerCode(answerCode);
  // Ok is returned even when no image was read as version 1 or 3. version is then left as the
  // caller set it, and the caller checks it and nUserId.
  return kCorrectOk;
}

int ScoreObjectiveByCardRecord(const CardProgressRecord& progress, DoWorkRecord& record,
                               const CorrectContext& context) {
  UnitTestCorrectResult& result = record.scorrectresult;
  // No recognition happens on this road: picture paths and answer maps come from the saved
  // progress record.
  result.strPicALocalPath = progress.picA;
  result.strPicBLocalPath = progress.picB;
  result.strPicCLocalPath = progress.picC;
  Log("DoWorkID:" + record.strDoWorkId + "  通过识别记录批阅客观题   资源:" + result.strPicALocalPath);
  // Without reference answers the function returns 0 before scoring, so earlier scores in the
  // record stay as they were.
  if (!TakeReferAnswers(record)) {
    Log("单元测试:" + record.strDoWorkId + "获取参考答案失败");
    return 0;
  }
  ScoreByVersion(progress.cardVersion, progress.objectiveAnswers, progress.sevenChooseFiveAnswers, record,
                 context.answerItemDb);
  FinishScoring(record, context);
  LogObjectiveScore(record);
  return 1;
}

void ApplyServerCardCorrections(std::int32_t teacherId, DoWorkRecord& record) {
  UnitTestCorrectResult& result = record.scorrectresult;
  // Only checked records take corrections. A record that already loaded them and has a non-empty
  // graffiti file is skipped.
  if (record.nWorkStatus != kWorkStatusChecked) return;
  if (record.bFinishLoadUploadResult && IsNonEmptyFile(result.strPicCGraffitiPath)) return;
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  WorkCorrectResult corrections;
  if (client == nullptr || client->GetWorkCorrectContents(record.strDoWorkId, corrections) != 1) return;
  // Each correction updates the first subjective item with the same sid. When the sid is picture
  // C's, it also sets picture C's score and downloads its doodle.
  for (const sWorkCorrectContent& item : corrections.correctContents) {
    for (RationalClozeItem& cloze : result.RationalClozes) {
      if (cloze.Sid != item.sid) continue;
      cloze.DecideScore = item.score;
      cloze.Assess = item.assess;
      break;
    }
    if (item.sid == result.nSidOfPicC) {
      result.nScoreOfPicC = item.score;
      result.strPicCGraffitiPath = DownloadDoodleImage(teacherId, record, item.doodleUrl);
    }
  }
  // Set only after the service answered, so a failed request is tried again next time.
  record.bFinishLoadUploadResult = 1;
}

std::string DownloadDoodleImage(std::int32_t teacherId, DoWorkRecord& record, const std::string& url) {
  const std::string local = GetDoodleImagePath(teacherId, record);
  // A non-empty file already at the local path is reused without downloading.
  if (IsNonEmptyFile(local)) return local;
  const std::string temporary = local + "temp";
  ISynDownObj download;
  // An empty local path short-circuits before any download and returns an empty path. Otherwise
  // the file is fetched to a temp name and moved into place, and the temp file is removed on
  // failure.
  if (local.empty() || download.DownUrl(url, temporary, 0) != ISynDownObj::kOk) {
    if (!local.empty()) unlink(temporary.c_str());
    Log("单元测试:" + record.strDoWorkId + ":涂鸦图片下载失败");
    return {};
  }
  if (!MoveFileOverwrite(temporary, local)) {
    unlink(temporary.c_str());
    Log("单元测试:" + record.strDoWorkId + ":涂鸦图片下载失败");
    return {};
  }
  return local;
}

int CorrectUnitTest(DoWorkRecord* record, const CorrectContext& context) {
  if (record == nullptr) return kCorrectRecordUnusable;
  DoWorkRecord& work = *record;
  UnitTestCorrectResult& result = work.scorrectresult;
  if (work.nClassID == 0) {
    Log("批阅单元测试 班级ID为0,结束批阅-DoWorkId:" + work.strDoWorkId);
    return kCorrectRecordUnusable;
  }
  if (work.strDoWorkPackageUrl.empty()) {
    Log("批阅单元测试 DoWorkPackageUrl为空,结束批阅-DoWorkId:" + work.strDoWorkId);
    return kCorrectRecordUnusable;
  }
  if (work.nModuleId != kModuleUnitTest) {
    Log("批阅单元测试 m_nModuleId错误,结束批阅-DoWorkId:" + work.strDoWorkId);
    return kCorrectRecordUnusable;
  }
  // A record whose card file is already valid is not corrected again; online it only takes the
  // service's corrections.
  if (IsCardFileValid(result)) {
    if (!context.IsOffline()) ApplyServerCardCorrections(context.teacherId, work);
    return kCorrectOk;
  }

  // An id the folders refuse gives no folder, and so no package.
  const std::string workFolder = GetStudentWorkFolder(context.teacherId, work);
  // The package must exist as a non-empty file before any unpacking; otherwise the record is
  // marked not received.
  if (workFolder.empty() || !IsNonEmptyFile(InFolder(workFolder, kPackageFileName))) {
    work.nResRecvStatu = kResNotReceived;
    Log("单元测试:" + work.strDoWorkId + ":资源下载失败:" + work.strDoWorkPackageUrl);
    return kCorrectPackageMissing;
  }
  UnitTestPackage package;
  if (!LoadPackage(workFolder, package)) {
    work.nResRecvStatu = kResUnreadable;
    Log("单元测试:" + work.strDoWorkId + ":资源解析失败:" + InFolder(workFolder, kResFolderName));
    return kCorrectPackageUnreadable;
  }

  const std::string progressPath = InFolder(workFolder, kCardProgressFileName);
  CardProgressRecord progress;
  if (progress.Load(progressPath) == 1) {
    // Scores kept from an earlier pass stand when the answers are not to be
    // had now; a record never scored has nothing to stand on.
    const bool scoredBefore = work.bObjectiveHadCorrected != 0 && !result.ReferAnswer.AnswersObj.empty();
    // Set before scoring, so the score log line names the student.
    work.nUserId = progress.studentNumber;
    if (ScoreObjectiveByCardRecord(progress, work, context) == 1) {
      work.nResRecvStatu = kResReceived;
    } else if (!scoredBefore) {
      work.nResRecvStatu = kResNoReferenceAnswers;
      return kCorrectNoReferAnswers;
    }
    work.bObjectiveHadCorrected = 1;
    EnterExamination(work, context);
    return kCorrectOk;
  }

  CardResultRecord cardRecord;
  int version = 0;
  // RecognizeCardImages returns no other error, so the checks after it decide the rest.
  if (RecognizeCardImages(cardRecord, work, package, workFolder, version) == kCorrectNoRecognizer) {
    return kCorrectNoRecognizer;
  }
  if (version != 1 && version != 3) {
    Log("DoWorkID:" + work.strDoWorkId + "答题卡A面类型识别失败");
    work.nResRecvStatu = kResCardSideUnknown;
    return kCorrectNotHandled;
  }
  // 0 is what StudentNumberFromAnswerCode gives for an unread or unusable code.
  if (work.nUserId == 0) {
    Log("单元测试ID识别失败:" + work.strDoWorkId + ":资源:" + result.strPicALocalPath);
    return kCorrectCardNumberUnread;
  }
  if (!TakeReferAnswers(work)) {
    work.nResRecvStatu = kResNoReferenceAnswers;
    Log("单元测试:" + work.strDoWorkId + ":获取参考答案失败  资源:" + result.strPicALocalPath);
    return kCorrectNoReferAnswers;
  }

  CardAnswerMap mapA;
  CardAnswerMap mapB;
  ConvertCardAnswers(cardRecord.answers, mapA);
  ConvertCardAnswers(cardRecord.answers_7s5, mapB);
  ScoreByVersion(version, mapA, mapB, work, context.answerItemDb);
  FinishScoring(work, context);
  LogObjectiveScore(work);

  // Holds what ScoreObjectiveByCardRecord reads back next time: student number, card version,
  // picture paths and both answer maps.
  CardProgressRecord recognised;
  recognised.studentNumber = work.nUserId;
  recognised.cardVersion = version;
  recognised.packageUrl = work.strDoWorkPackageUrl;
  recognised.picA = result.strPicALocalPath;
  recognised.picB = result.strPicBLocalPath;
  recognised.picC = result.strPicCLocalPath;
  recognised.objectiveAnswers = std::move(mapA);
  recognised.sevenChooseFiveAnswers = std::move(mapB);
  work.bObjectiveHadCorrected = 1;
  // A fresh objective pass marks the subjective questions as not yet corrected.
  work.bSubjectiveHadCorrected = 0;
  // Not kept, the card is read again next time: nothing is lost.
  if (!recognised.Save(progressPath)) Log("单元测试:" + work.strDoWorkId + ":识别记录保存失败:" + progressPath);
  EnterExamination(work, context);
  work.nResRecvStatu = kResReceived;
  return kCorrectOk;
}
