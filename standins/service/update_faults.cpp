// Test faults of the update host's files; see update_faults.h.
#include "standins/service/update_faults.h"

namespace standin {

// Maps the test-control names onto faults; any other text gives nullopt so the caller can reject
// it.
std::optional<UpdateFault> UpdateFaultByName(std::string_view name) {
  if (name == "none") return UpdateFault::kNone;
  if (name == "no-length") return UpdateFault::kNoLength;
  if (name == "full-to-range") return UpdateFault::kFullToRange;
  if (name == "reset") return UpdateFault::kReset;
  if (name == "cut-once") return UpdateFault::kCutOnce;
  return std::nullopt;
}

void UpdateFaults::Set(const std::string& name, UpdateFault fault) {
  std::lock_guard hold(lock_);
  // Setting kNone removes the entry, so the map only ever holds active faults.
  if (fault == UpdateFault::kNone)
    faults_.erase(name);
  else
    faults_[name] = fault;
}

UpdateFault UpdateFaults::Take(const std::string& name) {
  std::lock_guard hold(lock_);
  auto found = faults_.find(name);
  if (found == faults_.end()) return UpdateFault::kNone;
  const UpdateFault fault = found->second;
  // Only kCutOnce is used up by Take; every other fault applies to each answer for that name until
  // Set clears it.
  if (fault == UpdateFault::kCutOnce) faults_.erase(found);
  return fault;
}

}  // namespace standin
