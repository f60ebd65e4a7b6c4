// EduAdviserRecord: one education adviser of the brand, as the adviser
// window of the help menu shows them for the teacher's schools.
#pragma once

#include <cstdint>
#include <string>

struct EduAdviserRecord {
  std::int32_t brandId = 0;
  std::int32_t schoolId = 0;
  std::int32_t userId = 0;
  std::string userName;
  std::string mobile;
  std::string qq;
  std::string logo;    // address of the head image
  std::string qrcode;  // address of the contact code image
  std::string desc;

  bool operator==(const EduAdviserRecord&) const = default;
};
