// What a class creation sends (ClassCreateParams) and what the service
// answers with (NewClassRecord): the new class and the codes by which
// students and teachers apply to join it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ClassCreateParams {
  std::string className;
  std::int32_t period = 0;
  std::int32_t grade = 0;
  std::int32_t schoolId = 0;
};

struct ApplyCodeEntry {
  std::string applyCode;
  std::int32_t userRole = 0;  // the role a user joining with this code gets

  bool operator==(const ApplyCodeEntry&) const = default;
};

struct NewClassRecord {
  std::int32_t classId = 0;
  std::string className;
  std::string classAvatar;
  std::string classDesc;
  std::vector<ApplyCodeEntry> codes;
  // Not part of the answer: the creating window records the chosen school,
  // which the class page needs for the class it adds.
  std::int32_t schoolId = 0;

  bool operator==(const NewClassRecord&) const = default;
};
