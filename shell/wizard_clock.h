// "Now" for the windows that offer dates from today: the wizard's default
// deadline, the report page's default range.
// One seam, so a test can fix the moment and the local time zone (TZ) it is
// read in without waiting for the wall clock.
#pragma once

#include <cstdint>

// Seconds since 1970-01-01 00:00 UTC: the wall clock, or the moment a
// ScopedWizardNow fixes.
std::int64_t WizardNow();

// Fixes WizardNow while the object lives (tests). UI thread only.
class ScopedWizardNow {
 public:
  explicit ScopedWizardNow(std::int64_t seconds);
  ~ScopedWizardNow();
  ScopedWizardNow(const ScopedWizardNow&) = delete;
  ScopedWizardNow& operator=(const ScopedWizardNow&) = delete;

 private:
  bool m_hadPrevious;
  std::int64_t m_previous;
};
