// Each per-user database of the program written through its store's own
// code, tables and a few rows, and read back as one text per kind of row:
// the damaged-file tests compare what a store answers with these texts, and
// the seed maker hands the files to the database file fuzzer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "store/answer_item_db.h"
#include "store/setting_db.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"

namespace store_samples {

// Texts longer than a page, so the files hold overflow chains too.
inline std::string LongJson(char filler) { return "{\"list\":\"" + std::string(5000, filler) + "\"}"; }

inline const SchoolRecord kSchool{7, 6, "实验小学", "http://img.example/s.png", "110105", "010-8888", "王校长"};
inline constexpr char kWorkId[] = "w-1";
inline constexpr std::int32_t kClassId = 31;
inline constexpr std::int32_t kCodeId = 5;

// The connections of the stores whose handle the caller owns.
inline ZDbObj& UploadDb() {
  static ZDbObj db;
  return db;
}
inline ZLockedDbObj& AnswerItemDb() {
  static ZLockedDbObj handle;
  return handle;
}

inline std::string AnswerItemDbPath(std::int32_t userId) {
  const std::string setting = GetSettingDbPath(userId);
  return setting.substr(0, setting.rfind('/') + 1) + kAnswerItemDbFileName;
}

// One store: where a user's file lies, its opening (true when open and
// usable), the rows written by Fill on an open file, what Load reads back
// (one text per kind of row, as a new user gets them when nothing is
// stored) and
// the closing.
struct Store {
  const char* name;
  std::function<std::string(std::int32_t)> path;
  std::function<bool(std::int32_t)> open;
  std::function<bool()> fill;
  std::function<std::vector<std::string>()> load;
  std::function<void()> close;
  const char* mainTable;  // the table that holds the rows Load reads first
};

inline std::string SchoolText(const SchoolRecord& school) {
  return std::to_string(school.schoolId) + "|" + school.schoolName + "|" + school.schoolMaster;
}

inline std::vector<Store> Stores() {
  return {
      {"Setting", GetSettingDbPath, [](std::int32_t user) { return OpenSettingDb(user); },
       [] { return ZDbObj::IsOk(SaveDefaultSchool(kSchool)); },
       [] {
         SchoolRecord school;  // what a user without a stored school keeps
         SchoolInfoFromDb(school);
         return std::vector<std::string>{school == SchoolRecord() ? "" : SchoolText(school)};
       },
       CloseSettingDb, "SchoolInfo"},
      {"Upload", GetUploadDbPath, [](std::int32_t user) { return OpenUploadDb(UploadDb(), GetUploadDbPath(user)) == 0; },
       [] {
         return SaveUploadRecord(UploadDb(), "d-1", "B卡", "http://img.example/b.png") &&
                SaveUploadRecord(UploadDb(), "d-1", "涂鸦", "http://img.example/t.png");
       },
       [] {
         return std::vector<std::string>{LoadUploadUrl(UploadDb(), "d-1", "B卡"), LoadUploadUrl(UploadDb(), "d-1", "涂鸦")};
       },
       [] { UploadDb().Close(); }, "UploadRecord"},
      {"UserRelation", GetUserRelationDbPath, [](std::int32_t user) { return OpenUserRelationDb(user); },
       [] {
         return SaveSchoolListJson(1, "{\"schools\":[7]}") && SaveStudentListJson(kClassId, LongJson('s')) &&
                SaveUserServicesJson({{2, "{\"userId\":2}"}});
       },
       [] {
         return std::vector<std::string>{LoadSchoolListJson(1), LoadStudentListJson(kClassId), LoadUserServicesJson("2")};
       },
       CloseUserRelationDb, "SchoolList"},
      {"WorkRecords", GetWorkRecordsDbPath, [](std::int32_t user) { return OpenWorkRecordsDb(user); },
       [] {
         JobCacheRecord work{"{\"batchId\":3}", "{\"workId\":\"w-1\"}", 100, 3, "", 0};
         return SaveMyFixUpJob(WorkRecordsDb(), {{kWorkId, work}}) &&
                SaveStudentSubmitWorks(WorkRecordsDb(), kWorkId, LongJson('w')) &&
                SaveUnitTestJob(WorkRecordsDb(), {{MakeCodeClassKey(kCodeId, kClassId), {"{\"codeId\":5}", "", 0, 0, "", 0}}});
       },
       [] {
         return std::vector<std::string>{LoadMyFixUpJob(kWorkId).json, LoadStudentSubmitWorks(kWorkId),
                                         LoadUnitTestJob(MakeCodeClassKey(kCodeId, kClassId))};
       },
       CloseWorkRecordsDb, "MyFixUpJob"},
      {"AnswerItem", AnswerItemDbPath,
       [](std::int32_t user) {
         // The program makes the user's folder before it opens this file.
         std::error_code error;
         std::filesystem::create_directories(std::filesystem::path(AnswerItemDbPath(user)).parent_path(), error);
         return OpenAnswerItemDbAt(AnswerItemDb(), AnswerItemDbPath(user)) == 0;
       },
       [] {
         // Named, not a braced temporary in the call: GCC 12 takes the
         // temporary's strings for uninitialized.
         const std::vector<ExamResultRow> rows = {{"v1", "第1题", "1", 2, 5, 1, 1}, {"v1", "第1题", "1", 3, 0, 0, 1}};
         return ZDbObj::IsOk(CreateExaminationTable(AnswerItemDb(), kClassId, kCodeId, "期中")) &&
                ZDbObj::IsOk(SaveExamResults(AnswerItemDb(), kClassId, kCodeId, rows));
       },
       [] {
         std::vector<ExamRecord> exams;
         LoadExaminations(AnswerItemDb(), kClassId, exams);
         std::vector<ExamResultRow> rows;
         LoadExamResults(AnswerItemDb(), kClassId, kCodeId, rows);
         std::string examText, rowText;
         for (const ExamRecord& exam : exams) examText += std::to_string(exam.CodeID) + exam.Name + ";";
         for (const ExamResultRow& row : rows) rowText += std::to_string(row.StudentId) + ":" + std::to_string(row.Score) + ";";
         return std::vector<std::string>{examText, rowText};
       },
       [] { AnswerItemDb().db.Close(); }, "ExaminationTable"},
  };
}

// Writes the store's file of the user with its rows; false when a step failed.
inline bool WriteSample(const Store& store, std::int32_t user) {
  const bool written = store.open(user) && store.fill();
  store.close();
  return written;
}

}  // namespace store_samples
