// The password records an offline sign-in decides by: each online sign-in
// adds its account as typed and a fresh salted hash, never the password;
// an offline one opens the user a record names only with the right
// password, finds the user of a user id typed instead of the name, and
// refuses what a damaged record would decide.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "store/sign_in_record.h"
#include "testing/test_env.h"

namespace {

using signin_record::Decision;
using signin_record::Verdict;

constexpr std::int32_t kTeacher = 1000086;
constexpr std::int32_t kOtherTeacher = 1000087;
constexpr char kPassword[] = "demo@2024";

class SignInRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(signin_record::Remember(data, kTeacher, "demo", kPassword, 100));
    ASSERT_TRUE(signin_record::Remember(data, kTeacher, "13912345678", kPassword, 200));
    ASSERT_TRUE(signin_record::Remember(data, kOtherTeacher, "zhaomin", "zhao#2024", 100));
  }
  std::string RecordText(std::int32_t userId) const {
    return testenv::ReadFile(signin_record::RecordPath(data, userId));
  }

  std::string data = testenv::MakeTempDir("data");
};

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
  }
}

TEST_F(SignInRecord, TheRecordHoldsTheAccountsAndASaltedHashButNoPassword) {
  const std::string text = RecordText(kTeacher);
  EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
  EXPECT_EQ(text.find("2024"), std::string::npos) << text;
  EXPECT_NE(text.find("\"demo\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"13912345678\""), std::string::npos) << text;
  EXPECT_EQ(testenv::FolderEntries(data + "/1000086"), std::vector<std::string>{"signin.json"})
      << "no temporary left beside it";

  // The same password of two users hashes differently: the salt is new.
  ASSERT_TRUE(signin_record::Remember(data, kOtherTeacher, "zhaomin", kPassword, 300));
  auto hashOf = [](const std::string& record) {
    const std::size_t at = record.find("\"hash\"");
    return at == std::string::npos ? std::string() : record.substr(at, 80);
  };
  EXPECT_FALSE(hashOf(RecordText(kTeacher)).empty());
  EXPECT_NE(hashOf(RecordText(kTeacher)), hashOf(RecordText(kOtherTeacher)));
}

TEST_F(SignInRecord, AChangedPasswordReplacesTheOldOneForEveryAccountOfTheUser) {
  ASSERT_TRUE(signin_record::Remember(data, kTeacher, "demo", "changed@2024", 300));
  for (const char* account : {"demo", "13912345678", "1000086"}) {
    EXPECT_EQ(signin_record::Decide(data, account, "changed@2024").verdict, Verdict::kRightPassword) << account;
    EXPECT_EQ(signin_record::Decide(data, account, kPassword).verdict, Verdict::kWrongPassword) << account;
  }
}

TEST_F(SignInRecord, AnAccountListedByTwoUsersOpensTheOneItSignedInToLast) {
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
  const std::string salt = R"("salt":")";
  std::string upperSalt = sound;
  const std::size_t saltAt = upperSalt.find(salt) + salt.size();
  upperSalt[saltAt] = 'G';
  std::string otherUser = sound;
  otherUser.replace(otherUser.find("1000086"), 7, "1000087");
  std::string slowHash = sound;
  slowHash.replace(slowHash.find("200000"), 6, "900000000");
  const std::pair<const char*, std::string> damages[] = {
      {"cut short", sound.substr(0, sound.size() / 2)},
      {"junk after the record", sound + "x"},
      {"not JSON", "password=demo"},
      {"a salt that is no hex", upperSalt},
      {"another user's record in this folder", otherUser},
      {"a cost that would stall the sign-in", slowHash},
      {"an array", "[]"},
  };
  for (const auto& [what, text] : damages) {
    testenv::WriteFile(signin_record::RecordPath(data, kTeacher), text);
    for (const char* account : {"demo", "1000086"}) {
      const Decision decision = signin_record::Decide(data, account, kPassword);
      EXPECT_NE(decision.verdict, Verdict::kRightPassword) << what << ", " << account;
    }
    EXPECT_EQ(signin_record::Decide(data, "1000086", kPassword).verdict, Verdict::kUnreadable) << what;
    EXPECT_EQ(signin_record::Decide(data, "zhaomin", "zhao#2024").verdict, Verdict::kRightPassword)
        << what << ": the other teacher's record still holds";
  }
  ASSERT_TRUE(signin_record::Remember(data, kTeacher, "demo", kPassword, 700));
  EXPECT_EQ(signin_record::Decide(data, "demo", kPassword).verdict, Verdict::kRightPassword);
}

TEST_F(SignInRecord, ARecordThatCannotBeWrittenFailsAndLeavesTheOthersAsTheyWere) {
  const std::string before = RecordText(kTeacher);
  testenv::WriteFile(data + "/1000088", "a file where the user's folder goes");
  EXPECT_FALSE(signin_record::Remember(data, 1000088, "sunyue", "sun&2024", 900));
  EXPECT_EQ(testenv::ReadFile(data + "/1000088"), "a file where the user's folder goes");
  EXPECT_EQ(RecordText(kTeacher), before);
  EXPECT_EQ(signin_record::Decide(data, "sunyue", "sun&2024").verdict, Verdict::kNoRecord);
}

}  // namespace
