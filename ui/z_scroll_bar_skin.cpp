/*
 * Applies the program's scroll-bar images by building toolkit attribute strings. Each string joins
 * a file with a source rectangle and corner insets. Vertical and horizontal thumbs read three
 * states from one sprite, and SkinTrackAndButtons gives both the same track and hides their
 * arrows. The report look uses its own pictures and sets only normal images.
 */
#include "ui/z_scroll_bar_skin.h"

#include "platform/toolkit/paint_manager.h"
#include "shell/helpers_path.h"

namespace {

// Sprites of three 15 x 46 thumbs (normal, hot, pushed) stacked down, or
// three 46 x 15 thumbs side by side; two 15 x 10 track states.
constexpr const char* kVerticalThumb = "scrollnor.png";
constexpr const char* kHorizontalThumb = "HScrollNor.png";
constexpr const char* kTrack = "scroll_bk.png";

// Image("a/scroll_bk.png", "source='0,0,15,10'") yields "file='a/scroll_bk.png'
// source='0,0,15,10'".
std::string Image(const std::string& file, const char* geometry) {
  return "file='" + file + "' " + geometry;
}

void SkinTrackAndButtons(CScrollBarUI* bar, const std::string& folder) {
  std::string track = folder + kTrack;
  bar->SetBkNormalImage(Image(track, "source='0,0,15,10' corner='2,2,2,2'"));
  // Hot and pushed share the second 10-pixel band of the track image; normal uses the first.
  bar->SetBkHotImage(Image(track, "source='0,10,15,20' corner='2,2,2,2'"));
  bar->SetBkPushedImage(Image(track, "source='0,10,15,20' corner='2,2,2,2'"));
  // With both buttons hidden, the track spans the whole bar.
  bar->SetShowButton1(false);
  bar->SetShowButton2(false);
}

}  // namespace

std::string ScrollBarImageFolder() { return GetModuleDirectory() + "/skin/Images1/App/ScrollBar/"; }

void SkinVScrollBar(CScrollBarUI* bar) { SkinVScrollBar(bar, ScrollBarImageFolder()); }

void SkinHScrollBar(CScrollBarUI* bar) { SkinHScrollBar(bar, ScrollBarImageFolder()); }

void SkinVScrollBar(CScrollBarUI* bar, const std::string& folder) {
  if (!bar) return;
  std::string thumb = folder + kVerticalThumb;
  // The three thumb states are 46-pixel bands down the sprite (0–46, 46–92, 92–138). The corner
  // insets keep the thumb's ends from stretching.
  bar->SetThumbNormalImage(Image(thumb, "source='0,0,15,46' corner='5,10,5,10'"));
  bar->SetThumbHotImage(Image(thumb, "source='0,46,15,92' corner='5,10,5,10'"));
  bar->SetThumbPushedImage(Image(thumb, "source='0,92,15,138' corner='5,10,5,10'"));
  SkinTrackAndButtons(bar, folder);
}

void SkinHScrollBar(CScrollBarUI* bar, const std::string& folder) {
  if (!bar) return;
  std::string thumb = folder + kHorizontalThumb;
  // These are the same bands laid along x, with the insets swapped to match.
  bar->SetThumbNormalImage(Image(thumb, "source='0,0,46,15' corner='10,5,10,5'"));
  bar->SetThumbHotImage(Image(thumb, "source='46,0,92,15' corner='10,5,10,5'"));
  bar->SetThumbPushedImage(Image(thumb, "source='92,0,138,15' corner='10,5,10,5'"));
  SkinTrackAndButtons(bar, folder);
}

void SkinReportScrollBar(CScrollBarUI* bar) {
  if (!bar) return;
  const std::string folder = CPaintManagerUI::GetResourcePath() + "report/";
  // The orientation decides whether the height or the width is fixed.
  if (bar->IsHorizontal()) {
    bar->SetFixedHeight(10);
    bar->SetBkNormalImage(Image(folder + "hScrbg.png", "corner='5,1,5,1'"));
    bar->SetThumbNormalImage(Image(folder + "hScrthum.png", "corner='5,1,5,1'"));
  } else {
    bar->SetFixedWidth(15);
    bar->SetBkNormalImage(Image(folder + "vScrbg.png", "corner='2,5,2,5'"));
    bar->SetThumbNormalImage(Image(folder + "vScrthum.png", "corner='7,5,7,5'"));
  }
  bar->SetShowButton1(false);
  bar->SetShowButton2(false);
}
