// PhoneAccountInfo: the form of the account windows (registration, password
// reset by phone, sign-in with a phone number). The phone operations of the
// service client read the typed texts and write back the user id.
#pragma once

#include <cstdint>
#include <string>

struct PhoneAccountInfo {
  std::int32_t userId = 0;  // set by a successful registration or phone lookup
  std::string realName;
  std::string password;
  std::string mobile;
  std::string verifyCode;  // the SMS code
  std::string pictureCode;  // the typed picture code; no operation sends it

  bool operator==(const PhoneAccountInfo&) const = default;
};
