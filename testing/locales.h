// Locales for tests of numbers read and written as text: the toolkit's
// start sets the C library's locale from the environment, so a teacher
// whose locale writes a decimal comma must get the same numbers.
#pragma once

#include <string>

namespace testenv {

// An installed locale whose decimal point is a comma (scripts/install-deps
// generates de_DE.UTF-8); where none is, one made with localedef in a
// private folder (LOCPATH); empty when neither works.
std::string CommaDecimalLocale();

// LC_ALL set to a locale for the object's lifetime, then set back.
class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& name);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // False when the locale could not be set (then the C locale is in force).
  bool ok() const { return ok_; }

 private:
  std::string previous_;
  bool ok_ = false;
};

}  // namespace testenv
