// The read-back fixtures; see xls_fixtures.h.
#include "platform/xls/tests/xls_fixtures.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace xls_test {

// Reserves all bytes first; n counts repeats of a UTF-8 sequence, so Repeat("中", 3) is nine bytes.
std::string Repeat(std::string_view text, std::size_t n) {
  std::string out;
  out.reserve(text.size() * n);
  for (std::size_t i = 0; i < n; ++i) out.append(text);
  return out;
}

// Done moves the fixture out and leaves book empty, so the builder is finished after that call.
FixtureBuilder::FixtureBuilder(std::string name) {
  fixture_.name = std::move(name);
  fixture_.book = std::make_unique<XlsWorkbook>();
}

// The expected sheet is pushed even when the writer refuses the name, so later expectations still
// land on it. On refusal sheet_ is null and each cell call adds a problem. Asking for a
// 32-character name with its first 31 as expected_name checks the cut.
FixtureBuilder& FixtureBuilder::Sheet(std::string_view asked, std::string expected_name) {
  sheet_ = fixture_.book->AddWorksheet(asked);
  if (!sheet_) {
    fixture_.problems.push_back("sheet \"" + std::string(asked) + "\" was refused");
  } else if (sheet_->Name() != expected_name) {
    fixture_.problems.push_back("sheet \"" + std::string(asked) + "\" became \"" + sheet_->Name() + "\"");
  }
  fixture_.sheets.push_back({std::move(expected_name), {}});
  return *this;
}

// Sets no current sheet and adds no expectation, so cells set next still go to the sheet before.
FixtureBuilder& FixtureBuilder::RefusedSheet(std::string_view asked) {
  if (fixture_.book->AddWorksheet(asked)) fixture_.problems.push_back("sheet \"" + std::string(asked) + "\" was added");
  return *this;
}

// Returns null and records the position as a problem when there is no current sheet or no cell;
// callers still record their expectation.
XlsCell* FixtureBuilder::CellOf(int row, int column) {
  XlsCell* cell = sheet_ ? sheet_->Cell(row, column) : nullptr;
  if (!cell) fixture_.problems.push_back("no cell at " + std::to_string(row) + "," + std::to_string(column));
  return cell;
}

FixtureBuilder& FixtureBuilder::Text(int row, int column, std::string_view text, std::string expected) {
  if (XlsCell* cell = CellOf(row, column)) cell->SetWString(text);
  // The expectation goes to the last expected sheet, so a Sheet call must come first.
  fixture_.sheets.back().cells[{row, column}] = {ExpectedCell::Kind::kText, std::move(expected), 0};
  return *this;
}

FixtureBuilder& FixtureBuilder::Integer(int row, int column, std::int32_t value) {
  if (XlsCell* cell = CellOf(row, column)) cell->SetInteger(value);
  fixture_.sheets.back().cells[{row, column}] = {ExpectedCell::Kind::kNumber, "", static_cast<double>(value)};
  return *this;
}

FixtureBuilder& FixtureBuilder::Double(int row, int column, double value) {
  if (XlsCell* cell = CellOf(row, column)) cell->SetDouble(value);
  // NaN and both infinities are expected to read back as the error text "#NUM!".
  fixture_.sheets.back().cells[{row, column}] =
      std::isfinite(value) ? ExpectedCell{ExpectedCell::Kind::kNumber, "", value}
                           : ExpectedCell{ExpectedCell::Kind::kNumError, "#NUM!", 0};
  return *this;
}

FixtureBuilder& FixtureBuilder::Emptied(int row, int column, std::string_view old_text) {
  // The cell holds the old text before the empty one replaces it. With the expectation erased, any
  // value read there fails, because cells without an expectation must read back empty.
  if (XlsCell* cell = CellOf(row, column)) {
    cell->SetWString(old_text);
    cell->SetWString("");
  }
  fixture_.sheets.back().cells.erase({row, column});
  return *this;
}

Fixture FixtureBuilder::Done() { return std::move(fixture_); }

const std::vector<SplitCase>& SplitCases() {
  // Fields are name, header_at, wide, length, header_moves. A header takes 3 bytes against the
  // 8,224 limit. Narrow at 8,221 ends its header at 8,224 with no room for a character, so it
  // moves, while 8,220 leaves one byte. Wide at 8,220 leaves only half a character, so it moves,
  // while 8,219 leaves two bytes.
  static const std::vector<SplitCase> cases = {
      {"narrow_at_limit", 8224, false, 50, true},
      {"narrow_inside_header", 8222, false, 50, true},
      {"narrow_after_header", 8221, false, 50, true},
      {"narrow_first_char", 8220, false, 50, false},
      {"narrow_in_chars", 8000, false, 1000, false},
      {"wide_at_limit", 8224, true, 50, true},
      {"wide_inside_header", 8223, true, 50, true},
      {"wide_after_header", 8221, true, 50, true},
      {"wide_half_char", 8220, true, 50, true},
      {"wide_first_char", 8219, true, 50, false},
      {"wide_in_chars_odd", 8000, true, 1000, false},
      {"wide_in_chars_even", 8001, true, 1000, false},
  };
  return cases;
}

std::string SplitFixtureName(const SplitCase& split) { return std::string("split_") + split.name; }

// Wide characters sit at header_at + 3 + 2 * unit in the SST, at 1 + 2 * n
// in a CONTINUE the text goes on in (4,111 units, one byte to spare), at
// 3 + 2 * unit in a CONTINUE it starts.
const std::vector<PairCase>& PairCases() {
  // Fields are name, header_at, units, pair_at, header_record, record, record_length. In
  // sst_at_limit the characters start at 8,001 + 3 = 8,004, so unit 109 fills bytes 8,222..8,223
  // and unit 110 would start at 8,224. The pair cannot be split, so the SST stops at 8,222.
  static const std::vector<PairCase> cases = {
      // Units 0..109 fill the SST to 8,224.
      {"sst_at_limit", 8001, 300, 109, 0, 0, 8222},
      {"sst_just_before", 8001, 300, 108, 0, 0, 8224},
      {"sst_just_after", 8001, 300, 110, 0, 0, 8224},
      // Units 0..109 fill it to 8,223, and the pair's high half fits.
      {"sst_at_limit_odd", 8000, 300, 109, 0, 0, 8221},
      {"sst_just_before_odd", 8000, 300, 108, 0, 0, 8223},
      {"sst_just_after_odd", 8000, 300, 110, 0, 0, 8223},
      // Units 110..4220 fill the first CONTINUE, 4221..8331 the second.
      {"continue_at_limit", 8001, 10000, 4220, 0, 1, 8221},
      {"continue_just_before", 8001, 10000, 4219, 0, 1, 8223},
      {"continue_just_after", 8001, 10000, 4221, 0, 1, 8223},
      {"second_continue_at_limit", 8001, 10000, 8331, 0, 2, 8221},
      // A pair first: the header goes with the whole pair or not at all.
      {"first_fits", 8217, 50, 0, 0, 0, 8224},
      {"first_half_fits", 8218, 50, 0, 1, 0, 8218},
      {"first_high_half_fits", 8219, 50, 0, 1, 0, 8219},
      // The text starts the first CONTINUE, where units 0..4109 fit.
      {"fresh_continue_at_limit", 8224, 5000, 4109, 1, 1, 8221},
      // Every boundary falls inside a pair.
      {"pairs_only", 8000, 10000, kEveryUnit, 0, 1, 8221},
  };
  return cases;
}

std::string PairFixtureName(const PairCase& pair) { return std::string("pair_") + pair.name; }

std::string PairText(const PairCase& pair) {
  // "中" is one UTF-16 unit and "😀" is two, so the text has pair_at + 2 + (units - pair_at - 2) =
  // units units; this needs pair_at + 2 <= units.
  if (pair.pair_at == kEveryUnit) return Repeat("😀", pair.units / 2);
  return Repeat("中", pair.pair_at) + "😀" + Repeat("中", pair.units - pair.pair_at - 2);
}

const std::vector<int>& FatSectorCases() {
  static const std::vector<int> cases = {108, 109, 110};
  return cases;
}

namespace {

Fixture Names() {
  const std::string chinese40 = Repeat("汉", 40);
  const std::string cut31 = Repeat("汉", 31);
  FixtureBuilder b("names");
  b.Sheet("abcdefghijklmnopqrstuvwxyz01234", "abcdefghijklmnopqrstuvwxyz01234")
      .Text(0, 0, "abcdefghijklmnopqrstuvwxyz01234");
  b.Sheet("0123456789abcdefghijklmnopqrstuv", "0123456789abcdefghijklmnopqrstu")
      .Text(0, 0, "0123456789abcdefghijklmnopqrstuv");
  b.RefusedSheet("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234x");  // cut, it is the first name
  b.Sheet(chinese40, cut31).Text(0, 0, chinese40);
  b.Sheet("a:b\\c/d?e*f[g]h", "a_b_c_d_e_f_g_h").Text(0, 0, "a:b\\c/d?e*f[g]h");
  b.Sheet("'班级'", "班级");
  b.Sheet("''it's''", "it's");
  b.Sheet("", "Sheet7");
  b.Sheet(Repeat("a", 30) + "😀", Repeat("a", 30));
  b.Sheet("Sheet1", "Sheet1").Text(0, 0, "Sheet1");
  b.RefusedSheet("SHEET1");
  b.Sheet("Ünïcode", "Ünïcode");
  b.RefusedSheet("üNÏCODE");
  return b.Done();
}

Fixture Bounds() {
  // Writes the highest cell first, at row 65,535 and column 255.
  FixtureBuilder b("bounds");
  b.Sheet("bounds", "bounds")
      .Text(65535, 255, "last row, last column")
      .Integer(65535, 0, 65535)
      .Integer(0, 255, 255)
      .Text(0, 0, "first");
  return b.Done();
}

Fixture Texts() {
  // Rows 4 and 5 are cut to 32,767 characters. Row 6 would need 32,768 UTF-16 units, so its emoji
  // is expected to go whole. Row 7's malformed UTF-8 reads back as the listed U+FFFD characters,
  // and row 9 sets row 0's text again.
  FixtureBuilder b("texts");
  b.Sheet("texts", "texts")
      .Text(0, 0, "三年级二班 张伟")
      .Text(1, 0, "é café naïve")
      .Text(2, 0, "😀 👩‍🏫 𠀀")
      .Text(3, 0, Repeat("x", 32767))
      .Text(4, 0, Repeat("y", 40000), Repeat("y", 32767))
      .Text(5, 0, Repeat("中", 40000), Repeat("中", 32767))
      .Text(6, 0, Repeat("z", 32766) + "😀", Repeat("z", 32766))
      .Text(7, 0, "a\xFF" "b\xE4\xB8" "c\xED\xA0\x80" "d\xC0\x80",
            "a\uFFFD" "b\uFFFD" "c\uFFFD\uFFFD\uFFFD" "d\uFFFD\uFFFD")
      .Emptied(8, 0, "old text")
      .Text(8, 1, "beside the emptied cell")
      .Text(9, 0, "三年级二班 张伟")
      .Text(9, 1, "é")
      .Text(9, 2, "ÿ")
      .Text(9, 3, "Ā");
  return b.Done();
}

Fixture Numbers() {
  // Covers the int32 extremes, values at and beside ±2^29, the smallest subnormal 5e-324, and the
  // non-finite values.
  FixtureBuilder b("numbers");
  b.Sheet("numbers", "numbers")
      .Integer(0, 0, std::numeric_limits<std::int32_t>::min())
      .Integer(0, 1, std::numeric_limits<std::int32_t>::max())
      .Integer(0, 2, 536870912)    // 2^29
      .Integer(0, 3, -536870912)   // -2^29
      .Integer(0, 4, 536870911)    // 2^29 - 1
      .Integer(0, 5, -536870913)
      .Integer(0, 6, 0)
      .Double(1, 0, 0.1)
      .Double(1, 1, 1.0 / 3)
      .Double(1, 2, -2.5)
      .Double(1, 3, 1e300)
      .Double(1, 4, 123456.78)
      .Double(1, 5, 5e-324)
      .Double(2, 0, std::nan(""))
      .Double(2, 1, std::numeric_limits<double>::infinity())
      .Double(2, 2, -std::numeric_limits<double>::infinity());
  return b.Done();
}

Fixture Split(const SplitCase& split) {
  FixtureBuilder b(SplitFixtureName(split));
  // The padding counts the 8 bytes of SST counts and its own 3-byte header. Its one-byte letters
  // put the next header at header_at when the padding is the table's first string, so 8,224 gives
  // 8,213 letters.
  b.Sheet("split", "split")
      .Text(0, 0, Repeat("a", split.header_at - 8 - 3))
      .Text(1, 0, Repeat(split.wide ? "中" : "b", split.length))
      .Text(2, 0, split.wide ? "尾巴" : "tail");
  return b.Done();
}

Fixture Pair(const PairCase& pair) {
  FixtureBuilder b(PairFixtureName(pair));
  b.Sheet("pair", "pair")
      .Text(0, 0, Repeat("a", pair.header_at - 8 - 3))
      .Text(1, 0, PairText(pair))
      .Text(2, 0, "尾巴");
  return b.Done();
}

// Many distinct texts of changing length and width, so that EXTSST groups
// start in the SST and in several CONTINUE records.
Fixture ManyStrings() {
  FixtureBuilder b("many_strings");
  b.Sheet("many", "many");
  // The number prefix keeps all 3,000 texts distinct. Every third text is wide with up to 96 "学",
  // and the rest are narrow with up to 210 's'; i = 5 gives "5sssss".
  for (int i = 0; i < 3000; ++i) {
    std::string text = std::to_string(i) + (i % 3 == 0 ? Repeat("学", i % 97) : Repeat("s", i % 211));
    b.Text(i / 10, i % 10, text);
    b.Text(400 + i / 10, i % 10, text);  // the same texts again share entries
  }
  return b.Done();
}

// Texts of 30,000 characters until the stream needs the given number of
// FAT sectors (128 sectors of 512 bytes each); past 109 the header's list
// of FAT sectors is full and a DIFAT sector holds the rest.
Fixture FatSectors(int fat_sectors) {
  // For 109: 109 * 128 - 64 - 109 - 2 = 13,777 sectors, or 7,053,824 bytes, which at 30,037 bytes
  // per text gives 234 texts.
  const std::size_t sectors = static_cast<std::size_t>(fat_sectors) * 128 - 64 - fat_sectors - 2;
  const std::size_t stream = sectors * 512;
  const std::size_t per_text = 30000 + 3 + 4 * 4 + 4 + 14;
  FixtureBuilder b("fat" + std::to_string(fat_sectors));
  b.Sheet("big", "big");
  for (std::size_t i = 0; i < stream / per_text; ++i) {
    // The '-' padding keeps each text at exactly 30,000 characters and distinct.
    b.Text(static_cast<int>(i), 0, std::to_string(i) + Repeat("-", 30000 - std::to_string(i).size()));
  }
  return b.Done();
}

}  // namespace

std::vector<Fixture> ReadBackFixtures() {
  // All workbooks are built up front and held in memory until written.
  std::vector<Fixture> fixtures;
  fixtures.push_back(Names());
  fixtures.push_back(Bounds());
  fixtures.push_back(Texts());
  fixtures.push_back(Numbers());
  for (const SplitCase& split : SplitCases()) fixtures.push_back(Split(split));
  for (const PairCase& pair : PairCases()) fixtures.push_back(Pair(pair));
  fixtures.push_back(ManyStrings());
  FixtureBuilder one("one_cell");
  one.Sheet("one", "one").Integer(0, 0, 1);
  fixtures.push_back(one.Done());
  for (int fat : FatSectorCases()) fixtures.push_back(FatSectors(fat));
  return fixtures;
}

// *path is set first, so the caller can name the file even when saving fails.
bool WriteFixture(Fixture& fixture, const std::string& folder, std::string* path) {
  *path = folder + "/" + fixture.name + ".xls";
  return SaveXlsWorkbook(*fixture.book, *path);
}

}  // namespace xls_test
