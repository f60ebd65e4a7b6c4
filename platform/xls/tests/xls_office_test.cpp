// Every read-back fixture converted by LibreOffice: one headless start with
// a profile of its own converts all files, each sheet to a UTF-8 CSV file
// (the CSV filter's sheet option -1), and the cells must be those the
// fixture set. Label-free: it runs in the plain build only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/xls/tests/xls_fixtures.h"
#include "platform/xls/tests/xls_read_back.h"
#include "testing/test_env.h"

namespace {

using xls_test::ExpectedCell;

// LibreOffice writes numbers with at most 15 significant digits; exact
// values are xlrd's part of the read-back.
bool SameNumber(const std::string& field, double expected) {
  char* end = nullptr;
  const double got = std::strtod(field.c_str(), &end);
  if (field.empty() || *end != '\0') return false;
  if (expected == std::floor(expected) && std::fabs(expected) < 1e15) return got == expected;
  return std::fabs(got - expected) <= 1e-14 * std::fabs(expected);
}

TEST(OfficeReadBack, LibreOfficeFindsTheCellsOfEveryFixture) {
  std::vector<xls_test::Fixture> fixtures = xls_test::ReadBackFixtures();
  const std::string in = testenv::MakeTempDir("xls");
  const std::string out = testenv::MakeTempDir("csv");
  std::vector<std::string> paths;
  for (xls_test::Fixture& fixture : fixtures) {
    ASSERT_TRUE(fixture.problems.empty()) << fixture.name << ": " << fixture.problems.front();
    std::string path;
    ASSERT_TRUE(xls_test::WriteFixture(fixture, in, &path)) << fixture.name;
    paths.push_back(path);
  }
  std::string log;
  ASSERT_EQ(xls_test::ConvertToCsvWithLibreOffice(paths, out, &log), 0) << log;

  for (const xls_test::Fixture& fixture : fixtures) {
    SCOPED_TRACE(fixture.name);
    for (const xls_test::ExpectedSheet& sheet : fixture.sheets) {
      const std::string csv = out + "/" + fixture.name + "-" + sheet.name + ".csv";
      ASSERT_TRUE(std::filesystem::exists(csv)) << csv << " missing; converted:\n" << log;
      const auto rows = xls_test::ParseCsv(testenv::ReadFile(csv));
      std::size_t found = 0;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
          const std::string& field = rows[r][c];
          auto want = sheet.cells.find({static_cast<int>(r), static_cast<int>(c)});
          if (want == sheet.cells.end()) {
            EXPECT_EQ(field, "") << sheet.name << " " << r << "," << c;
            continue;
          }
          ++found;
          switch (want->second.kind) {
            case ExpectedCell::Kind::kText:
            case ExpectedCell::Kind::kNumError:
              EXPECT_TRUE(field == want->second.text)
                  << sheet.name << " " << r << "," << c << ": " << field.substr(0, 80) << " (" << field.size()
                  << " bytes) instead of " << want->second.text.substr(0, 80);
              break;
            case ExpectedCell::Kind::kNumber:
              EXPECT_TRUE(SameNumber(field, want->second.number))
                  << sheet.name << " " << r << "," << c << ": " << field << " instead of " << want->second.number;
              break;
          }
        }
      }
      EXPECT_EQ(found, sheet.cells.size()) << sheet.name;
    }
  }
}

}  // namespace
