// The exam results database: the per-user SQLite file "AnswerItemV3.db".
// Per class, the unit tests (answer-card exams) corrected automatically
// ("ExaminationTable"), and per exam one table of every student's item
// results ("ClassID_<class>_CodeID_<code>"). The unit-test correction saves
// into it; the homework report panel reads it.
//
// The connection is the user object's member (ZUserObj::GetAnswerItemDb);
// every routine but the opening takes it and holds its lock for the whole
// call. Failures are silent by design: loads answer "SUCCESS" with what
// could be read (nothing, when the exam has no table yet); a failing row of
// a save does not stop the others. Values are bound, never spliced into SQL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/locked_db_obj.h"

inline constexpr char kAnswerItemDbFileName[] = "AnswerItemV3.db";
inline constexpr char kLoadSucceeded[] = "SUCCESS";

// One exam of a class.
struct ExamRecord {
  std::int32_t CodeID = 0;
  std::string Name;

  bool operator==(const ExamRecord&) const = default;
};
// The name the report panel knows it by.
using ExaminationRecord = ExamRecord;

// One item result of one student; a student has one row per Version.
struct ExamResultRow {
  std::string Version;
  std::string Desc;
  std::string ShowId;
  std::int32_t StudentId = 0;
  std::int32_t Score = 0;
  std::int32_t Result = 0;
  std::int32_t Number = 0;

  bool operator==(const ExamResultRow&) const = default;
};

// Opens the file (closing one open before; an absent file is created) and
// adds the columns an older file's tables lack. SQLite's answer to the
// opening: 0 when open.
int OpenAnswerItemDbAt(ZLockedDbObj& handle, const std::string& path, const std::string& key = {});

// Stores the exam's name for the class, replacing a name stored before.
// The wrapper's status of the last statement.
std::string CreateExaminationTable(ZLockedDbObj& handle, std::int32_t classId, std::int32_t codeId,
                                   const std::string& name);
// The class's exams, in the order stored. Always "SUCCESS".
std::string LoadExaminations(ZLockedDbObj& handle, std::int32_t classId, std::vector<ExamRecord>& exams);

// "ClassID_<class id>_CodeID_<code id>"
std::string MakeExamResultTableName(std::int32_t classId, std::int32_t codeId);

// Updates the stored (StudentId, Version) rows and inserts the new ones, in
// one transaction. The status of the last insert or update; without rows,
// the table creation's status, or the empty text when the table existed.
std::string SaveExamResults(ZLockedDbObj& handle, std::int32_t classId, std::int32_t codeId,
                            const std::vector<ExamResultRow>& rows);
// Every stored row of the exam. Always "SUCCESS".
std::string LoadExamResults(ZLockedDbObj& handle, std::int32_t classId, std::int32_t codeId,
                            std::vector<ExamResultRow>& rows);
