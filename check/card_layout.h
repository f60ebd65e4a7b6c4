// The answer regions of a unit test's card 2, read from the answer-card
// template the paper's reference answers name: the anchor rectangle of the
// card and one 75-pixel band per subjective answer line, in template
// pixels, for the marking page's image display. A template that was read
// whole is kept for the life of the process, so moving between students of
// one unit test asks the library once.
//
// UI thread only: the cache has no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "correct/unit_test_correct.h"
#include "platform/toolkit/ui_defs.h"

struct sCardLayout {
  RECT anchor;                    // zero when empty
  std::vector<RECT> questions;    // in the order of the template's top lines
  friend bool operator==(const sCardLayout&, const sCardLayout&) = default;
};

inline constexpr int kCardLayoutFound = 1;
inline constexpr int kCardLayoutMissing = 0;
inline constexpr int kCardLayoutNoObject = 5;
// The height of a question band; its lower edge lies at y + 2h of the line.
inline constexpr int kCardQuestionBandHeight = 75;

// The layout of the card type the unit test's reference answers name
// (cache first, then the service, waited for without freezing the window);
// 0, with layout untouched, when the answers cannot be had.
int LoadUnitTestCardLayout(std::int32_t codeId, sCardLayout& layout);

// 1 found (cache or library), 0 no usable template (layout untouched,
// nothing cached), 5 no recognition object.
int LoadCardLayout(const std::string& templateId, sCardLayout& layout);

// The layout a stored template's JSON gives ("filedetail" of the library's
// answer); false when a member is missing or of another shape.
bool ParseCardLayout(const std::string& answerJson, sCardLayout& layout);

// Where the layouts come from: by default the library's objects and
// "mksd.db" in the program folder. Each returns what it replaces; an empty
// create or an empty path restores the default.
CardRecognizerFactory SetCardLayoutFactory(CardRecognizerFactory factory);
std::string SetCardLayoutDbPath(const std::string& path);
