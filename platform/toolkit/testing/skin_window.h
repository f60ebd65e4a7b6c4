// A window built from a skin, for tests of skins: where the skin comes
// from is set before Create, and the tree's shape can be listed to compare
// two windows. Header only.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/toolkit/container.h"
#include "platform/toolkit/testing/print.h"
#include "platform/toolkit/window_impl_base.h"

namespace toolkit::testing {

class SkinWindow : public WindowImplBase {
 public:
  std::string folder;  // under the resource path, for UILIB_FILE
  std::string file;
  UILIB_RESOURCETYPE type = UILIB_FILE;
  std::string zip;  // for UILIB_ZIP
  std::vector<std::string> askedFor;  // tags the builder asked this window to make
  CControlUI* (*make)(const std::string& tag) = nullptr;

  std::string GetWindowClassName() const override { return "SkinWindow"; }
  std::string GetSkinFolder() override { return folder; }
  std::string GetSkinFile() override { return file; }
  UILIB_RESOURCETYPE GetResourceType() const override { return type; }
  std::string GetZIPFileName() const override { return zip; }
  CControlUI* CreateControl(const std::string& tag) override {
    askedFor.push_back(tag);
    return make ? make(tag) : nullptr;
  }

  // Size 0 x 0: the skin's Window size applies.
  HWND Open() { return Create(nullptr, "skin", WS_POPUP, 0, 0, 0, 0, 0); }
};

// One line per control, depth first: indent, class, name and laid-out
// rectangle; two windows built alike list the same lines.
inline void ListTree(CControlUI* control, int depth, std::vector<std::string>* lines) {
  if (!control) return;
  const RECT& rc = control->GetPos();
  lines->push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + control->GetClass() + " \"" +
                   control->GetName() + "\" " + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," +
                   std::to_string(rc.right) + "," + std::to_string(rc.bottom));
  if (auto* container = static_cast<IContainerUI*>(control->GetInterface("IContainer"))) {
    for (int i = 0; i < container->GetCount(); ++i) ListTree(container->GetItemAt(i), depth + 1, lines);
  }
}

inline std::vector<std::string> ListTree(CControlUI* root) {
  std::vector<std::string> lines;
  ListTree(root, 0, &lines);
  return lines;
}

// A w x h PNG of one colour (0xAARRGGBB), as bytes.
inline std::string SolidPng(int width, int height, unsigned color) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0,
                        ((color >> 24) & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// A small skin with pictures: a caption band with a title and a close
// button cut from a sprite, a text, an edit and a floating button. Names
// are relative to the skin's folder or archive.
inline constexpr const char* kSampleSkin = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,160" caption="0,0,0,40" roundcorner="3,3" sizebox="4,4,4,4" mininfo="200,100" maxinfo="800,600"
        defaultfontcolor="#FF333333" showdirty="true">
  <Font name="微软雅黑" size="13" default="true"/>
  <Font name="微软雅黑" size="12" bold="true"/>
  <Default name="Button" value="textcolor=&quot;#FF102030&quot;"/>
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <HorizontalLayout name="captionbar" height="40" bkimage="file='img/bar.png' corner='2,2,2,2'">
      <Label name="title" text="提示" width="200" height="18" padding="10,10,0,0" font="1"/>
      <Button name="closebtn" float="true" pos="271,0,300,18"
              normalimage="file='img/close.png' source='0,0,29,18'" hotimage="file='img/close.png' source='29,0,58,18'"/>
    </HorizontalLayout>
    <Text name="body" text="正文" height="60"/>
    <Edit name="input" width="200" height="24" padding="20,0,0,0"/>
    <Button name="ok" text="确定" float="true" pos="200,120,280,148"/>
  </VerticalLayout>
</Window>
)";

struct SkinFile {
  std::string name;
  std::string bytes;
};

// The sample skin as "main.xml" with its two pictures: a blue band and a
// red sprite.
inline std::vector<SkinFile> SampleSkinFiles() {
  return {{"main.xml", kSampleSkin}, {"img/bar.png", SolidPng(8, 8, 0xFF2040C0)},
          {"img/close.png", SolidPng(58, 18, 0xFFE02020)}};
}

}  // namespace toolkit::testing
