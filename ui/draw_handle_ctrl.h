// DrawHandleCtrl: the drawing board of the written-expression card with its
// tool bar: six tools (clear, eraser, move picture, pen, text, arrow), three
// pen widths, eight colours, an indicator of the tool and of the colour,
// and a horizontal scroll bar when the page is narrower than the board's
// widest (800 pixels). The marking page sets the answer picture and the
// saved drawing (SetBoardImage), sizes the board for its area
// (AdjustBoardSize) and saves the teacher's strokes (SaveDrawing).
//
// The tool bar's images are the skin's "DrawBoardCtrl/" pictures.
#pragma once

#include <array>
#include <string>

#include "platform/toolkit/button.h"
#include "platform/toolkit/layouts.h"
#include "ui/draw_board_ctrl.h"

// The board area: a vertical box that scrolls sideways, for a board wider
// than the page. Its children are as wide as the content width at least.
class DrawBoardAreaUI : public CVerticalLayoutUI {
 public:
  std::string GetClass() const override { return "DrawBoardAreaUI"; }
  void SetContentWidth(int width);
  int GetContentWidth() const { return m_nContentWidth; }

 protected:
  toolkit::LayoutResult Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) override;
  toolkit::Axis FlowAxis() const override { return toolkit::Axis::Horizontal; }

 private:
  int m_nContentWidth = 0;
};

class DrawHandleCtrl : public CContainerUI {
 public:
  static constexpr int kMaxBoardWidth = 800;
  static constexpr DWORD kRed = 0xffed2329;
  static constexpr const char* kIndicatorSource = "0,72,36,108";

  // Indexes of the tool buttons, in their order on the bar.
  enum ToolButton { kClear, kEraser, kMovePicture, kPen, kText, kArrow, kToolCount };
  static constexpr int kWidthCount = 3;
  static constexpr int kColorCount = 8;

  DrawHandleCtrl();
  DrawHandleCtrl(const DrawHandleCtrl&) = delete;
  DrawHandleCtrl& operator=(const DrawHandleCtrl&) = delete;

  std::string GetClass() const override { return "DrawHandleCtrl"; }
  void* GetInterface(const std::string& name) override;
  void DoInit() override;

  // Drops the strokes drawn so far and shows the picture with the drawing
  // saved before.
  void SetBoardImage(const std::string& picturePath, const std::string& strokePath);
  // True when the PNG was written; a failure leaves the file as it was.
  bool SaveDrawing(const std::string& path);
  // Sizes the board (width at most 800) and its row for an area of
  // availableWidth, with a scroll bar when that is less than 800.
  void AdjustBoardSize(int availableWidth, int boardWidth, int rowHeight);

  DrawBoardCtrl* GetBoard() const { return m_pBoard; }
  COptionUI* GetToolButton(int index) const { return m_tools.at(index); }
  COptionUI* GetWidthButton(int index) const { return m_widths.at(index); }
  COptionUI* GetColorButton(int index) const { return m_colors.at(index); }
  CControlUI* GetColorIndicator() const { return m_pColorIndicator; }
  CControlUI* GetToolIndicator() const { return m_pToolIndicator; }
  DrawBoardAreaUI* GetBoardArea() const { return m_pBoardArea; }

 private:
  bool OnToolEvent(void* param);
  void SelectTool(int tool);
  void EnableStyleButtons(bool widths, bool colors);
  void SelectRedPen();
  std::string Image(const std::string& file, const char* source) const;

  std::string m_sSkinFolder;
  std::string m_sPicturePath;
  DrawBoardCtrl* m_pBoard = nullptr;
  DrawBoardAreaUI* m_pBoardArea = nullptr;
  std::array<COptionUI*, kToolCount> m_tools{};
  std::array<COptionUI*, kWidthCount> m_widths{};
  std::array<COptionUI*, kColorCount> m_colors{};
  CControlUI* m_pColorIndicator = nullptr;
  CControlUI* m_pToolIndicator = nullptr;
};
