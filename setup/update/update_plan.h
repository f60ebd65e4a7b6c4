// The files an incremental update will write, checked as one list before
// the first byte is fetched. Each download waits beside its target under
// the temporary suffix and each replaced file is backed up under the backup
// suffix, so a listed name that ends in either would have the swap move one
// download over another, or delete a listed file as if it were a backup: a
// list naming one is refused whole, as are names that leave their folder,
// names listed twice and negative sizes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/update/update_check.h"

namespace update {

struct PlannedFile {
  const sUpdateFileItem* item = nullptr;
  std::string target;
};

// Every listed item checked below base (each first part must be firstPart
// when that is not empty), then the changed items with their targets.
// Nothing, with the log line in *refused, when one listed item is refused.
std::optional<std::vector<PlannedFile>> PlanFiles(const std::string& base, std::string_view firstPart,
                                                  const std::vector<sUpdateFileItem>& listed,
                                                  const std::vector<sUpdateFileItem>& changed, std::string* refused);

}  // namespace update
