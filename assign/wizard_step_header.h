// The step header over pages 2 to 4 of the assignment wizard: the three
// step titles, a summary label under each, and the progress strip whose
// markers show how far the teacher has come.
#pragma once

#include <array>

#include "platform/toolkit/ui.h"

struct WizardStepHeader {
  CContainerUI* box = nullptr;  // 126 pixels high; the caller adds it
  std::array<CLabelUI*, 3> summaries{};
};

// step: 0 targets, 1 content, 2 message (the page the header sits on).
// Pictures are read from `skinFolder` (the toolkit's resource path).
WizardStepHeader BuildWizardStepHeader(int step, const std::string& skinFolder);
