// Result codes of an automatic correction, as DoWorkRecord::nCorrectCode
// keeps them. The collection pages read them back to tell the teacher why a
// submission was not corrected.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kCorrectOk = 0;
// No package address, a module the correction does not handle, or (unit
// tests) no class.
inline constexpr std::int32_t kCorrectRecordUnusable = 1;
// "Res.zip" missing or empty.
inline constexpr std::int32_t kCorrectPackageMissing = 2;
// The package does not load, not even after unpacking it again.
inline constexpr std::int32_t kCorrectPackageUnreadable = 3;
// Unit tests: the paper's reference answers are not available.
inline constexpr std::int32_t kCorrectNoReferAnswers = 4;
// Unit tests: no recognition object.
inline constexpr std::int32_t kCorrectNoRecognizer = 5;
// A work type nobody corrects, or (unit tests) no card side read as an A side.
inline constexpr std::int32_t kCorrectNotHandled = 6;
// Unit tests: the student number on the card was not read.
inline constexpr std::int32_t kCorrectCardNumberUnread = 7;
