// The answer-card library as the program uses it: libmarksight.so opened
// with dlopen when the first card is read or the first card template is
// looked up, not loaded at every start. By default the file beside the
// program; a library that cannot be opened makes the reading fail, logged,
// and is tried again the next time.
#pragma once

#include <functional>
#include <string>

#include "vezezevora/vezezevora_i.h"

inline constexpr char kMarksightLibraryName[] = "libmarksight.so";

// Where the correction and the card layouts get their recognition objects.
// Tests script recognition through it where the library cannot produce a
// case.
struct CardRecognizerFactory {
  std::function<CVezezeVoraI*()> create;
  std::function<void(CVezezeVoraI*)> release;
};

// Objects of the library: create gives null (and logs why in UserLog())
// when the library cannot be opened.
CardRecognizerFactory MarksightLibraryFactory();

// "<program folder>/libmarksight.so" unless a test named the file the build made.
std::string MarksightLibraryPath();
void SetMarksightLibraryPath(const std::string& path);
