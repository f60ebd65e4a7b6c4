/*
 * Decodes skin pictures into 32-bit pixel buffers the images own, and shows them as an animated
 * background stretched over the control. LoadImageFromMemory fills a ZImage through a GdkPixbuf
 * loader, and ZImageView::AddFrame keeps one such image per frame. A manager timer started by
 * StartAnimation moves the current frame in DoEvent. PaintBkImage premultiplies a frame before its
 * first drawing and paints the Cairo surface that ZImage::Surface builds once over those same
 * pixels. Because the surface borrows the pixel buffer, a new buffer only comes in through Assign,
 * which runs Destroy first.
 */
#include "setup/install/window/image_view.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/toolkit/paint_manager.h"

namespace install {

// ---- ZImage ----

ZImage::~ZImage() { Destroy(); }

void ZImage::Assign(int width, int height, int bpp, std::vector<std::uint32_t> pixels) {
  // Destroy comes first because the old surface points into the old pixel buffer, and the
  // premultiplied flag belongs to the old pixels.
  Destroy();
  m_nWidth = width;
  m_nHeight = height;
  m_nBpp = bpp;
  m_pixels = std::move(pixels);
}

void ZImage::Destroy() {
  // The surface is destroyed before the pixels it was made over are cleared.
  if (m_pSurface) cairo_surface_destroy(m_pSurface);
  m_pSurface = nullptr;
  m_pixels.clear();
  m_nWidth = m_nHeight = m_nBpp = 0;
  m_bPremultiplied = false;
}

cairo_surface_t* ZImage::Surface() {
  if (IsNull()) return nullptr;
  if (!m_pSurface) {
    // Made once over m_pixels without copying them. The stride is width * 4 because each pixel is
    // one 32-bit word, so a picture 100 pixels wide has 400 bytes a row.
    m_pSurface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m_pixels.data()),
                                                     m_nBpp == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                     m_nWidth, m_nHeight, m_nWidth * 4);
  }
  // Pixels changed by PremultiplyAlpha after the surface was made.
  cairo_surface_mark_dirty(m_pSurface);
  return m_pSurface;
}

int LoadImageFromMemory(ZImage* image, std::string bytes) {
  if (!image || bytes.empty()) return 0;
  // Cleared first, so bytes that cannot be decoded, or a colour space other than 8-bit RGB, leave
  // the image empty while 1 is still returned.
  image->Destroy();
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  // The pixbuf belongs to the loader, so its pixels are copied out before the loader is released
  // further down.
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
      gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // Rows may be padded, so row y starts at y * stride and not at y * width * channels.
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* rows = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      const guchar* p = rows + static_cast<std::ptrdiff_t>(y) * stride;
      for (int x = 0; x < width; ++x, p += channels) {
        const std::uint32_t a = alpha ? p[3] : 0xFF;
        // Packed as 0xAARRGGBB in a native word, the layout Cairo reads. RGBA bytes 10 20 30 40
        // give 0x40102030, and three-channel pixels get alpha 0xFF.
        pixels[static_cast<std::size_t>(y) * width + x] = a << 24 | std::uint32_t{p[0]} << 16 |
                                                          std::uint32_t{p[1]} << 8 | p[2];
      }
    }
    image->Assign(width, height, alpha ? 32 : 24, std::move(pixels));
  }
  g_object_unref(loader);
  return 1;
}

void PremultiplyAlpha(ZImage& image) {
  if (image.IsNull() || image.GetBPP() != 32) return;
  std::uint32_t* pixel = image.Pixels();
  const std::size_t count = static_cast<std::size_t>(image.GetWidth()) * image.GetHeight();
  for (std::size_t i = 0; i < count; ++i) {
    // For example, 0x80FF4020 has alpha 128, so red becomes 255*128/255 = 128, green 64*128/255 =
    // 32 and blue 32*128/255 = 16, giving 0x80802010.
    const std::uint32_t a = pixel[i] >> 24;
    const std::uint32_t r = ((pixel[i] >> 16) & 0xFF) * a / 255;
    const std::uint32_t g = ((pixel[i] >> 8) & 0xFF) * a / 255;
    const std::uint32_t b = (pixel[i] & 0xFF) * a / 255;
    pixel[i] = a << 24 | r << 16 | g << 8 | b;
  }
  image.SetPremultiplied();
}

// ---- ZImageView ----

ZImageView::~ZImageView() {
  // A timer is only held on the manager once StartAnimation has succeeded.
  if (m_nTimerId != -1 && m_pManager) m_pManager->KillTimer(this, static_cast<UINT>(m_nTimerId));
}

void* ZImageView::GetInterface(const std::string& name) {
  if (name == "ZImageView") return this;
  return CContainerUI::GetInterface(name);
}

int ZImageView::AddFrame(const std::string& file) {
  toolkit::ResourceSourcePtr source =
      m_pManager ? m_pManager->GetWindowResourceSource() : CPaintManagerUI::GetResourceSource();
  std::string bytes;
  if (!source || !source->Read(file, &bytes)) return -1;
  auto frame = std::make_unique<ZImage>();
  LoadImageFromMemory(frame.get(), std::move(bytes));
  m_frames.push_back(std::move(frame));
  return FrameCount();
}

const ZImage* ZImageView::Frame(int index) const {
  if (index < 0 || index >= FrameCount()) return nullptr;
  return m_frames[static_cast<std::size_t>(index)].get();
}

bool ZImageView::StartAnimation(UINT ms) {
  if (!m_pManager || !m_pManager->SetTimer(this, kTimerId, ms)) return false;
  m_nTimerId = static_cast<int>(kTimerId);
  m_bLoop = true;
  return true;
}

void ZImageView::DoEvent(TEventUI& event) {
  if (event.Type != UIEVENT_TIMER || m_nTimerId == -1 || event.wParam != static_cast<WPARAM>(m_nTimerId) ||
      !IsVisible())
    return;
  // Steps forward to the last frame and stays there unless looping, in which case it wraps to 0.
  // With no frames the index stays at 0.
  if (m_nCurrent < FrameCount() - 1) ++m_nCurrent;
  else if (m_bLoop) m_nCurrent = 0;
  Invalidate();
}

void ZImageView::PaintBkImage(cairo_t* hDC) {
  // With no frame to show, because none was loaded or the index is past the end, the container's
  // own background is drawn instead.
  if (!IsVisible() || m_nCurrent >= FrameCount()) {
    CContainerUI::PaintBkImage(hDC);
    return;
  }
  ZImage& frame = *m_frames[static_cast<std::size_t>(m_nCurrent)];
  if (frame.IsNull() || m_rcItem.IsEmpty()) return;
  // Premultiplied once, on first drawing. Surface then marks the surface dirty so Cairo rereads
  // the changed pixels.
  if (frame.GetBPP() == 32 && !frame.IsPremultiplied()) PremultiplyAlpha(frame);
  cairo_surface_t* surface = frame.Surface();
  if (!surface) return;
  cairo_save(hDC);
  cairo_rectangle(hDC, m_rcItem.left, m_rcItem.top, m_rcItem.Width(), m_rcItem.Height());
  cairo_clip(hDC);
  cairo_translate(hDC, m_rcItem.left, m_rcItem.top);
  // The frame is stretched to fill the control: a 280x200 frame in a 560x400 control is scaled by
  // 2 on both axes. The clip keeps the filtered edges inside the control, and save/restore hand
  // the caller its state back.
  cairo_scale(hDC, static_cast<double>(m_rcItem.Width()) / frame.GetWidth(),
              static_cast<double>(m_rcItem.Height()) / frame.GetHeight());
  cairo_set_source_surface(hDC, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(hDC), CAIRO_FILTER_GOOD);
  cairo_paint(hDC);
  cairo_restore(hDC);
}

}  // namespace install
