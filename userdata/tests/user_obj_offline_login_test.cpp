// Signing in from local data: the teacher signs in once online, the service
// goes away, and the next sign-in ends with 1125 / -1 and the classes,
// students and schools read back from the relation cache; the record of the
// online sign-ins decides which teacher a password opens, and nothing else
// does: without a usable record nothing opens and the data stays as it was.
// The offline flag stays set for the process, so this executable holds this
// road alone.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "shell/helpers_digest.h"
#include "shell/log_file.h"
#include "store/auto_lock.h"
#include "store/setting_db.h"
#include "store/sign_in_record.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"
#include "userdata/tests/user_obj_login_support.h"

namespace {

using signin_test::Outcome;
namespace demo = standin::demo;

// Online sign-in here is by user id only, so the record lists no account name. Classes, each
// class's students and the schools are captured while online, then compared after an offline
// sign-in. The last sign-in tries the name, which no record lists.
TEST(OfflineSignIn, WithTheServiceGoneTheCachedDataIsLoadedAndReportedWith1125MinusOne) {
  signin_test::LoadLinkedBrand();
  signin_test::LeaveEarlierCasesFolders();
  signin_test::StopWorkersAtEnd stopWorkers;
  GetUserObj().SetOfflineFlag(0);  // an earlier case may have ended offline
  standin::testing::StandinServiceProcess service{{testenv::MakeTempDir("standin"), true, true}};
  ASSERT_TRUE(service.IsRunning()) << service.error();
  signin_test::FreshClient();
  const std::string account = std::to_string(demo::kTeacherUserId);  // offline, the account is the user id

  // This online sign-in writes the record that the offline sign-in further down must find.
  ASSERT_EQ(signin_test::SignIn(account, demo::kTeacherPassword),
            (std::optional<Outcome>{Outcome{ZUserObj::kMsgLoginSucceeded, 0}}));
  ZUserObj& user = GetUserObj();
  std::vector<ClassRecord> online;
  ASSERT_EQ(user.RefreshClassList(online, false), 1);
  std::map<std::int32_t, std::vector<ZStudentObj>> onlineStudents;
  // operator[] creates one vector per class id, so the offline loop further down can look up the
  // same class id and get the online students.
  for (const ClassRecord& c : online) user.CopyClassStudents(onlineStudents[c.classId], c.classId);
  std::vector<SchoolRecord> onlineSchools;
  user.GetSchoolList(onlineSchools);
  // Both lists must be non-empty, or the equality checks after going offline would pass on two
  // empty lists.
  ASSERT_FALSE(online.empty());
  ASSERT_FALSE(onlineSchools.empty());

  // From here on, no sign-in can reach the service.
  service.Stop();
  // The in-memory class objects are dropped so the offline class list cannot come from what the
  // online sign-in left behind.
  user.DeleteClassObjects();
  auto outcome = signin_test::SignIn(account, demo::kTeacherPassword);
  ASSERT_TRUE(outcome.has_value());
  // In this file, -1 as the second value of the ended message marks a sign-in that opened local
  // data.
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, -1}));
  EXPECT_EQ(user.IsOffline(), 1);
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId);
  // No services are listed while offline.
  EXPECT_TRUE(user.GetServices().empty());

  std::vector<ClassRecord> offline;
  ASSERT_EQ(user.RefreshClassList(offline, false), 1);
  // ClassRecord equality covers each class's details, not only its id.
  EXPECT_EQ(offline, online) << "classes and their details from the cache";
  for (const ClassRecord& c : offline) {
    std::vector<ZStudentObj> students;
    ASSERT_EQ(user.CopyClassStudents(students, c.classId), 1);
    ASSERT_EQ(students.size(), onlineStudents[c.classId].size()) << c.className;
    // Students are compared index by index, so the cache must keep the online order as well as the
    // ids.
    for (std::size_t i = 0; i < students.size(); ++i) EXPECT_EQ(students[i].userId, onlineStudents[c.classId][i].userId);
  }
  std::vector<SchoolRecord> offlineSchools;
  user.GetSchoolList(offlineSchools);
  EXPECT_EQ(offlineSchools, onlineSchools);

  // A name that never signed in here opens nothing, least of all user 0.
  outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
  ASSERT_TRUE(outcome.has_value());
  // The teacher's name was not used online in this case, so no record lists it, even though the
  // same password opened the teacher by user id a moment before.
  EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, ZUserObj::kLoginEndedNoRecord}));
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId) << "the refused sign-in changes nothing";
  // The refusal creates no data folder for user id 0.
  EXPECT_FALSE(std::filesystem::exists(signin_test::UserDataFolder(0)));
}

// Every line of the logs below the data path.
std::string LogTexts() {
  // Every regular file below the Log folder is appended in iteration order. The error_code
  // overload is used because a missing folder then yields an empty string instead of throwing.
  std::string all;
  std::error_code error;
  const std::string logs = CProjectModuleController::GetInstance()->GetDataPath() + "/Log";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(logs, error)) {
    if (entry.is_regular_file()) all += testenv::ReadFile(entry.path().string());
  }
  return all;
}

// One offline sign-in attempt and its expected result. openedUser is only checked when outcome is
// -1, and it also selects which class count to compare.
struct OfflineRow {
  const char* what;
  std::string account;
  std::string typed;  // what the sign-in window hands on as typed
  std::string password;
  LPARAM outcome;           // of 1125
  std::int32_t openedUser;  // for -1; a refusal keeps the user before it
};

// Online, the first teacher signs in by name and by phone, the second teacher changes his
// password, and the unbound teacher's record is deleted. Offline, each row then shows which
// account text and password open which teacher.
TEST(OfflineSignIn, APasswordOpensOnlyTheTeacherItsOnlineSignInRecorded) {
  signin_test::LoadLinkedBrand();
  signin_test::LeaveEarlierCasesFolders();
  signin_test::StopWorkersAtEnd stopWorkers;
  ZUserObj& user = GetUserObj();
  user.SetOfflineFlag(0);
  standin::testing::StandinServiceProcess service{{testenv::MakeTempDir("standin"), true, true}};
  ASSERT_TRUE(service.IsRunning()) << service.error();
  signin_test::FreshClient();
  const std::string teacherId = std::to_string(demo::kTeacherUserId);
  const Outcome online{ZUserObj::kMsgLoginSucceeded, 0};

  // Online: by name, by phone (looked up to the user id by the window), the
  // second teacher changing the password, the third teacher's record
  // removed afterwards (data whose record is gone opens nobody).
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword), std::optional<Outcome>(online));
  // Taken while the first teacher's data is open; rows that reopen him offline must show the same
  // count.
  const std::size_t teacherClasses = user.GetClassCount();
  ASSERT_GT(teacherClasses, 0u);
  // With the phone as the typed text, the record comes to list the phone, as checked a few lines
  // below.
  ASSERT_EQ(signin_test::SignIn(teacherId, demo::kTeacherPassword, {}, demo::kTeacherMobile),
            std::optional<Outcome>(online));
  ASSERT_EQ(signin_test::SignIn(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword),
            std::optional<Outcome>(online));
  const std::size_t secondClasses = user.GetClassCount();
  // No online sign-in follows the change, yet a row further down expects the new password to open
  // the second teacher offline. The change must therefore reach the record when it is made.
  ASSERT_EQ(user.SetPassword(demo::kSecondTeacherPassword, "zhao#2025"), 1);
  ASSERT_EQ(signin_test::SignIn(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword),
            std::optional<Outcome>(online));
  const std::string unboundFolder = signin_test::UserDataFolder(demo::kUnboundTeacherUserId);
  // remove returns true only if a file was there, so this also asserts that the unbound teacher's
  // sign-in wrote a record.
  ASSERT_TRUE(std::filesystem::remove(unboundFolder + "/signin.json"));

  const std::string record = testenv::ReadFile(signin_test::UserDataFolder(demo::kTeacherUserId) + "/signin.json");
  // The phone appears in the record as a quoted JSON string.
  EXPECT_NE(record.find(std::string("\"") + demo::kTeacherMobile + "\""), std::string::npos) << record;
  EXPECT_EQ(record.find(demo::kTeacherPassword), std::string::npos) << "no password text in the record";

  service.Stop();
  const LPARAM noRecord = ZUserObj::kLoginEndedNoRecord;
  // Row order matters. Each row's expected user on refusal is whatever the previous row left, and
  // the second row's offline-flag check holds only because no row before it opened anything.
  const OfflineRow rows[] = {
      {"an account never signed in here", "nobody", "", demo::kTeacherPassword, noRecord, 0},
      {"a user id without data here", "1000099", "", demo::kTeacherPassword, noRecord, 0},
      {"by account", demo::kTeacherAccount, "", demo::kTeacherPassword, -1, demo::kTeacherUserId},
      {"by phone", demo::kTeacherMobile, demo::kTeacherMobile, demo::kTeacherPassword, -1, demo::kTeacherUserId},
      {"by user id", teacherId, "", demo::kTeacherPassword, -1, demo::kTeacherUserId},
      {"after a password change", demo::kSecondTeacherAccount, "", "zhao#2025", -1, demo::kSecondTeacherUserId},
      {"the old password after the change", demo::kSecondTeacherAccount, "", demo::kSecondTeacherPassword, 10004, 0},
      {"wrong password by account", demo::kTeacherAccount, "", "demo@2025", 10004, 0},
      {"wrong password by phone", demo::kTeacherMobile, demo::kTeacherMobile, "", 10004, 0},
      {"wrong password by user id", teacherId, "", demo::kSecondTeacherPassword, 10004, 0},
      {"data without a record, by user id and any password", std::to_string(demo::kUnboundTeacherUserId), "", "any",
       noRecord, 0},
      {"data without a record, by user id and its password", std::to_string(demo::kUnboundTeacherUserId), "",
       demo::kUnboundTeacherPassword, noRecord, 0},
      {"data without a record, by name", demo::kUnboundTeacherAccount, "", demo::kUnboundTeacherPassword, noRecord, 0},
  };
  for (const OfflineRow& row : rows) {
    // For example, after "after a password change" opens the second teacher, the two refused rows
    // that follow must both leave kSecondTeacherUserId in place.
    const std::int32_t before = user.GetUserId();
    const auto outcome = signin_test::SignIn(row.account, row.password, {}, row.typed);
    ASSERT_TRUE(outcome.has_value()) << row.what;
    EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, row.outcome})) << row.what;
    EXPECT_EQ(user.GetUserId(), row.outcome == -1 ? row.openedUser : before) << row.what;
    // Class counts are only checked for rows that open one of the two teachers. Refusals have
    // openedUser 0 and skip this.
    if (row.openedUser == demo::kTeacherUserId) {
      EXPECT_EQ(user.GetClassCount(), teacherClasses) << row.what;
    } else if (row.openedUser == demo::kSecondTeacherUserId) {
      EXPECT_EQ(user.GetClassCount(), secondClasses) << row.what;
    }
    // The row is found by its description text, so renaming that row silently drops these two
    // checks.
    if (std::string(row.what) == "a user id without data here") {
      EXPECT_EQ(user.IsOffline(), 0) << "nothing was opened offline yet";
      EXPECT_FALSE(std::filesystem::exists(signin_test::UserDataFolder(1000099)));
    }
  }
  // Refused sign-ins by the unbound teacher leave his relation database on disk.
  EXPECT_TRUE(std::filesystem::is_regular_file(unboundFolder + "/userrelation.db")) << "the data stays";
}

// A sign-in's opened data dropped again, as the sign-in window drops an
// abandoned one, so that a refused sign-in can be seen to open nothing.
void CloseSignedInData() {
  // All four data stores are closed, class objects dropped, user info reset and the offline flag
  // cleared. Afterwards AnyUserDataOpen is false, and a later refusal can be shown to have opened
  // nothing.
  ZUserObj& user = GetUserObj();
  CloseUserRelationDb();
  CloseWorkRecordsDb();
  CloseSettingDb();
  {
    ZLockedDbObj& answers = user.GetAnswerItemDb();
    // The answer database is closed while holding its own section, through the lock object that
    // releases it at the end of the block.
    ZAutoLock lock(&answers.section);
    answers.db.Close();
  }
  user.DeleteClassObjects();
  user.SetUserInfo(sUserInfo{});
  user.SetOfflineFlag(0);
}

// True if any one of the four stores opened by a sign-in is still open.
bool AnyUserDataOpen() {
  return UserRelationDb().db.IsOpen() || WorkRecordsDb().db.IsOpen() || SettingDb().db.IsOpen() ||
         GetUserObj().GetAnswerItemDb().db.IsOpen();
}

// Each file of the teacher's folder but the record, with a digest of its
// bytes; folders with the listing of everything below them.
std::string DataFingerprint(const std::string& folder) {
  // The record is skipped because each case replaces it. Subfolders contribute a listing of their
  // tree, and plain files contribute a digest of their bytes.
  std::string all;
  for (const std::string& name : testenv::FolderEntries(folder)) {
    if (name == signin_record::kFileName) continue;
    const std::string path = folder + "/" + name;
    all += std::filesystem::is_directory(path) ? testenv::TreeListing(path)
                                               : path + " " + GetStdStringMd5(testenv::ReadFile(path)) + "\n";
  }
  return all;
}

// What stands at path, without reading a huge file: "-", a link and its
// target, a folder, or a file's size and, when small, a digest.
std::string WhatStandsAt(const std::string& path) {
  // lstat looks at a link itself rather than its target, so a dangling link still reports as a
  // link and not as "-".
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "-";
  if (S_ISLNK(info.st_mode)) return "link " + std::filesystem::read_symlink(path).string();
  if (S_ISDIR(info.st_mode)) return "folder";
  const std::string size = "file " + std::to_string(info.st_size);
  // Files over 1 MiB are not read. The 3 GB sparse record gives "file 3221225472" with no digest.
  return info.st_size > (1 << 20) ? size : size + " " + GetStdStringMd5(testenv::ReadFile(path));
}

// The file is created empty, then truncate extends it to the size without writing any data, so a 3
// GB file costs no real write.
void MakeSparseFile(const std::string& path, off_t size) {
  testenv::WriteFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0) << path;
}

struct RecordReplacement {
  const char* what;
  std::function<void(const std::string& record)> make;
  LPARAM byUserId;             // the code of 1125 for a sign-in by user id
  signin_record::Fault fault;  // what the sign-in log names
};

// Once the intact record has opened the teacher, the record is replaced by each broken form in
// turn. A sign-in by user id and by name must then open nothing, log the matching reason, and
// leave the data folder and the replaced record as they were.
TEST(OfflineSignIn, WithoutAUsableRecordNothingOpensAndTheDataStaysAsItWas) {
  signin_test::LoadLinkedBrand();
  signin_test::LeaveEarlierCasesFolders();
  signin_test::StopWorkersAtEnd stopWorkers;
  ZUserObj& user = GetUserObj();
  user.SetOfflineFlag(0);
  const std::string dataPath = CProjectModuleController::GetInstance()->GetDataPath();
  // The sign-in log must be open so that the refusal reasons reach the Log folder that LogTexts
  // reads.
  ASSERT_TRUE(SignInLog().IsOpen() || SignInLog().Open(SignInLogPath(dataPath)));
  standin::testing::StandinServiceProcess service{{testenv::MakeTempDir("standin"), true, true}};
  ASSERT_TRUE(service.IsRunning()) << service.error();
  signin_test::FreshClient();
  const Outcome online{ZUserObj::kMsgLoginSucceeded, 0};
  // The second teacher signs in first so his record exists for the case that links to it.
  ASSERT_EQ(signin_test::SignIn(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword),
            std::optional<Outcome>(online));
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword), std::optional<Outcome>(online));
  service.Stop();

  const std::string teacherId = std::to_string(demo::kTeacherUserId);
  const std::string folder = signin_test::UserDataFolder(demo::kTeacherUserId);
  const std::string record = folder + "/" + signin_record::kFileName;
  const std::string otherRecord = signin_record::RecordPath(dataPath, demo::kSecondTeacherUserId);
  // sound holds the intact record's bytes; every case restores them before the next one.
  const std::string sound = testenv::ReadFile(record);
  ASSERT_FALSE(sound.empty());
  const Outcome offline{ZUserObj::kMsgLoginEnded, ZUserObj::kLoginEndedOffline};
  // One offline opening with the intact record shows that the fingerprinted data can be opened at
  // all.
  ASSERT_EQ(signin_test::SignIn(teacherId, demo::kTeacherPassword), std::optional<Outcome>(offline));
  EXPECT_EQ(user.IsOffline(), 1);
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId);
  // The stores are closed before the fingerprint is taken, so the refusals below start from user
  // id 0 with nothing open.
  CloseSignedInData();
  const std::string data = DataFingerprint(folder);
  // The fingerprint must cover the relation database, or an unchanged fingerprint would prove
  // little.
  ASSERT_NE(data.find("userrelation.db"), std::string::npos) << data;

  namespace fs = std::filesystem;
  using signin_record::Fault;
  const LPARAM noRecord = ZUserObj::kLoginEndedNoRecord;
  const LPARAM damaged = ZUserObj::kLoginEndedDamagedRecord;
  // By user id, a missing record, a link or a folder ends with the no-record code, and an
  // oversized or malformed file ends with the damaged-record code. By name, every case gives
  // no-record, since only a usable record lists the name.
  const RecordReplacement replacements[] = {
      {"deleted", [](const std::string&) {}, noRecord, Fault::kMissing},
      {"a dangling link", [&](const std::string& at) { fs::create_symlink(folder + "/gone.json", at); }, noRecord,
       Fault::kLink},
      {"a link to the other teacher's record", [&](const std::string& at) { fs::create_symlink(otherRecord, at); },
       noRecord, Fault::kLink},
      {"a folder", [](const std::string& at) { fs::create_directory(at); }, noRecord, Fault::kNotAFile},
      {"a 3 GB sparse file", [](const std::string& at) { MakeSparseFile(at, off_t{3} << 30); }, damaged,
       Fault::kTooLarge},
      {"emptied", [](const std::string& at) { testenv::WriteFile(at, ""); }, damaged, Fault::kMalformed},
      {"cut in half", [&](const std::string& at) { testenv::WriteFile(at, sound.substr(0, sound.size() / 2)); },
       damaged, Fault::kMalformed},
  };
  for (const RecordReplacement& r : replacements) {
    SCOPED_TRACE(r.what);
    // remove_all clears a file, a link (not its target) or a folder, whichever the previous case
    // left.
    fs::remove_all(record);
    r.make(record);
    // Taken before the sign-ins, so the check after them shows the sign-in neither removed nor
    // rewrote what stood there.
    const std::string placed = WhatStandsAt(record);
    // By the data folder's name and by the account the record listed; the
    // name is in no usable record now.
    for (const std::string& account : {teacherId, std::string(demo::kTeacherAccount)}) {
      const auto outcome = signin_test::SignIn(account, demo::kTeacherPassword);
      ASSERT_TRUE(outcome.has_value()) << account;
      EXPECT_EQ(*outcome, (Outcome{ZUserObj::kMsgLoginEnded, account == teacherId ? r.byUserId : noRecord}))
          << account;
      EXPECT_EQ(user.IsOffline(), 0) << account;
      EXPECT_EQ(user.GetUserId(), 0) << account;
      EXPECT_FALSE(AnyUserDataOpen()) << account;
    }
    // The expected log line takes one of three prefixes: one for a missing record, one for a fault
    // that IsDamage accepts, and one for any other fault. The last two append Describe's text.
    const std::string why = r.fault == Fault::kMissing ? "没有登录记录:" + record
                            : signin_record::IsDamage(r.fault)
                                ? "登录记录损坏:" + record + " " + signin_record::Describe(r.fault)
                                : "登录记录不可用:" + record + " " + signin_record::Describe(r.fault);
    // LogTexts reads every log line written so far, so a line from an earlier case with the same
    // fault would also match.
    EXPECT_NE(LogTexts().find(why), std::string::npos) << why;
    EXPECT_EQ(DataFingerprint(folder), data) << "the teacher's data, byte for byte";
    EXPECT_EQ(WhatStandsAt(record), placed) << "and what stands in the record's place";
    fs::remove_all(record);
    // The intact bytes are put back so the next case starts from a record that works.
    testenv::WriteFile(record, sound);
  }
  // The data folder exists in every case, so the message for an account without local data must
  // never appear.
  EXPECT_EQ(LogTexts().find("此账号没有本地数据"), std::string::npos) << "no refusal says what is not so";

  // The record back, and a 3 GB one in a folder of no account beside it:
  // the scan passes over it by its size, and the password opens.
  fs::create_directory(dataPath + "/1000099");
  MakeSparseFile(signin_record::RecordPath(dataPath, 1000099), off_t{3} << 30);
  // A sign-in by name has to look through the records, and it passes over the 3 GB one without
  // reading it.
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword), std::optional<Outcome>(offline));
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId);
  EXPECT_TRUE(AnyUserDataOpen());
}

// What the first version wrote after the teacher's online sign-in as
// "demo": 200,000 iterations.
constexpr char kRecordOf200k[] =
    R"({"accounts":{"demo":1700000000},"hash":"09049dcef2e5386a50426fdfc94f77806299bdedac6025df5957612fd619f9e6",)"
    R"("iterations":200000,"salt":"5b1f0c9e7a3d4e21b6a8c0f2d4e6a813","userId":1000086})"
    "\n";

// The online sign-in's record is overwritten with one at 200,000 iterations. That record still
// decides wrong from right offline and is not rewritten by offline use. The next online sign-in
// rewrites it at 600,000 iterations with a different salt.
TEST(OfflineSignIn, ARecordOf200000IterationsOpensAndTheNextOnlineSignInRewritesItAt600000) {
  signin_test::LoadLinkedBrand();
  signin_test::LeaveEarlierCasesFolders();
  signin_test::StopWorkersAtEnd stopWorkers;
  ZUserObj& user = GetUserObj();
  user.SetOfflineFlag(0);
  // Both services share this directory, so the second one starts with the state the first left.
  const std::string standinData = testenv::MakeTempDir("standin");
  const Outcome online{ZUserObj::kMsgLoginSucceeded, 0};
  const Outcome offline{ZUserObj::kMsgLoginEnded, ZUserObj::kLoginEndedOffline};
  const std::string record = signin_test::UserDataFolder(demo::kTeacherUserId) + "/" + signin_record::kFileName;
  {
    // The service lives only inside these braces, so sign-ins after the block run without it.
    standin::testing::StandinServiceProcess service{{standinData, true, true}};
    ASSERT_TRUE(service.IsRunning()) << service.error();
    signin_test::FreshClient();
    ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword), std::optional<Outcome>(online));
  }
  testenv::WriteFile(record, kRecordOf200k);
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, "demo@2025"),
            (std::optional<Outcome>{Outcome{ZUserObj::kMsgLoginEnded, ZUserObj::kLoginEndedWrongPassword}}));
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword), std::optional<Outcome>(offline));
  EXPECT_EQ(user.GetUserId(), demo::kTeacherUserId);
  // The file is compared byte for byte with the constant.
  EXPECT_EQ(testenv::ReadFile(record), kRecordOf200k) << "an offline sign-in writes no record";

  // The offline flag stays set for the process, so it is cleared before going online again.
  user.SetOfflineFlag(0);
  {
    standin::testing::StandinServiceProcess service{{standinData, true, true}};
    ASSERT_TRUE(service.IsRunning()) << service.error();
    signin_test::FreshClient();
    ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword), std::optional<Outcome>(online));
  }
  const std::string rewritten = testenv::ReadFile(record);
  EXPECT_NE(rewritten.find("\"iterations\":600000"), std::string::npos) << rewritten;
  // The old salt text must not survive the rewrite.
  EXPECT_EQ(rewritten.find("5b1f0c9e7a3d4e21b6a8c0f2d4e6a813"), std::string::npos) << "a new salt: " << rewritten;
  ASSERT_EQ(signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword), std::optional<Outcome>(offline));
  // After the rewrite, a wrong password given by user id is still refused.
  EXPECT_EQ(signin_test::SignIn(std::to_string(demo::kTeacherUserId), "demo@2025"),
            (std::optional<Outcome>{Outcome{ZUserObj::kMsgLoginEnded, ZUserObj::kLoginEndedWrongPassword}}));
}

}  // namespace
