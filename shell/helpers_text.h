// Small text routines used all over the program: time texts, the weekday,
// the phone-number and file-name checks, splitting, the conversions between
// the program's text and the encodings met at its edges, and percent-encoding.
//
// The conversion routines keep the names of the wide-text routines they stand
// for. A "wide" text here is the program's own text, UTF-8; an "ANSI" text is
// GBK (code page 936), the encoding of old files and names. A text that
// cannot be converted gives an empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Local time "%4d-%02d-%02d %02d:%02d:%02d" of seconds since 1970. A time
// that cannot be converted (before 1970 among them) prints year, month and
// day as 0 and hour, minute and second as -1.
std::string FormatTime64(std::int64_t seconds);

// The current local time as "%04d-%02d-%02d %02d:%02d:%02d".
std::string GetCurrentTimeString();

// 0 (Sunday) to 6 (Saturday) by Zeller's congruence; month 1 to 12.
int GetDayOfWeek(int year, int month, int day);

// Weekday names indexed by GetDayOfWeek (Sunday first): one character for
// the calendar's header, and "周日" to "周六" twice over, once for the
// calendar and one checking page, once for the other checking page.
extern const char* const g_weekDayOneCharNames[7];
extern const char* const g_weekDayNames[7];
extern const char* const g_weekDayNames2[7];

// A decimal prefix as C reads one (the wide-text atoi): leading blanks, a
// sign, digits; 0 when there are none ("12a" is 12, "abc" 0); a value out
// of range stops at the nearest limit.
std::int32_t DecimalPrefix(std::string_view text);

// An account typed as a user id (sign-in, the add-student look-up): its
// leading blanks, sign and digits read as a decimal number; 0 when it does
// not start with one (a name) or does not fit in 32 bits, so that a number
// too long is never taken for the user at the limit.
std::int32_t AccountAsUserId(std::string_view account);

// After removing the blanks: exactly 11 characters, the first one "1" (the
// others are not checked).
bool IsMobilePhoneNumber(const std::string& text);

// The pieces between separators, empty pieces included ("a,,b" gives a, ""
// and b; "a," gives a and ""; "" gives one empty piece). An empty separator
// gives the whole text as one piece.
std::vector<std::string> SplitString(const std::string& text, const std::string& separator);

// Removes \ / : * ? " < > | and every character that GBK cannot hold (and
// bytes that are not UTF-8, and NUL, which no file name can hold).
void RemoveInvalidFileNameChars(std::string& name);

// UTF-8 (a leading byte-order mark skipped; null gives empty) to text.
std::string Utf8ToWString(const char* utf8);
// UTF-8 bytes of a given length to text; invalid UTF-8 gives empty.
std::string Utf8BytesToWString(const char* bytes, std::size_t length);
std::string WStringToUtf8(const std::string& text);
// UTF-8 to GBK; null gives empty.
std::string Utf8ToAnsi(const char* utf8);
// UTF-8, a leading byte-order mark skipped, to GBK.
std::string StripUtf8Bom(const std::string& utf8);
std::string AnsiToWString(const std::string& ansi);
std::string WStringToAnsi(const std::string& text);

// Percent-encoding of the old kind: the GBK text is taken to UTF-8, then
// ASCII letters and digits stay, a blank becomes "+" and every other byte
// becomes "%XX" (upper case).
std::string UrlEncodeAnsi(const std::string& ansi);
// The same rules on the UTF-8 bytes of a text.
std::string UrlEncodeString(const std::string& text);

// Percent-encoding of a query value: the unreserved characters
// (A-Z a-z 0-9 - . _ ~) stay, every other byte of the UTF-8 text becomes
// "%XX", so plain values go on the wire unchanged.
std::string UrlEncodeQueryValue(std::string_view text);
