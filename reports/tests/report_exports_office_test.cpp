// One export of each report view (completion with its times, analysis with
// rates and knowledge points, mastery with its pairs of texts), written as
// the pages write them and converted by LibreOffice: every cell where the
// blocks put it, numbers as numbers, texts whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/xls/tests/xls_read_back.h"
#include "reports/completion_stats.h"
#include "reports/error_rates.h"
#include "reports/mastery_export.h"
#include "testing/test_env.h"
#include "ui/xls_export.h"

namespace {

using Cells = std::map<std::pair<int, int>, std::string>;

// Fills only the year, month and day of the date.
SYSTEMTIME Day(int year, int month, int day) {
  SYSTEMTIME date;
  date.wYear = static_cast<std::uint16_t>(year);
  date.wMonth = static_cast<std::uint16_t>(month);
  date.wDay = static_cast<std::uint16_t>(day);
  return date;
}

// Where the table's cells stand, as text the way a CSV shows them.
Cells Expected(const XlsBlockTable& table) {
  // The title sits alone in row 0, column 0. The rows follow in blocks of kRowsPerBlock placed
  // side by side, each block as wide as the headers, with its headers in row 1 and its data from
  // row 2. Row i lands in sheet row 2 + i % kRowsPerBlock, in the columns from (i / kRowsPerBlock)
  // * width. With width 3, the first row of the second block takes columns 3 to 5.
  Cells cells{{{0, 0}, table.title}};
  const int width = static_cast<int>(table.headers.size());
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const int block = static_cast<int>(i) / XlsBlockTable::kRowsPerBlock;
    const int row = 2 + static_cast<int>(i) % XlsBlockTable::kRowsPerBlock;
    for (int c = 0; c < width; ++c) {
      // Headers are written only for blocks that hold a row. Writing them again for each row of a
      // block sets the same text.
      cells[{1, block * width + c}] = table.headers[c];
      const XlsTableCell& cell = table.rows[i][c];
      // Numbers become their decimal digits, the form a CSV cell shows them in; texts are kept as
      // they are.
      cells[{row, block * width + c}] =
          std::holds_alternative<std::string>(cell) ? std::get<std::string>(cell) : std::to_string(std::get<std::int32_t>(cell));
    }
  }
  return cells;
}

Cells FromCsv(const std::string& path) {
  Cells cells;
  // Empty fields are left out, so the map lists only filled cells, as Expected does. Trailing
  // empty columns of a CSV row therefore do not count.
  const auto rows = xls_test::ParseCsv(testenv::ReadFile(path));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (!rows[r][c].empty()) cells[{static_cast<int>(r), static_cast<int>(c)}] = rows[r][c];
  return cells;
}

TEST(ReportExportsInOffice, LibreOfficeReadsEachViewsTableWhole) {
  std::vector<CompletionRow> students;
  // The seconds cycle through 0, 3725 and 7450, so the follow-reading table's time texts pass an
  // hour.
  for (int i = 0; i < 45; ++i) students.push_back({"学生" + std::to_string(i + 1), 45 - i, 3725 * (i % 3)});
  std::vector<QuestionErrorStat> questions;
  // Each knowledge text holds a comma, quotes and a line break, which the CSV must quote for the
  // text to come back whole.
  for (int q = 0; q < 21; ++q) questions.push_back({std::to_string(q + 1), 2, q % 3, "名词, \"冠词\"\n复数"});
  std::vector<KnowRateItem> rates;
  for (int q = 0; q < 25; ++q) rates.push_back({q + 3, q * 4});

  const std::pair<std::string, XlsBlockTable> tables[] = {
      {"completion", CompletionExportTable(CompletionView::kFollowReading, "初一(5)班", Day(2024, 2, 29),
                                           Day(2024, 3, 31), students)},
      {"analysis", AnalysisExportTable("第一单元测试", "初一(5)班", questions)},
      {"mastery", MasteryExportTable(rates, {"我布置的作业", "第四周作业", "Unit 3 Look at me", "初一(5)班"})},
  };
  // The workbooks and the CSVs go to separate folders, so the conversion's output is not mixed
  // with its input.
  const std::string in = testenv::MakeTempDir("xls");
  const std::string out = testenv::MakeTempDir("csv");
  std::vector<std::string> paths;
  for (const auto& [name, table] : tables) {
    paths.push_back(in + "/" + name + ".xls");
    ASSERT_EQ(WriteXlsBlockTable(table, paths.back()), XlsExportResult::kSaved) << name;
  }
  std::string log;
  // All three files are converted in one run. The log is printed when the conversion does not
  // return 0.
  ASSERT_EQ(xls_test::ConvertToCsvWithLibreOffice(paths, out, &log), 0) << log;
  for (const auto& [name, table] : tables) {
    SCOPED_TRACE(name);
    // The converted file is named after the workbook and its sheet, so the table's sheet name
    // picks the file.
    const std::string csv = out + "/" + name + "-" + table.sheetName + ".csv";
    ASSERT_TRUE(std::filesystem::exists(csv)) << csv << " missing; converted:\n" << log;
    EXPECT_EQ(FromCsv(csv), Expected(table));
  }
}

}  // namespace
