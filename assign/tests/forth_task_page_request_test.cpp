// The publish request without a window: the body's members, their order
// and the ones left out; the texts the task page takes from the selection;
// the default deadline and the deadline's conversion in two time zones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "assign/publish_request.h"
#include "assign/resource_kinds.h"
#include "testing/scoped_time_zone.h"
#include "shell/wizard_clock.h"
#include "service/json_text.h"

namespace {

using publish_request::PageInputs;
using testenv::ScopedTimeZone;

// Every resource gets the same catalogue id and parent version; only the module, names, kind and
// version change.
BookResourceRecord Resource(std::int32_t moduleId, const char* moduleName, const char* name, const char* type,
                            const char* versionId) {
  BookResourceRecord r;
  r.packageCatalogueId = "pc-1";
  r.moduleId = moduleId;
  r.moduleName = moduleName;
  r.parentVersionId = "pv-1";
  r.versionId = versionId;
  r.resourceName = name;
  r.resourceType = type;
  return r;
}

// Students are filled in only for kStudentsOfOneClass. The one resource's name holds a double
// quote and an apostrophe, to show how the body escapes them.
HomeworkSelection Selection(std::int32_t publishType) {
  HomeworkSelection s;
  s.publishType = publishType;
  s.book.packageId = "3058";
  s.book.subjectId = 3;
  s.chapter.id = "30585";
  s.chapter.name = "Unit 5";
  s.classes = {{"三年级(1)班", "52011"}};
  if (publishType == HomeworkSelection::kStudentsOfOneClass) s.students = {{"李明", "2000002"}, {"王芳", "2000005"}};
  s.resources = {Resource(10, "课文跟读", "Let's \"talk\"", resource_kind::kWords, "v1")};
  return s;
}

PageInputs Inputs() {
  PageInputs in;
  in.workName = "Unit 5;课文跟读;";
  in.workMessage = "同学们";
  in.completeDate = 2057448413;
  in.workType = 11;
  in.brandId = 7;
  in.sourceType = "client";
  return in;
}

// jsoncpp keeps an object's members in a sorted map, so the names come back in key order.
// Comparing them therefore checks order as well as presence.
std::vector<std::string> Keys(const Json::Value& object) { return object.getMemberNames(); }

TEST(ForthTaskPageRequest, RequirementContentCarriesTheCountAndTheReadingType) {
  // The first argument is the count and the second the reading type.
  EXPECT_EQ(publish_request::RequirementContent(1, 1), R"({"readtimes":1,"speekingtype":1})");
  EXPECT_EQ(publish_request::RequirementContent(3, 2), R"({"readtimes":3,"speekingtype":2})");
}

// The expected body shows the rules: members in key order, no spaces, Chinese text as it is, and
// the resource name's double quotes escaped but not its apostrophe. requirementContent is a JSON
// text nested as a string, so its own quotes are escaped too.
TEST(ForthTaskPageRequest, TheBodyIsTheWholeCompactObjectInKeyOrderWithTheRequirementEscaped) {
  const std::string body = publish_request::BuildBody(Selection(HomeworkSelection::kStudentsOfOneClass), Inputs());
  EXPECT_EQ(body,
            R"({"brandId":7,"classList":[{"key":"52011","value":"三年级(1)班"}],"completeDate":2057448413,)"
            R"("contents":[{"cId":"30585","checkedResource":"","moduleId":10,"packageId":"3058",)"
            R"("parentVersionId":"pv-1","requirementContent":"{\"readtimes\":1,\"speekingtype\":1}",)"
            R"("resourceName":"Let's \"talk\"","resourceType":"a7527f97-14e6-44ef-bf73-3039033f128e",)"
            R"("versionId":"v1"}],"publishType":0,"sourceType":"client","subjectId":3,)"
            R"("userList":[{"key":"2000002","value":"李明"},{"key":"2000005","value":"王芳"}],)"
            R"("workMessage":"同学们","workMessageType":1,"workName":"Unit 5;课文跟读;","workType":11})");
}

TEST(ForthTaskPageRequest, MembersAreLeftOutAsThePublishTypeAndTheListsSay) {
  struct Case {
    const char* name;
    std::int32_t publishType;
    bool noStudents, noClasses, noResources;
    std::vector<std::string> keys;
    std::string userList;  // compact, when present
  };
  // All twelve members in key order, as BuildObject emits them when nothing is left out.
  const std::vector<std::string> all{"brandId",    "classList",  "completeDate", "contents",
                                     "publishType", "sourceType", "subjectId",    "userList",
                                     "workMessage", "workMessageType", "workName", "workType"};
  // Keeps the order of all, so each expected list stays sorted like the result of Keys.
  auto without = [&](std::vector<std::string> gone) {
    std::vector<std::string> keys;
    for (const std::string& k : all)
      if (std::find(gone.begin(), gone.end(), k) == gone.end()) keys.push_back(k);
    return keys;
  };
  // Read across the cases: publishType 0 with no students drops userList, and publishType 1 keeps
  // userList as an empty array. -1 with no classes drops both lists, and no resources drops
  // contents.
  const std::vector<Case> cases{
      {"students", 0, false, false, false, all, R"([{"key":"2000002","value":"李明"},{"key":"2000005","value":"王芳"}])"},
      {"students of none", 0, true, false, false, without({"userList"}), ""},
      {"whole classes", 1, false, false, false, all, "[]"},
      {"no targets", -1, false, true, false, without({"userList", "classList"}), ""},
      {"no resources", 1, false, false, true, without({"contents"}), "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HomeworkSelection s = Selection(c.publishType);
    if (c.noStudents) s.students.clear();
    if (c.noClasses) s.classes.clear();
    if (c.noResources) s.resources.clear();
    const Json::Value object = publish_request::BuildObject(s, Inputs());
    EXPECT_EQ(Keys(object), c.keys);
    // userList is compared only for the cases that keep it.
    if (!c.userList.empty()) {
      EXPECT_EQ(webapi::CompactJson(object["userList"]), c.userList);
    }
    // publishType is copied unchanged, -1 included.
    EXPECT_EQ(object["publishType"].asInt(), c.publishType);
  }
}

TEST(ForthTaskPageRequest, ContentsFollowTheChosenOrderWithTheirSettingsAndSections) {
  HomeworkSelection s = Selection(HomeworkSelection::kWholeClasses);
  BookResourceRecord paper = Resource(15, "听说训练", "Part A", resource_kind::kBigQuestions, "v2");
  // checkedSections becomes checkedResource. The first resource has none and sends an empty
  // string.
  paper.checkedSections = "1,3";
  s.resources[0].speekingType = 2;
  s.resources[0].readTimes = 3;
  s.resources.push_back(paper);
  const Json::Value contents = publish_request::BuildObject(s, Inputs())["contents"];
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_EQ(contents[0]["requirementContent"].asString(), R"({"readtimes":3,"speekingtype":2})");
  EXPECT_EQ(contents[0]["checkedResource"].asString(), "");
  EXPECT_EQ(contents[1]["versionId"].asString(), "v2");
  EXPECT_EQ(contents[1]["moduleId"].asInt(), 15);
  EXPECT_EQ(contents[1]["checkedResource"].asString(), "1,3");
  // The second resource never had its settings set, so its requirement shows 1 read and type 1.
  EXPECT_EQ(contents[1]["requirementContent"].asString(), R"({"readtimes":1,"speekingtype":1})");
  EXPECT_EQ(Keys(contents[1]),
            (std::vector<std::string>{"cId", "checkedResource", "moduleId", "packageId", "parentVersionId",
                                      "requirementContent", "resourceName", "resourceType", "versionId"}));
}

TEST(ForthTaskPageRequest, TheDefaultNameAndTheTargetsText) {
  struct Case {
    const char* name;
    std::int32_t publishType;
    std::vector<TargetEntry> classes;
    std::vector<TargetEntry> students;
    bool resources;
    std::string targets;
    std::string workName;
  };
  const std::vector<TargetEntry> two{{"A", "1"}, {"B", "2"}};
  // TargetsText gives "class--s1;s2" for type 0 and class names joined with ';' for type 1. For -1
  // it is empty, even with two classes. DefaultWorkName is the chapter name and ';', followed by
  // the resource's module name and ';' only when there is a resource.
  const std::vector<Case> cases{
      {"students of one class", 0, {{"班", "1"}}, {{"S1", "5"}, {"S2", "6"}}, true, "班--S1;S2", "Unit 5;课文跟读;"},
      {"one student", 0, {{"班", "1"}}, {{"S2", "6"}}, true, "班--S2", "Unit 5;课文跟读;"},
      {"whole classes", 1, two, {}, true, "A;B", "Unit 5;课文跟读;"},
      {"one class", 1, {{"A", "1"}}, {}, false, "A", "Unit 5;"},
      {"no targets", -1, two, {}, false, "", "Unit 5;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HomeworkSelection s = Selection(c.publishType);
    s.classes = c.classes;
    s.students = c.students;
    if (!c.resources) s.resources.clear();
    EXPECT_EQ(publish_request::TargetsText(s), c.targets);
    EXPECT_EQ(publish_request::DefaultWorkName(s), c.workName);
  }
}

// One day is added to the seconds, then converted: across the spring change
// the local hour moves on by one.
TEST(ForthTaskPageRequest, TheDefaultDeadlineIsOneDayLaterInTheLocalZone) {
  struct Case {
    const char* zone;
    std::int64_t now;
    SYSTEMTIME expected;  // year, month, weekday, day, hour, minute, second
  };
  // Shanghai: 2057448413 is 2035-03-14 09:26:53 there, and one day on is Thursday the 15th at the
  // same time. New York: 86400 seconds on from 2057189415 the clocks have moved forward, so the
  // result reads 21:30:15 on Sunday the 11th instead of 20:30:15.
  const Case cases[] = {
      {"CST-8", 2057448413, {2035, 3, 4, 15, 9, 26, 53, 0}},
      {"EST5EDT,M3.2.0,M11.1.0", 2057189415, {2035, 3, 0, 11, 21, 30, 15, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedTimeZone zone(c.zone);
    const SYSTEMTIME d = publish_request::DefaultDeadline(c.now);
    EXPECT_EQ(d.wYear, c.expected.wYear);
    EXPECT_EQ(d.wMonth, c.expected.wMonth);
    EXPECT_EQ(d.wDayOfWeek, c.expected.wDayOfWeek);
    EXPECT_EQ(d.wDay, c.expected.wDay);
    EXPECT_EQ(d.wHour, c.expected.wHour);
    EXPECT_EQ(d.wMinute, c.expected.wMinute);
    EXPECT_EQ(d.wSecond, c.expected.wSecond);
    // Feeding the date's own hour and minute back through CompleteDate gives exactly now plus
    // kOneDay, even across the spring change.
    EXPECT_EQ(publish_request::CompleteDate(d, d.wHour, d.wMinute), c.now + publish_request::kOneDay);
  }
}

// Results that do not fit in 32 bits, and dates before 1900, give 0 rather than a wrapped value.
// Here 2038-01-19 11:14:07 (03:14:07 UTC) is the last second that fits and 1901-12-14 04:45:52 the
// first. The epoch itself also gives 0.
TEST(ForthTaskPageRequest, TheDeadlineIsConvertedInSixtyFourBitsAndNarrowedSafely) {
  ScopedTimeZone zone("CST-8");
  struct Case {
    const char* name;
    SYSTEMTIME date;
    int hour, minute;
    std::int32_t expected;
  };
  // The combos' hour and minute replace the date's and the seconds are kept. 2035-03-15 09:26:53
  // becomes 17:30:53, which is 8 h 4 min (29040 s) later, so the result is 2057448413 + 86400 +
  // 29040 = 2057563853.
  const Case cases[] = {
      {"the combos replace hour and minute", {2035, 3, 0, 15, 9, 26, 53, 0}, 17, 30, 2057563853},
      {"the epoch in this zone", {1970, 1, 0, 1, 0, 0, 0, 0}, 8, 0, 0},
      {"before 1900", {1899, 12, 0, 31, 0, 0, 0, 0}, 23, 59, 0},
      {"the last second 32 bits carry", {2038, 1, 0, 19, 0, 14, 7, 0}, 11, 14, 2147483647},
      {"one second later", {2038, 1, 0, 19, 0, 14, 8, 0}, 11, 14, 0},
      {"the first second 32 bits carry", {1901, 12, 0, 14, 0, 0, 52, 0}, 4, 45,
       std::numeric_limits<std::int32_t>::min()},
      {"one second earlier", {1901, 12, 0, 14, 0, 0, 51, 0}, 4, 45, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(publish_request::CompleteDate(c.date, c.hour, c.minute), c.expected);
  }
}

// WizardNow reads the wall clock unless a ScopedWizardNow is alive. Scopes nest and the inner
// value wins; leaving one brings back the outer value, and leaving the last brings back the clock.
TEST(ForthTaskPageRequest, NowComesFromTheWallClockUnlessATestFixesIt) {
  const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
  EXPECT_GE(WizardNow(), before);
  {
    ScopedWizardNow fixed(1234);
    EXPECT_EQ(WizardNow(), 1234);
    {
      ScopedWizardNow inner(99);
      EXPECT_EQ(WizardNow(), 99);
    }
    EXPECT_EQ(WizardNow(), 1234);
  }
  EXPECT_GE(WizardNow(), before);
  EXPECT_LE(WizardNow(), static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace
