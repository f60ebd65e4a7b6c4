// UserInfoRecord: any user as the user-information call answers it, read
// when a teacher looks up a student or the class cache fills a member.
#pragma once

#include <cstdint>
#include <string>

struct UserInfoRecord {
  std::int32_t userId = 0;
  std::string realName;
  std::string avatar;
  std::string nickName;
  std::int32_t sex = 2;  // the service's default; 1 is male
  std::int32_t birthdayType = 0;
  std::string nowAddress;
  std::string myselfintroduce;

  // Back to the defaults above.
  void Reset() { *this = UserInfoRecord(); }

  bool operator==(const UserInfoRecord&) const = default;
};
