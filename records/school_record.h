// SchoolRecord: one school, as the teacher's school list answers it (every
// field) and as the school directory's search answers it (id, stages and
// name only; the rest stays empty).
#pragma once

#include <cstdint>
#include <string>

struct SchoolRecord {
  std::int32_t schoolId = 0;
  std::int32_t period = 0;  // the stages the school teaches
  std::string schoolName;
  std::string schoolAvatar;
  std::string areaCode;
  std::string phone;
  std::string schoolMaster;

  bool operator==(const SchoolRecord&) const = default;
};
