// The grouping of display modes; see display_mode_groups.h.
#include "records/display_mode_groups.h"

#include <algorithm>

// Merges in place: groups already given keep their entries and indexes, and a width and height
// pair never gains a second entry. Dropped modes take no index.
void MergeDisplayModes(std::vector<DisplayModeGroup>& groups, const std::vector<DisplayModeCandidate>& modes) {
  // Indexes keep running after those of an earlier listing, so none repeats.
  std::int32_t nextIndex = 0;
  for (const DisplayModeGroup& group : groups) {
    for (const DisplayModeEntry& entry : group.entries) nextIndex = std::max(nextIndex, entry.index + 1);
  }
  for (const DisplayModeCandidate& mode : modes) {
    // Bounds are inclusive, so 1024x768 and 1920x1080 pass. 1280x720 fails on height, and a 15-bit
    // mode fails on depth while a 16-bit one passes.
    if (mode.height < 768 || mode.height > 1080 || mode.width < 1024 || mode.width > 1920 || mode.bitsPerPixel <= 15)
      continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const DisplayModeGroup& g) { return g.width == mode.width; });
    if (group == groups.end()) {
      groups.push_back({mode.width, {{mode.height, mode.width, mode.height, mode.bitsPerPixel, nextIndex++}}});
      continue;
    }
    auto entry = std::find_if(group->entries.begin(), group->entries.end(),
                              [&](const DisplayModeEntry& e) { return e.height == mode.height; });
    if (entry != group->entries.end()) {
      // The entry keeps its index and takes the larger depth. 16 then 32 gives 32, and a later 16
      // does not lower it.
      entry->bitsPerPixel = std::max(entry->bitsPerPixel, mode.bitsPerPixel);
    } else {
      group->entries.push_back({mode.height, mode.width, mode.height, mode.bitsPerPixel, nextIndex++});
    }
  }
  // Stable, so ties keep their earlier order. Indexes are not renumbered, so after sorting they no
  // longer run in list order.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const DisplayModeGroup& a, const DisplayModeGroup& b) { return a.width > b.width; });
  for (DisplayModeGroup& group : groups) {
    std::stable_sort(group.entries.begin(), group.entries.end(),
                     [](const DisplayModeEntry& a, const DisplayModeEntry& b) { return a.height > b.height; });
  }
}
