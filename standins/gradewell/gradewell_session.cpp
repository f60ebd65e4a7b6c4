/*
 * Loads one hand-off into a MarkingSession and turns marking actions into messages for the teacher
 * program. Load reads the check file and then each student's answer and reference files; a file's
 * read or parse error is kept on that student instead of failing the load, and Reset installs the
 * result. SetScore and SetAssess validate their input, change the item and build the answer record
 * through Record, restoring the old value if no record can be built. Finish totals each markable
 * student into one batch notice, and ApplyReply stores a total that comes back for a user.
 */
#include "standins/gradewell/gradewell_session.h"

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace gradewell {

namespace {

// Answer and reference files are small; anything beyond this is not one.
constexpr std::uintmax_t kMaxFileBytes = 32u << 20;

bool ReadWhole(const std::string& path, std::string& bytes, std::string& error) {
  struct stat info {};
  if (path.empty()) {
    error = "没有文件";
    return false;
  }
  // Anything that is not a regular file, a directory for example, is reported as not found.
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "找不到文件 " + path;
    return false;
  }
  // The size comes from stat before any reading, so an oversized file is never loaded.
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
    error = "文件太大 " + path;
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  if (!in || !(out << in.rdbuf())) {
    // An empty file reads nothing, which is not a failure to read it.
    if (info.st_size != 0) {
      error = "读不了文件 " + path;
      return false;
    }
  }
  bytes = out.str();
  return true;
}

std::uintptr_t RecordWParam(int correctType) { return correctType == 1 ? 4 : 0; }
std::uintptr_t BatchWParam(int correctType) { return correctType == 1 ? 5 : 1; }

}  // namespace

bool MarkingSession::Load(const std::string& checkFilePath, int correctType, std::string& error) {
  std::string bytes;
  std::vector<CheckEntry> entries;
  if (!ReadWhole(checkFilePath, bytes, error)) {
    // The reason from ReadWhole is replaced with one that names the check file, or that says none
    // was given.
    error = "没有批改文件：" + (checkFilePath.empty() ? std::string("未指定") : checkFilePath);
    return false;
  }
  if (!ParseCheckFile(bytes, entries, error)) return false;
  if (entries.empty()) {
    error = "批改文件中没有学生";
    return false;
  }
  int moduleId = 0;
  std::vector<StudentWork> students;
  for (CheckEntry& entry : entries) {
    StudentWork work;
    work.entry = std::move(entry);
    std::string answerBytes;
    // A missing or bad answer file leaves items empty with the reason in answerError, and the
    // student is still kept.
    if (ReadWhole(work.entry.userAnswerFile, answerBytes, work.answerError))
      ParseAnswerFile(answerBytes, work.items, work.answerError);
    std::string refBytes;
    if (ReadWhole(work.entry.refAnswerFile, refBytes, work.referenceError))
      ParseReferenceFile(refBytes, work.reference, work.referenceError);
    // The module comes from the first student whose mediaDir holds a readable main.json; a result
    // of 0 lets later students try.
    if (moduleId == 0 && !work.entry.mediaDir.empty()) {
      std::string head, ignored;
      if (ReadWhole(work.entry.mediaDir + "/main.json", head, ignored)) moduleId = ModuleOfPackageHead(head);
    }
    students.push_back(std::move(work));
  }
  // The check file's name is used only when no package head gave a module.
  if (moduleId == 0) moduleId = ModuleOfCheckFileName(checkFilePath);
  Reset(std::move(students), moduleId, correctType);
  return true;
}

void MarkingSession::Reset(std::vector<StudentWork> students, int moduleId, int correctType) {
  students_ = std::move(students);
  moduleId_ = moduleId;
  correctType_ = correctType;
}

// Index of the first student flagged current, or 0 when none is, even when there are no students.
int MarkingSession::FirstCurrent() const {
  for (std::size_t i = 0; i < students_.size(); ++i)
    if (students_[i].entry.current) return static_cast<int>(i);
  return 0;
}

int MarkingSession::IndexOfUser(std::int64_t userId) const {
  for (std::size_t i = 0; i < students_.size(); ++i)
    if (students_[i].entry.userId == userId) return static_cast<int>(i);
  return -1;
}

// Range-checks student itself, so callers may pass any index.
bool MarkingSession::CanMark(int student) const {
  return correctType_ != kReadOnlyCorrectType && student >= 0 && student < static_cast<int>(students_.size()) &&
         students_[static_cast<std::size_t>(student)].entry.allowMarking;
}

double MarkingSession::Total(int student) const {
  double total = 0;
  if (student < 0 || student >= static_cast<int>(students_.size())) return 0;
  for (const AnswerItem& item : students_[static_cast<std::size_t>(student)].items) total += item.score;
  // Rounds to hundredths, so items of 0.1 and 0.2 total 0.3 without carrying floating-point error.
  return std::round(total * 100) / 100;
}

bool MarkingSession::CheckMarkable(int student, int item, std::string& error) const {
  if (student < 0 || student >= static_cast<int>(students_.size())) {
    error = "没有这个学生";
    return false;
  }
  if (!CanMark(student)) {
    error = correctType_ == kReadOnlyCorrectType ? "只能查看，不能批改" : "这份作业不能再批改";
    return false;
  }
  const StudentWork& work = students_[static_cast<std::size_t>(student)];
  if (item < 0 || item >= static_cast<int>(work.items.size())) {
    error = "没有这道题";
    return false;
  }
  return true;
}

// student and item are not range-checked here, so callers must have passed CheckMarkable first.
std::optional<Outgoing> MarkingSession::Record(int student, int item, std::string& error) {
  StudentWork& work = students_[static_cast<std::size_t>(student)];
  const AnswerItem& answer = work.items[static_cast<std::size_t>(item)];
  std::string text = MakeAnswerRecord(work.entry.userId, answer.assess, answer.score, answer.versionId, moduleId_,
                                      work.entry.doWorkId);
  if (text.empty()) {
    error = "题目或作业编号不能发送";
    return std::nullopt;
  }
  // changed is set only once a record has been built.
  work.changed = true;
  return Outgoing{RecordWParam(correctType_), text};
}

std::optional<Outgoing> MarkingSession::SetScore(int student, int item, const std::string& scoreText,
                                                 std::string& error) {
  if (!CheckMarkable(student, item, error)) return std::nullopt;
  double score = 0;
  if (!ParseScoreText(scoreText, score)) {
    error = "分数要写成0到1000的数字，最多两位小数";
    return std::nullopt;
  }
  AnswerItem& answer = students_[static_cast<std::size_t>(student)].items[static_cast<std::size_t>(item)];
  const double before = answer.score;
  answer.score = score;
  std::optional<Outgoing> out = Record(student, item, error);
  // Restoring the score on failure leaves the item as it was when no record can be sent.
  if (!out) answer.score = before;
  return out;
}

std::optional<Outgoing> MarkingSession::SetAssess(int student, int item, int assess, std::string& error) {
  if (!CheckMarkable(student, item, error)) return std::nullopt;
  if (assess < 1 || assess > 4) {
    error = "没有这个评价";
    return std::nullopt;
  }
  AnswerItem& answer = students_[static_cast<std::size_t>(student)].items[static_cast<std::size_t>(item)];
  const int before = answer.assess;
  answer.assess = assess;
  std::optional<Outgoing> out = Record(student, item, error);
  if (!out) answer.assess = before;
  return out;
}

std::optional<Outgoing> MarkingSession::Finish(std::string& error) const {
  if (correctType_ == kReadOnlyCorrectType) {
    error = "只能查看，不能批改";
    return std::nullopt;
  }
  std::vector<std::pair<std::int64_t, double>> totals;
  for (std::size_t i = 0; i < students_.size(); ++i)
    if (CanMark(static_cast<int>(i))) totals.emplace_back(students_[i].entry.userId, Total(static_cast<int>(i)));
  if (totals.empty()) {
    error = "没有可以批改的学生";
    return std::nullopt;
  }
  return Outgoing{BatchWParam(correctType_), MakeBatchNotice(totals)};
}

int MarkingSession::ApplyReply(std::int64_t userId, std::int64_t lParam) {
  int index = IndexOfUser(userId);
  // lParam carries thousandths, so 12500 becomes 12.5; an unknown user changes nothing and gets -1
  // back.
  if (index >= 0) students_[static_cast<std::size_t>(index)].confirmedTotal = static_cast<double>(lParam) / 1000.0;
  return index;
}

}  // namespace gradewell
