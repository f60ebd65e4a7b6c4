// The writer's text rules, numbers, sheet names, bounds and the exact bytes
// of a small workbook, in process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/xls/biff_writer.h"
#include "platform/xls/tests/xls_fixtures.h"
#include "platform/xls/tests/xls_read_back.h"
#include "platform/xls/xls_text.h"
#include "platform/xls/xls_workbook.h"
#include "testing/test_env.h"

namespace {

using xls_test::Repeat;

// Lowercase hex pairs joined by single spaces, the same form as the golden bodies below. An empty
// string gives "", which is how the EOF records are written. For example, bytes 0x0d 0x02 give "0d
// 02".
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

TEST(XlsText, Utf8BecomesUtf16WithReplacementsAndCuts) {
  struct Case {
    std::string utf8;
    std::size_t max;
    std::u16string units;
  };
  // Each maximal ill-formed subsequence yields one U+FFFD. In "\xE0\x80\xAF" the E0 needs A0..BF
  // next, so it is replaced alone, and 80 and AF are each a stray continuation: three in all. With
  // max 2, "a" takes one unit and the emoji needs two; 1 + 2 > 2, so decoding stops at "a".
  const std::vector<Case> cases = {
      {"abc", 10, u"abc"},
      {"é中", 10, u"é中"},
      {"😀", 10, u"\xD83D\xDE00"},
      {"a😀", 2, u"a"},                     // no half of a pair
      {"a😀", 3, u"a\xD83D\xDE00"},
      {"\xFF", 10, u"\xFFFD"},              // never a lead byte
      {"\x80z", 10, u"\xFFFDz"},            // stray continuation
      {"\xE4\xB8", 10, u"\xFFFD"},          // truncated at the end
      {"\xE4\xB8z", 10, u"\xFFFDz"},        // truncated before a letter
      {"\xC0\xAF", 10, u"\xFFFD\xFFFD"},    // overlong "/"
      {"\xE0\x80\xAF", 10, u"\xFFFD\xFFFD\xFFFD"},
      {"\xED\xA0\x80", 10, u"\xFFFD\xFFFD\xFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", 10, u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // past U+10FFFF
      {"\xF4\x8F\xBF\xBF", 10, u"\xDBFF\xDFFF"},
      {std::string("a\0b", 3), 10, std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    // The hex of the input goes in the failure message, since many inputs are not printable.
    EXPECT_EQ(xls::Utf8ToUtf16(c.utf8, c.max), c.units) << Hex(c.utf8);
  }
  // A round trip through both directions keeps CJK, Latin-1 and a character outside the BMP.
  EXPECT_EQ(xls::Utf16ToUtf8(xls::Utf8ToUtf16("三年级 é 😀")), "三年级 é 😀");
}

TEST(XlsText, SheetNamesAreCleaned) {
  struct Case {
    std::string asked;
    std::string cleaned;
  };
  // The cases trace the cut at 31 units. 40 CJK characters are one unit each and keep 31. 30
  // letters plus an emoji make 32 units, and index 30 holds the high surrogate, so the cut steps
  // back to 30. 29 letters plus the emoji make exactly 31 and stay whole. "'''" trims to empty,
  // while an inner apostrophe stays.
  const std::vector<Case> cases = {
      {"Class 1", "Class 1"},
      {"a:b\\c/d?e*f[g]h", "a_b_c_d_e_f_g_h"},
      {"'x'", "x"},
      {"'''", ""},
      {"it's", "it's"},
      {"", ""},
      {Repeat("b", 32), Repeat("b", 31)},
      {Repeat("汉", 40), Repeat("汉", 31)},
      {Repeat("c", 30) + "😀", Repeat("c", 30)},
      {Repeat("d", 29) + "😀", Repeat("d", 29) + "😀"},
      {Repeat("e", 30) + "'f", Repeat("e", 30)},  // the cut leaves an apostrophe at the end
      {"\xFF", "\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xls::Utf16ToUtf8(xls::CleanSheetName(c.asked)), c.cleaned) << c.asked;
  }
}

TEST(XlsText, CaseFoldingPairsLettersOnly) {
  // FoldCase lower-cases, so an upper-case name and its lower-case form must compare equal. The
  // EXPECT_NE lines check that non-letters stay apart, such as × (U+00D7) and ÷, or "_" and ":".
  EXPECT_EQ(xls::FoldCase(u"SHEET1"), xls::FoldCase(u"sheet1"));
  EXPECT_EQ(xls::FoldCase(u"ÀÉÎÕÜ"), xls::FoldCase(u"àéîõü"));
  EXPECT_EQ(xls::FoldCase(u"ĀĆŁŽ"), xls::FoldCase(u"āćłž"));
  EXPECT_EQ(xls::FoldCase(u"ΑΒΓ ДЖЁ"), xls::FoldCase(u"αβγ джё"));
  EXPECT_EQ(xls::FoldCase(u"ＡＢ"), xls::FoldCase(u"ａｂ"));
  EXPECT_NE(xls::FoldCase(u"×"), xls::FoldCase(u"÷"));
  EXPECT_NE(xls::FoldCase(u"班级"), xls::FoldCase(u"班组"));
  EXPECT_NE(xls::FoldCase(u"a_"), xls::FoldCase(u"a:"));
}

TEST(XlsNumbers, RkWhereTheValueReadsBackExactly) {
  struct Case {
    double value;
    bool rk;
  };
  const std::vector<Case> cases = {
      {0, true},
      {1, true},
      {-1, true},
      {536870911, true},      // 2^29 - 1, the largest RK integer
      {-536870912, true},     // -2^29, the smallest
      {536870912, true},      // 2^29: a power of two, the float form holds it
      {536870913, false},
      {-536870913, false},
      {2147483647, false},
      {-2147483648.0, true},  // -2^31: float form
      {0.5, true},
      {0.1, true},            // 10 / 100
      {123456.78, true},
      {0.57, false},          // 57 / 100, but 57 * 0.01 is another double
      {0.35, false},
      {1.0 / 3, false},
      {1e300, false},
      {-0.0, true},           // float form keeps the sign
  };
  for (const Case& c : cases) {
    const auto rk = xls::EncodeRk(c.value);
    EXPECT_EQ(rk.has_value(), c.rk) << c.value;
    if (rk) {
      // -0.0 compares equal to 0.0, so only the signbit check catches an encoding that loses the
      // sign of zero.
      EXPECT_EQ(xls::DecodeRk(*rk), c.value) << c.value;
      EXPECT_EQ(std::signbit(xls::DecodeRk(*rk)), std::signbit(c.value)) << c.value;
    }
  }
  // NaN and infinity get no RK form; the cell test below expects such values to become number
  // errors instead.
  EXPECT_FALSE(xls::EncodeRk(std::nan("")));
  EXPECT_FALSE(xls::EncodeRk(std::numeric_limits<double>::infinity()));
}

TEST(XlsNumbers, CellKindsFollowTheValue) {
  XlsWorkbook book;
  XlsWorksheet* sheet = book.AddWorksheet("n");
  ASSERT_NE(sheet, nullptr);
  struct Case {
    double value;
    XlsCell::Kind kind;
  };
  const std::vector<Case> cases = {
      {536870911, XlsCell::Kind::kRk},
      {2147483647, XlsCell::Kind::kNumber},
      {1.0 / 3, XlsCell::Kind::kNumber},
      {std::nan(""), XlsCell::Kind::kNumError},
      {-std::numeric_limits<double>::infinity(), XlsCell::Kind::kNumError},
  };
  // Each value gets its own column of row 0, so no case overwrites another.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    XlsCell* cell = sheet->Cell(0, static_cast<int>(i));
    cell->SetDouble(cases[i].value);
    EXPECT_EQ(cell->kind(), cases[i].kind) << cases[i].value;
  }
  // One cell is set again and again, and its kind follows the last setter. int32 min (-2^31, the
  // float form) is RK, int32 max is a NUMBER, and an empty wide string makes it empty.
  XlsCell* cell = sheet->Cell(1, 0);
  cell->SetInteger(std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(cell->kind(), XlsCell::Kind::kRk);
  cell->SetInteger(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(cell->kind(), XlsCell::Kind::kNumber);
  cell->SetWString("");
  EXPECT_EQ(cell->kind(), XlsCell::Kind::kEmpty);
}

TEST(XlsSheets, BoundsGiveNullAndCellsStayPut) {
  XlsWorkbook book;
  XlsWorksheet* sheet = book.AddWorksheet("b");
  ASSERT_NE(sheet, nullptr);
  // Rows run 0..65535 and columns 0..255. The cases at the int limits check that no wrap turns a
  // far coordinate into a valid one.
  const std::vector<std::pair<int, int>> outside = {
      {65536, 0}, {0, 256}, {-1, 0}, {0, -1}, {std::numeric_limits<int>::min(), 0},
      {0, std::numeric_limits<int>::max()}, {65536, 256}};
  for (auto [row, column] : outside) EXPECT_EQ(sheet->Cell(row, column), nullptr) << row << "," << column;

  XlsCell* corner = sheet->Cell(65535, 255);
  ASSERT_NE(corner, nullptr);
  corner->SetWString("corner");
  XlsCell* origin = sheet->Cell(0, 0);
  ASSERT_NE(origin, nullptr);
  // Many more cells, out of order, must not move the first ones.
  for (int row = 0; row < 3000; ++row) {
    // This writes 30,000 cells, each row filled from column 9 down to 0. Row 0 column 0 gets 0
    // through SetInteger, which is why origin reads as RK below, while the corner keeps its text.
    for (int column = 9; column >= 0; --column) sheet->Cell(row, column)->SetInteger(row * 10 + column);
  }
  // Pointers handed out before the growth must still point at the same cells.
  EXPECT_EQ(sheet->Cell(65535, 255), corner);
  EXPECT_EQ(sheet->Cell(0, 0), origin);
  EXPECT_EQ(corner->kind(), XlsCell::Kind::kText);
  EXPECT_EQ(origin->kind(), XlsCell::Kind::kRk);
  EXPECT_EQ(sheet->Cell(17, 4)->column(), 4);
  EXPECT_LE(sizeof(XlsCell), 24u);
}

TEST(XlsSheets, NamesAreCleanedNumberedAndUniqueWithoutCase) {
  XlsWorkbook book;
  struct Step {
    std::string asked;
    const char* made;  // null: refused
  };
  // Names compare after FoldCase, so "SHEET1" and "sheet1" are refused next to "Sheet1", and "_X_"
  // next to "_x_". "'Sheet5'" cleans to "Sheet5", which is taken. An empty request, and "'" (which
  // cleans to empty), get a numbered name instead. The eight accepted names give the count checked
  // at the end.
  const std::vector<Step> steps = {
      {"Sheet1", "Sheet1"},
      {"SHEET1", nullptr},
      {"sheet1", nullptr},
      {"", "Sheet2"},
      {"", "Sheet3"},
      {"Sheet5", "Sheet5"},
      {"", "Sheet6"},       // the sixth sheet: "Sheet5" is taken, not "Sheet6"
      {"'Sheet5'", nullptr},
      {"[x]", "_x_"},
      {"_X_", nullptr},
      {"'", "Sheet7"},
      {"班级:一", "班级_一"},
  };
  for (const Step& step : steps) {
    XlsWorksheet* sheet = book.AddWorksheet(step.asked);
    if (!step.made) {
      EXPECT_EQ(sheet, nullptr) << step.asked;
    } else {
      ASSERT_NE(sheet, nullptr) << step.asked;
      EXPECT_EQ(sheet->Name(), step.made);
    }
  }
  EXPECT_EQ(book.WorksheetCount(), 8u);
}

// The records of a 2 x 2 workbook, checked by hand against the format.
TEST(XlsGolden, TwoByTwoWorkbookRecords) {
  XlsWorkbook book;
  XlsWorksheet* sheet = book.AddWorksheet("成绩");
  ASSERT_NE(sheet, nullptr);
  sheet->Cell(0, 0)->SetWString("序号");
  sheet->Cell(0, 1)->SetWString("Name");
  sheet->Cell(1, 0)->SetInteger(1);
  sheet->Cell(1, 1)->SetDouble(0.5);
  // The workbook goes to a real file and is read back through the compound-file reader, so the
  // bytes checked are the stored ones.
  const std::string path = testenv::MakeTempDir("golden") + "/g.xls";
  ASSERT_TRUE(SaveXlsWorkbook(book, path));
  const std::string stream = xls_test::ReadWorkbookStream(path);
  ASSERT_EQ(stream.size(), 4096u);  // 691 bytes of records, padded

  struct Expected {
    std::size_t offset;
    std::uint16_t type;
    const char* body;
  };
  // Offsets: globals 0..524 (SST at 481, its first string at 493), the
  // sheet's BOF at 525 (0x20d), its EOF at 687.
  const std::vector<Expected> expected = {
      {0, 0x0809, "00 06 05 00 bb 0d cc 07 00 00 00 00 06 00 00 00"},  // BOF globals
      {20, 0x0042, "b0 04"},                                             // CODEPAGE 1200
      {26, 0x003d, "00 00 00 00 40 38 80 25 38 00 00 00 00 00 01 00 58 02"},  // WINDOW1
      {48, 0x0031, "c8 00 00 00 ff 7f 90 01 00 00 00 00 00 00 05 00 41 72 69 61 6c"},  // FONT Arial 10
      {73, 0x00e0, "00 00 00 00 f5 ff 20 00 00 00 00 00 00 00 00 00 00 00 c0 20"},  // XF 0: style Normal
      {97, 0x00e0, "00 00 00 00 f5 ff 20 00 00 f4 00 00 00 00 00 00 00 00 c0 20"},  // XF 1..14
      {433, 0x00e0, "00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 c0 20"},  // XF 15: cells
      {457, 0x0293, "00 80 00 ff"},                                       // STYLE Normal
      {465, 0x0085, "0d 02 00 00 00 00 02 01 10 62 e9 7e"},               // BOUNDSHEET8 "成绩" at 525
      {481, 0x00fc, "02 00 00 00 02 00 00 00 02 00 01 8f 5e f7 53 04 00 00 4e 61 6d 65"},  // SST
      {507, 0x00ff, "08 00 ed 01 00 00 0c 00 00 00"},                     // EXTSST: 493, 12
      {521, 0x000a, ""},                                                  // EOF
      {525, 0x0809, "00 06 10 00 bb 0d cc 07 00 00 00 00 06 00 00 00"},  // BOF sheet
      {545, 0x0081, "c1 04"},                                             // WSBOOL
      {551, 0x0200, "00 00 00 00 02 00 00 00 00 00 02 00 00 00"},        // DIMENSIONS rows 0-1, cols 0-1
      {569, 0x0208, "00 00 00 00 02 00 ff 00 00 00 00 00 00 01 0f 00"},  // ROW 0
      {589, 0x0208, "01 00 00 00 02 00 ff 00 00 00 00 00 00 01 0f 00"},  // ROW 1
      {609, 0x00fd, "00 00 00 00 0f 00 00 00 00 00"},                    // LABELSST A1 "序号"
      {623, 0x00fd, "00 00 01 00 0f 00 01 00 00 00"},                    // LABELSST B1 "Name"
      {637, 0x027e, "01 00 00 00 0f 00 06 00 00 00"},                    // RK A2 1 (integer form)
      {651, 0x027e, "01 00 01 00 0f 00 00 00 e0 3f"},                    // RK B2 0.5 (float form)
      {665, 0x023e, "b6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"},  // WINDOW2
      {687, 0x000a, ""},                                                  // EOF
  };
  // An empty error means no record ran past the end of the stream.
  std::string error;
  const std::vector<xls_test::Record> records = xls_test::ParseRecords(stream, &error);
  EXPECT_EQ(error, "");
  std::vector<Expected> expanded;
  // The table lists XF 1..14 once. Each XF is a 4-byte header plus a 20-byte body, 24 bytes, so
  // the 13 copies go at 97 + 24 * i: XF 14 at 409, then XF 15 at 433 as listed.
  for (const Expected& e : expected) {
    expanded.push_back(e);
    if (e.offset == 97) {
      for (std::size_t i = 1; i < 14; ++i) expanded.push_back({97 + 24 * i, e.type, e.body});
    }
  }
  // The counts must agree before the loop indexes both vectors.
  ASSERT_EQ(records.size(), expanded.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].offset, expanded[i].offset) << "record " << i;
    EXPECT_EQ(records[i].type, expanded[i].type) << "record " << i;
    // Bodies are compared as Hex strings, so a failure shows the whole differing body.
    EXPECT_EQ(Hex(records[i].body), expanded[i].body) << "record " << i << " type " << records[i].type;
  }
  // The last EOF starts at 687 and ends at 691; every byte from there to 4096 must be zero
  // padding.
  EXPECT_EQ(stream.find_first_not_of('\0', 691), std::string::npos);
}

}  // namespace
