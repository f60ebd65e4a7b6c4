// The incremental update's plan check; see update_plan.h.
#include "setup/update/update_plan.h"

#include <set>

#include "setup/update/file_swap.h"
#include "setup/update/update_names.h"

namespace update {

namespace {

// The log line that refuses the item, or empty.
std::string RefusalOf(const sUpdateFileItem& item, const std::optional<std::string>& target,
                      std::set<std::string>& targets) {
  if (!target) return "文件名无效:" + item.FullPathName;
  if (target->ends_with(kTemporarySuffix) || target->ends_with(kBackupSuffix)) {
    return "文件名与升级临时文件冲突:" + item.FullPathName;
  }
  if (item.Size < 0) return "文件大小无效:" + item.FullPathName;
  if (!targets.insert(*target).second) return "文件名重复:" + item.FullPathName;
  return {};
}

}  // namespace

std::optional<std::vector<PlannedFile>> PlanFiles(const std::string& base, std::string_view firstPart,
                                                  const std::vector<sUpdateFileItem>& listed,
                                                  const std::vector<sUpdateFileItem>& changed, std::string* refused) {
  std::set<std::string> targets;
  for (const sUpdateFileItem& item : listed) {
    *refused = RefusalOf(item, JoinBelow(base, item.FullPathName, firstPart), targets);
    if (!refused->empty()) return std::nullopt;
  }
  std::vector<PlannedFile> plan;
  for (const sUpdateFileItem& item : changed) {
    const auto target = JoinBelow(base, item.FullPathName, firstPart);
    if (!target) {
      *refused = "文件名无效:" + item.FullPathName;
      return std::nullopt;
    }
    plan.push_back({&item, *target});
  }
  return plan;
}

}  // namespace update
