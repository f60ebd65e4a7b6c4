// The work records database: the per-user SQLite file "workrecords.db" that
// keeps the teacher's homework lists as the service last returned them
// (published works with their batches, unit tests, self-study books with
// their catalogues and chapters, exam papers), what was collected for each
// (submissions, receivers, reference answers, the correction result of every
// submission) and the date of the last collection.
//
// The web service client stores its answers here after successful online
// calls and, offline, reads them back or has the page readers below rebuild
// a paged answer in the service's shape. The collection and correction jobs
// keep correction results and receive dates here; local deletion removes a
// work's rows; the copy to a removable drive writes chosen rows into a
// second file through the routines that take a handle.
//
// One process-wide connection (WorkRecordsDb) serves every thread; each
// routine holds its handle's lock for the whole call, row loops included.
// Values are always bound, never spliced into SQL. Failures are silent by
// design (the caches are a convenience): a failed save leaves the stored
// rows as they were, a failed load answers the empty text, record or list.
// Saves report success for callers that care; deletes answer 1 whatever
// happened, as their callers expect.
//
// Each save, load and delete of correction results is one statement that
// opens no transaction of its own: a caller that holds the section and has
// a ZDbTransaction open on the connection makes several of them one change
// (a collection replacing a work's stored results).
//
// Sections: opening; published works; unit tests; self-study and papers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/locked_db_obj.h"

// One cached entry of a work list, as the list operations of the web client
// hand it over.
struct JobCacheRecord {
  // MyFixUpJob: the publishing batch's JSON as the service lists it;
  // UnitTestJob: the unit test's JSON; AutoLearningBooks: the book's JSON.
  std::string json;
  std::string workInfo;        // MyFixUpJob: the JSON of the one work inside the batch
  std::int32_t createTime = 0;  // the order of the pages, newest first
  std::int32_t batchId = 0;     // MyFixUpJob: the publishing batch
  std::string classIds;         // AutoLearningBooks: the book's classes
  std::int32_t productId = 0;   // AutoLearningBooks: the book's product id
};
// The web client's name for the same row.
using WorkCacheRow = JobCacheRecord;

// One stored correction result of a submission.
struct CorrectResultRow {
  std::string doWorkId;
  std::string json;
  std::string versionKey;  // published works only
  std::int32_t validate = 0;  // the submission's validity flag when it was stored
};

// The receive date of a list row stored by a list save, and the answer of a
// date read that finds none. They differ on purpose (4 and 14 hours): the
// first marks a work never collected on this computer.
inline constexpr char kNewRowRecvDate[] = "1997-07-01 4:25:12";
inline constexpr char kNoRecvDate[] = "1997-07-01 14:25:12";

// Published works are paged ten batches at a time.
inline constexpr std::int32_t kMyFixUpJobPageSize = 10;

// ---- Opening ---------------------------------------------------------------

ZLockedDbObj& WorkRecordsDb();

// <data path>/<user id>/workrecords.db
std::string GetWorkRecordsDbPath(std::int32_t userId);

// Creates the user's folder, opens the file (closing a file open before)
// and creates or migrates its tables. False when the file could not be
// opened (also when it is not a database) or its tables made; later
// routines then fail silently until the next opening.
bool OpenWorkRecordsDb(std::int32_t userId, const std::string& key = {});
// The same for a handle of the caller's at any path (the removable drive's
// copy of the file).
bool OpenWorkRecordsDbAt(ZLockedDbObj& handle, const std::string& path, const std::string& key = {});
void CloseWorkRecordsDb();
// Creates the tables the file lacks and adds the columns that older files'
// MyFixUpJob, UnitTestJob and AutoLearningBooks lack, all or nothing.
bool CreateWorkRecordsTables(ZLockedDbObj& handle);

// "%ld_%ld" of a unit test's code id and a class id.
std::string MakeCodeClassKey(long codeId, long classId);

// ---- Published works ---------------------------------------------------------

// Stores the works that are not stored yet, with the new-row receive date,
// and records the batch of each new work; a stored work keeps its JSON, work
// info and receive date. All entries or none.
bool SaveMyFixUpJob(ZLockedDbObj& handle, const std::map<std::string, JobCacheRecord>& works);
// Records a batch unless it is stored already.
bool SaveMyFixUpJobBatch(ZLockedDbObj& handle, std::int32_t batchId, std::int32_t createTime);
// json, workInfo and batchId of the work; an empty record for an empty or
// unknown id.
JobCacheRecord LoadMyFixUpJob(const std::string& workId);
// Deletes the work and, when it was the last of its batch, the batch.
int DeleteMyFixUpJob(const std::string& workId, std::int32_t batchId);
int DeleteMyFixUpJobBatch(std::int32_t batchId);
// Changes only a stored work; false otherwise.
bool UpdateMyFixUpJobLastRecvDate(const std::string& workId, const std::string& date);
// "" for an empty id; kNoRecvDate when the work or its date is not stored.
std::string GetMyFixUpJobLastRecvDate(const std::string& workId);
// Rebuilds page `page` (from 1) of the published-work list in the service's
// shape: {"data":{"page","pageSize","totalCount","pageCount","pageList":
// [batch with its "workList", ...]},"errcode":0,"msg":"success","ret":0},
// compact, UTF-8. pageCount receives the number of pages. A page past the
// end has no "pageList"; a batch none of whose rows holds JSON is null.
std::string LoadMyFixUpJobPage(std::int32_t page, std::int32_t& pageCount);

// The submissions and the receivers of a published work, one answer per
// work id. An empty work id or JSON text stores nothing.
bool SaveStudentSubmitWorks(ZLockedDbObj& handle, const std::string& workId, const std::string& json);
std::string LoadStudentSubmitWorks(const std::string& workId);
int DeleteStudentSubmitWorks(const std::string& workId);
bool SaveWorkMembers(ZLockedDbObj& handle, const std::string& workId, const std::string& json);
std::string LoadWorkMembers(const std::string& workId);
int DeleteWorkMembers(const std::string& workId);

// The correction result of one submission of a published work.
bool SaveMyFixUpJobCorrectResult(ZLockedDbObj& handle, const std::string& doWorkId, const std::string& workId,
                                 const std::string& versionKey, const std::string& json, std::int32_t validate);
std::string LoadMyFixUpJobCorrectResult(const std::string& doWorkId);
std::vector<CorrectResultRow> LoadMyFixUpJobCorrectResults(const std::string& workId);
int DeleteMyFixUpJobCorrectResults(const std::string& workId);

// ---- Unit tests ----------------------------------------------------------------

// Keys are MakeCodeClassKey texts. Insert-only as SaveMyFixUpJob.
bool SaveUnitTestJob(ZLockedDbObj& handle, const std::map<std::string, JobCacheRecord>& tests);
// "" for an empty or unknown key.
std::string LoadUnitTestJob(const std::string& codeClassKey);
int DeleteUnitTestJob(const std::string& codeClassKey);
bool UpdateUnitTestJobLastRecvDate(const std::string& codeClassKey, const std::string& date);
std::string GetUnitTestJobLastRecvDate(const std::string& codeClassKey);
// As LoadMyFixUpJobPage, with the caller's page size; each "pageList"
// element is a stored unit test's JSON. A page size below 1 gives no page.
std::string LoadUnitTestJobPage(std::int32_t page, std::int32_t pageSize, std::int32_t& pageCount);

bool SaveUnitTestSubmitWorks(ZLockedDbObj& handle, std::int32_t classId, std::int32_t codeId, const std::string& json);
std::string LoadUnitTestSubmitWorks(std::int32_t classId, std::int32_t codeId);
int DeleteUnitTestSubmitWorks(std::int32_t classId, std::int32_t codeId);
bool SaveUnitTestReferAnswers(ZLockedDbObj& handle, std::int32_t codeId, const std::string& json);
std::string LoadUnitTestReferAnswers(std::int32_t codeId);
int DeleteUnitTestReferAnswers(std::int32_t codeId);

bool SaveUnitTestCorrectResult(ZLockedDbObj& handle, const std::string& doWorkId, std::int32_t codeId,
                               std::int32_t classId, const std::string& json, std::int32_t validate);
std::string LoadUnitTestCorrectResult(const std::string& doWorkId);
std::vector<CorrectResultRow> LoadUnitTestCorrectResults(std::int32_t codeId, std::int32_t classId);
int DeleteUnitTestCorrectResults(std::int32_t codeId, std::int32_t classId);
// The stored results of the unit test in the class whose validity is 1.
int CountUnitTestCorrectResults(std::int32_t codeId, std::int32_t classId);

// ---- Self-study and papers -------------------------------------------------------

// Every book is written (replacing a stored one), all or none.
bool SaveAutoLearningBooks(const std::vector<JobCacheRecord>& books);
// As LoadUnitTestJobPage over the stored books. The class-id list does not
// narrow the page: offline the teacher sees every book cached.
std::string LoadAutoLearningBooksPage(const std::string& classIds, std::int32_t page, std::int32_t pageSize,
                                      std::int32_t& pageCount);
bool SaveBookCatalogues(std::int32_t productId, const std::string& json);
std::string LoadBookCatalogues(std::int32_t productId);
bool SaveChapterContent(std::int32_t productId, const std::string& chapterId, const std::string& json);
std::string LoadChapterContent(std::int32_t productId, const std::string& chapterId);
// Keyed by MakeRecordKey(class id, package id, chapter id).
bool SaveAutoLearningSubmitWorks(std::int32_t classId, const std::string& chapterId, std::int32_t packageId,
                                 const std::string& json);
std::string LoadAutoLearningSubmitWorks(std::int32_t classId, const std::string& chapterId, std::int32_t packageId);
// recordKey is the MakeRecordKey text of the submission's chapter.
bool SaveAutoLearningCorrectResult(const std::string& doWorkId, const std::string& recordKey, const std::string& json,
                                   std::int32_t validate);
std::string LoadAutoLearningCorrectResult(const std::string& doWorkId);
std::vector<CorrectResultRow> LoadAutoLearningCorrectResults(const std::string& recordKey);
int DeleteAutoLearningCorrectResults(const std::string& recordKey);
// Inserts the pair's date or replaces it.
bool SaveAutoLearningLastRecvDate(std::int32_t classId, std::int32_t bookId, const std::string& date);
// kNoRecvDate when none is stored.
std::string GetAutoLearningLastRecvDate(std::int32_t classId, std::int32_t bookId);

// A paper version's data, keyed by the service's version id text; the table
// is made by the first save.
bool SaveExaminationData(const std::string& versionId, const std::string& json);
std::string LoadExaminationData(const std::string& versionId);
