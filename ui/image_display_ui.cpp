/*
 * Scales the answer card into the control and maps its answer regions onto it, then paints marks
 * and answers and handles the mouse over them. The free functions do the geometry without the
 * control's state. Relayout stores their result in m_fZoom, m_displayRegions and m_rcDisplayed,
 * and HitTest, the tip and the painting read those fields, so SetRegions or UpdateLayout must run
 * after the control's rectangle changes. Marks are read from and written to the items m_pItems
 * points at, and each change is followed by an invalidate.
 */
#include "ui/image_display_ui.h"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"
#include "ui/message_box.h"

namespace {

constexpr DWORD kAnswerTextColor = 0xFFFFFFFF;
constexpr int kTipGap = 5;        // between a region and the box under it
constexpr int kTipMargin = 20;    // around a narrow tip's text
constexpr int kTipMinHeight = 18;  // what is kept of a tip pressed against the bottom
constexpr UINT kMeasureStyle = DT_SINGLELINE | DT_LEFT | DT_TOP;

int Trunc(double value) { return static_cast<int>(value); }

// Puts a floating control at rc (window coordinates): its fixed place in
// its parent for the layouts to come, and the rectangle at once.
void PlaceFloating(CControlUI* control, const RECT& rc) {
  // A control without a parent is taken as placed against the window origin.
  RECT parent = control->GetParent() ? control->GetParent()->GetPos() : RECT{};
  control->SetFixedXY({rc.left - parent.left, rc.top - parent.top});
  control->SetFixedWidth(rc.Width());
  control->SetFixedHeight(rc.Height());
  control->SetPos(rc);
}

}  // namespace

// ---- geometry -------------------------------------------------------------------

float ImageDisplayZoom(int imageWidth, int imageHeight, int controlWidth, int controlHeight) {
  // No scaling for an empty area, and no division by zero below.
  if (imageWidth <= 0 || imageHeight <= 0) return 100.0f;
  // Example: image 1000 x 500 in a control 800 x 600 gives min(100, 80, 120) = 80; a control of
  // width 0 gives 0, and a negative size is raised to 0 on the next line.
  double zoom = std::min({100.0, 100.0 * controlWidth / imageWidth, 100.0 * controlHeight / imageHeight});
  return static_cast<float>(std::max(zoom, 0.0));
}

ImageDisplayLayout LayOutImageDisplay(const RECT& control, const RECT& imageRect, const std::vector<RECT>& sources) {
  ImageDisplayLayout layout;
  const int w = imageRect.Width();
  const int h = imageRect.Height();
  layout.zoom = ImageDisplayZoom(w, h, control.Width(), control.Height());
  const double z = layout.zoom;
  // The displayed rectangle is still computed for an empty image area; only the regions are
  // skipped.
  if (w > 0 && h > 0) {
    layout.regions.reserve(sources.size());
    for (const RECT& source : sources) {
      layout.regions.push_back({Trunc(source.left * z / 100), Trunc(source.top * z / 100),
                                Trunc(source.right * z / 100), Trunc(source.bottom * z / 100)});
    }
  }
  // Centring: with control 0..800, w = 1000 and z = 80, cx = 400 and left = 400 - 1000*80/200 = 0,
  // so right = 0 + 800 = 800.
  const int cx = control.left + control.Width() / 2;
  const int cy = control.top + control.Height() / 2;
  layout.displayed.left = Trunc(cx - w * z / 200);
  layout.displayed.right = Trunc(w * z / 100 + layout.displayed.left);
  layout.displayed.top = Trunc(cy - h * z / 200);
  layout.displayed.bottom = layout.displayed.top + Trunc(h * z / 100);
  return layout;
}

int HitTestImageRegions(const std::vector<RECT>& regions, POINT relative) {
  for (size_t i = 0; i < regions.size(); ++i) {
    // Overlapping regions resolve to the lowest index.
    if (PtInRect(regions[i], relative)) return static_cast<int>(i);
  }
  return -1;
}

RECT AnswerBoxRect(const RECT& region, SIZE text, int displayedBottom) {
  // Lines the answer needs at the region's width, and a line of air.
  const int lines = region.Width() > 0 ? text.cx / region.Width() + 2 : 2;
  const int height = std::min(lines * text.cy, region.Height());
  RECT box{region.left, region.bottom + kTipGap, region.right, region.bottom + kTipGap + height};
  // The box is pushed up, not shortened, so near the image's bottom it overlaps its own region.
  if (box.bottom > displayedBottom) {
    box.bottom = displayedBottom;
    box.top = box.bottom - height;
  }
  return box;
}

RECT AnswerTipRect(const RECT& region, SIZE text, const RECT& displayed) {
  const int imageWidth = displayed.Width();
  RECT tip;
  tip.top = region.bottom + kTipGap;
  // An answer at least as wide as the image, or an empty image, takes the image's full width.
  if (imageWidth <= 0 || text.cx >= imageWidth) {
    // As wide as the image, as many lines as the answer takes there.
    const int lines = imageWidth > 0 ? text.cx / imageWidth + 2 : 2;
    const int height = std::max(lines * text.cy, region.Height());
    tip.left = displayed.left;
    tip.right = displayed.right;
    tip.bottom = tip.top + height;
    if (tip.bottom > displayed.bottom) {
      tip.bottom = displayed.bottom;
      // After clipping the bottom the span is always shorter than height, so the top moves up to
      // keep the whole height.
      if (tip.bottom - tip.top < height) tip.top = displayed.bottom - height;
    }
    return tip;
  }
  const int height = 2 * text.cy;
  tip.bottom = tip.top + height;
  // Example of a narrow region: left 700, text 150 wide and displayed.right 800 give width 170;
  // 700 + 170 > 800, so the tip spans 630..800, aligned to the image's right edge.
  if (region.Width() < text.cx) {
    const int width = text.cx + kTipMargin;
    if (region.left + width <= displayed.right) {
      tip.left = region.left;
      tip.right = region.left + width;
    } else {
      tip.right = displayed.right;
      tip.left = displayed.right - width;
    }
  } else {
    tip.left = region.left;
    tip.right = region.right;
  }
  if (tip.bottom > displayed.bottom) {
    tip.bottom = displayed.bottom;
    // Only kTipMinHeight is kept at the bottom, not the full two lines.
    if (tip.bottom - tip.top < kTipMinHeight) tip.top = displayed.bottom - kTipMinHeight;
  }
  return tip;
}

// ---- the control ----------------------------------------------------------------

void* CImageDisplayUI::GetInterface(const std::string& name) {
  return name == "UImageDisplay" ? this : CLabelUI::GetInterface(name);
}

void CImageDisplayUI::SetImage(const std::string& path) {
  m_image = toolkit::DecodeImageFile(path, std::nullopt);
  Invalidate();
}

void CImageDisplayUI::ClearImage() {
  m_image.reset();
  Invalidate();
}

void CImageDisplayUI::SetMarkImages(const std::string& tickPath, const std::string& crossPath,
                                    const std::string& answerBkPath) {
  m_tickImage = toolkit::DecodeImageFile(tickPath, std::nullopt);
  m_crossImage = toolkit::DecodeImageFile(crossPath, std::nullopt);
  m_answerBkImage = toolkit::DecodeImageFile(answerBkPath, std::nullopt);
}

void CImageDisplayUI::SetRegions(const RECT& imageRect, const std::vector<RECT>& sources) {
  m_rcImage = imageRect;
  m_sourceRegions = sources;
  Relayout();
}

void CImageDisplayUI::UpdateLayout() { Relayout(); }

void CImageDisplayUI::Relayout() {
  ImageDisplayLayout layout = LayOutImageDisplay(m_rcItem, m_rcImage, m_sourceRegions);
  m_fZoom = layout.zoom;
  m_displayRegions = std::move(layout.regions);
  m_rcDisplayed = layout.displayed;
  Invalidate();
}

void CImageDisplayUI::SetShowAnswers(bool show) {
  m_bShowAnswers = show;
  Invalidate();
}

int CImageDisplayUI::HitTest(POINT pt) const {
  return HitTestImageRegions(m_displayRegions, {pt.x - m_rcDisplayed.left, pt.y - m_rcDisplayed.top});
}

int CImageDisplayUI::SetCorrectMode(int mode) {
  // Choosing the current mode again returns 1 without touching items or notifying.
  if (mode == m_nMarkMode) return 1;
  if (m_pItems) {
    const bool leavingTicks = m_nMarkMode == kModeTickRight;
    // Marks the old mode drew would be lost: leaving tick mode drops every tick on a right item,
    // leaving cross mode every cross on an item not right.
    const bool marksWouldGo = std::any_of(m_pItems->begin(), m_pItems->end(), [&](const RationalClozeItem& item) {
      return leavingTicks ? item.Assess == kAssessRight : item.Assess != kAssessRight;
    });
    if (marksWouldGo) {
      ZMessageBoxDlg box;
      HWND owner = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
      UINT answer = box.ShowMessage(owner, "提示", "批改方式切换后，当前已批改的记录将会被清空",
                                    MB_FLAG_QUESTION | MB_FLAG_CANCEL, false, 1500);
      // Any answer but 1 keeps the old mode and the items unchanged.
      if (answer != 1) return 0;
    }
  }
  m_nMarkMode = mode;
  if (m_pItems) {
    // Every item is reset to the new mode's starting state: all right with full score in cross
    // mode, all wrong with score 0 otherwise.
    for (RationalClozeItem& item : *m_pItems) {
      const bool right = mode == kModeCrossWrong;
      item.DecideScore = right ? item.Score : 0.0f;
      item.Assess = right ? kAssessRight : kAssessWrong;
    }
  }
  if (m_pManager) m_pManager->SendNotify(this, kClickNotification, 0, 0, true);
  Invalidate();
  return 1;
}

void CImageDisplayUI::ToggleMark(int region) {
  // A miss (-1) or a region past the item list changes nothing and sends no notification.
  if (!m_pItems || region < 0 || static_cast<size_t>(region) >= m_pItems->size()) return;
  RationalClozeItem& item = (*m_pItems)[region];
  if (item.Assess == kAssessRight) {
    item.DecideScore = 0.0f;
    item.Assess = kAssessWrong;
  } else {
    item.DecideScore = item.Score;
    item.Assess = kAssessRight;
  }
  if (m_pManager) m_pManager->SendNotify(this, kClickNotification, 0, 0, true);
  Invalidate();
}

// Expects m_pItems set and index in range; every caller checks both first.
std::string CImageDisplayUI::AnswerText(size_t index) const { return kAnswerPrefix + (*m_pItems)[index].Answer; }

SIZE CImageDisplayUI::MeasureAnswer(const std::string& text) const {
  // Without a manager the size is 0 x 0, which AnswerTipRect treats as a narrow tip of height 0.
  if (!m_pManager) return {};
  return CRenderEngine::GetTextSize(m_pManager, text, kAnswerFont, kMeasureStyle);
}

void CImageDisplayUI::ShowAnswerTip(int region) {
  if (!m_pAnswerTip || !m_pItems) return;
  if (region < 0) {
    HideAnswerTip();
    return;
  }
  // The hand cursor is set before the range check, so a region with no item still shows it.
  if (m_bClickEnabled) m_nCursor = IDC_HAND;
  if (static_cast<size_t>(region) >= m_pItems->size()) return;
  const std::string text = AnswerText(region);
  // Display regions are relative to the displayed image; the tip is placed in control coordinates.
  const RECT regionRect = OffsetRect(m_displayRegions[region], m_rcDisplayed.left, m_rcDisplayed.top);
  PlaceFloating(m_pAnswerTip, AnswerTipRect(regionRect, MeasureAnswer(text), m_rcDisplayed));
  m_pAnswerTip->SetText(text);
  // The tooltip carries the bare answer, without kAnswerPrefix.
  m_pAnswerTip->SetToolTip((*m_pItems)[region].Answer);
  m_pAnswerTip->SetVisible(true);
}

void CImageDisplayUI::HideAnswerTip() {
  if (!m_pAnswerTip) return;
  m_pAnswerTip->SetText("");
  m_pAnswerTip->SetToolTip("");
  m_pAnswerTip->SetVisible(false);
}

void CImageDisplayUI::DoEvent(TEventUI& event) {
  // With mouse input disabled, mouse events go to the parent so the card does not swallow them.
  if (IsMouseEvent(event.Type) && !IsMouseEnabled()) {
    if (m_pParent) {
      m_pParent->DoEvent(event);
    } else {
      CLabelUI::DoEvent(event);
    }
    return;
  }
  switch (event.Type) {
    case UIEVENT_MOUSEMOVE: {
      // While every answer is written on the card, hovering shows no tip and keeps the cursor.
      if (m_bShowAnswers) return;
      // Reset first; ShowAnswerTip turns it into the hand only over a region when clicks are
      // enabled.
      m_nCursor = IDC_ARROW;
      ShowAnswerTip(HitTest(event.ptMouse));
      if (m_pManager) m_pManager->SetCursor(m_nCursor);
      Invalidate();
      return;
    }
    case UIEVENT_MOUSELEAVE:
      HideAnswerTip();
      m_nCursor = IDC_ARROW;
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (!m_bClickEnabled || m_bShowAnswers) return;
      ToggleMark(HitTest(event.ptMouse));
      return;
    case UIEVENT_SETCURSOR:
      // Reapplies the cursor chosen on the last move, or the window would restore its own.
      if (m_pManager) m_pManager->SetCursor(m_nCursor);
      return;
    default:
      CLabelUI::DoEvent(event);
  }
}

void CImageDisplayUI::SetOutlineRegions(bool outline) {
  if (m_bOutlineRegions == outline) return;
  m_bOutlineRegions = outline;
  Invalidate();
}

void CImageDisplayUI::PaintStatusImage(cairo_t* hDC) {
  if (!m_image) return;
  const toolkit::ImageDrawInfo whole;
  // Without regions or an image area the picture fills the whole control unscaled by zoom.
  if (m_displayRegions.empty() || m_rcImage.IsEmpty()) {
    CRenderEngine::DrawImage(hDC, *m_image, m_rcItem, m_rcPaint, whole);
    return;
  }
  CRenderEngine::DrawImage(hDC, *m_image, m_rcDisplayed, m_rcPaint, whole);
  const bool outline = m_bOutlineRegions;
  for (size_t i = 0; i < m_displayRegions.size(); ++i) {
    const RECT region = OffsetRect(m_displayRegions[i], m_rcDisplayed.left, m_rcDisplayed.top);
    if (outline) CRenderEngine::DrawRect(hDC, region, 1, kRegionOutline);
    // Regions beyond the item list get only the outline.
    if (!m_pItems || i >= m_pItems->size()) continue;
    const RationalClozeItem& item = (*m_pItems)[i];
    const toolkit::ImagePtr* mark = nullptr;
    // Only the mark of the present mode is drawn: ticks on right items in tick mode, crosses on
    // the rest in cross mode.
    if (m_nMarkMode == kModeTickRight && item.Assess == kAssessRight) mark = &m_tickImage;
    if (m_nMarkMode == kModeCrossWrong && item.Assess != kAssessRight) mark = &m_crossImage;
    if (mark && *mark) {
      // The mark sits 32 pixels left of and 33 above the region's bottom-right corner, kMarkSize
      // square.
      const RECT at{region.right - 32, region.bottom - 33, region.right - 32 + kMarkSize,
                    region.bottom - 33 + kMarkSize};
      CRenderEngine::DrawImage(hDC, **mark, at, m_rcPaint, whole);
    }
    if (m_bShowAnswers) {
      const std::string text = AnswerText(i);
      // Answer boxes are measured on every paint, so a change of answer text needs only an
      // invalidate.
      RECT box = AnswerBoxRect(region, MeasureAnswer(text), m_rcDisplayed.bottom);
      if (m_answerBkImage) CRenderEngine::DrawImage(hDC, *m_answerBkImage, box, m_rcPaint, whole);
      CRenderEngine::DrawText(hDC, m_pManager, box, text, kAnswerTextColor, kAnswerFont,
                              DT_CENTER | DT_VCENTER | DT_WORDBREAK);
    }
  }
}
