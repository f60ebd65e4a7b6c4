// Where generated cards go on disk: an image file (PNG, JPEG or BMP by its
// name) and, beside it, its sidecar of the same name ending in ".json".
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace cardgen {

// Writes the image file and its sidecar; the image name must end in the
// card's format.
bool WriteCardFiles(const GeneratedCard& card, const std::string& imagePath, std::string* error);

// "card.png" -> "card.json".
std::string SidecarPathFor(const std::string& imagePath);
// The format an image name asks for: .png, .jpg or .jpeg, .bmp (any case).
std::optional<ImageFormat> FormatForPath(const std::string& path);
const char* FormatName(ImageFormat format);  // "png", "jpeg", "bmp"
std::optional<ImageFormat> FormatByName(const std::string& name);

// Writes bytes to path through a temporary file in the same folder.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* error);

}  // namespace cardgen
