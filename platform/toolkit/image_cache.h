// Decoded pictures, shared by every window of the process. Files are
// decoded with gdk-pixbuf into premultiplied cairo surfaces once; a file
// that is missing, too large or cannot be decoded is remembered as such
// and paints nothing. Where the device scale is above 1 and "name@2x.ext"
// lies beside "name.ext", the sharper twin is used at scale 2.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "platform/toolkit/resource_source.h"
#include "platform/toolkit/ui_defs.h"

namespace toolkit {

struct LoadedImage {
  LoadedImage(cairo_surface_t* surface, int scale);
  ~LoadedImage();
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;

  cairo_surface_t* surface;  // ARGB32, premultiplied
  int pixelWidth;
  int pixelHeight;
  int scale;  // picture pixels per logical pixel: 1, or 2 for an @2x file
  int Width() const { return pixelWidth / scale; }  // logical
  int Height() const { return pixelHeight / scale; }
};

using ImagePtr = std::shared_ptr<const LoadedImage>;

// Pictures larger than this on either side are refused as bad input.
inline constexpr int kMaxImageSide = 16384;

// Decodes one file; null when it cannot be read or decoded. Pixels whose
// colour (alpha ignored) equals the mask become transparent.
ImagePtr DecodeImageFile(const std::string& path, std::optional<DWORD> mask, int scale = 1);
// The same from bytes in memory (an archive entry); the side limit is
// checked from the header, before any pixel is decoded.
ImagePtr DecodeImageBytes(const std::string& bytes, std::optional<DWORD> mask, int scale = 1);

// "dir/name@2x.png" for "dir/name.png"; empty for a name without extension.
std::string TwiceScaleName(const std::string& path);

class ImageCache {
 public:
  static ImageCache& Get();

  ImagePtr Load(const std::string& path, std::optional<DWORD> mask, double deviceScale);
  // A picture of a resource source, kept under the source's id and name.
  ImagePtr Load(const IResourceSource& source, const std::string& name, std::optional<DWORD> mask,
                double deviceScale);
  // The cache key of a source's picture: for a folder, the file's path, so
  // pictures named by path and by folder are decoded once.
  static std::string KeyOf(const IResourceSource& source, const std::string& name);
  void Remove(const std::string& path);
  void Clear();

 private:
  using Key = std::tuple<std::string, std::optional<DWORD>, int>;
  std::mutex mutex_;
  std::map<Key, ImagePtr> images_;  // null entries remember failures
};

}  // namespace toolkit
