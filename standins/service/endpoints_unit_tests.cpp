// Unit-test and self-study endpoints of the stand-in: the pages of unit
// tests given to a teacher's classes and of the books those classes study
// on their own, the students' hand-ins to a unit test or to a chapter of
// such a book, and how many arrived since a date. The teacher sees only
// classes he teaches.
#include <algorithm>
#include <map>
#include <set>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"
#include "standins/service/homework_store.h"

namespace standin {
namespace {

// Largest page size accepted: RequirePaging refuses a pageSize of 101 rather than clamping it.
constexpr std::int64_t kMaxPageSize = 100;
// Module id reported for every unit-test hand-in. It replaces the module_id that SubmissionJson
// reads from chapter_modules.
constexpr std::int64_t kUnitTestModule = 5;

// The page and page size of a paged list; nothing, after refusing, when
// either is missing or out of range.
std::optional<std::pair<std::int64_t, std::int64_t>> RequirePaging(Call& call) {
  // Each Require call answers the refusal itself, so a nullopt here means the request is already
  // answered. "page" is checked before "pageSize", so a missing page is the one reported.
  std::optional<std::int64_t> page = RequireIntParam(call, "page");
  if (!page) return std::nullopt;
  std::optional<std::int64_t> pageSize = RequireIntParam(call, "pageSize");
  if (!pageSize) return std::nullopt;
  // Page has no upper bound. For example, page 0 or pageSize 101 is refused, but page 50 of a
  // three-page list passes and yields an empty pageList.
  if (*page < 1 || *pageSize < 1 || *pageSize > kMaxPageSize) {
    call.AnswerRefusal(kRefusedRet, kBadParameterCode, "分页参数错误");
    return std::nullopt;
  }
  return std::make_pair(*page, *pageSize);
}

// Classes named by a list parameter, each one the signed-in teacher teaches.
std::optional<std::vector<std::int64_t>> RequireTaughtClasses(Call& call, std::string_view key) {
  // Every id is access-checked before the list is deduplicated, so a repeated id is simply checked
  // twice. Sorting and deduplicating afterwards keeps a class listed twice from doubling its unit
  // tests or appearing twice in a book's classIds text.
  std::optional<std::vector<std::int64_t>> classes = RequireIdListParam(call, key);
  if (!classes) return std::nullopt;
  for (std::int64_t classId : *classes) {
    // The first class that fails the teacher check ends the whole request, even if the other
    // classes pass.
    if (!RequireClassAccess(call, classId, ClassRole::kTeacher)) return std::nullopt;
  }
  std::sort(classes->begin(), classes->end());
  classes->erase(std::unique(classes->begin(), classes->end()), classes->end());
  return classes;
}

std::optional<std::int64_t> RequireTaughtClass(Call& call, std::string_view key) {
  std::optional<std::int64_t> classId = RequireIntParam(call, key);
  if (!classId || !RequireClassAccess(call, *classId, ClassRole::kTeacher)) return std::nullopt;
  return classId;
}

// The time parsed from "lastDate" is compared with submit_date using a strict greater-than by both
// counting endpoints. A hand-in at exactly that time is therefore not counted.
std::optional<std::int64_t> RequireSince(Call& call) {
  std::optional<std::string> lastDate = RequireTextParam(call, "lastDate");
  if (!lastDate) return std::nullopt;
  std::optional<std::int64_t> since = ParseServiceTime(*lastDate);
  // Only a parse failure is refused here; a missing parameter was already refused by
  // RequireTextParam.
  if (!since) call.AnswerRefusal(kRefusedRet, kBadParameterCode, "日期格式错误");
  return since;
}

Json::Value Page(std::int64_t page, std::int64_t pageSize, std::int64_t total, Json::Value pageList) {
  Json::Value data(Json::objectValue);
  data["page"] = Json::Int64(page);
  data["pageSize"] = Json::Int64(pageSize);
  data["totalCount"] = Json::Int64(total);
  // This is ceiling division: a total of 25 with pageSize 10 gives (25 + 9) / 10 = 3 pages, and a
  // total of 0 gives 0.
  data["pageCount"] = Json::Int64((total + pageSize - 1) / pageSize);
  data["pageList"] = std::move(pageList);
  return data;
}

// The paper's resource with its chapter and book, as a submission names them.
constexpr char kResourceColumns[] =
    " r.version_id, r.resource_name, r.parent_version_id, r.resource_type, m.module_id, m.catalogue_id,"
    " c.package_id FROM chapter_resources r JOIN chapter_modules m ON m.package_catalogue_id = r.package_catalogue_id"
    " JOIN book_catalogue c ON c.catalogue_id = m.catalogue_id";

// A hand-in: the submission's columns from `at` on (do_work_id, user_id,
// real_name, work_status, submit_date, work_long, submit_count,
// actual_score, comment_content) and the resource's from `resourceAt`.
Json::Value SubmissionJson(const SqlRow& row, int at, int resourceAt) {
  Json::Value work(Json::objectValue);
  work["doWorkId"] = row.Text(at);
  work["userId"] = Json::Int64(row.Int(at + 1));
  work["userName"] = row.Text(at + 2);
  // Hand-ins are answered with an empty workId.
  work["workId"] = "";
  work["workStatus"] = Json::Int64(row.Int(at + 3));
  work["submitDate"] = Json::Int64(row.Int(at + 4));
  work["workLong"] = Json::Int64(row.Int(at + 5));
  work["submitCount"] = Json::Int64(row.Int(at + 6));
  work["actualScore"] = row.Double(at + 7);
  work["commentContent"] = row.Text(at + 8);
  // The package URL is derived from the do_work_id alone.
  work["doWorkPackageUrl"] = SubmissionPackageUrl(row.Text(at));
  // The resource columns follow kResourceColumns' order: version_id, resource_name,
  // parent_version_id, resource_type, module_id, catalogue_id. The package_id at resourceAt + 6 is
  // read by the callers, not here.
  work["versionId"] = row.Text(resourceAt);
  work["resourceName"] = row.Text(resourceAt + 1);
  work["parentVersionId"] = row.Text(resourceAt + 2);
  work["resourceType"] = row.Text(resourceAt + 3);
  work["moduleId"] = Json::Int64(row.Int(resourceAt + 4));
  work["cId"] = row.Text(resourceAt + 5);
  return work;
}

// The trailing comma lets kResourceColumns follow directly. Together they put the nine submission
// columns at 0..8 and the resource columns at 9..15, so package_id is column 15.
constexpr char kSubmissionColumns[] =
    "s.do_work_id, s.user_id, u.real_name, s.work_status, s.submit_date, s.work_long, s.submit_count,"
    " s.actual_score, s.comment_content,";

// ---- Unit tests ------------------------------------------------------------

void ClassUnitTestWorks(Call& call) {
  // Checks run in order (classes, then brand, then paging), and the first one that fails decides
  // the refusal.
  std::optional<std::vector<std::int64_t>> classes = RequireTaughtClasses(call, "classIds");
  if (!classes || !RequireOwnBrand(call, "brandId")) return;
  std::optional<std::pair<std::int64_t, std::int64_t>> paging = RequirePaging(call);
  if (!paging) return;
  // Newest first over all the classes asked for.
  std::vector<SqlRow> tests;
  // One query runs per class; the rows are merged and then ordered in memory, so paging spans all
  // the classes together.
  for (std::int64_t classId : *classes) {
    for (SqlRow& row : call.store().Query("SELECT t.code_id, t.class_id, r.resource_name, t.published_at"
                                          " FROM unit_tests t JOIN chapter_resources r ON r.resource_id = t.resource_id"
                                          " WHERE t.class_id = ?",
                                          {classId})) {
      tests.push_back(std::move(row));
    }
  }
  // Rows are ordered by published_at descending, then code_id descending, then class_id ascending.
  // For example, one test published to classes 4 and 9 at the same moment lists class 4 first. The
  // full key keeps pages consistent between requests.
  std::sort(tests.begin(), tests.end(), [](const SqlRow& a, const SqlRow& b) {
    if (a.Int(3) != b.Int(3)) return a.Int(3) > b.Int(3);
    if (a.Int(0) != b.Int(0)) return a.Int(0) > b.Int(0);
    return a.Int(1) < b.Int(1);
  });
  const auto [page, pageSize] = *paging;
  const std::int64_t total = static_cast<std::int64_t>(tests.size());
  Json::Value pageList(Json::arrayValue);
  // Page 2 with pageSize 10 takes indices 10 to 19, stopping early at total.
  for (std::int64_t i = (page - 1) * pageSize; i < total && i < page * pageSize; ++i) {
    const SqlRow& row = tests[static_cast<std::size_t>(i)];
    Json::Value test(Json::objectValue);
    test["codeId"] = Json::Int64(row.Int(0));
    test["classId"] = std::to_string(row.Int(1));  // the service answers it as text
    test["resourceName"] = row.Text(2);
    pageList.append(test);
  }
  call.AnswerSuccess(Page(page, pageSize, total, std::move(pageList)));
}

// The unit test given to the class; refuses when there is none.
std::optional<std::int64_t> RequireUnitTest(Call& call, std::int64_t classId) {
  std::optional<std::int64_t> codeId = RequireIntParam(call, "codeId");
  if (!codeId) return std::nullopt;
  // The codeId must be given to this very class. A test given only to another class is refused as
  // not found, not as forbidden.
  if (!call.store().QueryOne("SELECT 1 FROM unit_tests WHERE code_id = ? AND class_id = ?", {*codeId, classId})) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "单元测试不存在");
    return std::nullopt;
  }
  return codeId;
}

void StudentUnitTestWorks(Call& call) {
  // One class, though the key is plural.
  std::optional<std::int64_t> classId = RequireTaughtClass(call, "classIds");
  if (!classId) return;
  std::optional<std::int64_t> codeId = RequireUnitTest(call, *classId);
  if (!codeId) return;
  Json::Value works(Json::arrayValue);
  // The join ties each submission to the test's class and code. Inner joins drop hand-ins whose
  // user or resource row is missing. Rows come oldest first, with do_work_id breaking ties on
  // submit_date.
  for (const SqlRow& row : call.store().Query(
           std::string("SELECT ") + kSubmissionColumns + kResourceColumns +
               " JOIN unit_tests t ON t.resource_id = r.resource_id"
               " JOIN unit_test_submissions s ON s.code_id = t.code_id AND s.class_id = t.class_id"
               " JOIN users u ON u.user_id = s.user_id WHERE t.class_id = ? AND t.code_id = ?"
               " ORDER BY s.submit_date, s.do_work_id",
           {*classId, *codeId})) {
    // 0 and 9 are the offsets where kSubmissionColumns and kResourceColumns start in this SELECT.
    Json::Value work = SubmissionJson(row, 0, 9);
    work["codeId"] = Json::Int64(*codeId);
    work["moduleId"] = Json::Int64(kUnitTestModule);  // whatever kind of paper the test draws on
    work["packageId"] = std::to_string(row.Int(15));  // text here, a number in self-study
    works.append(work);
  }
  call.AnswerSuccess(works);
}

void PaperWorkAddCount(Call& call) {
  std::optional<std::int64_t> classId = RequireTaughtClass(call, "classId");
  if (!classId) return;
  std::optional<std::int64_t> codeId = RequireUnitTest(call, *classId);
  if (!codeId) return;
  std::optional<std::int64_t> since = RequireSince(call);
  // The brand is checked only after the class, the test and the date, so those refusals take
  // precedence.
  if (!since || !RequireOwnBrand(call, "brandId")) return;
  std::optional<SqlRow> count = call.store().QueryOne(
      "SELECT COUNT(*) FROM unit_test_submissions WHERE class_id = ? AND code_id = ? AND submit_date > ?",
      {*classId, *codeId, *since});
  // COUNT(*) yields a row even when nothing matches; the 0 covers only a missing row.
  call.AnswerSuccess(Json::Int64(count ? count->Int(0) : 0));
}

// ---- Self-study -----------------------------------------------------------------

void SelfLearnBooks(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  std::optional<std::vector<std::int64_t>> classes = RequireTaughtClasses(call, "classIds");
  if (!classes) return;
  std::optional<std::pair<std::int64_t, std::int64_t>> paging = RequirePaging(call);
  if (!paging) return;
  // Each book once, with the classes asked for that study it.
  std::map<std::int64_t, std::string> classIdsOf;
  for (std::int64_t classId : *classes) {
    for (const SqlRow& row : call.store().Query("SELECT package_id FROM class_books WHERE class_id = ?", {classId})) {
      std::string& ids = classIdsOf[row.Int(0)];
      // A comma goes only between ids, never before the first.
      ids += (ids.empty() ? "" : ",") + std::to_string(classId);
    }
  }
  std::vector<SqlRow> books;
  for (const auto& [packageId, ids] : classIdsOf) {
    // A package with no row in books is dropped, so totalCount counts only the books found.
    std::optional<SqlRow> book =
        call.store().QueryOne("SELECT package_id, product_name, cover, sort_order FROM books WHERE package_id = ?",
                              {packageId});
    if (book) books.push_back(std::move(*book));
  }
  // Sorting is by sort_order alone. std::sort is not stable, so books with equal sort_order have
  // no fixed order and may move between pages.
  std::sort(books.begin(), books.end(), [](const SqlRow& a, const SqlRow& b) { return a.Int(3) < b.Int(3); });
  const auto [page, pageSize] = *paging;
  const std::int64_t total = static_cast<std::int64_t>(books.size());
  Json::Value pageList(Json::arrayValue);
  for (std::int64_t i = (page - 1) * pageSize; i < total && i < page * pageSize; ++i) {
    const SqlRow& row = books[static_cast<std::size_t>(i)];
    Json::Value book(Json::objectValue);
    book["productId"] = Json::Int64(row.Int(0));
    book["productName"] = row.Text(1);
    book["cover"] = row.Text(2);
    // Every listed row's package_id came from this map's keys, so operator[] finds an existing
    // entry and never adds one.
    book["classIds"] = classIdsOf[row.Int(0)];
    pageList.append(book);
  }
  call.AnswerSuccess(Page(page, pageSize, total, std::move(pageList)));
}

// The book the class studies on its own; refuses when it does not.
std::optional<std::int64_t> RequireClassBook(Call& call, std::int64_t classId) {
  std::optional<std::int64_t> packageId = RequireIntParam(call, "packageId");
  if (!packageId) return std::nullopt;
  // The packageId must be a book this class studies. Any other book is refused before any
  // submissions are read.
  if (!call.store().QueryOne("SELECT 1 FROM class_books WHERE class_id = ? AND package_id = ?",
                             {classId, *packageId})) {
    call.AnswerRefusal(kRefusedRet, kNotFoundCode, "该班级没有这本书");
    return std::nullopt;
  }
  return packageId;
}

void SelfLearnWorks(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  std::optional<std::int64_t> classId = RequireTaughtClass(call, "classId");
  if (!classId) return;
  // "cid" is read before "packageId", so a missing cid is reported first. Its value is not checked
  // against the book; an unknown chapter just yields an empty list.
  std::optional<std::string> chapterId = RequireTextParam(call, "cid");
  if (!chapterId) return;
  std::optional<std::int64_t> packageId = RequireClassBook(call, *classId);
  if (!packageId) return;
  Json::Value works(Json::arrayValue);
  // Class, book and chapter are filtered on the submission itself. The joins only add the
  // resource, chapter, book and student name, ordered oldest first.
  for (const SqlRow& row : call.store().Query(
           std::string("SELECT ") + kSubmissionColumns + kResourceColumns +
               " JOIN self_learn_submissions s ON s.resource_id = r.resource_id"
               " JOIN users u ON u.user_id = s.user_id WHERE s.class_id = ? AND s.package_id = ? AND s.c_id = ?"
               " ORDER BY s.submit_date, s.do_work_id",
           {*classId, *packageId, *chapterId})) {
    Json::Value work = SubmissionJson(row, 0, 9);
    // package_id from book_catalogue is answered as a number here, where the unit-test hand-ins
    // give it as text.
    work["packageId"] = Json::Int64(row.Int(15));
    works.append(work);
  }
  call.AnswerSuccess(works);
}

void SelfLearnAddCount(Call& call) {
  if (!RequireOwnBrand(call, "brandId")) return;
  std::optional<std::int64_t> classId = RequireTaughtClass(call, "classId");
  if (!classId) return;
  std::optional<std::int64_t> packageId = RequireClassBook(call, *classId);
  if (!packageId) return;
  std::optional<std::int64_t> since = RequireSince(call);
  if (!since) return;
  // Only chapters with something new are listed.
  Json::Value counts(Json::arrayValue);
  // Chapters are grouped by c_id and ordered by it. A chapter with no hand-in after "since" gets
  // no entry at all, rather than a zero.
  for (const SqlRow& row : call.store().Query("SELECT c_id, COUNT(*) FROM self_learn_submissions"
                                              " WHERE class_id = ? AND package_id = ? AND submit_date > ?"
                                              " GROUP BY c_id ORDER BY c_id",
                                              {*classId, *packageId, *since})) {
    Json::Value count(Json::objectValue);
    count["cId"] = row.Text(0);
    count["addCount"] = Json::Int64(row.Int(1));
    counts.append(count);
  }
  call.AnswerSuccess(counts);
}

}  // namespace

// All six routes are GETs on the work host and require a token; checking the teacher's classes is
// left to each handler.
void AddUnitTestEndpoints(EndpointTable& table) {
  const HostRoles work = static_cast<HostRoles>(HostRole::kWork);
  table.Add({"GET", "/v2/vestrawork/class_unit_test_works", work, Access::kToken, ClassUnitTestWorks});
  table.Add({"GET", "/v2/vestrawork/student_unit_test_works", work, Access::kToken, StudentUnitTestWorks});
  table.Add({"GET", "/v5/vestrawork/getPaperWorkAddCount", work, Access::kToken, PaperWorkAddCount});
  table.Add({"GET", "/v5/vestrawork/getSelfLearnBooks", work, Access::kToken, SelfLearnBooks});
  table.Add({"GET", "/v5/vestrawork/getSelfLearnWorks", work, Access::kToken, SelfLearnWorks});
  table.Add({"GET", "/v5/vestrawork/getSelfLearnAddCount", work, Access::kToken, SelfLearnAddCount});
}

}  // namespace standin
