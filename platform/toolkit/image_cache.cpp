#include "platform/toolkit/image_cache.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace toolkit {

LoadedImage::LoadedImage(cairo_surface_t* s, int sc)
    : surface(s),
      pixelWidth(cairo_image_surface_get_width(s)),
      pixelHeight(cairo_image_surface_get_height(s)),
      scale(sc) {}

LoadedImage::~LoadedImage() { cairo_surface_destroy(surface); }

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Straight RGB(A) bytes to cairo's premultiplied native-endian ARGB words.
cairo_surface_t* ToCairoSurface(GdkPixbuf* pixbuf, std::optional<DWORD> mask) {
  int width = gdk_pixbuf_get_width(pixbuf);
  int height = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
  int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned char* dst = cairo_image_surface_get_data(surface);
  int dstStride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const guchar* in = src + static_cast<size_t>(y) * srcStride;
    auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
    for (int x = 0; x < width; ++x, in += channels) {
      std::uint32_t r = in[0], g = in[1], b = in[2], a = hasAlpha ? in[3] : 255;
      if (mask && ((r << 16) | (g << 8) | b) == (*mask & 0x00FFFFFF)) a = 0;
      out[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Pictures whose header claims more are refused before any pixel is decoded.
bool SidesWithinLimit(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

struct HeaderSides {
  bool known = false;
  bool withinLimit = false;
};

void OnHeaderRead(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  auto* sides = static_cast<HeaderSides*>(data);
  sides->known = true;
  sides->withinLimit = SidesWithinLimit(width, height);
  // A zero size makes the loader stop decoding.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// A PNG's signature and the start of its first chunk, IHDR, whose data
// begins with the sides (big-endian).
constexpr unsigned char kPngHeaderStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};

std::uint32_t BigEndianWord(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// Whether the picture's header gives sides within the limit. A PNG (every
// skin picture) gives them at a fixed place of its first chunk. Other
// types go to gdk-pixbuf's loader in small pieces up to the header; the
// loader takes in a kilobyte before it looks, and decodes whatever rows
// came with it, which for a small PNG was most of the picture, decoded a
// second time afterwards.
bool HeaderSidesWithinLimit(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::array<unsigned char, sizeof kPngHeaderStart + 8> head{};
  if (file.read(reinterpret_cast<char*>(head.data()), head.size()).gcount() == std::streamsize{head.size()} &&
      std::equal(std::begin(kPngHeaderStart), std::end(kPngHeaderStart), head.begin())) {
    return SidesWithinLimit(BigEndianWord(&head[sizeof kPngHeaderStart]),
                            BigEndianWord(&head[sizeof kPngHeaderStart + 4]));
  }
  file.clear();
  file.seekg(0);
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  HeaderSides sides;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnHeaderRead), &sides);
  std::array<char, 512> piece;
  bool readable = true;
  while (readable && !sides.known && file.read(piece.data(), piece.size()).gcount() > 0) {
    readable = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(piece.data()),
                                       static_cast<gsize>(file.gcount()), nullptr);
  }
  gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  return sides.known && sides.withinLimit;
}

}  // namespace

ImagePtr DecodeImageFile(const std::string& path, std::optional<DWORD> mask, int scale) {
  if (path.empty() || !IsRegularFile(path)) return nullptr;
  // Checked before decoding, so a hostile header cannot make us allocate
  // gigabytes.
  if (!HeaderSidesWithinLimit(path)) return nullptr;
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (!pixbuf) {
    g_clear_error(&error);
    return nullptr;
  }
  cairo_surface_t* surface = ToCairoSurface(pixbuf, mask);
  g_object_unref(pixbuf);
  if (!surface) return nullptr;
  return std::make_shared<LoadedImage>(surface, scale);
}

namespace {

struct SideCheck {
  bool tooLarge = false;
};

// Asked by the loader once the header is read, before pixels are decoded.
void OnSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  if (!SidesWithinLimit(width, height)) {
    static_cast<SideCheck*>(data)->tooLarge = true;
    // A zero size makes the loader stop decoding.
    gdk_pixbuf_loader_set_size(loader, 0, 0);
  }
}

}  // namespace

ImagePtr DecodeImageBytes(const std::string& bytes, std::optional<DWORD> mask, int scale) {
  if (bytes.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  SideCheck check;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &check);
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error);
  g_clear_error(&error);
  // Closed in every case: the loader wants it, and it reports a truncated
  // picture only here.
  ok = gdk_pixbuf_loader_close(loader, &error) && ok;
  g_clear_error(&error);
  ImagePtr image;
  GdkPixbuf* pixbuf = ok && !check.tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf && gdk_pixbuf_get_width(pixbuf) > 0 && gdk_pixbuf_get_height(pixbuf) > 0) {
    if (cairo_surface_t* surface = ToCairoSurface(pixbuf, mask)) image = std::make_shared<LoadedImage>(surface, scale);
  }
  g_object_unref(loader);
  return image;
}

std::string TwiceScaleName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(0, dot) + "@2x" + path.substr(dot);
}

ImageCache& ImageCache::Get() {
  static ImageCache cache;
  return cache;
}

ImagePtr ImageCache::Load(const std::string& path, std::optional<DWORD> mask, double deviceScale) {
  int scale = deviceScale > 1.0 ? 2 : 1;
  Key key{path, mask, scale};
  {
    std::lock_guard lock(mutex_);
    if (auto it = images_.find(key); it != images_.end()) return it->second;
  }
  ImagePtr image;
  if (scale == 2) {
    std::string twin = TwiceScaleName(path);
    if (!twin.empty()) image = DecodeImageFile(twin, mask, 2);
  }
  if (!image) image = DecodeImageFile(path, mask, 1);
  std::lock_guard lock(mutex_);
  images_[key] = image;
  return image;
}

std::string ImageCache::KeyOf(const IResourceSource& source, const std::string& name) {
  if (auto* folder = dynamic_cast<const FolderResourceSource*>(&source)) {
    std::string relative = NormalizeResourceName(name);
    if (!relative.empty()) return folder->Folder() + relative;
  }
  return source.Id() + "|" + name;
}

ImagePtr ImageCache::Load(const IResourceSource& source, const std::string& name, std::optional<DWORD> mask,
                          double deviceScale) {
  int scale = deviceScale > 1.0 ? 2 : 1;
  Key key{KeyOf(source, name), mask, scale};
  {
    std::lock_guard lock(mutex_);
    if (auto it = images_.find(key); it != images_.end()) return it->second;
  }
  ImagePtr image;
  std::string bytes;
  if (scale == 2) {
    std::string twin = TwiceScaleName(name);
    if (!twin.empty() && source.Read(twin, &bytes)) image = DecodeImageBytes(bytes, mask, 2);
  }
  if (!image && source.Read(name, &bytes)) image = DecodeImageBytes(bytes, mask, 1);
  std::lock_guard lock(mutex_);
  images_[key] = image;
  return image;
}

void ImageCache::Remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  std::erase_if(images_, [&](const auto& entry) { return std::get<0>(entry.first) == path; });
}

void ImageCache::Clear() {
  std::lock_guard lock(mutex_);
  images_.clear();
}

}  // namespace toolkit
