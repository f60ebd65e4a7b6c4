// ClassMemberRecord: one member of a class, teacher or student, as the class
// members answer gives it. The fields after the answered ones belong to the
// class data, which fills them later from other sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One service a member uses: which product, and whether it was bought
// rather than tried.
struct MemberServiceEntry {
  std::int32_t productId = 0;
  bool isPaid = false;

  bool operator==(const MemberServiceEntry&) const = default;
};

struct ClassMemberRecord {
  std::int32_t userId = 0;
  std::int32_t userRole = 0;  // 1 student, 2 teacher
  std::string userName;
  std::string avatar;
  std::vector<std::string> duties;  // "班长", "英语课代表", ...
  std::string phone;
  std::string email;
  // Not in the answer: the class data fills and names these when it keeps
  // the member, so the client leaves them at their defaults.
  std::string extraTextA;
  std::string extraTextB;
  std::int32_t extraNumber = 0;
  std::vector<MemberServiceEntry> services;
  std::int32_t paidServiceMark = 0;
  std::int32_t trialServiceMark = 0;

  bool operator==(const ClassMemberRecord&) const = default;
};
