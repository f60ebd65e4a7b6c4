// Each store of the program opened on damaged copies of the file it wrote:
// cut at every page boundary (a drive pulled mid-write, a download cut
// short), a wrong page size, a changed schema cookie, its main table gone.
// The store answers with a failure or with what it can still read (the
// rows it wrote, or none: the defaults), never with anything else; the
// other file of the folder is untouched; and the store works afterwards on
// a fresh file, and on the same file once the damage is one it can repair.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "shell/project_module_controller.h"
#include "store/tests/store_samples.h"
#include "testing/sqlite_damage.h"
#include "testing/test_env.h"

namespace store_samples {
// Test names and messages show the store by name.
void PrintTo(const Store& store, std::ostream* out) { *out << store.name; }
}  // namespace store_samples

namespace {

using store_samples::Store;

constexpr std::int32_t kSampleUser = 1;
constexpr std::int32_t kNewUser = 2;
constexpr char kNeighbourName[] = "neighbour.db";

enum class Expect {
  kFailOrAnyState,  // the file may be refused; what is read is the rows or nothing
  kAllRows,         // a valid file: every row read back
  kMainTableEmpty,  // a valid file without its main table: rebuilt on opening
};

struct Damage {
  std::string name;
  std::string bytes;
  Expect expect;
};

std::string WithoutTable(const std::string& file, const std::string& table) {
  const std::string path = testenv::MakeTempDir("drop") + "/copy.db";
  testenv::WriteFile(path, file);
  ZDbObj db;
  EXPECT_EQ(db.Open(path), 0);
  EXPECT_TRUE(ZDbObj::IsOk(db.Execute("DROP TABLE " + ZDbObj::QuoteIdentifier(table)))) << db.LastError();
  db.Close();
  return testenv::ReadFile(path);
}

std::vector<Damage> DamagesOf(const std::string& file, const Store& store) {
  std::vector<Damage> damages;
  for (testenv::DamagedFile& damage : testenv::SqliteDamages(file)) {
    const Expect expect = damage.rowsIntact ? Expect::kAllRows : Expect::kFailOrAnyState;
    damages.push_back({damage.name, std::move(damage.bytes), expect});
  }
  damages.push_back({std::string("table ") + store.mainTable + " dropped", WithoutTable(file, store.mainTable),
                     Expect::kMainTableEmpty});
  return damages;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

class DamagedStoreTest : public ::testing::TestWithParam<Store> {
 protected:
  void SetUp() override { CProjectModuleController::GetInstance()->projectname = "BreloTest"; }

  // What the store reads for a user who has stored nothing.
  std::vector<std::string> NewUsersRows(std::int32_t user) {
    const Store& store = GetParam();
    EXPECT_TRUE(store.open(user));
    std::vector<std::string> rows = store.load();
    store.close();
    return rows;
  }

  // What the store reads from an undamaged file of its own.
  std::vector<std::string> WrittenRows(std::int32_t user) {
    const Store& store = GetParam();
    EXPECT_TRUE(store_samples::WriteSample(store, user));
    EXPECT_TRUE(store.open(user));
    std::vector<std::string> rows = store.load();
    store.close();
    return rows;
  }
};

void ExpectEachPartRowsOrNothing(const std::vector<std::string>& read, const std::vector<std::string>& rows,
                                 const std::vector<std::string>& nothing) {
  ASSERT_EQ(read.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(read[i] == rows[i] || read[i] == nothing[i]) << "part " << i << ": " << read[i].substr(0, 80);
  }
}

TEST_P(DamagedStoreTest, ADamagedFileFailsOrReadsWhatItHoldsAndHarmsNothingElse) {
  const Store& store = GetParam();
  const std::vector<std::string> rows = WrittenRows(kSampleUser);
  const std::vector<std::string> nothing = NewUsersRows(kNewUser);
  ASSERT_EQ(rows.size(), nothing.size());
  for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_NE(rows[i], nothing[i]) << "the sample holds a row of every kind";
  const std::string file = testenv::ReadFile(store.path(kSampleUser));

  std::int32_t user = 100;
  for (const Damage& damage : DamagesOf(file, store)) {
    SCOPED_TRACE(std::string(store.name) + ", " + damage.name);
    const std::int32_t damagedUser = ++user, freshUser = user + 10000;
    const std::string path = store.path(damagedUser);
    std::filesystem::create_directories(FolderOf(path));
    testenv::WriteFile(FolderOf(path) + "/" + kNeighbourName, file);
    testenv::WriteFile(path, damage.bytes);

    const bool opened = store.open(damagedUser);
    const std::vector<std::string> read = store.load();
    switch (damage.expect) {
      case Expect::kFailOrAnyState:
        if (opened) ExpectEachPartRowsOrNothing(read, rows, nothing);
        else EXPECT_EQ(read, nothing) << "a refused file answers as a new user's";
        break;
      case Expect::kAllRows:
        EXPECT_TRUE(opened);
        EXPECT_EQ(read, rows);
        break;
      case Expect::kMainTableEmpty:
        ASSERT_TRUE(opened);
        EXPECT_EQ(read[0], nothing[0]);
        ExpectEachPartRowsOrNothing(read, rows, nothing);
        EXPECT_TRUE(store.fill()) << "the table is made again";
        EXPECT_EQ(store.load(), rows);
        break;
    }
    store.close();
    EXPECT_TRUE(testenv::ReadFile(FolderOf(path) + "/" + kNeighbourName) == file) << "the other file is untouched";
    EXPECT_EQ(WrittenRows(freshUser), rows) << "a fresh file works after the damaged one";
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, DamagedStoreTest, ::testing::ValuesIn(store_samples::Stores()),
                         [](const ::testing::TestParamInfo<Store>& info) { return std::string(info.param.name); });

}  // namespace
