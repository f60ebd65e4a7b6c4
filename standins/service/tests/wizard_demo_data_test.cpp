// The demo books and homework as the assignment wizard meets them, read
// through the web client against the stand-in program: the grade filter's
// books over two pages of four, each cover a picture at its address; the
// three levels of a catalogue with a leaf that has no package; the five
// kinds of resource in the first leaf of every primary book, each with what
// its chooser or preview asks for (the tools page's items, the paper); the
// interleaved modules of a lesson; the five kinds in the demo homework.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "service/json_text.h"
#include "service/service_http.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_hosts.h"
#include "shell/brand/deployment.h"
#include "standins/service/demo_tools.h"

namespace {

namespace demo = standin::demo;

constexpr std::int32_t kPrimaryService = 11;
constexpr std::int32_t kPrimarySchool = 3101;

// What each kind of resource is and where the wizard meets it.
struct KindCase {
  const char* resourceType;
  std::int32_t moduleId;
  const char* toolsPage;  // the section chooser's page; null: previewed from its paper
};

constexpr KindCase kKinds[] = {
    {demo::kParagraphsResourceType, 10, "followread_text_paragraph"},
    {demo::kWordsResourceType, 10, "followread_words"},
    {demo::kListenSpeakResourceType, 15, "listen_speak_examination"},
    {demo::kVideoResourceType, 123, nullptr},
    {demo::kOnlineAnswerResourceType, 124, nullptr},
};

// Width and height of a PNG file, from its header; 0 x 0 for anything else.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& bytes) {
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  if (bytes.size() < 24 || bytes.compare(0, 8, kSignature) != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
  auto word = [&bytes](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

// The leaves of a wizard catalogue in the order the tree shows them.
void CollectLeaves(const std::vector<CatalogueNode>& nodes, std::vector<const CatalogueNode*>& leaves) {
  for (const CatalogueNode& node : nodes) {
    if (node.children.empty())
      leaves.push_back(&node);
    else
      CollectLeaves(node.children, leaves);
  }
}

int Depth(const std::vector<CatalogueNode>& nodes) {
  int deepest = 0;
  for (const CatalogueNode& node : nodes) deepest = std::max(deepest, 1 + Depth(node.children));
  return deepest;
}

class WizardDemoDataTest : public service_test::SignedInWorkTest {};

TEST_F(WizardDemoDataTest, AGradeFillsTwoPagesOfBooksWhoseCoversArePictures) {
  std::vector<ServiceProductPage> pages;
  ASSERT_TRUE(client_->GetMyServiceProducts(pages, kPrimaryService, kPrimarySchool, 1, demo::kGradeThreeId));
  ASSERT_TRUE(client_->GetMyServiceProducts(pages, kPrimaryService, kPrimarySchool, 2, demo::kGradeThreeId));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].pageCount, 2);
  EXPECT_EQ(pages[0].products.size(), 4u);
  std::vector<std::int32_t> ids;
  std::set<std::string> covers;
  for (const ServiceProductPage& page : pages) {
    for (const ServiceProductRecord& book : page.products) {
      SCOPED_TRACE(book.productName);
      ids.push_back(std::stoi(book.packageId));
      const std::string picture = webapi::HttpGet(book.cover);
      EXPECT_EQ(PngSize(picture), (std::pair<std::uint32_t, std::uint32_t>{140, 200})) << book.cover;
      covers.insert(picture);
    }
  }
  EXPECT_EQ(ids, std::vector<std::int32_t>(demo::kGradeThreeBooks.begin(), demo::kGradeThreeBooks.end()));
  EXPECT_EQ(covers.size(), ids.size()) << "each book has a cover of its own";

  // Every grade of the primary service has a book, under the service's grade ids.
  for (std::int32_t grade = 1103; grade <= 1106; ++grade) {
    std::vector<ServiceProductPage> ofGrade;
    ASSERT_TRUE(client_->GetMyServiceProducts(ofGrade, kPrimaryService, kPrimarySchool, 1, grade));
    ASSERT_EQ(ofGrade.size(), 1u);
    EXPECT_FALSE(ofGrade[0].products.empty()) << grade;
  }

  // No cover for what is no book.
  const std::string host = brand::kDownloadHost;
  for (const char* missing : {"/cover/9999.png", "/cover/3056.jpg", "/cover/x.png", "/cover/"}) {
    EXPECT_EQ(webapi::HttpGet(host + missing), "") << missing;
  }
}

TEST_F(WizardDemoDataTest, CataloguesAreThreeLevelsDeepWithOneLeafWithoutAPackage) {
  for (std::int32_t packageId : demo::kGradeThreeBooks) {
    SCOPED_TRACE(packageId);
    std::vector<CatalogueNode> nodes;
    ASSERT_TRUE(client_->GetCatalogues(nodes, std::to_string(packageId), ""));
    EXPECT_EQ(Depth(nodes), 3);
    std::vector<const CatalogueNode*> leaves;
    CollectLeaves(nodes, leaves);
    ASSERT_FALSE(leaves.empty());
    const std::string b = std::to_string(packageId);
    EXPECT_EQ(leaves.front()->id, b + "1-1-1") << "the first leaf the wizard selects";
    EXPECT_FALSE(leaves.front()->downLoadUrl.empty());
    std::vector<std::string> unpackaged;
    for (const CatalogueNode* leaf : leaves) {
      if (leaf->downLoadUrl.empty()) unpackaged.push_back(leaf->id);
    }
    // The second section of every unit's first lesson.
    EXPECT_EQ(unpackaged, (std::vector<std::string>{b + "1-1-2", b + "2-1-2", b + "3-1-2", b + "4-1-2"}));
  }
  std::vector<BookResourceRecord> none;
  EXPECT_TRUE(client_->GetBookResources(none, std::to_string(demo::kSharedVideoBook), demo::kUnpackagedSection));
  EXPECT_TRUE(none.empty());
}

TEST_F(WizardDemoDataTest, TheFirstLeafOfEveryPrimaryBookHoldsTheFiveKinds) {
  std::vector<std::string> books;
  for (std::int32_t page = 1; page <= 2; ++page) {
    std::vector<ServiceProductPage> pages;
    ASSERT_TRUE(client_->GetMyServiceProducts(pages, kPrimaryService, kPrimarySchool, page, 0));
    for (const ServiceProductRecord& book : pages.at(0).products) books.push_back(book.packageId);
  }
  ASSERT_EQ(books.size(), static_cast<std::size_t>(demo::kPrimaryServiceBookCount));

  const std::string tools = std::string(brand::kToolsWebHost) + "/v1/tools/";
  for (const std::string& book : books) {
    const std::string chapter = book + "1-1-1";
    SCOPED_TRACE(chapter);
    std::vector<BookResourceRecord> resources;
    ASSERT_TRUE(client_->GetBookResources(resources, book, chapter));
    ASSERT_EQ(resources.size(), std::size(kKinds));
    std::set<std::string> versions;
    for (std::size_t i = 0; i < resources.size(); ++i) {
      const BookResourceRecord& resource = resources[i];
      SCOPED_TRACE(resource.resourceName);
      // The answer lists the module of the text before the word list's
      // module-mate: compare by kind, not by place.
      const KindCase* kind = nullptr;
      for (const KindCase& candidate : kKinds) {
        if (resource.resourceType == candidate.resourceType) kind = &candidate;
      }
      ASSERT_NE(kind, nullptr) << resource.resourceType;
      EXPECT_EQ(resource.moduleId, kind->moduleId);
      EXPECT_FALSE(resource.moduleName.empty());
      EXPECT_FALSE(resource.packageCatalogueId.empty());
      EXPECT_TRUE(versions.insert(resource.resourceType).second) << "one resource of each kind";

      if (kind->toolsPage) {
        // What the browser host's page asks the tools server for.
        std::optional<Json::Value> answer = webapi::ParseJsonText(webapi::HttpGet(
            tools + kind->toolsPage + "?" + client_->GetAuthQuery() + "&versionid=" + resource.versionId));
        ASSERT_TRUE(answer) << kind->toolsPage;
        EXPECT_EQ((*answer)["errcode"].asInt(), 0) << webapi::CompactJson(*answer);
        EXPECT_GT((*answer)["data"]["list"].size(), 0u) << kind->toolsPage;
      } else {
        // What the preview writes into its hand-off folder.
        std::string paper;
        EXPECT_EQ(client_->GetExaminationData(resource.versionId, paper), 1);
        std::optional<Json::Value> parsed = webapi::ParseJsonText(paper);
        ASSERT_TRUE(parsed);
        EXPECT_GT((*parsed)["questions"].size(), 0u);
      }
    }
  }
}

TEST_F(WizardDemoDataTest, ALessonListsItsModulesInterleaved) {
  std::vector<BookResourceRecord> resources;
  ASSERT_TRUE(client_->GetBookResources(resources, std::to_string(demo::kSharedVideoBook), demo::kInterleavedLesson));
  std::vector<std::int32_t> modules;
  std::set<std::string> groups;
  for (const BookResourceRecord& resource : resources) {
    modules.push_back(resource.moduleId);
    groups.insert(resource.packageCatalogueId);
  }
  EXPECT_EQ(modules, (std::vector<std::int32_t>{10, 124, 10}));
  EXPECT_EQ(groups.size(), 3u) << "the follow-reading module comes twice, under two ids";
  ASSERT_EQ(resources.size(), 3u);
  EXPECT_EQ(resources[0].resourceType, demo::kWordsResourceType);
  EXPECT_EQ(resources[2].resourceType, demo::kParagraphsResourceType);
}

TEST_F(WizardDemoDataTest, TheDemoHomeworkCarriesTheFiveKindsOfTheBooks) {
  std::vector<PublishedWorkRecord> records;
  std::int32_t pageCount = 0;
  ASSERT_EQ(client_->GetPublishWorkRecords(records, 1, pageCount), 1);
  for (std::int32_t page = 2; page <= pageCount; ++page) ASSERT_EQ(client_->GetPublishWorkRecords(records, page, pageCount), 1);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(demo::kDemoTeacherHomeworkCount));
  std::map<std::string, std::int32_t> kinds;
  for (const PublishedWorkRecord& record : records) {
    for (const WorkInfo4& content : record.workContents) {
      SCOPED_TRACE(content.resourceName);
      kinds[content.resourceType] = content.moduleId;
      // The resource is the book's own, of the same kind.
      const auto rows = Standin("SELECT r.resource_type FROM chapter_resources r WHERE r.version_id = '" +
                                content.versionId + "'");
      ASSERT_EQ(rows.size(), 1u) << content.versionId;
      EXPECT_EQ(rows[0][0], content.resourceType);
    }
  }
  std::map<std::string, std::int32_t> expected;
  for (const KindCase& kind : kKinds) expected[kind.resourceType] = kind.moduleId;
  EXPECT_EQ(kinds, expected);
}

}  // namespace
