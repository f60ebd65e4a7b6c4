// ZControlUI: a control whose background image is a picture file stretched
// over the whole control (not an image string), optionally clipped to the
// ellipse inscribed in it, which is how round avatars are drawn. Colour,
// status images, text and border paint as for any control. A file that is
// missing or cannot be decoded paints nothing.
#pragma once

#include "platform/toolkit/control.h"

class ZControlUI : public CControlUI {
 public:
  std::string GetClass() const override;  // "ZControlUI"
  void* GetInterface(const std::string& name) override;  // "ZControl"

  bool IsEllipseDrawImage() const { return m_bEllipseDrawImage; }
  void SetEllipseDrawImage(bool ellipse);

  void PaintBkImage(cairo_t* hDC) override;
  // ellipseimage="true|false"; the rest as for any control.
  void SetAttribute(const std::string& name, const std::string& value) override;

 private:
  bool m_bEllipseDrawImage = false;
};
