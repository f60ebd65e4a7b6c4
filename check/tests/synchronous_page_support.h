// What the copy page's tests share: the teacher, the two resource types a
// content item's reading-mode title depends on, and content items.
#pragma once

#include <cstdint>
#include <string>

#include "service/work_info_record.h"

namespace synchronous_test {

inline constexpr std::int32_t kTeacher = 4321;
inline constexpr char kWords[] = "a7527f97-14e6-44ef-bf73-3039033f128e";
inline constexpr char kText[] = "5d0c1e2a-0000-4000-8000-00000000beef";

inline WorkInfo4 Item(const std::string& name, const std::string& type, std::int32_t speaking) {
  WorkInfo4 item;
  item.resourceName = name;
  item.resourceType = type;
  item.speekingtype = speaking;
  return item;
}

}  // namespace synchronous_test
