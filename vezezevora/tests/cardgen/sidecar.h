// The JSON file written beside every generated image: every parameter of
// the card and the truth a reader should find. ParseSidecar reads back
// exactly what SidecarJson wrote; anything else gets an error naming the
// first member that is wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace cardgen {

constexpr int kSidecarFormat = 1;

struct Sidecar {
  std::string imageFile;  // file name of the image, beside the sidecar
  CardRequest request;
  CardTruth truth;
};

std::string SidecarJson(const CardRequest& request, const CardTruth& truth, const std::string& imageFile);
std::optional<Sidecar> ParseSidecar(std::string_view json, std::string* error);
std::optional<Sidecar> ReadSidecar(const std::string& path, std::string* error);

}  // namespace cardgen
