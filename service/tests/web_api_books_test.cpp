// The book operations against the stand-in service: a service's books page
// by page and by grade, a book's catalogue and a chapter's resources as the
// wizard and the self-study pages each read them, the data of paper
// versions; the caches the self-study and paper reads leave in the work
// records and the offline answers read from them (version ids that are no
// numbers, or carry quotes and SQL words, included); answers of every wrong
// shape for each operation; the reading rules of the three levels of a
// catalogue and of shared version ids.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "service/json_text.h"
#include "service/service_answer.h"
#include "service/service_http.h"
#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_books.h"
#include "store/work_records_db.h"

namespace {

namespace demo = standin::demo;
using service_test::CallOutcome;
using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::SuccessWithData;
using Rows = std::vector<std::vector<std::string>>;

// Tests the client's book reads against the test service. BooksTest signs in through
// SignedInWorkTest, works out from the service's tables with Standin what each read should give,
// and compares that with what client_ returns, with the requests service_ records and with the
// user log. The wizard reads (GetMyServiceProducts, GetCatalogues, GetBookResources) keep no
// cache. The self-study and paper reads (GetBookCatalogues, GetChapterResources,
// GetExaminationData) store their answers, which the tests check through the Load and Save
// helpers. The canned-answer tests run malformed bodies through RunCannedCases, and the
// BookAnswerRules tests call the webapi readers directly on fixed text.
constexpr char kProductsPath[] = "/v1/agent/my_service_products";
constexpr char kCataloguePath[] = "/v1/package/catalogues";
constexpr char kResourcesPath[] = "/v1/package/book_resources_v2";
constexpr char kPaperPath[] = "/v1/package/examinationdata";

constexpr std::int32_t kPrimaryService = 11;
constexpr std::int32_t kPrimarySchool = 3101;
constexpr std::int32_t kBook = demo::kSharedVideoBook;
constexpr std::int32_t kFirstClass = 52011;
// Unit 1 of the book; a section of its first lesson that holds no work; its
// check, whose speaking module holds nothing yet.
constexpr char kUnit[] = "30561";
constexpr const char* kSection = demo::kUnpackagedSection;
constexpr char kCheckLesson[] = "30561-3";

// Gives the bare decimal text without any quote marks, e.g. Quoted(11) is "11". It puts numbers
// into SQL and turns numeric fields, and bool or int results, into text for comparison.
std::string Quoted(std::int64_t number) { return std::to_string(number); }
// Wraps text in single quotes as a SQL literal, e.g. 30561 becomes '30561'.
std::string SqlText(const std::string& text) { return "'" + text + "'"; }

class BooksTest : public service_test::SignedInWorkTest {
 protected:
  // The stand-in's catalogue below a parent, three levels deep, as the
  // client should read it.
  std::vector<CatalogueNode> ExpectedTree(std::int32_t packageId, const std::string& parent, std::int32_t nodeBook,
                                          int levels = 3) {
    std::vector<CatalogueNode> nodes;
    // levels counts down, and the fourth call returns no nodes, so third-level nodes get no
    // children; this matches the client, which reads only three levels.
    if (levels == 0) return nodes;
    for (const std::vector<std::string>& row :
         Standin("SELECT catalogue_id, name, download_url FROM book_catalogue WHERE package_id = " +
                 Quoted(packageId) + " AND parent_id = " + SqlText(parent) + " ORDER BY sort_order")) {
      CatalogueNode node;
      node.id = row[0];
      node.name = row[1];
      node.downLoadUrl = row[2];
      // nodeBook is set apart from packageId because the wizard reads expect 0 here while the
      // self-study read expects the book on every level.
      node.packageId = nodeBook;
      node.children = ExpectedTree(packageId, row[0], nodeBook, levels - 1);
      nodes.push_back(std::move(node));
    }
    return nodes;
  }

  // module id, package catalogue id, module name, parent version, version,
  // name, type of every resource of a chapter, in answer order.
  Rows ChapterRows(const std::string& chapterId) {
    // One row per resource, with modules in sort order and resources in sort order within each
    // module. The inner JOIN gives no row for a module without resources, which is why such a
    // module adds nothing to the expected list.
    return Standin(
        "SELECT m.module_id, m.package_catalogue_id, m.module_name, r.parent_version_id, r.version_id,"
        " r.resource_name, r.resource_type FROM chapter_modules m JOIN chapter_resources r"
        " ON r.package_catalogue_id = m.package_catalogue_id WHERE m.catalogue_id = " +
        SqlText(chapterId) + " ORDER BY m.sort_order, r.sort_order");
  }

  std::string PaperOfStandin(const std::string& versionId) {
    Rows rows = Standin("SELECT paper_json FROM papers WHERE version_id = " + SqlText(versionId));
    // An unknown version, or stored text that does not parse, gives an empty string; callers
    // assert that it is not empty.
    if (rows.empty()) return {};
    std::optional<Json::Value> paper = webapi::ParseJsonText(rows[0][0]);
    // Comparing compact forms makes the test independent of how the stored paper text is spaced.
    return paper ? webapi::CompactJson(*paper) : std::string();
  }
};

// ---- The wizard's reads ------------------------------------------------------------------

TEST_F(BooksTest, ServiceBooksComeFourAPageAndByGrade) {
  // All of the service's books, in the order the pages must deliver them.
  const Rows all = Standin("SELECT product_name, cover, package_id, subject_id FROM books WHERE service_id = " +
                           Quoted(kPrimaryService) + " ORDER BY sort_order");
  ASSERT_EQ(all.size(), static_cast<std::size_t>(demo::kPrimaryServiceBookCount));

  std::vector<ServiceProductPage> pages;
  // Both pages are appended to the same vector, and grade 0 leaves out the grade filter (see the
  // gradeId check below).
  ASSERT_TRUE(client_->GetMyServiceProducts(pages, kPrimaryService, kPrimarySchool, 1, 0));
  ASSERT_TRUE(client_->GetMyServiceProducts(pages, kPrimaryService, kPrimarySchool, 2, 0));
  ASSERT_EQ(pages.size(), 2u);
  Rows read;
  for (const ServiceProductPage& page : pages) {
    EXPECT_EQ(page.pageCount, 2);
    EXPECT_EQ(page.totalCount, demo::kPrimaryServiceBookCount);
    for (const ServiceProductRecord& book : page.products) {
      // subjectId is turned into text so each read book compares with a SQL row column by column.
      read.push_back({book.productName, book.cover, book.packageId, Quoted(book.subjectId)});
      EXPECT_EQ(book.productId, 0) << "the wizard's books carry no product id";
    }
  }
  EXPECT_EQ(pages[0].page, 1);
  EXPECT_EQ(pages[0].products.size(), 4u);
  EXPECT_EQ(pages[1].page, 2);
  EXPECT_EQ(read, all);

  std::vector<ServiceProductPage> gradeThree;
  ASSERT_TRUE(client_->GetMyServiceProducts(gradeThree, kPrimaryService, kPrimarySchool, 1, demo::kGradeThreeId));
  ASSERT_EQ(gradeThree.size(), 1u);
  std::vector<std::int32_t> ids;
  // packageId arrives as text; stoi makes it comparable with the demo's integer ids. A pageCount
  // of 2 means the grade has more than these four books.
  for (const ServiceProductRecord& book : gradeThree[0].products) ids.push_back(std::stoi(book.packageId));
  EXPECT_EQ(ids, std::vector<std::int32_t>(demo::kGradeThreeBooks.begin(), demo::kGradeThreeBooks.begin() + 4));
  EXPECT_EQ(gradeThree[0].pageCount, 2);

  // Three requests in call order: page 1, page 2, then the grade-filtered page 1.
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kProductsPath);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].host, "work.brelo.example");
  // ends_with pins the whole parameter order, auth query first, so reordering the parameters fails
  // this check.
  EXPECT_TRUE(sent[0].target.ends_with("?" + client_->GetAuthQuery() + "&serviceId=11&schoolId=3101&page=1&pageSize=4"))
      << sent[0].target;
  EXPECT_EQ(sent[0].params.count("gradeId"), 0u);
  EXPECT_TRUE(sent[2].target.ends_with("&page=1&pageSize=4&gradeId=1103")) << sent[2].target;

  // Another school's books are not the teacher's to see.
  std::vector<ServiceProductPage> refused;
  // A school the teacher may not see is refused, and nothing is appended.
  EXPECT_FALSE(client_->GetMyServiceProducts(refused, kPrimaryService, 9999, 1, 0));
  EXPECT_TRUE(refused.empty());
}

TEST_F(BooksTest, WizardCatalogueLeavesOutTopNodesWithoutChildren) {
  // The last top node has no children; the wizard read drops such top nodes, so it is removed from
  // the expectation.
  std::vector<CatalogueNode> expected = ExpectedTree(kBook, "", 0);
  ASSERT_EQ(expected.size(), 5u) << "four units and a review";
  ASSERT_TRUE(expected.back().children.empty());
  expected.pop_back();

  std::vector<CatalogueNode> nodes;
  ASSERT_TRUE(client_->GetCatalogues(nodes, Quoted(kBook), ""));
  EXPECT_EQ(nodes, expected);
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0].children.size(), 3u);
  EXPECT_EQ(nodes[0].children[0].children.size(), 2u) << "the sections of the first lesson";

  // Narrowed to one unit, the unit comes alone with its subtree.
  std::vector<CatalogueNode> unit;
  ASSERT_TRUE(client_->GetCatalogues(unit, Quoted(kBook), kUnit));
  ASSERT_EQ(unit.size(), 1u);
  EXPECT_EQ(unit[0], expected[0]);

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kCataloguePath);
  ASSERT_EQ(sent.size(), 2u);
  // The wizard sends cId even when it is empty; the self-study read below sends only packageId.
  EXPECT_TRUE(sent[0].target.ends_with("&packageId=3056&cId=")) << sent[0].target;
  EXPECT_TRUE(sent[1].target.ends_with("&packageId=3056&cId=30561")) << sent[1].target;
}

TEST_F(BooksTest, WizardResourcesAreNumberedAcrossModulesAndShareTheirParentsVersion) {
  const Rows rows = ChapterRows(kUnit);
  ASSERT_FALSE(rows.empty());
  std::vector<BookResourceRecord> resources;
  ASSERT_TRUE(client_->GetBookResources(resources, Quoted(kBook), kUnit));
  ASSERT_EQ(resources.size(), rows.size());
  bool sawShared = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i][5]);
    const BookResourceRecord& resource = resources[i];
    // position counts across module boundaries and does not restart at each module.
    EXPECT_EQ(resource.position, static_cast<std::int32_t>(i));
    EXPECT_EQ(Quoted(resource.moduleId), rows[i][0]);
    EXPECT_EQ(resource.packageCatalogueId, rows[i][1]);
    EXPECT_EQ(resource.moduleName, rows[i][2]);
    EXPECT_EQ(resource.parentVersionId, rows[i][3]);
    // A version of exactly "0" is replaced by the parent's version; the rule test below shows that
    // "00" is kept as it is.
    EXPECT_EQ(resource.versionId, rows[i][4] == "0" ? rows[i][3] : rows[i][4]);
    EXPECT_EQ(resource.resourceName, rows[i][5]);
    EXPECT_EQ(resource.resourceType, rows[i][6]);
    EXPECT_EQ(resource.speekingType, 1);
    EXPECT_EQ(resource.readTimes, 1);
    sawShared = sawShared || rows[i][4] == "0";
  }
  EXPECT_TRUE(sawShared) << "the demo book answers its video with version 0";

  // A section without work is an empty chapter; a module announced with
  // nothing in it adds nothing.
  std::vector<BookResourceRecord> none;
  // The wizard treats a section without modules as success with no resources; the self-study read
  // of the same section fails (see below).
  EXPECT_TRUE(client_->GetBookResources(none, Quoted(kBook), kSection));
  EXPECT_TRUE(none.empty());
  std::vector<BookResourceRecord> check;
  // The check lesson has one resource in module 124, and its empty speaking module adds nothing,
  // so its only resource sits at position 0.
  ASSERT_TRUE(client_->GetBookResources(check, Quoted(kBook), kCheckLesson));
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0].moduleId, 124);
  EXPECT_EQ(check[0].position, 0);
}

// ---- The self-study reads, cached ------------------------------------------------------------

TEST_F(BooksTest, SelfStudyCatalogueKeepsEveryTopNodeAndAnswersOfflineFromTheCache) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  // The self-study tree keeps every top node and stamps kBook on every level.
  const std::vector<CatalogueNode> expected = ExpectedTree(kBook, "", kBook);
  std::vector<CatalogueNode> nodes;
  ASSERT_TRUE(client_->GetBookCatalogues(nodes, kBook, ""));
  EXPECT_EQ(nodes, expected) << "the review stays and every level carries the book";

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kCataloguePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].target.ends_with("&packageId=3056")) << sent[0].target;
  const std::string userLog = testenv::ReadFile(logs.userPath);
  // The user log holds the full URL and the answer JSON under fixed prefixes.
  EXPECT_NE(userLog.find("查询书本目录:http://work.brelo.example" + sent[0].target), std::string::npos);
  EXPECT_NE(userLog.find("查询书本目录JSON:{\"data\":[{\"children\""), std::string::npos);
  const std::string cached = LoadBookCatalogues(kBook);
  EXPECT_NE(cached.find("\"id\":\"30561\""), std::string::npos);

  ASSERT_TRUE(service_.ForgetRequests());
  // Forgetting the recorded requests first means the empty request list checked at the end proves
  // every offline answer came from the cache.
  SetOffline(true);
  std::vector<CatalogueNode> offline;
  EXPECT_TRUE(client_->GetBookCatalogues(offline, kBook, ""));
  EXPECT_EQ(offline, nodes);
  EXPECT_EQ(LoadBookCatalogues(kBook), cached);
  std::vector<CatalogueNode> never;
  // A book that was never read has no cache, so the offline read fails and leaves the vector
  // empty.
  EXPECT_FALSE(client_->GetBookCatalogues(never, demo::kGradeThreeBooks[1], ""));
  EXPECT_TRUE(never.empty());
  EXPECT_TRUE(service_.RequestsTo(kCataloguePath).empty());
}

TEST_F(BooksTest, ChapterResourcesCarryTheClassAndRecordKeyAndNeedAModule) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const Rows rows = ChapterRows(kUnit);
  std::vector<WorkInfo4> resources;
  ASSERT_TRUE(client_->GetChapterResources(resources, kFirstClass, kBook, kUnit));
  ASSERT_EQ(resources.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i][5]);
    EXPECT_EQ(Quoted(resources[i].moduleId), rows[i][0]);
    EXPECT_EQ(resources[i].parentVersionId, rows[i][3]);
    // Unlike the wizard read, this read keeps the answered version, "0" included.
    EXPECT_EQ(resources[i].versionId, rows[i][4]) << "kept as answered, also \"0\"";
    EXPECT_EQ(resources[i].resourceName, rows[i][5]);
    EXPECT_EQ(resources[i].resourceType, rows[i][6]);
    EXPECT_EQ(resources[i].packageId, "3056");
    EXPECT_EQ(resources[i].cId, kUnit);
    EXPECT_EQ(resources[i].classId, kFirstClass);
    // workId joins class, book and chapter with underscores: 52011, 3056 and 30561 give
    // "52011_3056_30561".
    EXPECT_EQ(resources[i].workId, "52011_3056_30561");
    EXPECT_EQ(resources[i].readtimes + resources[i].speekingtype + resources[i].speed + resources[i].serviceType, 0);
  }
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kResourcesPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].target.ends_with("&packageId=3056&cId=30561")) << sent[0].target;
  EXPECT_EQ(testenv::ReadFile(logs.userPath).find("book_resources_v2"), std::string::npos) << "the call logs nothing";
  const std::string cached = LoadChapterContent(kBook, kUnit);
  EXPECT_NE(cached.find("\"resourceList\""), std::string::npos);

  // A section without modules fails and caches nothing; a module without
  // resources is no failure.
  std::vector<WorkInfo4> none;
  // Unlike the wizard read, a section without modules is a failure here, and the cache for that
  // chapter stays empty.
  EXPECT_FALSE(client_->GetChapterResources(none, kFirstClass, kBook, kSection));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(LoadChapterContent(kBook, kSection), "");
  std::vector<WorkInfo4> check;
  ASSERT_TRUE(client_->GetChapterResources(check, kFirstClass, kBook, kCheckLesson));
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0].workId, "52011_3056_30561-3");

  ASSERT_TRUE(service_.ForgetRequests());
  SetOffline(true);
  std::vector<WorkInfo4> offline;
  EXPECT_TRUE(client_->GetChapterResources(offline, kFirstClass, kBook, kUnit));
  EXPECT_EQ(offline, resources);
  // The cache is keyed by book and chapter; the class only shapes the records.
  std::vector<WorkInfo4> otherClass;
  // Class 52012 is served offline from the same cached chapter, and only workId changes with the
  // class.
  ASSERT_TRUE(client_->GetChapterResources(otherClass, 52012, kBook, kUnit));
  ASSERT_FALSE(otherClass.empty());
  EXPECT_EQ(otherClass[0].workId, "52012_3056_30561");
  std::vector<WorkInfo4> never;
  // Chapter 30562 was never read, so there is nothing to serve offline and the read fails.
  EXPECT_FALSE(client_->GetChapterResources(never, kFirstClass, kBook, "30562"));
  EXPECT_TRUE(service_.RequestsTo(kResourcesPath).empty());
}

TEST_F(BooksTest, PaperDataIsTheCompactDataAndIsCachedPerVersion) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  // Listening-speaking, a video that shares its version, online answering.
  const std::vector<std::string> versions{"v3056-151", "v3056-131", "v3056-341"};
  std::map<std::string, std::string> papers;
  for (const std::string& version : versions) {
    SCOPED_TRACE(version);
    const std::string expected = PaperOfStandin(version);
    ASSERT_FALSE(expected.empty());
    std::string paper;
    // GetExaminationData returns an int: 1 for a paper, 0 for none.
    ASSERT_EQ(client_->GetExaminationData(version, paper), 1);
    EXPECT_EQ(paper, expected);
    EXPECT_NE(paper.find("\"answer\""), std::string::npos) << "the reference answers come with the paper";
    papers[version] = paper;
  }
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kPaperPath);
  ASSERT_EQ(sent.size(), versions.size());
  EXPECT_TRUE(sent[0].target.ends_with("&versionId=v3056-151")) << sent[0].target;
  const std::string userLog = testenv::ReadFile(logs.userPath);
  EXPECT_NE(userLog.find("查询试卷信息:http://work.brelo.example" + sent[0].target), std::string::npos);
  EXPECT_NE(userLog.find("查询试卷信息JSON:{\"data\":{"), std::string::npos);

  std::string unknown = "unchanged";
  // An unknown version returns 0 and leaves the output text as it was.
  EXPECT_EQ(client_->GetExaminationData("v9999-141", unknown), 0);
  EXPECT_EQ(unknown, "unchanged");

  ASSERT_TRUE(service_.ForgetRequests());
  SetOffline(true);
  for (const std::string& version : versions) {
    SCOPED_TRACE(version);
    std::string paper;
    EXPECT_EQ(client_->GetExaminationData(version, paper), 1);
    EXPECT_EQ(paper, papers[version]);
  }
  std::string never = "unchanged";
  EXPECT_EQ(client_->GetExaminationData("v9999-141", never), 0);
  EXPECT_EQ(never, "unchanged");
  EXPECT_TRUE(service_.RequestsTo(kPaperPath).empty());
}

// A version id is the service's text: quotes, blanks and SQL words must
// reach the service as they are and key the cache by value, each id its
// own row.
TEST_F(BooksTest, VersionIdsOfAnyTextKeyTheirOwnCachedPaper) {
  const std::vector<std::string> versions{"a'b", "1 OR 1=1", "x\" OR \"\"=\"", "v&1#2", "试卷 一"};
  for (std::size_t i = 0; i < versions.size(); ++i) {
    SCOPED_TRACE(versions[i]);
    // Each id gets its own data, versionId "0", "1" and so on, so a mix-up between cache rows
    // would show in the offline comparison.
    const std::string data = R"({"versionId":")" + std::to_string(i) + R"(","note":"it's \"quoted\""})";
    ASSERT_TRUE(service_.QueueCannedAnswer(kPaperPath, 200, SuccessWithData(data)));
    std::string paper;
    ASSERT_EQ(client_->GetExaminationData(versions[i], paper), 1);
    std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kPaperPath);
    ASSERT_FALSE(sent.empty());
    // The decoded parameter equals the id, so the client encoded its quotes, blanks and "&" and
    // "#".
    EXPECT_EQ(sent.back().params["versionId"], versions[i]);
  }
  SetOffline(true);
  for (std::size_t i = 0; i < versions.size(); ++i) {
    SCOPED_TRACE(versions[i]);
    std::string paper;
    ASSERT_EQ(client_->GetExaminationData(versions[i], paper), 1);
    // The cached paper comes back compact, with members in key order: note comes before versionId
    // even though the queued data listed versionId first.
    EXPECT_EQ(paper, R"({"note":"it's \"quoted\"","versionId":")" + std::to_string(i) + "\"}");
  }
  std::string none;
  // This id resembles "1 OR 1=1" but was never fetched; the cache is looked up by exact value, so
  // the read returns 0 and leaves none empty.
  EXPECT_EQ(client_->GetExaminationData("1 OR 2=2", none), 0);
  EXPECT_EQ(none, "");
}

// Chapter ids with "&", "#", blanks and Chinese reach the service intact.
TEST_F(BooksTest, ChapterIdsArriveAsTyped) {
  const std::string chapterId = "第1章 A&B#c=d";
  std::vector<CatalogueNode> nodes;
  // Both reads fail on the unknown chapter, but their requests are still recorded and can be
  // inspected.
  EXPECT_FALSE(client_->GetBookCatalogues(nodes, kBook, chapterId));
  std::vector<BookResourceRecord> resources;
  EXPECT_FALSE(client_->GetBookResources(resources, "3056&x=1", chapterId));
  std::vector<standin::testing::RecordedRequest> catalogue = service_.RequestsTo(kCataloguePath);
  std::vector<standin::testing::RecordedRequest> chapter = service_.RequestsTo(kResourcesPath);
  ASSERT_EQ(catalogue.size(), 1u);
  ASSERT_EQ(chapter.size(), 1u);
  EXPECT_EQ(catalogue[0].params["cId"], chapterId);
  EXPECT_EQ(chapter[0].params["cId"], chapterId);
  // "&x=1" stays inside packageId and no separate x parameter appears, so the client escaped the
  // "&".
  EXPECT_EQ(chapter[0].params["packageId"], "3056&x=1");
  EXPECT_EQ(chapter[0].params.count("x"), 0u);
}

// The demo world holds together: every listening-speaking, video and
// online-answer resource has its paper, and the homework the demo teacher
// published names resources of the chapters it says.
TEST_F(BooksTest, DemoPapersAndHomeworkContentsMatchTheBooks) {
  // Finds resources of modules 15, 123 and 124 that have no paper, looking up the parent's version
  // when the version is '0', the same rule the wizard read applies.
  const Rows withoutPaper = Standin(
      "SELECT r.version_id FROM chapter_resources r JOIN chapter_modules m"
      " ON m.package_catalogue_id = r.package_catalogue_id WHERE m.module_id IN (15, 123, 124) AND NOT EXISTS"
      " (SELECT 1 FROM papers p WHERE p.version_id ="
      " CASE r.version_id WHEN '0' THEN r.parent_version_id ELSE r.version_id END)");
  EXPECT_TRUE(withoutPaper.empty()) << withoutPaper.size() << " resources without a paper";
  EXPECT_GE(Standin("SELECT 1 FROM papers").size(), 100u);

  std::size_t contents = 0;
  // Every homework batch stores its contents as a JSON array; each element must match exactly one
  // resource by version, module, chapter and book.
  for (const std::vector<std::string>& batch : Standin("SELECT contents FROM homework_batches")) {
    std::optional<Json::Value> list = webapi::ParseJsonText(batch[0]);
    ASSERT_TRUE(list && list->isArray()) << batch[0];
    for (const Json::Value& content : *list) {
      SCOPED_TRACE(content.toStyledString());
      ++contents;
      const Rows found = Standin(
          "SELECT 1 FROM chapter_resources r JOIN chapter_modules m ON m.package_catalogue_id = r.package_catalogue_id"
          " JOIN book_catalogue c ON c.catalogue_id = m.catalogue_id WHERE r.version_id = " +
          SqlText(content["versionId"].asString()) + " AND m.module_id = " + Quoted(content["moduleId"].asInt64()) +
          " AND c.catalogue_id = " + SqlText(content["cId"].asString()) +
          " AND c.package_id = " + content["packageId"].asString());
      EXPECT_EQ(found.size(), 1u);
    }
  }
  EXPECT_GT(contents, 0u);
}

// What the service does not hold, or will not show the teacher, it refuses
// with a message of its own, and the client reports a failure.
TEST_F(BooksTest, RefusalsOfTheServiceAreFailures) {
  struct Case {
    const char* name;
    const char* path;
    // Each call returns the client's success flag; the paper case turns its int result into a
    // bool.
    std::function<bool(ZWebApiObj&)> call;
    const char* message;
  };
  std::vector<BookResourceRecord> resources;
  std::vector<CatalogueNode> nodes;
  std::vector<ServiceProductPage> pages;
  std::vector<WorkInfo4> chapter;
  const std::vector<Case> cases{
      {"a service of no brand", kProductsPath,
       [&](ZWebApiObj& c) { return c.GetMyServiceProducts(pages, 99, kPrimarySchool, 1, 0); }, "服务不存在"},
      {"page 0", kProductsPath, [&](ZWebApiObj& c) { return c.GetMyServiceProducts(pages, 11, kPrimarySchool, 0, 0); },
       "参数page超出范围"},
      {"an unknown book", kCataloguePath, [&](ZWebApiObj& c) { return c.GetCatalogues(nodes, "9999", ""); },
       "书本不存在"},
      {"a package id that is no number", kCataloguePath,
       [&](ZWebApiObj& c) { return c.GetCatalogues(nodes, "三零五六", ""); }, "参数packageId格式错误"},
      {"another book's chapter", kCataloguePath,
       [&](ZWebApiObj& c) { return c.GetBookCatalogues(nodes, 3058, kUnit); }, "目录不存在"},
      {"no chapter", kResourcesPath, [&](ZWebApiObj& c) { return c.GetBookResources(resources, "3056", ""); },
       "缺少参数cId"},
      {"an unknown chapter", kResourcesPath,
       [&](ZWebApiObj& c) { return c.GetChapterResources(chapter, kFirstClass, kBook, "c12"); }, "目录不存在"},
      {"an unknown paper", kPaperPath,
       [&](ZWebApiObj& c) {
         std::string paper;
         return c.GetExaminationData("", paper) != 0;
       },
       "缺少参数versionId"},
  };
  // userLog holds the log's path, not its text; the file is read after all cases have run.
  const std::string userLog = service_test::OpenServiceLogs().userPath;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the recorded requests leaves sent with only this case's request.
    ASSERT_TRUE(service_.ForgetRequests());
    EXPECT_FALSE(c.call(*client_));
    std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(c.path);
    ASSERT_EQ(sent.size(), 1u);
    // The same request once more, to read the service's reason.
    const std::string url = "http://" + sent[0].host + sent[0].target;
    // The client reports only success or failure, so the recorded request is sent again with a
    // plain HttpGet and the answer is read to see the service's msg.
    webapi::ServiceAnswer again = webapi::ServiceAnswer::Read(webapi::HttpGet(url));
    EXPECT_EQ(again.fault(), webapi::AnswerFault::kRefused);
    EXPECT_EQ(again.msg(), c.message);
  }
  // The outputs are shared by all cases and stay empty after every refusal.
  EXPECT_TRUE(resources.empty() && nodes.empty() && pages.empty() && chapter.empty());
  // The logged calls show the service's reason.
  EXPECT_NE(testenv::ReadFile(userLog).find("\"msg\":\"目录不存在\""), std::string::npos);
  EXPECT_NE(testenv::ReadFile(userLog).find("\"msg\":\"缺少参数versionId\""), std::string::npos);
  // Refused reads leave no cache entry behind.
  EXPECT_EQ(LoadBookCatalogues(3058), "");
  EXPECT_EQ(LoadChapterContent(kBook, "c12"), "");
}

// ---- Answers of every shape ------------------------------------------------------------------

CatalogueNode SentinelNode() {
  CatalogueNode node;
  node.id = "held";
  // The child is a copy taken before the push, so the sentinel is a node "held" with one childless
  // child "held"; any write to the output vector shows up as a difference from it.
  node.children.push_back(node);
  return node;
}

TEST_F(BooksTest, SelfStudyAndPaperReadsAcceptOnlyTheirSuccessAndCacheOnlyIt) {
  const CatalogueNode nodeBefore = SentinelNode();
  WorkInfo4 resourceBefore;
  resourceBefore.resourceName = "已有的资源";
  const std::string paperBefore = "已有的试卷";

  std::map<std::string, CannedOperation> operations;
  // Each operation returns a CallOutcome: the result as text, whether the output differs from the
  // sentinel, and the cache text before and after the call.
  operations[kCataloguePath] = {[&](ZWebApiObj& client) {
                                  std::vector<CatalogueNode> nodes{nodeBefore};
                                  std::string before = LoadBookCatalogues(kBook);
                                  bool result = client.GetBookCatalogues(nodes, kBook, "");
                                  // Quoted turns the bool into "1" or "0", the form of the
                                  // expected results in the cases.
                                  return CallOutcome{Quoted(result), nodes.size() != 1 || !(nodes[0] == nodeBefore),
                                                     before, LoadBookCatalogues(kBook)};
                                },
                                true};
  operations[kResourcesPath] = {[&](ZWebApiObj& client) {
                                  std::vector<WorkInfo4> resources{resourceBefore};
                                  std::string before = LoadChapterContent(kBook, kUnit);
                                  bool result = client.GetChapterResources(resources, kFirstClass, kBook, kUnit);
                                  return CallOutcome{Quoted(result),
                                                     resources.size() != 1 || !(resources[0] == resourceBefore),
                                                     before, LoadChapterContent(kBook, kUnit)};
                                },
                                true};
  operations[kPaperPath] = {[&](ZWebApiObj& client) {
                              std::string paper = paperBefore;
                              std::string before = LoadExaminationData("v3056-151");
                              int result = client.GetExaminationData("v3056-151", paper);
                              return CallOutcome{Quoted(result), paper != paperBefore, before,
                                                 LoadExaminationData("v3056-151")};
                            },
                            true};

  const std::string refused = R"({"ret":1,"errcode":20004,"msg":"书本不存在","data":null})";
  const std::string noData = R"({"ret":0,"errcode":0,"msg":"success"})";
  // Success requires msg to be exactly "success"; the capitalised form is treated as failure.
  const std::string wrongCase = R"({"ret":0,"errcode":0,"msg":"Success","data":[]})";
  const std::string oneResource =
      R"([{"moduleInfo":{"moduleId":10},"resourceList":[{"versionId":"v1","resourceName":"跟读"}]}])";
  // Each case gives a name, a path, the body to answer with and the expected result text. For
  // catalogues, data that is null, a text or a number still counts as success, whereas for chapter
  // resources null data or no module is a failure. A missing resourceList or moduleInfo is
  // accepted.
  const std::vector<CannedCase> cases{
      {"empty", kCataloguePath, "", "0"},
      {"refused token", kCataloguePath, "Token失效", "0"},
      {"top level an array", kCataloguePath, "[1]", "0"},
      {"refused", kCataloguePath, refused, "0"},
      {"msg differs in case", kCataloguePath, wrongCase, "0"},
      {"no data", kCataloguePath, noData, "0"},
      {"data an object", kCataloguePath, SuccessWithData(R"({"id":"u1"})"), "0"},
      {"element a number", kCataloguePath, SuccessWithData("[1]"), "0"},
      {"id an object", kCataloguePath, SuccessWithData(R"([{"id":{}}])"), "0"},
      {"grandchild name a list", kCataloguePath,
       SuccessWithData(R"([{"id":"u","children":[{"id":"l","children":[{"name":["x"]}]}]}])"), "0"},
      {"data null", kCataloguePath, SuccessWithData("null"), "1"},
      {"data a text", kCataloguePath, SuccessWithData(R"("目录")"), "1"},
      {"data a number", kCataloguePath, SuccessWithData("7"), "1"},
      {"no node", kCataloguePath, SuccessWithData("[]"), "1"},
      {"children an object", kCataloguePath, SuccessWithData(R"([{"id":"u","children":{"id":"x"}}])"), "1", true},

      {"empty", kResourcesPath, "", "0"},
      {"not JSON", kResourcesPath, "<html>502</html>", "0"},
      {"refused", kResourcesPath, refused, "0"},
      {"no data", kResourcesPath, noData, "0"},
      {"data null", kResourcesPath, SuccessWithData("null"), "0"},
      {"no module", kResourcesPath, SuccessWithData("[]"), "0"},
      {"data an object", kResourcesPath, SuccessWithData(R"({"moduleInfo":{}})"), "0"},
      {"module a number", kResourcesPath, SuccessWithData("[1]"), "0"},
      {"moduleInfo a text", kResourcesPath, SuccessWithData(R"([{"moduleInfo":"10","resourceList":[]}])"), "0"},
      {"resourceList an object", kResourcesPath, SuccessWithData(R"([{"resourceList":{"versionId":"v"}}])"), "0"},
      {"resource name a list", kResourcesPath, SuccessWithData(R"([{"resourceList":[{"resourceName":[]}]}])"), "0"},
      {"a module without resources", kResourcesPath,
       SuccessWithData(R"([{"moduleInfo":{"moduleId":15},"resourceList":[]}])"), "1"},
      {"resourceList missing", kResourcesPath, SuccessWithData(R"([{"moduleInfo":{"moduleId":15}}])"), "1"},
      {"one resource", kResourcesPath, SuccessWithData(oneResource), "1", true},
      {"moduleInfo missing", kResourcesPath, SuccessWithData(R"([{"resourceList":[{"versionId":"v"}]}])"), "1",
       true},

      {"empty", kPaperPath, "", "0"},
      {"not JSON", kPaperPath, "{", "0"},
      {"refused", kPaperPath, R"({"ret":1,"errcode":20004,"msg":"试卷不存在","data":{}})", "0"},
      {"msg differs in case", kPaperPath, wrongCase, "0"},
      {"no data", kPaperPath, noData, "0"},
      {"errcode missing", kPaperPath, R"({"ret":0,"msg":"success","data":{}})", "0"},
      {"data null", kPaperPath, SuccessWithData("null"), "1", true},
      {"data a list", kPaperPath, SuccessWithData("[]"), "1", true},
      {"data a paper", kPaperPath, SuccessWithData(R"({"questions":[{"sid":1,"answer":["A"]}]})"), "1", true},
  };
  // The caches are seeded with marker text, so a case's before and after values show whether it
  // overwrote them.
  ASSERT_TRUE(SaveBookCatalogues(kBook, "cached catalogue"));
  ASSERT_TRUE(SaveChapterContent(kBook, kUnit, "cached chapter"));
  ASSERT_TRUE(SaveExaminationData("v3056-151", "cached paper"));
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

TEST_F(BooksTest, WizardReadsAcceptOnlyTheirSuccess) {
  ServiceProductPage pageBefore;
  pageBefore.page = 9;
  const CatalogueNode nodeBefore = SentinelNode();
  BookResourceRecord resourceBefore;
  resourceBefore.resourceName = "已选的资源";

  std::map<std::string, CannedOperation> operations;
  operations[kProductsPath] = {[&](ZWebApiObj& client) {
    std::vector<ServiceProductPage> pages{pageBefore};
    bool result = client.GetMyServiceProducts(pages, kPrimaryService, kPrimarySchool, 1, 0);
    // The wizard reads keep no cache, so only the result and whether the output changed are
    // compared.
    return service_test::Uncached(Quoted(result), pages.size() != 1 || !(pages[0] == pageBefore));
  }};
  operations[kCataloguePath] = {[&](ZWebApiObj& client) {
    std::vector<CatalogueNode> nodes{nodeBefore};
    bool result = client.GetCatalogues(nodes, "3056", "");
    return service_test::Uncached(Quoted(result), nodes.size() != 1 || !(nodes[0] == nodeBefore));
  }};
  operations[kResourcesPath] = {[&](ZWebApiObj& client) {
    std::vector<BookResourceRecord> resources{resourceBefore};
    bool result = client.GetBookResources(resources, "3056", kUnit);
    return service_test::Uncached(Quoted(result), resources.size() != 1 || !(resources[0] == resourceBefore));
  }};

  const std::string refused = R"({"ret":1,"errcode":20003,"msg":"无权查看该学校","data":null})";
  const std::string noData = R"({"ret":0,"errcode":0,"msg":"success"})";
  // Unlike the self-study read, null catalogue data fails here. The product page accepts a missing
  // or null pageList and a numeric packageId, but rejects a list as data and a text page.
  const std::vector<CannedCase> cases{
      {"empty", kProductsPath, "", "0"},
      {"not JSON", kProductsPath, "Token失效", "0"},
      {"refused", kProductsPath, refused, "0"},
      {"no data", kProductsPath, noData, "0"},
      {"data null", kProductsPath, SuccessWithData("null"), "0"},
      {"data a list", kProductsPath, SuccessWithData("[]"), "0"},
      {"page a text", kProductsPath, SuccessWithData(R"({"page":"一"})"), "0"},
      {"pageList an object", kProductsPath, SuccessWithData(R"({"page":1,"pageList":{}})"), "0"},
      {"book a number", kProductsPath, SuccessWithData(R"({"page":1,"pageList":[3056]})"), "0"},
      {"subjectId a list", kProductsPath, SuccessWithData(R"({"page":1,"pageList":[{"subjectId":[3]}]})"), "0"},
      {"pageList missing", kProductsPath, SuccessWithData(R"({"page":1,"pageCount":0,"totalCount":0})"), "1", true},
      {"pageList null", kProductsPath, SuccessWithData(R"({"page":1,"pageList":null})"), "1", true},
      {"one book with a numeric package id", kProductsPath,
       SuccessWithData(R"({"page":1,"pageList":[{"productName":"英语","packageId":3056}]})"), "1", true},

      {"empty", kCataloguePath, "", "0"},
      {"refused", kCataloguePath, refused, "0"},
      {"data null", kCataloguePath, SuccessWithData("null"), "0"},
      {"data an object", kCataloguePath, SuccessWithData(R"({"id":"u","children":[]})"), "0"},
      {"element a text", kCataloguePath, SuccessWithData(R"(["u"])"), "0"},
      {"no node", kCataloguePath, SuccessWithData("[]"), "1"},
      {"top node without children", kCataloguePath, SuccessWithData(R"([{"id":"u"}])"), "1"},
      {"top node with children null", kCataloguePath, SuccessWithData(R"([{"id":"u","children":null}])"), "1"},
      {"top node with no children yet", kCataloguePath, SuccessWithData(R"([{"id":"u","children":[]}])"), "1", true},

      {"empty", kResourcesPath, "", "0"},
      {"refused", kResourcesPath, refused, "0"},
      {"data null", kResourcesPath, SuccessWithData("null"), "0"},
      {"data an object", kResourcesPath, SuccessWithData("{}"), "0"},
      {"resourceList a text", kResourcesPath, SuccessWithData(R"([{"resourceList":"v"}])"), "0"},
      {"no module", kResourcesPath, SuccessWithData("[]"), "1"},
      {"one resource", kResourcesPath, SuccessWithData(R"([{"resourceList":[{"versionId":"v"}]}])"), "1", true},
  };
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

// ---- Reading rules -----------------------------------------------------------------------------

const char kFourLevels[] =
    R"([{"id":"u1","name":"Unit 1","downLoadUrl":"http://d/u1.zip","children":[)"
    R"({"id":"l1","name":"Part A","children":[{"id":"s1","name":"对话","children":[{"id":"deep","name":"第四层"}]}]},)"
    R"({"id":"l2","name":"Part B"}]},)"
    R"({"id":"r","name":"期末复习"}])";

TEST(BookAnswerRules, CataloguesReadThreeLevelsAndKeepChildlessLowerNodes) {
  // kFourLevels holds a unit four levels deep with a childless second lesson, followed by a
  // childless review top node.
  const std::string answer = SuccessWithData(kFourLevels);
  std::vector<CatalogueNode> selfStudy;
  // 3056 is stamped on every node the self-study read produces.
  ASSERT_TRUE(webapi::ReadBookCataloguesAnswer(answer, 3056, selfStudy));
  ASSERT_EQ(selfStudy.size(), 2u);
  const CatalogueNode& unit = selfStudy[0];
  EXPECT_EQ(unit.downLoadUrl, "http://d/u1.zip");
  ASSERT_EQ(unit.children.size(), 2u);
  EXPECT_TRUE(unit.children[1].children.empty()) << "a lesson without children stays";
  ASSERT_EQ(unit.children[0].children.size(), 1u);
  const CatalogueNode& section = unit.children[0].children[0];
  EXPECT_EQ(section.name, "对话");
  EXPECT_TRUE(section.children.empty()) << "the fourth level is not read";
  const std::vector<const CatalogueNode*> everyLevel{&unit, &unit.children[0], &section, &selfStudy[1]};
  for (const CatalogueNode* node : everyLevel) {
    EXPECT_EQ(node->packageId, 3056);
    EXPECT_EQ(node->note, "");
  }

  std::vector<CatalogueNode> wizard;
  ASSERT_TRUE(webapi::ReadCataloguesAnswer(answer, wizard));
  // The wizard read drops only the childless top node; its nodes carry packageId 0, and it stops
  // at three levels as well.
  ASSERT_EQ(wizard.size(), 1u) << "the review without children is dropped";
  EXPECT_EQ(wizard[0].id, "u1");
  EXPECT_EQ(wizard[0].packageId, 0);
  EXPECT_EQ(wizard[0].children.size(), 2u);
  EXPECT_TRUE(wizard[0].children[0].children[0].children.empty());
}

TEST(BookAnswerRules, ResourcesAreNumberedAndOnlyTheVersionZeroIsShared) {
  // Module 10 holds versions "0" and "00", module 15 is empty, and module 124 holds a normal
  // version and an empty one without a parent.
  const std::string answer = SuccessWithData(
      R"([{"moduleInfo":{"packageCatalogueId":"pc1","moduleId":10,"moduleName":"课文跟读"},"resourceList":[)"
      R"({"parentVersionId":"p1","versionId":"0","resourceName":"a"},)"
      R"({"parentVersionId":"p2","versionId":"00","resourceName":"b"}]},)"
      R"({"moduleInfo":{"moduleId":15},"resourceList":[]},)"
      R"({"moduleInfo":{"packageCatalogueId":"pc3","moduleId":124,"moduleName":"在线答题"},"resourceList":[)"
      R"({"parentVersionId":"p3","versionId":"v3","resourceName":"c","resourceType":"t"},)"
      R"({"versionId":"","resourceName":"d"}]}])");
  std::vector<BookResourceRecord> wizard;
  ASSERT_TRUE(webapi::ReadBookResourcesAnswer(answer, wizard));
  ASSERT_EQ(wizard.size(), 4u);
  struct Expected {
    std::int32_t position;
    std::int32_t moduleId;
    const char* packageCatalogueId;
    const char* versionId;
    const char* parentVersionId;
  };
  // Positions run 0 to 3 with no gap for the empty module 15. Only "0" takes its parent's version,
  // while "00" and the empty version are kept as they are.
  const Expected expected[] = {{0, 10, "pc1", "p1", "p1"}, {1, 10, "pc1", "00", "p2"}, {2, 124, "pc3", "v3", "p3"},
                               {3, 124, "pc3", "", ""}};
  for (std::size_t i = 0; i < wizard.size(); ++i) {
    SCOPED_TRACE(wizard[i].resourceName);
    EXPECT_EQ(wizard[i].position, expected[i].position);
    EXPECT_EQ(wizard[i].moduleId, expected[i].moduleId);
    EXPECT_EQ(wizard[i].packageCatalogueId, expected[i].packageCatalogueId);
    EXPECT_EQ(wizard[i].versionId, expected[i].versionId);
    EXPECT_EQ(wizard[i].parentVersionId, expected[i].parentVersionId);
  }

  std::vector<WorkInfo4> selfStudy;
  // The self-study read keeps "0" and gives all four records the same workId.
  ASSERT_TRUE(webapi::ReadChapterResourcesAnswer(answer, 7, 3056, "c12", selfStudy));
  ASSERT_EQ(selfStudy.size(), 4u);
  EXPECT_EQ(selfStudy[0].versionId, "0");
  for (const WorkInfo4& resource : selfStudy) EXPECT_EQ(resource.workId, "7_3056_c12");

  // Records already in the list stay when a later element is malformed.
  std::vector<WorkInfo4> held(1);
  // The second module's resourceList holds a number, so the read fails. held keeps only its one
  // earlier record, and the valid resource of the first module is not appended.
  EXPECT_FALSE(webapi::ReadChapterResourcesAnswer(
      SuccessWithData(R"([{"resourceList":[{"versionId":"v"}]},{"resourceList":[7]}])"), 7, 3056, "c12", held));
  EXPECT_EQ(held.size(), 1u);
}

TEST(BookAnswerRules, ServiceBooksTakeTheirFourFieldsOnly) {
  std::vector<ServiceProductPage> pages;
  // productId and classIds are in the answer but are not read.
  ASSERT_TRUE(webapi::ReadServiceProductsAnswer(
      SuccessWithData(R"({"page":2,"pageCount":3,"totalCount":9,"pageList":[)"
                      R"({"productId":77,"productName":"四年级英语","cover":"http://c/1.jpg","packageId":"3058",)"
                      R"("subjectId":3,"classIds":"52013"}]})"),
      pages));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].page, 2);
  EXPECT_EQ(pages[0].pageCount, 3);
  EXPECT_EQ(pages[0].totalCount, 9);
  ServiceProductRecord expected;
  expected.productName = "四年级英语";
  expected.cover = "http://c/1.jpg";
  expected.packageId = "3058";
  expected.subjectId = 3;
  // Comparing against a default record with only four fields set proves that productId stayed 0.
  EXPECT_EQ(pages[0].products, std::vector<ServiceProductRecord>{expected});
}

}  // namespace
