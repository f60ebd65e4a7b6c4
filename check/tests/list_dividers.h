// Whether each line of a painted list ends in its divider: the bottom pixel
// row of every line shown whole is read back from the window.
#pragma once

#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"

namespace check_test {

// The indices of the lines shown whole whose bottom row is less than half
// `divider`; text, cell lines and marks may cover the rest of the row.
inline std::vector<int> LinesWithoutDivider(toolkit::testing::WindowDriver& driver, CListUI* list,
                                            DWORD divider) {
  driver.Render();
  const RECT shown = list->GetPos();
  std::vector<int> missing;
  for (int i = 0; i < list->GetCount(); ++i) {
    const RECT line = list->GetItemAt(i)->GetPos();
    if (line.top < shown.top || line.bottom > shown.bottom) continue;
    int matching = 0;
    for (LONG x = line.left; x < line.right; ++x)
      if (driver.PixelAt({x, line.bottom - 1}, false) == divider) ++matching;
    if (2 * matching < line.right - line.left) missing.push_back(i);
  }
  return missing;
}

}  // namespace check_test
