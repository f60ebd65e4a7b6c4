/*
 * Holds the single selection in a function-local static, built on the first call, and offers a
 * lookup by SameResource and a reset of the target group only.
 */
#include "assign/homework_selection.h"

#include <algorithm>

HomeworkSelection& HomeworkSelection::Get() {
  static HomeworkSelection selection;
  return selection;
}

BookResourceRecord* HomeworkSelection::FindResource(const BookResourceRecord& resource) {
  auto found = std::find_if(resources.begin(), resources.end(),
                            [&](const BookResourceRecord& chosen) { return chosen.SameResource(resource); });
  // The returned pointer points into the vector, so adding to resources can invalidate it.
  return found == resources.end() ? nullptr : &*found;
}

void HomeworkSelection::ClearTargets() {
  publishType = kNoTargets;
  classes.clear();
  students.clear();
}
