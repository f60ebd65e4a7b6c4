// One marking session: the students of a check file with their answers and
// reference answers, the teacher's changes, and the texts those changes
// send to the teacher program. Knows nothing of windows or messages, so
// the rules (who may be marked, what is sent, which wParam) are tested
// without either.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standins/gradewell/gradewell_files.h"

namespace gradewell {

// The correcting type of the command line that shows work without marking.
inline constexpr int kReadOnlyCorrectType = 6;

struct StudentWork {
  CheckEntry entry;
  std::vector<AnswerItem> items;
  std::string answerError;     // why the answer file could not be read
  ReferenceInfo reference;
  std::string referenceError;  // why the reference file could not be read
  bool changed = false;        // marked in this session
  std::optional<double> confirmedTotal;  // the teacher program's last answer
};

// A copy-data message for the teacher program's main frame.
struct Outgoing {
  std::uintptr_t wParam = 0;
  std::string text;
};

class MarkingSession {
 public:
  // Reads the check file and every file it names. False only when the
  // check file itself is unusable; a student whose files are missing or
  // broken is listed with the reason.
  bool Load(const std::string& checkFilePath, int correctType, std::string& error);

  const std::vector<StudentWork>& Students() const { return students_; }
  int ModuleId() const { return moduleId_; }
  int CorrectType() const { return correctType_; }
  // The student the teacher program marked as chosen (0 when none was).
  int FirstCurrent() const;
  int IndexOfUser(std::int64_t userId) const;

  bool CanMark(int student) const;
  // The sum of the items' scores.
  double Total(int student) const;

  // Set one item's score or assess; the answer record to send, or nullopt
  // with the reason in error (marking off, bad score, ids that cannot be
  // sent).
  std::optional<Outgoing> SetScore(int student, int item, const std::string& scoreText, std::string& error);
  std::optional<Outgoing> SetAssess(int student, int item, int assess, std::string& error);
  // The batch notice of "完成" (every student's total); nullopt when
  // nothing may be marked.
  std::optional<Outgoing> Finish(std::string& error) const;

  // A 0x2B2D answer: lParam is the total times 1000. The student's index,
  // or -1 for a user not in the list.
  int ApplyReply(std::int64_t userId, std::int64_t lParam);

  // For tests: a session from entries already read.
  void Reset(std::vector<StudentWork> students, int moduleId, int correctType);

 private:
  std::optional<Outgoing> Record(int student, int item, std::string& error);
  bool CheckMarkable(int student, int item, std::string& error) const;

  std::vector<StudentWork> students_;
  int moduleId_ = 0;
  int correctType_ = 0;
};

}  // namespace gradewell
