/*
 * Serves WizardNow from a fixed moment while a ScopedWizardNow lives, else from std::time; each
 * scope saves the previous fixed value and restores it, so scopes nest.
 */
#include "shell/wizard_clock.h"

#include <ctime>
#include <optional>

namespace {

std::optional<std::int64_t>& Fixed() {
  static std::optional<std::int64_t> fixed;
  return fixed;
}

}  // namespace

std::int64_t WizardNow() {
  if (Fixed()) return *Fixed();
  return static_cast<std::int64_t>(std::time(nullptr));
}

ScopedWizardNow::ScopedWizardNow(std::int64_t seconds)
    : m_hadPrevious(Fixed().has_value()), m_previous(Fixed().value_or(0)) {
  Fixed() = seconds;
}

ScopedWizardNow::~ScopedWizardNow() {
  if (m_hadPrevious)
    Fixed() = m_previous;
  else
    Fixed().reset();
}
