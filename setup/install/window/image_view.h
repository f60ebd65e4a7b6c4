// The installer's frame animation: still pictures of the skin archive shown
// one after another over the whole control, on a timer the progress page
// starts. Frames are decoded once into 32-bit pixels of their own; those
// with an alpha channel are premultiplied before their first drawing, as
// Cairo's ARGB32 wants them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/container.h"

namespace install {

// A decoded picture: 32-bit pixels (one word a pixel, 0xAARRGGBB, rows top
// first), with or without a meaningful alpha channel. Empty until a decode
// succeeds.
class ZImage {
 public:
  ZImage() = default;
  ~ZImage();
  ZImage(const ZImage&) = delete;
  ZImage& operator=(const ZImage&) = delete;

  bool IsNull() const { return m_pixels.empty(); }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  // 32 for a picture with an alpha channel, 24 for one without.
  int GetBPP() const { return m_nBpp; }
  std::uint32_t* Pixels() { return m_pixels.data(); }
  const std::uint32_t* Pixels() const { return m_pixels.data(); }

  // Replaces the picture; width * height words.
  void Assign(int width, int height, int bpp, std::vector<std::uint32_t> pixels);
  void Destroy();

  // Whether PremultiplyAlpha has run on the pixels.
  bool IsPremultiplied() const { return m_bPremultiplied; }
  void SetPremultiplied() { m_bPremultiplied = true; }

  // A Cairo surface over the pixels (ARGB32 for 32 bits, RGB24 for 24);
  // null for an empty picture. Owned by the image.
  cairo_surface_t* Surface();

 private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nBpp = 0;
  bool m_bPremultiplied = false;
  std::vector<std::uint32_t> m_pixels;
  cairo_surface_t* m_pSurface = nullptr;
};

// Decodes encoded bytes (PNG, JPEG, ...) into image, which loses what it
// held first. 0 when image is null or there are no bytes; otherwise 1, also
// when the bytes cannot be decoded (the image then stays empty).
int LoadImageFromMemory(ZImage* image, std::string bytes);

// For a 32-bit picture: blue, green and red times alpha / 255, rounded
// down. Others are left alone.
void PremultiplyAlpha(ZImage& image);

class ZImageView : public CContainerUI {
 public:
  ~ZImageView() override;

  std::string GetClass() const override { return "ZImageView"; }
  void* GetInterface(const std::string& name) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkImage(cairo_t* hDC) override;

  // Appends a frame read from the skin (the process's resource source); the
  // new count, or -1 when the skin holds no such file. Bytes that cannot be
  // decoded still make a (blank) frame.
  int AddFrame(const std::string& file);
  int FrameCount() const { return static_cast<int>(m_frames.size()); }
  const ZImage* Frame(int index) const;

  // Starts the manager timer that moves the frames on every `ms`, looping.
  bool StartAnimation(UINT ms);
  int CurrentFrame() const { return m_nCurrent; }
  int TimerId() const { return m_nTimerId; }
  bool IsLooping() const { return m_bLoop; }

  static constexpr UINT kTimerId = 0x1A7E;

 private:
  std::vector<std::unique_ptr<ZImage>> m_frames;
  int m_nCurrent = 0;
  bool m_bLoop = false;
  int m_nTimerId = -1;
};

}  // namespace install
