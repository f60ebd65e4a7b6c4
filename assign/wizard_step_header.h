// The step header over pages 2 to 4 of the assignment wizard: the three
// step titles, a summary label under each, and the progress strip whose
// markers show how far the teacher has come. Titles, summaries and markers
// share one grid of three equal columns (same insets), so a step's title,
// its summary and its marker stay centred on one line at any width.
#pragma once

#include <array>
#include <string>

#include "platform/toolkit/ui.h"

struct WizardStepHeader {
  static constexpr int kHeight = 126;
  static constexpr int kSideInset = 20;

  CContainerUI* box = nullptr;  // kHeight pixels high; the caller adds it
  std::array<CLabelUI*, 3> titles{};
  std::array<CLabelUI*, 3> summaries{};  // the pages fill them
  std::array<CLabelUI*, 3> markers{};
};

// step: 0 targets, 1 content, 2 message (the page the header sits on).
// Pictures are read from `skinFolder` (the toolkit's resource path): a
// passed step's marker is "tasklane/green2.png", the current one's
// "tasklane/green.png", a later one's "tasklane/gray.png".
WizardStepHeader BuildWizardStepHeader(int step, const std::string& skinFolder);

// The marker picture of step `index` in a header of step `step`.
const char* WizardStepMarkerOf(int index, int step);
