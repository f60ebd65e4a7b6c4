// The workbooks the read-back tests write, each with the sheets and cells a
// reader must find in it. Shared by the in-process tests (xlrd, olefile,
// our record parser) and the LibreOffice conversion test.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xls/xls_workbook.h"

namespace xls_test {

struct ExpectedCell {
  enum class Kind { kText, kNumber, kNumError };
  Kind kind = Kind::kText;
  std::string text;
  double number = 0;
};

struct ExpectedSheet {
  std::string name;
  std::map<std::pair<int, int>, ExpectedCell> cells;  // by (row, column)
};

struct Fixture {
  std::string name;
  std::unique_ptr<XlsWorkbook> book;
  std::vector<ExpectedSheet> sheets;
  std::vector<std::string> problems;  // answers of the writer that were not as expected
};

// Makes a fixture and its expectations side by side.
class FixtureBuilder {
 public:
  explicit FixtureBuilder(std::string name);
  FixtureBuilder& Sheet(std::string_view asked, std::string expected_name);
  FixtureBuilder& RefusedSheet(std::string_view asked);
  FixtureBuilder& Text(int row, int column, std::string_view text, std::string expected);
  FixtureBuilder& Text(int row, int column, std::string_view text) { return Text(row, column, text, std::string(text)); }
  FixtureBuilder& Integer(int row, int column, std::int32_t value);
  FixtureBuilder& Double(int row, int column, double value);
  // Sets a text, then the empty text: the cell must read back empty.
  FixtureBuilder& Emptied(int row, int column, std::string_view old_text);
  Fixture Done();

 private:
  XlsCell* CellOf(int row, int column);
  Fixture fixture_;
  XlsWorksheet* sheet_ = nullptr;
};

// Where the string after a padding text starts in the SST body, and what
// the writer must make of it.
struct SplitCase {
  const char* name;
  std::size_t header_at;  // offset in the SST body (8 + padding string)
  bool wide;
  std::size_t length;     // characters of the string
  bool header_moves;      // true: the string starts the first CONTINUE
};
const std::vector<SplitCase>& SplitCases();
std::string SplitFixtureName(const SplitCase& split);

// A wide text with a character beyond U+FFFF near a record limit, after a
// padding text that puts its header at header_at in the SST body. The
// limit must fall between characters, so the record that reaches it is as
// long as whole characters make it.
struct PairCase {
  const char* name;
  std::size_t header_at;
  std::size_t units;          // UTF-16 units of the text
  std::size_t pair_at;        // unit of the high surrogate; kEveryUnit: pairs only
  std::size_t header_record;  // 0 = SST, n = the n-th CONTINUE
  std::size_t record;         // the record that ends next to the pair
  std::size_t record_length;
};
inline constexpr std::size_t kEveryUnit = static_cast<std::size_t>(-1);
const std::vector<PairCase>& PairCases();
std::string PairFixtureName(const PairCase& pair);
// The text of the case, in UTF-8.
std::string PairText(const PairCase& pair);

// FAT sectors the compound file of the "fat<n>" fixtures needs.
const std::vector<int>& FatSectorCases();

std::vector<Fixture> ReadBackFixtures();

// Writes every fixture as <folder>/<name>.xls through SaveXlsWorkbook;
// false for one that failed (the test names it).
bool WriteFixture(Fixture& fixture, const std::string& folder, std::string* path);

// n copies of the UTF-8 text.
std::string Repeat(std::string_view text, std::size_t n);

}  // namespace xls_test
