// The password records an offline sign-in decides by: each online sign-in
// adds its account as typed and a fresh salted hash, never the password;
// an offline one opens the user a record names only with the right
// password, finds the user of a user id typed instead of the name, and
// refuses, saying why, whatever is in the record's place that no sign-in
// wrote: nothing, a link, a folder, a file too large to read, a damaged one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "store/sign_in_record.h"
#include "testing/test_env.h"

namespace {

using signin_record::Decision;
using signin_record::Fault;
using signin_record::Verdict;

// The tests also use these ids as literal folder names ("1000086", "1000087") and as typed
// accounts, so the literals must match these values.
constexpr std::int32_t kTeacher = 1000086;
constexpr std::int32_t kOtherTeacher = 1000087;
constexpr char kPassword[] = "demo@2024";

// What the first version wrote after the teacher's online sign-in as
// "demo" with kPassword: 200,000 iterations.
constexpr char kRecordOf200k[] =
    R"({"accounts":{"demo":1700000000},"hash":"09049dcef2e5386a50426fdfc94f77806299bdedac6025df5957612fd619f9e6",)"
    R"("iterations":200000,"salt":"5b1f0c9e7a3d4e21b6a8c0f2d4e6a813","userId":1000086})"
    "\n";

// The size is 3 × 2^30 bytes. The file is made sparse, so it takes no disk space and reads back as
// zeros.
constexpr off_t kThreeGigabytes = off_t{3} << 30;

// Every test starts from three remembered sign-ins. The teacher has two accounts, remembered at
// 100 and at 200, and the other teacher has one. In the tests below, the last argument of Remember
// orders sign-ins: a larger value counts as later.
class SignInRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(signin_record::Remember(data, kTeacher, "demo", kPassword, 100));
    ASSERT_TRUE(signin_record::Remember(data, kTeacher, "13912345678", kPassword, 200));
    ASSERT_TRUE(signin_record::Remember(data, kOtherTeacher, "zhaomin", "zhao#2024", 100));
  }
  // RecordPath gives each user one record file inside their own folder under data. The file
  // listing below shows that this file is signin.json.
  std::string Path(std::int32_t userId) const { return signin_record::RecordPath(data, userId); }
  std::string RecordText(std::int32_t userId) const { return testenv::ReadFile(Path(userId)); }

  // gtest builds a new fixture for each test, so each test gets its own folder from MakeTempDir.
  std::string data = testenv::MakeTempDir("data");
};

// A sparse file of that size: no disk, and nothing to read but zeros.
void MakeSparseFile(const std::string& path, off_t size) {
  // The file is created empty and then truncate extends it. Extending without writing allocates no
  // blocks, as the st_blocks check below confirms.
  testenv::WriteFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), size), 0) << path;
}

// userId is what the decision names. It is 0 when no user is found, but a typed user id is
// returned even when that user has no record.
struct OfflineCase {
  const char* what;
  const char* account;
  const char* password;
  Verdict verdict;
  std::int32_t userId;
};

TEST_F(SignInRecord, AnOfflineSignInOpensTheUserOfTheAccountOnlyWithItsPassword) {
  const OfflineCase cases[] = {
      {"by name", "demo", kPassword, Verdict::kRightPassword, kTeacher},
      {"by phone", "13912345678", kPassword, Verdict::kRightPassword, kTeacher},
      {"by user id, never typed online", "1000086", kPassword, Verdict::kRightPassword, kTeacher},
      {"the other teacher", "zhaomin", "zhao#2024", Verdict::kRightPassword, kOtherTeacher},
      {"wrong password", "demo", "demo@2025", Verdict::kWrongPassword, kTeacher},
      {"another teacher's password", "demo", "zhao#2024", Verdict::kWrongPassword, kTeacher},
      {"wrong password by user id", "1000086", "", Verdict::kWrongPassword, kTeacher},
      {"an account is matched as typed", "Demo", kPassword, Verdict::kNoRecord, 0},
      {"never signed in here", "nobody", kPassword, Verdict::kNoRecord, 0},
      {"a user id without record", "1000099", kPassword, Verdict::kNoRecord, 1000099},
  };
  for (const OfflineCase& c : cases) {
    const Decision decision = signin_record::Decide(data, c.account, c.password);
    EXPECT_EQ(decision.verdict, c.verdict) << c.what;
    EXPECT_EQ(decision.userId, c.userId) << c.what;
    // Within this table, the fault is kMissing exactly when no record decides the sign-in, and
    // kNone otherwise.
    EXPECT_EQ(decision.fault, c.verdict == Verdict::kNoRecord ? Fault::kMissing : Fault::kNone) << c.what;
  }
}

TEST_F(SignInRecord, TheRecordHoldsTheAccountsAndASaltedHashButNoPassword) {
  const std::string text = RecordText(kTeacher);
  EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
  // Not even a fragment of the password may appear in the record, only its salted hash.
  EXPECT_EQ(text.find("2024"), std::string::npos) << text;
  EXPECT_NE(text.find("\"demo\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"13912345678\""), std::string::npos) << text;
  // Every new record is written at 600000 iterations.
  EXPECT_NE(text.find("\"iterations\":600000"), std::string::npos) << text;
  EXPECT_EQ(testenv::FolderEntries(data + "/1000086"), std::vector<std::string>{"signin.json"})
      << "no temporary left beside it";

  // The same password of two users hashes differently: the salt is new.
  ASSERT_TRUE(signin_record::Remember(data, kOtherTeacher, "zhaomin", kPassword, 300));
  // Takes an 80-byte slice that starts at the hash key. An absent key gives an empty slice, which
  // the next check rules out, so the comparison cannot pass on two empty slices.
  auto hashOf = [](const std::string& record) {
    const std::size_t at = record.find("\"hash\"");
    return at == std::string::npos ? std::string() : record.substr(at, 80);
  };
  EXPECT_FALSE(hashOf(RecordText(kTeacher)).empty());
  EXPECT_NE(hashOf(RecordText(kTeacher)), hashOf(RecordText(kOtherTeacher)));
}

TEST_F(SignInRecord, AChangedPasswordReplacesTheOldOneForEveryAccountOfTheUser) {
  ASSERT_TRUE(signin_record::Remember(data, kTeacher, "demo", "changed@2024", 300));
  // The user id is included: the new password applies to the whole record, not only to the account
  // it was typed with.
  for (const char* account : {"demo", "13912345678", "1000086"}) {
    EXPECT_EQ(signin_record::Decide(data, account, "changed@2024").verdict, Verdict::kRightPassword) << account;
    EXPECT_EQ(signin_record::Decide(data, account, kPassword).verdict, Verdict::kWrongPassword) << account;
  }
}

TEST_F(SignInRecord, AnAccountListedByTwoUsersOpensTheOneItSignedInToLast) {
  // The phone account is now listed by both users. The later sign-in (500 over 200, then 600 over
  // 500) decides which user the account opens.
  ASSERT_TRUE(signin_record::Remember(data, kOtherTeacher, "13912345678", "zhao#2024", 500));
  Decision decision = signin_record::Decide(data, "13912345678", "zhao#2024");
  EXPECT_EQ(decision.verdict, Verdict::kRightPassword);
  EXPECT_EQ(decision.userId, kOtherTeacher);
  ASSERT_TRUE(signin_record::Remember(data, kTeacher, "13912345678", kPassword, 600));
  decision = signin_record::Decide(data, "13912345678", kPassword);
  EXPECT_EQ(decision.verdict, Verdict::kRightPassword);
  EXPECT_EQ(decision.userId, kTeacher);
}

TEST_F(SignInRecord, ADamagedRecordOpensNobodyAndTheNextOnlineSignInReplacesIt) {
  const std::string sound = RecordText(kTeacher);
  // withCount swaps the stored iteration count for another value. Everything else in the record
  // stays as it was.
  const std::string count = std::to_string(signin_record::kIterations);
  auto withCount = [&](const std::string& iterations) {
    std::string text = sound;
    return text.replace(text.find(count), count.size(), iterations);
  };
  const std::string salt = R"("salt":")";
  std::string upperSalt = sound;
  const std::size_t saltAt = upperSalt.find(salt) + salt.size();
  // The first salt character becomes 'G', which is not a hex digit, so the salt no longer parses.
  upperSalt[saltAt] = 'G';
  std::string otherUser = sound;
  // Replaces the first occurrence of the teacher's id with the other teacher's id, so the record
  // names a user other than the folder it lies in.
  otherUser.replace(otherUser.find("1000086"), 7, "1000087");
  const std::pair<const char*, std::string> paddedToLimit = {
      "padded one byte past the limit", sound + std::string(signin_record::kMostRecordBytes + 1 - sound.size(), ' ')};
  struct Damage {
    const char* what;
    std::string text;
    Fault fault;
  };
  const Damage damages[] = {
      {"emptied", "", Fault::kMalformed},
      {"cut short", sound.substr(0, sound.size() / 2), Fault::kMalformed},
      {"junk after the record", sound + "x", Fault::kMalformed},
      {"not JSON", "password=demo", Fault::kMalformed},
      {"a salt that is no hex", upperSalt, Fault::kMalformed},
      {"an array", "[]", Fault::kMalformed},
      {"a cost that would stall the sign-in", withCount("900000000"), Fault::kIterations},
      {"a cost below any ever written", withCount("199999"), Fault::kIterations},
      {"another user's record in this folder", otherUser, Fault::kOtherUser},
      {paddedToLimit.first, paddedToLimit.second, Fault::kTooLarge},
  };
  for (const Damage& damage : damages) {
    testenv::WriteFile(Path(kTeacher), damage.text);
    // A damaged record can no longer name its accounts, so a sign-in by account name finds no
    // record at all.
    for (const char* account : {"demo", "13912345678"}) {
      const Decision decision = signin_record::Decide(data, account, kPassword);
      EXPECT_EQ(decision.verdict, Verdict::kNoRecord) << damage.what << ", " << account;
    }
    // Only a sign-in by user id reaches the damaged record. It reports the fault and the user it
    // belongs to, and reading the record gives no text.
    const Decision decision = signin_record::Decide(data, "1000086", kPassword);
    EXPECT_EQ(decision.verdict, Verdict::kDamaged) << damage.what;
    EXPECT_EQ(decision.fault, damage.fault) << damage.what;
    EXPECT_EQ(decision.userId, kTeacher) << damage.what;
    EXPECT_TRUE(signin_record::IsDamage(decision.fault)) << damage.what;
    EXPECT_EQ(signin_record::ReadRecord(data, kTeacher).text, "") << damage.what;
    EXPECT_EQ(signin_record::Decide(data, "zhaomin", "zhao#2024").verdict, Verdict::kRightPassword)
        << damage.what << ": the other teacher's record still holds";
    EXPECT_EQ(RecordText(kTeacher), damage.text) << damage.what << ": refused, and left as it was";
  }
  // A later online sign-in writes a sound record over the damaged one.
  ASSERT_TRUE(signin_record::Remember(data, kTeacher, "demo", kPassword, 700));
  EXPECT_EQ(signin_record::Decide(data, "demo", kPassword).verdict, Verdict::kRightPassword);
}

TEST_F(SignInRecord, ARecordOfExactlyTheLimitIsRead) {
  const std::string sound = RecordText(kTeacher);
  ASSERT_LT(sound.size(), signin_record::kMostRecordBytes);
  // Spaces pad the record to exactly kMostRecordBytes. This is one byte short of the too-large
  // case, so the limit itself is still read, and the text comes back with its padding.
  const std::string padded = sound + std::string(signin_record::kMostRecordBytes - sound.size(), ' ');
  testenv::WriteFile(Path(kTeacher), padded);
  EXPECT_EQ(signin_record::Decide(data, "demo", kPassword).verdict, Verdict::kRightPassword);
  const signin_record::RecordFile file = signin_record::ReadRecord(data, kTeacher);
  EXPECT_EQ(file.fault, Fault::kNone);
  EXPECT_EQ(file.text, padded);
}

// Whatever a local user or a broken disk leaves in the record's place: the
// record is never opened through a link, nor read when it is not a regular
// file or is larger than the limit, and nobody is let in.
TEST_F(SignInRecord, WhatStandsInTheRecordsPlaceIsRefusedWithItsReason) {
  const std::string teacherRecord = Path(kTeacher);
  const std::string otherRecord = Path(kOtherTeacher);
  const std::string sound = RecordText(kTeacher);
  namespace fs = std::filesystem;
  struct Replacement {
    const char* what;
    std::function<void()> make;
    Verdict verdict;
    Fault fault;
  };
  const Replacement replacements[] = {
      {"deleted", [&] { fs::remove(teacherRecord); }, Verdict::kNoRecord, Fault::kMissing},
      {"a dangling link", [&] { fs::create_symlink(data + "/gone.json", teacherRecord); }, Verdict::kNoRecord,
       Fault::kLink},
      {"a link to the other teacher's record", [&] { fs::create_symlink(otherRecord, teacherRecord); },
       Verdict::kNoRecord, Fault::kLink},
      {"a link to a copy of its own record",
       [&] {
         testenv::WriteFile(data + "/copy.json", sound);
         fs::create_symlink(data + "/copy.json", teacherRecord);
       },
       Verdict::kNoRecord, Fault::kLink},
      {"a hard link to the other teacher's record", [&] { fs::create_hard_link(otherRecord, teacherRecord); },
       Verdict::kDamaged, Fault::kOtherUser},
      {"a folder", [&] { fs::create_directory(teacherRecord); }, Verdict::kNoRecord, Fault::kNotAFile},
      {"a pipe, which must not hold the sign-in", [&] { ASSERT_EQ(::mkfifo(teacherRecord.c_str(), 0600), 0); },
       Verdict::kNoRecord, Fault::kNotAFile},
      {"a 3 GB sparse file", [&] { MakeSparseFile(teacherRecord, kThreeGigabytes); }, Verdict::kDamaged,
       Fault::kTooLarge},
      {"the user's folder a link to the other teacher's",
       [&] {
         fs::remove_all(data + "/1000086");
         // Through the linked folder, the teacher's record path reaches a record of the other
         // teacher, so the fault is kOtherUser, not kLink.
         fs::create_directory_symlink(data + "/1000087", data + "/1000086");
       },
       Verdict::kDamaged, Fault::kOtherUser},
  };
  for (const Replacement& r : replacements) {
    SCOPED_TRACE(r.what);
    std::error_code ignored;
    // A previous case may have removed the folder or left a link in its place, so each case starts
    // from an empty real folder. remove_all removes a link itself and not its target, which keeps
    // the other teacher's folder.
    fs::remove_all(data + "/1000086", ignored);
    fs::create_directory(data + "/1000086");
    r.make();
    const Decision decision = signin_record::Decide(data, "1000086", kPassword);
    EXPECT_EQ(decision.verdict, r.verdict);
    EXPECT_EQ(decision.fault, r.fault);
    EXPECT_EQ(decision.userId, kTeacher);
    // A fault counts as damage exactly when its verdict is kDamaged. A missing record, a link and
    // a non-file report kNoRecord.
    EXPECT_EQ(signin_record::IsDamage(r.fault), r.verdict == Verdict::kDamaged);
    const signin_record::RecordFile file = signin_record::ReadRecord(data, kTeacher);
    EXPECT_EQ(file.fault, r.fault);
    EXPECT_EQ(file.text, "");
    // Whatever stands in the record's place, the teacher's accounts open nobody, and the other
    // teacher still signs in.
    EXPECT_EQ(signin_record::Decide(data, "demo", kPassword).verdict, Verdict::kNoRecord);
    const Decision other = signin_record::Decide(data, "zhaomin", "zhao#2024");
    EXPECT_EQ(other.verdict, Verdict::kRightPassword);
    EXPECT_EQ(other.userId, kOtherTeacher);
    fs::remove_all(data + "/1000086", ignored);
  }
  // The other teacher's record went through all of it untouched.
  EXPECT_EQ(signin_record::ReadRecord(data, kOtherTeacher).fault, Fault::kNone);
}

// One huge file below the data path must cost the others nothing: the scan
// for an account refuses it by its size, before reading anything.
TEST_F(SignInRecord, AHugeRecordInAnotherFolderIsPassedOverByItsSize) {
  // The huge file sits in another user's folder. Sign-ins by account still reach the teacher's
  // record past it.
  std::filesystem::create_directory(data + "/1000099");
  MakeSparseFile(Path(1000099), kThreeGigabytes);
  for (const char* account : {"demo", "1000086", "13912345678"}) {
    const Decision decision = signin_record::Decide(data, account, kPassword);
    EXPECT_EQ(decision.verdict, Verdict::kRightPassword) << account;
    EXPECT_EQ(decision.userId, kTeacher) << account;
  }
  const Decision huge = signin_record::Decide(data, "1000099", kPassword);
  EXPECT_EQ(huge.verdict, Verdict::kDamaged);
  EXPECT_EQ(huge.fault, Fault::kTooLarge);
  struct stat info {};
  ASSERT_EQ(::stat(Path(1000099).c_str(), &info), 0);
  EXPECT_EQ(info.st_size, kThreeGigabytes) << "left as it was";
  // A block count of 0 shows nothing read the file and wrote to it.
  EXPECT_EQ(info.st_blocks, 0) << "still sparse: nothing was written";
}

TEST_F(SignInRecord, ARecordOf200000IterationsChecksAndTheNextOnlineSignInRewritesItAt600000) {
  testenv::WriteFile(Path(kTeacher), kRecordOf200k);
  Decision decision = signin_record::Decide(data, "demo", kPassword);
  EXPECT_EQ(decision.verdict, Verdict::kRightPassword);
  EXPECT_EQ(decision.userId, kTeacher);
  // The older record still checks by account and by user id, and it still rejects a wrong
  // password.
  EXPECT_EQ(signin_record::Decide(data, "1000086", "demo@2025").verdict, Verdict::kWrongPassword);

  // A sign-in with another account rewrites the record at the current count. The accounts it
  // already listed keep their stored values.
  ASSERT_TRUE(signin_record::Remember(data, kTeacher, "13912345678", kPassword, 1800000000));
  const std::string rewritten = RecordText(kTeacher);
  EXPECT_NE(rewritten.find("\"iterations\":600000"), std::string::npos) << rewritten;
  EXPECT_NE(rewritten.find("\"demo\":1700000000"), std::string::npos) << "the account it listed stays: " << rewritten;
  for (const char* account : {"demo", "13912345678", "1000086"}) {
    EXPECT_EQ(signin_record::Decide(data, account, kPassword).verdict, Verdict::kRightPassword) << account;
  }
}

TEST_F(SignInRecord, ARecordStaysBelowTheLimitByDroppingTheAccountsSignedInLongestAgo) {
  // Accounts of a thousand bytes each: a few fill a record.
  std::string account;
  // Each account is about a thousand bytes, with an index and rising sign-in order. After each
  // save the file must stay within kMostRecordBytes.
  for (int i = 0; i < 12; ++i) {
    account = "账号" + std::to_string(i) + std::string(1000, 'x');
    ASSERT_TRUE(signin_record::Remember(data, kTeacher, account, kPassword, 1000 + i)) << i;
    ASSERT_LE(RecordText(kTeacher).size(), signin_record::kMostRecordBytes) << i;
  }
  EXPECT_EQ(signin_record::Decide(data, account, kPassword).verdict, Verdict::kRightPassword) << "the newest";
  // "demo", remembered at 100, was among the oldest and was dropped for space. The user id still
  // opens the record because it is the record's own user, not a listed account.
  EXPECT_EQ(signin_record::Decide(data, "demo", kPassword).verdict, Verdict::kNoRecord) << "the oldest gave way";
  EXPECT_EQ(signin_record::Decide(data, "1000086", kPassword).verdict, Verdict::kRightPassword);

  // An account that could not fit even alone writes nothing.
  const std::string before = RecordText(kTeacher);
  // An account of kMostRecordBytes bytes cannot fit even alone, so the save fails and the existing
  // record stays byte for byte.
  EXPECT_FALSE(signin_record::Remember(data, kTeacher, std::string(signin_record::kMostRecordBytes, 'a'), "new", 9999));
  EXPECT_EQ(RecordText(kTeacher), before);
}

TEST_F(SignInRecord, RememberReplacesALinkInTheRecordsPlaceAndNeverWritesThroughIt) {
  const std::string elsewhere = data + "/elsewhere.txt";
  testenv::WriteFile(elsewhere, "not the program's");
  std::filesystem::remove(Path(kTeacher));
  // A link to an outside file stands where the record goes.
  std::filesystem::create_symlink(elsewhere, Path(kTeacher));
  ASSERT_TRUE(signin_record::Remember(data, kTeacher, "demo", kPassword, 800));
  // Remember put a regular file in place of the link. The file the link pointed to still holds its
  // own text.
  EXPECT_EQ(testenv::ReadFile(elsewhere), "not the program's");
  EXPECT_FALSE(std::filesystem::is_symlink(Path(kTeacher)));
  EXPECT_EQ(signin_record::Decide(data, "demo", kPassword).verdict, Verdict::kRightPassword);
}

TEST_F(SignInRecord, ARecordThatCannotBeWrittenFailsAndLeavesTheOthersAsTheyWere) {
  const std::string before = RecordText(kTeacher);
  // A plain file occupies the path where the new user's folder must go, so the record cannot be
  // written.
  testenv::WriteFile(data + "/1000088", "a file where the user's folder goes");
  EXPECT_FALSE(signin_record::Remember(data, 1000088, "sunyue", "sun&2024", 900));
  EXPECT_EQ(testenv::ReadFile(data + "/1000088"), "a file where the user's folder goes");
  EXPECT_EQ(RecordText(kTeacher), before);
  // The failed save left the blocking file and the other records unchanged, and it created no
  // record for the new account.
  EXPECT_EQ(signin_record::Decide(data, "sunyue", "sun&2024").verdict, Verdict::kNoRecord);
}

}  // namespace
