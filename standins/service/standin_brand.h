// The brand the stand-in serves: the same record the client is built with,
// read from the copy linked into the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace standin {

struct BrandInfo {
  std::int32_t brandId = 0;
  std::int32_t productType = 0;
  std::string name;
  std::string clientId;
  std::string clientSecret;
};

// Nothing when no record is linked in or it names no client.
std::optional<BrandInfo> LoadLinkedBrand();

}  // namespace standin
