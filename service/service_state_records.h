// Records of the service state: the services (brands of the product) a
// teacher may work in, and the services each user subscribes to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A service the teacher can choose to work in.
struct VpaneServiceRecord {
  std::int32_t id = 0;
  std::string name;
  std::string logo;
  std::string desc;
  std::string period;

  bool operator==(const VpaneServiceRecord&) const = default;
};

// One service of a user; the members carry the answer's key spellings.
struct UserServiceRecord {
  std::int32_t UserServiceId = 0;
  std::int32_t VersionType = 0;
  std::int32_t ServiceType = 0;
  std::int32_t UseId = 0;
  std::int32_t SurplusData = 0;
  std::int32_t OntrialCount = 0;
  double ExpiredYear = 0.0;
  double Price = 0.0;
  bool IsBuy = false;
  bool bExpired = false;
  bool IsVip = false;
  std::string ServiceTypeName;
  std::string VsersionTypeName;
  std::string UseName;
  std::string HomeUrl;
  std::string ExpiredStatus;
  std::string ExpireTime;

  // A VIP keeps the service after it expired.
  bool IsActive() const { return IsVip || !bExpired; }
  bool operator==(const UserServiceRecord&) const = default;
};

struct UserServiceState {
  std::int32_t userId = 0;
  std::vector<UserServiceRecord> service;

  bool operator==(const UserServiceState&) const = default;
};
