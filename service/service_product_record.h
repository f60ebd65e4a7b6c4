// ServiceProductRecord: one book (product) of a service. The self-study
// book list fills the id, name, cover and classes; the wizard's book pages
// fill the name, cover, package and subject. Other fields stay at their
// start values.
#pragma once

#include <cstdint>
#include <string>

struct ServiceProductRecord {
  std::int32_t productId = 0;
  std::string productName;
  std::string cover;     // address of the cover image
  std::string classIds;  // the classes the book is given to, ids joined by ","
  std::string packageId;
  std::int32_t subjectId = 0;

  bool operator==(const ServiceProductRecord&) const = default;
};
