// The demo world's unit tests and self-study: every class gets the unit
// self-checks of the books it studies as unit tests, two of three students
// hand in the first two, the third is still open; each resource's unit tests
// share a paper of their own on answer cards, and half the hand-ins of the
// second are corrected (a stored card correction); the students also work
// through the follow-reading of the books' first two units on their own, and
// through the listening-speaking, video and online-answer resources of one
// book's first unit.
#include <optional>
#include <string>
#include <vector>

#include "standins/service/demo_data.h"
#include "standins/service/homework_store.h"
#include "standins/service/standin_call.h"
#include "standins/service/unit_test_cards.h"

namespace standin::demo {
namespace {

constexpr std::int64_t kUnitTestDay = 24 * 3600;
constexpr std::int64_t kSubmittedStatus = 1;
constexpr std::int64_t kCorrectedStatus = 4;
constexpr std::int64_t kUnitTestModule = 5;
constexpr std::int64_t kFollowReadModule = 10;

std::int64_t TeacherOf(std::int64_t classId) {
  return classId == kClasses[3].classId ? kSecondTeacherUserId : kTeacherUserId;
}

std::vector<SqlRow> UnitTestStudentsOf(StandinStore& store, std::int64_t classId) {
  return store.Query("SELECT user_id FROM class_members WHERE class_id = ? AND user_role = 1 ORDER BY user_id",
                     {classId});
}

// The online-answer resource of a unit's self-check lesson ("<book><unit>-3"):
// its id, version id and name.
std::optional<SqlRow> SelfCheckResource(StandinStore& store, std::int64_t packageId, int unit) {
  return store.QueryOne(
      "SELECT r.resource_id, r.version_id, r.resource_name FROM chapter_resources r JOIN chapter_modules m"
      " ON m.package_catalogue_id = r.package_catalogue_id WHERE m.catalogue_id = ? AND m.module_id = 124"
      " ORDER BY r.sort_order LIMIT 1",
      {std::to_string(packageId) + std::to_string(unit) + "-3"});
}

// The unit tests of a resource share one paper of their own, printed on
// answer cards.
bool SeedUnitTestPaper(StandinStore& store, const SqlRow& resource) {
  const std::string version = UnitTestPaperVersion(resource.Text(1));
  return store.Execute("INSERT OR IGNORE INTO papers VALUES (?,?)",
                       {version, CompactJsonText(UnitTestPaper(version, resource.Text(2)))});
}

// Every other hand-in of the second unit test has been corrected: its
// status says so and the service holds the teacher's correction of the
// card's written part, with a doodle over the written expression.
bool SubmitUnitTest(StandinStore& store, std::int64_t codeId, std::int64_t classId, std::int64_t publishedAt,
                    const std::string& paperVersion, bool someCorrected) {
  std::vector<SqlRow> students = UnitTestStudentsOf(store, classId);
  for (std::size_t j = 0; j < students.size(); ++j) {
    if ((j + static_cast<std::size_t>(codeId)) % 3 == 0) continue;
    const std::int64_t userId = students[j].Int(0);
    const std::string doWorkId = "u" + std::to_string(codeId) + "-" + std::to_string(classId) + "-" +
                                 std::to_string(userId);
    const bool corrected = someCorrected && j % 2 == 0;
    const std::int64_t submitDate = publishedAt + 3600 * static_cast<std::int64_t>(1 + (j * 11) % 72);
    if (!store.Execute("INSERT INTO unit_test_submissions VALUES (?,?,?,?,?,?,?,1,?,'')",
                       {doWorkId, codeId, classId, userId, corrected ? kCorrectedStatus : kSubmittedStatus,
                        submitDate, std::int64_t{900 + static_cast<std::int64_t>((j * 53) % 1500)},
                        55 + static_cast<double>((j * 17 + static_cast<std::size_t>(codeId)) % 46)})) {
      return false;
    }
    if (corrected &&
        !store.Execute("INSERT INTO correction_results VALUES (?,?,?,?,?)",
                       {doWorkId, kUnitTestModule, TeacherOf(classId),
                        CompactJsonText(StoredCardCorrection(paperVersion, doWorkId, userId)), submitDate + 2 * kUnitTestDay})) {
      return false;
    }
  }
  return true;
}

bool SeedClassUnitTests(StandinStore& store, std::int64_t classId, std::int64_t packageId, std::int64_t& nextCode,
                        std::int64_t firstDate) {
  for (int unit = 1; unit <= 3; ++unit) {
    std::optional<SqlRow> resource = SelfCheckResource(store, packageId, unit);
    if (!resource || !SeedUnitTestPaper(store, *resource)) return false;
    const std::int64_t codeId = nextCode++;
    const std::int64_t publishedAt = firstDate + (unit - 1) * 21 * kUnitTestDay;
    if (!store.Execute("INSERT INTO unit_tests VALUES (?,?,?,?,?)",
                       {codeId, classId, TeacherOf(classId), resource->Int(0), publishedAt})) {
      return false;
    }
    if (unit < 3 && !SubmitUnitTest(store, codeId, classId, publishedAt, UnitTestPaperVersion(resource->Text(1)),
                                    unit == 2)) {
      return false;
    }
  }
  return true;
}

// A chapter's resources of one module, in the order the chapter lists them.
std::vector<SqlRow> ChapterResources(StandinStore& store, const std::string& chapter, std::int64_t moduleId) {
  return store.Query(
      "SELECT r.resource_id FROM chapter_resources r JOIN chapter_modules m"
      " ON m.package_catalogue_id = r.package_catalogue_id WHERE m.catalogue_id = ? AND m.module_id = ?"
      " ORDER BY r.sort_order",
      {chapter, moduleId});
}

struct SelfStudyHandIn {
  std::int64_t classId;
  std::int64_t packageId;
  std::string chapter;
  std::int64_t resourceId;
  std::int64_t userId;
  std::int64_t submitDate;
  std::int64_t workLong;
  double actualScore;
};

bool HandInSelfStudy(StandinStore& store, const SelfStudyHandIn& handIn) {
  const std::string doWorkId = "s" + std::to_string(handIn.classId) + "-" + std::to_string(handIn.resourceId) + "-" +
                               std::to_string(handIn.userId);
  return store.Execute("INSERT INTO self_learn_submissions VALUES (?,?,?,?,?,?,?,?,?,1,?,'')",
                       {doWorkId, handIn.classId, handIn.packageId, handIn.chapter, handIn.resourceId, handIn.userId,
                        kSubmittedStatus, handIn.submitDate, handIn.workLong, handIn.actualScore});
}

// Three of four students read each follow-reading resource of units 1 and 2.
bool SeedClassSelfStudy(StandinStore& store, std::int64_t classId, std::int64_t packageId) {
  std::vector<SqlRow> students = UnitTestStudentsOf(store, classId);
  for (int unit = 1; unit <= 2; ++unit) {
    const std::string chapter = std::to_string(packageId) + std::to_string(unit);
    std::vector<SqlRow> resources = ChapterResources(store, chapter, kFollowReadModule);
    for (std::size_t k = 0; k < resources.size(); ++k) {
      for (std::size_t j = 0; j < students.size(); ++j) {
        if ((j + k + static_cast<std::size_t>(unit)) % 4 == 0) continue;
        const std::int64_t submitDate =
            kWorkRecordsFrom + (unit * 10 + static_cast<std::int64_t>(k)) * kUnitTestDay +
            1800 * static_cast<std::int64_t>((j * 7 + k * 5) % 40);
        if (!HandInSelfStudy(store, {classId, packageId, chapter, resources[k].Int(0), students[j].Int(0), submitDate,
                                     std::int64_t{60 + static_cast<std::int64_t>((j * 29 + k) % 400)},
                                     70 + static_cast<double>((j * 7 + k * 3) % 31)})) {
          return false;
        }
      }
    }
  }
  return true;
}

// Two of three students hand in each listening-speaking, video and
// online-answer resource of the chapter, on their own.
bool SeedEveryKindSelfStudy(StandinStore& store, std::int64_t classId, std::int64_t packageId) {
  std::vector<SqlRow> students = UnitTestStudentsOf(store, classId);
  std::size_t k = 0;
  for (std::int64_t moduleId : kEveryKindSelfStudyModules) {
    for (const SqlRow& resource : ChapterResources(store, kEveryKindSelfStudyChapter, moduleId)) {
      for (std::size_t j = 0; j < students.size(); ++j) {
        if ((j + k) % 3 == 0) continue;
        const std::int64_t submitDate = kWorkRecordsFrom + (40 + static_cast<std::int64_t>(k)) * kUnitTestDay +
                                        1800 * static_cast<std::int64_t>((j * 11 + k * 3) % 40);
        if (!HandInSelfStudy(store, {classId, packageId, kEveryKindSelfStudyChapter, resource.Int(0),
                                     students[j].Int(0), submitDate,
                                     std::int64_t{90 + static_cast<std::int64_t>((j * 31 + k * 7) % 600)},
                                     60 + static_cast<double>((j * 13 + k * 5) % 41)})) {
          return false;
        }
      }
      ++k;
    }
  }
  return true;
}

}  // namespace

bool SeedUnitTestsAndSelfStudy(StandinStore& store) {
  std::int64_t nextCode = kFirstUnitTestCodeId;
  std::int64_t firstDate = kWorkRecordsFrom + 10 * kUnitTestDay + 9 * 3600;
  for (const SqlRow& given :
       store.Query("SELECT class_id, package_id FROM class_books ORDER BY class_id, package_id")) {
    if (!SeedClassUnitTests(store, given.Int(0), given.Int(1), nextCode, firstDate) ||
        !SeedClassSelfStudy(store, given.Int(0), given.Int(1)) ||
        (given.Int(1) == kEveryKindSelfStudyBook && !SeedEveryKindSelfStudy(store, given.Int(0), given.Int(1)))) {
      return false;
    }
    firstDate += kUnitTestDay;
  }
  return true;
}

}  // namespace standin::demo
