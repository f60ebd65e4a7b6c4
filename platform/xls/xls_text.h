// Text rules of the .xls writer: our UTF-8 texts become the UTF-16 units that
// BIFF8 stores, and any text becomes a sheet name that spreadsheet programs
// accept. Pure functions, no state; the workbook calls them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xls {

// The most UTF-16 units a cell text may hold.
inline constexpr std::size_t kMaxCellUnits = 32767;
// The most UTF-16 units a sheet name may hold.
inline constexpr std::size_t kMaxSheetNameUnits = 31;

// UTF-8 to UTF-16 units. Every maximal ill-formed subsequence (a stray
// continuation byte, a truncated sequence, an overlong form, an encoded
// surrogate, anything past U+10FFFF) becomes one U+FFFD. At most max_units
// units are kept, never half of a surrogate pair.
std::u16string Utf8ToUtf16(std::string_view utf8, std::size_t max_units = std::u16string::npos);

// Back to UTF-8, for names and messages.
std::string Utf16ToUtf8(std::u16string_view units);

// A name every spreadsheet program accepts: : \ / ? * [ ] become "_", an
// apostrophe at either end is dropped, at most 31 units are kept (cut on a
// code-point boundary). The result may be empty; the workbook numbers those.
std::u16string CleanSheetName(std::string_view utf8);

// Upper and lower case made equal, for comparing sheet names: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic letters, and the fullwidth
// Latin letters; other units stay as they are.
std::u16string FoldCase(std::u16string_view units);

}  // namespace xls
