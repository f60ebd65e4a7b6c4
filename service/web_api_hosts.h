// Where the service client's calls go. Every host comes from the brand
// configuration (its product type picks the set) except the two fixed
// values of the program itself: the passport host of the account
// registration service and the key that signs its requests.
#pragma once

#include <string>

namespace webapi {

inline constexpr char kPassportHost[] = "http://passport.brelo.example";
// Signs the student registration form; the registration service knows it too.
inline constexpr char kStudentRegistrationKey[] = "5e0b8c1d7a3f49e2b6d0c8a4f1e7392bd5";

// The account and user calls.
std::string UserHost();
// Classes, schools, homework, packages, services and most other calls.
std::string WorkHost();
// The password grant: the work host for product type 0, the user host for
// product type 1, empty (nothing is sent) for any other.
std::string TokenHost();
// The site-message calls.
std::string MessageHost();
std::string PassportHost();

// The brand id the calls pass as "brandId" (or "business_id", "uId", ...).
long BrandId();

}  // namespace webapi
