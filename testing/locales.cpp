/*
 * Finds a locale that writes a decimal comma, generating one with localedef when none is
 * installed, and switches the whole C locale for a scope. Each probe puts LC_NUMERIC back, so only
 * ScopedLocale and LOCPATH change the process.
 */
#include "testing/locales.h"

#include <clocale>
#include <cstdlib>
#include <string>

#include "testing/test_env.h"

namespace testenv {

namespace {

bool WritesADecimalComma(const char* name) {
  // Copied into a string because the text setlocale returns may be overwritten by the next
  // setlocale call.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const bool comma = std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point == std::string(",");
  std::setlocale(LC_NUMERIC, before.c_str());
  return comma;
}

}  // namespace

std::string CommaDecimalLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
    if (WritesADecimalComma(name)) return name;
  }
  const std::string folder = MakeTempDir("locale");
  const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "";
  // LOCPATH stays set for the rest of the process, so a later ScopedLocale can still find the
  // generated locale.
  setenv("LOCPATH", folder.c_str(), 1);
  return WritesADecimalComma("de_DE.UTF-8") ? "de_DE.UTF-8" : "";
}

ScopedLocale::ScopedLocale(const std::string& name) : previous_(std::setlocale(LC_ALL, nullptr)) {
  ok_ = !name.empty() && std::setlocale(LC_ALL, name.c_str()) != nullptr;
  if (!ok_) std::setlocale(LC_ALL, "C");
}

ScopedLocale::~ScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

}  // namespace testenv
