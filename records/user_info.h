// sUserInfo: a user's base information as the service reports it. The web
// service client fills it; the user object keeps a copy of the signed-in
// teacher's, whose userId names every per-user folder and database. A plain
// record with no dependencies, so both sides include it without a cycle.
#pragma once

#include <cstdint>
#include <string>

struct sUserInfo {
  std::int32_t userId = 0;        // "userId"
  std::int32_t sex = 0;           // "sex"
  std::int32_t birthdayType = 0;  // "birthdayType"
  std::int32_t birthday = 0;      // "birthday" (low 32 bits of the answer's number)
  std::string realName;           // "realName", the full name
  std::string avatar;             // "avatar", address of the head image
  std::string nickName;           // "nickName"
  std::string birthdayTypeText;   // "birthdayType" again, as text
  std::string constellation;      // "constellation"
  std::string nowAddress;         // "nowAddress"
  std::string homeTown;           // "homeTown"
  std::string myselfintroduce;    // "myselfintroduce"
  std::string qq;                 // "qq"
  std::string mobile;             // "mobile"
  std::string phone;              // "phone"
  std::string email;              // "email"
  std::string connAddress;        // "connAddress"
  std::string homePage;           // "homePage"

  bool operator==(const sUserInfo&) const = default;
};
