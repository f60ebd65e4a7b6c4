// ClassRecord: one class of the teacher, as the class list and the class
// details answer it. The list fills the first fields; the details the rest.
#pragma once

#include <cstdint>
#include <string>

struct ClassRecord {
  std::int32_t classId = 0;
  std::int32_t classType = 1;
  std::int32_t userRole = 0;
  std::string className;
  std::string classAvatar;
  std::string schoolName;
  std::int32_t schoolId = 0;
  std::int32_t gradeId = 0;
  std::string gradeName;
  std::int32_t period = 0;
  std::string periodName;
  std::string adminName;
  std::int32_t adminUserId = 0;

  bool operator==(const ClassRecord&) const = default;
};
