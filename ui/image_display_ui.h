// CImageDisplayUI: the scanned answer card of the marking page's second
// card, scaled down to fit the control and centred, with the card's answer
// regions over it. Region i stands for objective item i of the page's list:
// a press on it marks the item right or wrong (a tick or a cross in the
// region's corner), hovering it shows the item's reference answer in the
// page's tip box, and "show answers" writes every reference answer under
// its region instead. Every change of a mark, and a change of marking mode,
// goes out as the notification "imagedisplayclick" (queued, no parameters).
//
// The marks live in the page's items; the control only reads and writes
// them. The geometry (zoom, display regions, tip and answer boxes) is in
// free functions so that it is tested without a window.
#pragma once

#include <string>
#include <vector>

#include "records/unit_test_result.h"
#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/rich_edit.h"

// ---- geometry -------------------------------------------------------------------

// The largest percentage, never above 100, at which an image area of
// imageWidth x imageHeight fits a control of controlWidth x controlHeight.
// An empty image area gives 100 (nothing to scale); an empty control 0.
float ImageDisplayZoom(int imageWidth, int imageHeight, int controlWidth, int controlHeight);

struct ImageDisplayLayout {
  float zoom = 0;
  // The source regions times zoom / 100, relative to the displayed image's
  // top-left corner; none for an empty image area.
  std::vector<RECT> regions;
  RECT displayed;  // where the image area is drawn, control coordinates
};

ImageDisplayLayout LayOutImageDisplay(const RECT& control, const RECT& imageRect, const std::vector<RECT>& sources);

// Index of the first region holding the point (relative to the displayed
// image's top-left corner); -1 for none.
int HitTestImageRegions(const std::vector<RECT>& regions, POINT relative);

// The box an answer of text size `text` is written into under `region`
// (control coordinates) while all answers are shown: as wide as the region,
// 5 pixels below it, moved up to stay above displayedBottom.
RECT AnswerBoxRect(const RECT& region, SIZE text, int displayedBottom);

// Where the hover tip for `region` (control coordinates) goes for an
// answer of text size `text` over the displayed image rectangle.
RECT AnswerTipRect(const RECT& region, SIZE text, const RECT& displayed);

// ---- the control ----------------------------------------------------------------

class CImageDisplayUI : public CLabelUI {
 public:
  static constexpr const char* kClickNotification = "imagedisplayclick";
  static constexpr const char* kAnswerPrefix = "答案：";
  static constexpr int kAnswerFont = 5;
  static constexpr int kMarkSize = 30;
  static constexpr DWORD kRegionOutline = 0xFFFF0000;
  // Marking modes.
  static constexpr int kModeCrossWrong = 0;  // items start right with full score
  static constexpr int kModeTickRight = 1;   // items start wrong with score 0

  CImageDisplayUI() = default;
  CImageDisplayUI(const CImageDisplayUI&) = delete;
  CImageDisplayUI& operator=(const CImageDisplayUI&) = delete;

  std::string GetClass() const override { return "CImageDisplayUI"; }
  void* GetInterface(const std::string& name) override;
  UINT GetControlFlags() const override { return UIFLAG_SETCURSOR; }
  // Whatever its container gives it, not a line of text.
  SIZE EstimateSize(SIZE available) override { return CControlUI::EstimateSize(available); }

  // The answer card; a file that cannot be read leaves no image.
  void SetImage(const std::string& path);
  void ClearImage();
  bool HasImage() const { return m_image != nullptr; }
  // Tick, cross and the answer box's background.
  void SetMarkImages(const std::string& tickPath, const std::string& crossPath, const std::string& answerBkPath);

  // The card's area and its answer regions, in image pixels.
  void SetRegions(const RECT& imageRect, const std::vector<RECT>& sources);
  // Scales and centres again for the control's present rectangle.
  void UpdateLayout();

  // 1 when the mode is (now) the requested one, 0 when the teacher kept
  // the old one rather than lose marks.
  int SetCorrectMode(int mode);
  int GetCorrectMode() const { return m_nMarkMode; }

  // What the page sets directly.
  void SetAnswerTip(CRichEditUI* tip) { m_pAnswerTip = tip; }
  CRichEditUI* GetAnswerTip() const { return m_pAnswerTip; }
  void SetItems(std::vector<RationalClozeItem>* items) { m_pItems = items; }
  std::vector<RationalClozeItem>* GetItems() const { return m_pItems; }
  void SetClickEnabled(bool enabled) { m_bClickEnabled = enabled; }
  bool IsClickEnabled() const { return m_bClickEnabled; }
  void SetShowAnswers(bool show);
  bool IsShowAnswers() const { return m_bShowAnswers; }

  // The regions' red outline, which belongs to the marking page's first-use
  // hint: the page turns it off with the hint. On until then.
  void SetOutlineRegions(bool outline);
  bool IsOutlineRegions() const { return m_bOutlineRegions; }

  float GetZoom() const { return m_fZoom; }
  const std::vector<RECT>& GetDisplayRegions() const { return m_displayRegions; }
  RECT GetDisplayedRect() const { return m_rcDisplayed; }
  // Region under a point of the control (window coordinates); -1 for none.
  int HitTest(POINT pt) const;

  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(cairo_t* hDC) override;

 private:
  void Relayout();
  void ShowAnswerTip(int region);
  void HideAnswerTip();
  void ToggleMark(int region);
  std::string AnswerText(size_t index) const;
  SIZE MeasureAnswer(const std::string& text) const;

  toolkit::ImagePtr m_image;
  toolkit::ImagePtr m_tickImage;
  toolkit::ImagePtr m_crossImage;
  toolkit::ImagePtr m_answerBkImage;
  RECT m_rcImage;
  std::vector<RECT> m_sourceRegions;
  std::vector<RECT> m_displayRegions;
  RECT m_rcDisplayed;
  float m_fZoom = 0;
  CRichEditUI* m_pAnswerTip = nullptr;
  std::vector<RationalClozeItem>* m_pItems = nullptr;
  bool m_bClickEnabled = true;
  bool m_bShowAnswers = false;
  bool m_bOutlineRegions = true;
  int m_nMarkMode = kModeTickRight;
  int m_nCursor = IDC_ARROW;
};
