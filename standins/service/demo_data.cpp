// Generation of the stand-in's demo world; see demo_data.h.
#include "standins/service/demo_data.h"

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "service/web_api_hosts.h"
#include "standins/service/demo_messages_video.h"
#include "standins/service/standin_schema.h"

namespace standin::demo {
namespace {

// Key of the meta row whose presence marks the store as seeded; SeedIfEmpty writes it last, in the
// same transaction as the data.
constexpr char kSeededKey[] = "demo_seeded";
// Host prefix for every avatar, school, class, service and adviser image URL built below, each
// formed as host, a kind folder and the row's id plus an extension.
constexpr char kDataAssetHost[] = "http://download.brelo.example";
// Subscriptions end on fixed days, so "expired" means the same in every run.
constexpr std::int64_t kActiveUntil = 1914278400;   // 2030-08-31
// Expiry time given to students whose service is meant to have lapsed; SeedStudentService picks
// between this and kActiveUntil.
constexpr std::int64_t kExpiredSince = 1693440000;  // 2023-08-31
// Shared creation and join time for classes and class members, so these rows do not depend on when
// seeding runs.
constexpr std::int64_t kCreatedAt = 1693526400;     // 2023-09-01

// Surname table for NamePicker; the picker indexes it with random_() % size, so reordering or
// extending it changes every generated name.
const std::vector<std::string> kSurnames{"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                         "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高",
                                         "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹"};
// Given-name characters for sex 1; Name draws one or two of them after the surname.
const std::vector<std::string> kBoyNameParts{"浩", "宇", "轩", "然", "子", "涵", "博", "文", "俊", "杰",
                                             "泽", "睿", "晨", "阳", "一", "鸣", "思", "远", "嘉", "铭"};
// Given-name characters for sex 2, used the same way as the boys' table.
const std::vector<std::string> kGirlNameParts{"欣", "怡", "雨", "萱", "梓", "琪", "诗", "涵", "可", "馨",
                                              "佳", "悦", "紫", "晴", "语", "桐", "若", "曦", "婉", "清"};

// Deterministic name source: a fixed-seed mt19937, so the same sequence of Sex and Name calls
// yields the same names on every run, and any extra or reordered call shifts all later names.
class NamePicker {
 public:
  explicit NamePicker(unsigned seed) : random_(seed) {}

  // sex: 1 boy, 2 girl.
  std::string Name(int sex) {
    // Any sex other than 1 falls through to the girls' table.
    const std::vector<std::string>& parts = sex == 1 ? kBoyNameParts : kGirlNameParts;
    std::string name = Pick(kSurnames) + Pick(parts);
    // A third draw decides the length: about two in three names get a second given-name character,
    // for example a surname plus two characters instead of one.
    if (random_() % 3 != 0) name += Pick(parts);
    return name;
  }
  // Returns 1 or 2 from one draw; callers pass the result straight to Name so the name matches the
  // sex.
  int Sex() { return 1 + static_cast<int>(random_() % 2); }

 private:
  // Returns a reference into the static tables, so it stays valid after the call; each pick
  // consumes one draw of random_.
  const std::string& Pick(const std::vector<std::string>& list) { return list[random_() % list.size()]; }
  std::mt19937 random_;
};

// One users row before the derived columns; role and sex use the same 1/2 codes as elsewhere in
// this file.
struct Person {
  std::int64_t userId;
  std::string account;
  std::string password;
  std::int64_t role;  // 1 student, 2 teacher
  std::string realName;
  std::string nickName;
  std::int64_t sex;
  std::string mobile;
  std::string introduction;
};

// Builds the avatar URL from the user id alone, so regenerating the data gives each user the same
// image path.
std::string Avatar(std::int64_t userId) { return std::string(kDataAssetHost) + "/avatar/" + std::to_string(userId) + ".png"; }

// Derives a stable 32-hex-digit openid per user: the engine is seeded from the user id, so the
// same id always yields the same text.
std::string OpenIdOf(std::int64_t userId) {
  std::mt19937_64 random(static_cast<std::uint64_t>(userId) * 2654435761u);
  // 32 hex digits plus the terminating NUL; each %016llx prints exactly 16 digits, zero-padded.
  char text[33];
  snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
           static_cast<unsigned long long>(random()));
  return text;
}

// Inserts all 22 users columns in one statement; role 2 fills the contact columns (qq, phone,
// email, address) with teacher values, and any other role leaves them empty.
bool InsertPerson(StandinStore& store, const BrandInfo& brand, const Person& person) {
  bool teacher = person.role == 2;
  // The values list is positional and must keep the same count and order as the 22 column names
  // and placeholders.
  return store.Execute(
      "INSERT INTO users (user_id, account, password, role, brand_id, openid, real_name, nick_name, sex,"
      " birthday_type, birthday, avatar, constellation, now_address, home_town, myselfintroduce, qq, mobile,"
      " phone, email, conn_address, home_page) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
      {person.userId, person.account, person.password, person.role, std::int64_t{brand.brandId},
       OpenIdOf(person.userId), person.realName, person.nickName, person.sex, std::int64_t{1},
       std::int64_t{teacher ? 574387200000 : 1325347200000}, Avatar(person.userId),
       std::string(teacher ? "双鱼座" : "摩羯座"), std::string("上海市黄浦区"), std::string("浙江省杭州市"),
       person.introduction, std::string(teacher ? "2873340912" : ""), person.mobile,
       std::string(teacher ? "021-63218800" : ""), std::string(teacher ? person.account + "@school.brelo.example" : ""),
       std::string(teacher ? "上海市黄浦区福州路210号" : ""), std::string()});
}

struct DemoSchool {
  std::int64_t schoolId;
  const char* name;
  std::int64_t period;
  const char* areaCode;
  const char* phone;
  const char* master;
};

// Schools of the directory beside the two the teachers belong to: all in
// the first school's district, so a search there takes two pages.
constexpr DemoSchool kDirectorySchools[] = {
    {3103, "上海市黄浦区复兴东路第三小学", 2, "310101", "021-63210003", "李建华"},
    {3104, "上海市黄浦区曹光彪小学", 2, "310101", "021-63210004", "张秀英"},
    {3105, "上海市黄浦区北京东路小学", 2, "310101", "021-63210005", "王志刚"},
    {3106, "上海市黄浦区卢湾一中心小学", 2, "310101", "021-63210006", "刘晓燕"},
    {3107, "上海市黄浦区蓬莱路第二小学", 2, "310101", "021-63210007", "陈国平"},
    {3108, "上海市黄浦区大境初级中学", 4, "310101", "021-63210008", "杨丽萍"},
    {3109, "上海市黄浦区格致初级中学", 4, "310101", "021-63210009", "黄伟民"},
    {3110, "上海市黄浦区敬业初级中学", 4, "310101", "021-63210010", "赵雪梅"},
    {3111, "上海市黄浦区储能中学", 12, "310101", "021-63210011", "周建军"},
    {3112, "上海市黄浦区光明初级中学", 4, "310101", "021-63210012", "吴海燕"},
    {3113, "上海市黄浦区向明中学", 12, "310101", "021-63210013", "徐立新"},
    {3114, "上海市黄浦区星光幼儿园", 1, "310101", "021-63210014", "孙静"},
    {3115, "上海市徐汇区高安路第一小学", 2, "310104", "021-64310015", "马文华"},
};
// Counts the first school plus every directory school whose area code equals kFirstSchoolArea;
// constexpr so the static_assert below can check it at compile time.
constexpr int SchoolsInFirstArea() {
  int count = 1;  // the first school
  for (const DemoSchool& school : kDirectorySchools) {
    if (std::string_view(school.areaCode) == kFirstSchoolArea) ++count;
  }
  return count;
}
// Keeps the table and kSchoolsInFirstArea in step: adding, removing or moving a directory school
// into or out of that area breaks the build until the constant is updated.
static_assert(SchoolsInFirstArea() == kSchoolsInFirstArea);

// The schools statement names no columns, so the seven values must follow the table's column
// order.
bool InsertSchool(StandinStore& store, const DemoSchool& school) {
  return store.Execute("INSERT INTO schools VALUES (?,?,?,?,?,?,?)",
                       {school.schoolId, std::string(school.name), school.period,
                        std::string(kDataAssetHost) + "/school/" + std::to_string(school.schoolId) + ".png",
                        std::string(school.areaCode), std::string(school.phone), std::string(school.master)});
}

// Writes the brand row and the two schools the teachers belong to before the directory schools;
// the chain stops at the first failed insert and returns false.
bool SeedBrandAndSchools(StandinStore& store, const BrandInfo& brand) {
  if (!store.Execute("INSERT INTO brands VALUES (?,?,?,?,?)",
                     {std::int64_t{brand.brandId}, brand.name, brand.clientId, brand.clientSecret,
                      std::int64_t{brand.productType}}) ||
      !InsertSchool(store, {kSchoolIds[0], "上海市黄浦区第一中心小学", kSchoolPeriods[0], kFirstSchoolArea,
                            "021-63210001", "陈建国"}) ||
      !InsertSchool(store, {kSchoolIds[1], "杭州市文澜实验中学", kSchoolPeriods[1], "330106", "0571-88820002",
                            "刘志强"})) {
    return false;
  }
  for (const DemoSchool& school : kDirectorySchools) {
    if (!InsertSchool(store, school)) return false;
  }
  return true;
}

// Three teachers: the demo teacher in both schools, the second only in kSchoolIds[1], and the
// unbound one only in kSchoolIds[0] with an empty mobile.
bool SeedTeachers(StandinStore& store, const BrandInfo& brand) {
  Person demo{kTeacherUserId, kTeacherAccount, kTeacherPassword, 2, kTeacherName, "丽华老师", 2, kTeacherMobile,
              "教英语十二年，喜欢和孩子们一起读绘本。"};
  Person second{kSecondTeacherUserId, kSecondTeacherAccount, kSecondTeacherPassword, 2, "赵敏", "赵老师", 2,
                "13812340087", "初中英语教研组长。"};
  Person unbound{kUnboundTeacherUserId, kUnboundTeacherAccount, kUnboundTeacherPassword, 2, kUnboundTeacherName,
                 "孙老师", 2, "", "刚入职的英语老师。"};
  // Users are inserted before teacher_schools links them; && stops at the first failure.
  return InsertPerson(store, brand, demo) && InsertPerson(store, brand, second) &&
         InsertPerson(store, brand, unbound) &&
         store.Execute("INSERT INTO teacher_schools VALUES (?,?),(?,?),(?,?),(?,?)",
                       {std::int64_t{kTeacherUserId}, std::int64_t{kSchoolIds[0]}, std::int64_t{kTeacherUserId},
                        std::int64_t{kSchoolIds[1]}, std::int64_t{kSecondTeacherUserId},
                        std::int64_t{kSchoolIds[1]}, std::int64_t{kUnboundTeacherUserId},
                        std::int64_t{kSchoolIds[0]}});
}

// admin is stored as 0 or 1; duties is a JSON array as text, such as an empty "[]".
bool AddMember(StandinStore& store, std::int64_t classId, std::int64_t userId, std::int64_t role, bool admin,
               const std::string& duties) {
  return store.Execute("INSERT INTO class_members VALUES (?,?,?,?,?,?)",
                       {classId, userId, role, std::int64_t{admin ? 1 : 0}, duties, kCreatedAt});
}

// Writes the class row and two apply codes for it, types 1 and 2, built from the class id modulo
// 100000: a class id of 52011 gives codes "352011" and "752011".
bool SeedClassRow(StandinStore& store, const BrandInfo& brand, const DemoClass& demoClass) {
  std::int64_t id = demoClass.classId;
  return store.Execute("INSERT INTO classes VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                       {id, std::string(demoClass.name), std::int64_t{demoClass.classType},
                        std::string(kDataAssetHost) + "/class/" + std::to_string(id) + ".png",
                        std::string(demoClass.gradeName) + "英语班，每周三次口语练习。",
                        std::int64_t{demoClass.schoolId}, std::int64_t{demoClass.gradeId},
                        std::string(demoClass.gradeName), std::int64_t{demoClass.period},
                        std::string(demoClass.periodName), std::int64_t{brand.brandId}, kCreatedAt}) &&
         store.Execute("INSERT INTO apply_codes VALUES (?,?,1),(?,?,2)",
                       {std::to_string(300000 + id % 100000), id, std::to_string(700000 + id % 100000), id});
}

// The demo teacher joins every class as a teacher; when the class's admin is someone else, that
// admin is added as a second member holding only the head-teacher duty, otherwise the demo teacher
// is admin and holds both duties.
bool SeedClassTeachers(StandinStore& store, const DemoClass& demoClass) {
  bool demoIsAdmin = demoClass.adminUserId == kTeacherUserId;
  bool ok = AddMember(store, demoClass.classId, kTeacherUserId, 2, demoIsAdmin,
                      demoIsAdmin ? R"(["班主任","英语老师"])" : R"(["英语老师"])");
  if (ok && !demoIsAdmin) ok = AddMember(store, demoClass.classId, demoClass.adminUserId, 2, true, R"(["班主任"])");
  return ok;
}

// Most students subscribe until 2030; every seventh has let it expire, and
// every eleventh of those is a VIP whose service stays active regardless.
bool SeedStudentService(StandinStore& store, std::int64_t userId, std::int64_t serviceId, int index) {
  // Expiry and VIP are chosen independently: index 6, 13, 20 expire; index 10, 21, 32 are VIP;
  // index 76 is both.
  bool expired = index % 7 == 6;
  bool vip = index % 11 == 10;
  return store.Execute(
      "INSERT INTO user_services (user_id, service_id, use_id, use_name, surplus_data, ontrial_count,"
      " expired_year, is_buy, is_vip, expire_time) VALUES (?,?,1,'学生使用',0,0,1.0,1,?,?)",
      {userId, serviceId, std::int64_t{vip ? 1 : 0}, expired ? kExpiredSince : kActiveUntil});
}

// nextUserId is shared by reference across classes, so student ids run on without gaps from class
// to class; the account is "s" plus the id.
bool SeedStudents(StandinStore& store, const BrandInfo& brand, const DemoClass& demoClass, std::int64_t& nextUserId,
                  NamePicker& names) {
  // Period 2 classes get kServiceIds[0]; every other period gets kServiceIds[1].
  std::int64_t serviceId = demoClass.period == 2 ? kServiceIds[0] : kServiceIds[1];
  for (int index = 0; index < demoClass.studentCount; ++index) {
    std::int64_t userId = nextUserId++;
    int sex = names.Sex();
    std::string name = names.Name(sex);
    Person student{userId, "s" + std::to_string(userId), kStudentPassword, 1, name, name, sex, std::string(), ""};
    // Only the first two students in a class get duties; the rest get an empty array.
    std::string duties = index == 0 ? R"(["班长"])" : index == 1 ? R"(["英语课代表"])" : "[]";
    if (!InsertPerson(store, brand, student) || !AddMember(store, demoClass.classId, userId, 1, false, duties) ||
        !SeedStudentService(store, userId, serviceId, index)) {
      return false;
    }
  }
  return true;
}

// The group's students are the first of the first class, already seeded.
bool SeedStudyGroup(StandinStore& store, const BrandInfo& brand) {
  // Must run after SeedClasses: it reuses user ids from kFirstStudentUserId onward, which
  // SeedClasses gives to the first students it creates, and adds no users of its own.
  if (!SeedClassRow(store, brand, kStudyGroup) || !SeedClassTeachers(store, kStudyGroup)) return false;
  for (std::int64_t index = 0; index < kStudyGroup.studentCount; ++index) {
    if (!AddMember(store, kStudyGroup.classId, kFirstStudentUserId + index, 1, false, "[]")) return false;
  }
  return true;
}

// Students who signed up on their own and joined no class yet.
bool SeedUnclassedStudents(StandinStore& store, const BrandInfo& brand, NamePicker& names) {
  // These ids come from a fixed list, not from nextUserId, while their names continue the picker's
  // stream after all class students.
  for (std::int32_t userId : kUnclassedStudentUserIds) {
    int sex = names.Sex();
    std::string name = names.Name(sex);
    Person student{userId, "s" + std::to_string(userId), kStudentPassword, 1, name, name, sex, std::string(), ""};
    if (!InsertPerson(store, brand, student)) return false;
  }
  return true;
}

bool SeedClasses(StandinStore& store, const BrandInfo& brand) {
  // One fixed-seed picker for all classes and then the unclassed students, so names depend on the
  // order of kClasses and each class's studentCount.
  NamePicker names(20240901);
  std::int64_t nextUserId = kFirstStudentUserId;
  for (const DemoClass& demoClass : kClasses) {
    if (!SeedClassRow(store, brand, demoClass) || !SeedClassTeachers(store, demoClass) ||
        !SeedStudents(store, brand, demoClass, nextUserId, names)) {
      return false;
    }
  }
  // The study group and unclassed students come last; the group needs the first class's students
  // to exist already.
  return SeedStudyGroup(store, brand) && SeedUnclassedStudents(store, brand, names);
}

// One services row; period and the type names are display text stored beside the numeric codes.
struct DemoService {
  std::int32_t serviceId;
  const char* name;
  const char* description;
  const char* period;
  std::int64_t serviceType;
  const char* serviceTypeName;
  std::int64_t versionType;
  const char* versionTypeName;
  const char* homePath;
  double price;
};

// One entry per brand service id, in the order of kBrandServiceIds, whose size sets the array
// length.
const std::array<DemoService, kBrandServiceIds.size()> kDemoServices{{
    {kBrandServiceIds[0], "贝乐英语同步练", "小学英语同步作业与单元测试", "小学", 1, "同步练习", 2, "标准版", "sync",
     198.0},
    {kBrandServiceIds[1], "贝乐英语听说考", "初中英语听说训练与模拟考试", "初中", 2, "听说训练", 3, "高级版", "speak",
     298.0},
    {kBrandServiceIds[2], "贝乐自然拼读", "小学低年级自然拼读与词汇启蒙", "小学", 1, "同步练习", 2, "标准版", "phonics",
     168.0},
    {kBrandServiceIds[3], "贝乐绘本阅读营", "分级绘本阅读与读后练习", "小学", 1, "同步练习", 3, "高级版", "reading",
     238.0},
    {kBrandServiceIds[4], "贝乐中考冲刺", "初三英语专项复习与中考模拟", "初中", 2, "听说训练", 3, "高级版", "exam",
     328.0},
}};

// Links a teacher to count consecutive service ids starting at first, one row each, stopping at
// the first failure.
bool SeedTeacherServices(StandinStore& store, std::int64_t userId, const std::int32_t* first, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!store.Execute("INSERT INTO teacher_services VALUES (?,?)", {userId, std::int64_t{first[i]}})) return false;
  }
  return true;
}

// Writes the service catalogue before the rows that refer to it: teacher links, subscriptions, two
// advisers (one per school) and the student registration key.
bool SeedServices(StandinStore& store, const BrandInfo& brand) {
  std::int64_t brandId = brand.brandId;
  for (const DemoService& service : kDemoServices) {
    const std::int64_t id = service.serviceId;
    if (!store.Execute("INSERT INTO services VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
                       {id, brandId, std::string(service.name), std::string(service.description),
                        std::string(kDataAssetHost) + "/service/" + std::to_string(id) + ".png",
                        std::string(service.period), service.serviceType, std::string(service.serviceTypeName),
                        service.versionType, std::string(service.versionTypeName),
                        std::string("http://homework.brelo.example/") + service.homePath, service.price})) {
      return false;
    }
  }
  // The demo and second teachers are linked to kServiceIds, the unbound teacher to
  // kBrandServiceIds; the two subscriptions are for kSubscribedServiceId and kServiceIds[1].
  return SeedTeacherServices(store, kTeacherUserId, kServiceIds.data(), kServiceIds.size()) &&
         SeedTeacherServices(store, kSecondTeacherUserId, kServiceIds.data(), kServiceIds.size()) &&
         SeedTeacherServices(store, kUnboundTeacherUserId, kBrandServiceIds.data(), kBrandServiceIds.size()) &&
         store.Execute("INSERT INTO subscriptions VALUES (?,?),(?,?)",
                       {std::int64_t{kTeacherUserId}, std::int64_t{kSubscribedServiceId},
                        std::int64_t{kSecondTeacherUserId}, std::int64_t{kServiceIds[1]}}) &&
         store.Execute("INSERT INTO advisers VALUES (3001,?,?,'周晓明','13700003001','3001300130',?,?,"
                       "'负责黄浦区小学的教学服务'),(3002,?,?,'孙蕾','13700003002','3002300230',?,?,"
                       "'负责西湖区初中的教学服务')",
                       {brandId, std::int64_t{kSchoolIds[0]}, std::string(kDataAssetHost) + "/adviser/3001.png",
                        std::string(kDataAssetHost) + "/adviser/3001-qr.png", brandId, std::int64_t{kSchoolIds[1]},
                        std::string(kDataAssetHost) + "/adviser/3002.png",
                        std::string(kDataAssetHost) + "/adviser/3002-qr.png"}) &&
         store.Execute("INSERT INTO registration_keys VALUES (?, '学生账号注册')",
                       {std::string(webapi::kStudentRegistrationKey)});
}

// Up to four works per student and kind, at random times of the term.
bool SeedWorkRecords(StandinStore& store) {
  // Fixed seed, and the query is ordered, so each run draws the same sequence and produces the
  // same records.
  std::mt19937 random(20231231);
  // Only role 1 members are read, so a student in both a class and the study group gets records
  // for each.
  for (const SqlRow& member : store.Query("SELECT class_id, user_id FROM class_members WHERE user_role = 1"
                                          " ORDER BY class_id, user_id")) {
    for (std::int32_t moduleId : kWorkModuleIds) {
      // Zero to four records per student and module, from random() % 5.
      for (std::uint32_t count = random() % 5; count > 0; --count) {
        // Times fall in [kWorkRecordsFrom, kWorkRecordsUntil), since the modulo never reaches the
        // span.
        std::int64_t doneAt = kWorkRecordsFrom + random() % (kWorkRecordsUntil - kWorkRecordsFrom);
        // Durations range from 60 to 1200 (60 plus 0 to 1140).
        std::int64_t workLong = 60 + random() % 1141;
        if (!store.Execute("INSERT INTO work_records (class_id, user_id, module_id, done_at, work_long)"
                           " VALUES (?,?,?,?,?)",
                           {member.Int(0), member.Int(1), std::int64_t{moduleId}, doneAt, workLong})) {
          return false;
        }
      }
    }
  }
  return true;
}

// The last weeks before seeding, so that the report's default month is not
// empty: see kRecentWorkDays. Counts and days follow from the student's place
// in the class.
bool SeedRecentWorkRecords(StandinStore& store, std::int64_t now) {
  // No random draws here: every value comes from the student's place, the module's position and
  // the record number, so the output depends only on now and the member list.
  constexpr std::int64_t kDay = 24 * 3600;
  std::int64_t classId = 0;
  std::int64_t place = 0;
  for (const SqlRow& member : store.Query("SELECT class_id, user_id FROM class_members WHERE user_role = 1"
                                          " ORDER BY class_id, user_id")) {
    // Rows arrive ordered by class, so place restarts at 0 whenever the class id changes.
    if (member.Int(0) != classId) {
      classId = member.Int(0);
      place = 0;
    }
    const std::int64_t student = place++;
    for (std::size_t m = 0; m < kWorkModuleIds.size(); ++m) {
      // module is the position in kWorkModuleIds, not the module id, so reordering that list moves
      // days and durations.
      const std::int64_t module = static_cast<std::int64_t>(m);
      for (std::int64_t k = 0; k < RecentWorkCount(student, static_cast<int>(m)); ++k) {
        // One to 27 days back, less up to eleven hours.
        const std::int64_t daysBack = 1 + (student * 7 + module * 11 + k * 5) % (kRecentWorkDays - 1);
        // The hour offset is added, moving the time back toward now by 0 to 11 hours; student 0
        // with k 0 lands exactly daysBack days before now.
        const std::int64_t doneAt = now - daysBack * kDay + 3600 * ((student + k * 3) % 12);
        // Student 1, module 1, record 1 gives 37 + 13 + 29 = 79, so a duration of 139.
        const std::int64_t workLong = 60 + (student * 37 + module * 13 + k * 29) % 1141;
        if (!store.Execute("INSERT INTO work_records (class_id, user_id, module_id, done_at, work_long)"
                           " VALUES (?,?,?,?,?)",
                           {classId, member.Int(1), std::int64_t{kWorkModuleIds[m]}, doneAt, workLong})) {
          return false;
        }
      }
    }
  }
  return true;
}

// Only the presence of the marker row matters; its value is not read.
bool IsSeeded(StandinStore& store) {
  return store.QueryOne("SELECT value FROM meta WHERE key = ?", {std::string(kSeededKey)}).has_value();
}

}  // namespace

// Creates the schema first, then seeds everything inside one transaction; an already seeded store
// returns true without writing.
bool SeedIfEmpty(StandinStore& store, const BrandInfo& brand, std::int64_t now) {
  if (!CreateSchema(store)) return false;
  // Holds every insert below in one transaction; Commit is called only if every step succeeds, so
  // a failure returns false before committing.
  StandinStore::Transaction transaction(store);
  if (IsSeeded(store)) return true;
  // The order is required: schools before teacher links, teachers before class members, classes
  // before the work records that query class_members, and the meta marker last so it is written
  // only with complete data.
  bool seeded = SeedBrandAndSchools(store, brand) && SeedTeachers(store, brand) && SeedClasses(store, brand) &&
                SeedServices(store, brand) && SeedWorkRecords(store) && SeedRecentWorkRecords(store, now) &&
                SeedHomework(store, brand) && SeedWorkEvents(store) && SeedBooks(store) &&
                SeedUnitTestsAndSelfStudy(store) &&
                SeedSiteMessagesAndVideoWork(store, brand) &&
                store.Execute("INSERT INTO meta VALUES (?, '1')", {std::string(kSeededKey)});
  return seeded && transaction.Commit();
}

}  // namespace standin::demo
