/*
 * Builds the annotation panel: a board area holding the DrawBoardCtrl between two flexible
 * spacers, then a tool row of six tool options and a style box with pen-width and colour options.
 * Every option's events go to OnToolEvent, which acts only on button-down. A width or colour
 * button passes its tag straight to the board, and a tool button goes through SelectTool.
 * SelectTool sets the board's tool and resets the pen style to suit that tool. DoInit sets the
 * starting state (pen, red, first width), and AdjustBoardSize decides whether the board area
 * scrolls sideways.
 */
#include "ui/draw_handle_ctrl.h"

#include <algorithm>

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/scroll_bar.h"
#include "ui/z_layout_helpers.h"

namespace {

struct ToolSpec {
  const char* name;
  const char* tip;
  const char* file;
};

// One entry per tool button, in button order. The array index is the tool number that SelectTool
// receives and uses to pick the indicator image, so this order must match kClear, kEraser,
// kMovePicture, kPen, kText and kArrow. The second field is the button's tooltip.
constexpr ToolSpec kTools[DrawHandleCtrl::kToolCount] = {
    {"ui_btn_clear", "清除", "cearall.png"},       {"ui_btn_eraser", "橡皮擦", "Eraser.png"},
    {"ui_btn_movepic", "移动", "movepic.png"},     {"ui_btn_pen", "画笔工具", "pen.png"},
    {"ui_btn_text", "文字工具", "texttool.png"},   {"ui_btn_arrowhead", "箭头工具", "arrowtool.png"},
};

struct WidthSpec {
  int width;
  const char* file;
};

// The first entry is the width that DoInit and SelectRedPen select. Each width is stored as its
// button's tag and becomes the board's pen width on click.
constexpr WidthSpec kWidths[DrawHandleCtrl::kWidthCount] = {
    {2, "penwidth1.png"}, {4, "penwidth2.png"}, {6, "penwidth3.png"}};

struct ColorSpec {
  DWORD color;
  const char* normal;
  const char* highlight;
};

// Colours are 0xAARRGGBB. Each is stored as its button's tag, and OnToolEvent splits it into
// bytes. The constructor lays the buttons out in two rows of four, indices 0 to 3 and then 4 to 7.
constexpr ColorSpec kColors[DrawHandleCtrl::kColorCount] = {
    {0xfff8d960, "color_03_normal.png", "color_03_highlight.png"},
    {0xff111111, "color_09_normal.png", "color_09_highlight.png"},
    {0xffed2329, "color_11_normal.png", "color_11_highlight.png"},
    {0xffd79323, "color_12_normal.png", "color_12_highlight.png"},
    {0xff00a451, "color_13_normal.png", "color_13_highlight.png"},
    {0xff191bff, "color_14_normal.png", "color_14_highlight.png"},
    {0xffec008b, "color_15_normal.png", "color_15_highlight.png"},
    {0xff653090, "color_16_normal.png", "color_16_highlight.png"},
};

// The index in kColors of 0xffed2329, which is also the board's text-box colour.
constexpr int kRedColorButton = 2;
constexpr DWORD kSeparatorColor = 0xffcbcfd5;
constexpr DWORD kIndicatorBorder = 0xff808080;
// The eraser's width is not a user choice: SelectTool disables the width buttons for the eraser.
constexpr int kEraserWidth = 20;

// Returns the control so the call can be used inline in Add or in an assignment.
CControlUI* Sized(CControlUI* control, int width, int height) {
  control->SetFixedWidth(width);
  control->SetFixedHeight(height);
  return control;
}

}  // namespace

// ---- the board area -------------------------------------------------------------

void DrawBoardAreaUI::SetContentWidth(int width) {
  m_nContentWidth = width;
  NeedUpdate();
}

// Lays the children out vertically, then widens each visible, non-floating child to at least
// m_nContentWidth and shifts it left by the horizontal scroll position. For example, with a
// content width of 800, a 600-wide child and a scroll of 100, the child becomes 800 wide and
// starts 100 pixels further left. A content width of 0 leaves children as wide as the layout made
// them.
toolkit::LayoutResult DrawBoardAreaUI::Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) {
  toolkit::LayoutResult result = toolkit::LayoutLinear(toolkit::Axis::Vertical, area, m_rcItem, m_iChildPadding, items);
  const int shift = GetScrollPos().cx;
  for (size_t i = 0; i < result.rects.size(); ++i) {
    RECT& rc = result.rects[i];
    if (!items[i].visible || items[i].floating) continue;
    rc.right = rc.left + std::max(rc.Width(), m_nContentWidth);
    rc = OffsetRect(rc, -shift, 0);
  }
  // Sideways the content is as wide as the board.
  result.contentLength = std::max(area.Width(), m_nContentWidth);
  return result;
}

// ---- the tool bar ---------------------------------------------------------------

std::string DrawHandleCtrl::Image(const std::string& file, const char* source) const {
  // Builds an image attribute whose source rectangle picks one cell out of a sprite strip.
  return "file='" + m_sSkinFolder + file + "' source='" + source + "'";
}

// AdjustBoardSize finds the two row spacers by their names "ui_stretch_pcon1" and
// "ui_stretch_pcon2", so those names must stay in step. The board's parent row is also the control
// whose height AdjustBoardSize sets.
DrawHandleCtrl::DrawHandleCtrl() {
  m_sSkinFolder = CPaintManagerUI::GetResourcePath() + "DrawBoardCtrl/";

  auto* root = new ZVerticalBox;
  root->SetBkImage("file='" + m_sSkinFolder + "handleBkImage.png' corner='5,5,5,5'");
  Add(root);

  // The board area.
  m_pBoardArea = new DrawBoardAreaUI;
  m_pBoardArea->SetName("ui_ctrl_scrollbar_pvbox1");
  m_pBoardArea->SetBkImage("file='" + m_sSkinFolder + "boardbkimage.png' corner='5,5,5,5'");
  m_pBoardArea->EnableScrollBar(false, true);
  root->Add(m_pBoardArea);
  AddFlexibleSpace(m_pBoardArea);
  auto* row = new ZHorizontalBox;
  row->SetName("ui_ctrl_drawhandlectrl_hbox");
  m_pBoardArea->Add(row);
  AddFlexibleSpace(row)->SetName("ui_stretch_pcon1");
  m_pBoard = new DrawBoardCtrl;
  row->Add(m_pBoard);
  AddFlexibleSpace(row)->SetName("ui_stretch_pcon2");
  AddFlexibleSpace(m_pBoardArea);

  // The tool row.
  auto* tools = new ZHorizontalBox;
  tools->SetFixedHeight(56);
  root->Add(tools);
  AddFlexibleSpace(tools);
  for (int i = 0; i < kToolCount; ++i) {
    auto* button = new COptionUI;
    button->SetGroup("btnHandle");
    button->SetName(kTools[i].name);
    button->SetToolTip(kTools[i].tip);
    Sized(button, 36, 36);
    button->SetPadding({0, 10, 0, 0});
    // Each tool image is a vertical strip of 36-pixel cells: normal, hot, then pushed. The
    // selected state reuses the pushed cell.
    button->SetNormalImage(Image(kTools[i].file, "0,0,36,36"));
    button->SetHotImage(Image(kTools[i].file, "0,36,36,72"));
    button->SetPushedImage(Image(kTools[i].file, "0,72,36,108"));
    button->SetSelectedImage(Image(kTools[i].file, "0,72,36,108"));
    button->OnEvent += MakeDelegate(this, &DrawHandleCtrl::OnToolEvent);
    m_tools[i] = button;
    tools->Add(button);
    AddFixedWidthSpace(tools, 15);
    // A vertical line after the move-picture button separates the clear, eraser and move buttons
    // from the drawing tools.
    if (i == kMovePicture) {
      AddVLine(tools, kSeparatorColor, 10, 10);
      AddFixedWidthSpace(tools, 15);
    }
  }

  // The style box: tool indicator, widths, colour indicator, colours.
  auto* style = new ZHorizontalBox;
  style->SetBkColor(0xFFFFFFFF);
  Sized(style, 266, 40);
  style->SetPadding({0, 7, 0, 0});
  tools->Add(style);
  AddFlexibleSpace(tools);

  AddFixedWidthSpace(style, 5);
  m_pToolIndicator = Sized(new CControlUI, 36, 36);
  m_pToolIndicator->SetPadding({0, 2, 0, 0});
  style->Add(m_pToolIndicator);
  AddFixedWidthSpace(style, 10);

  auto* widthColumn = new ZVerticalBox;
  widthColumn->SetFixedWidth(102);
  style->Add(widthColumn);
  AddFlexibleSpace(widthColumn);
  auto* widthRow = new ZHorizontalBox;
  widthRow->SetFixedHeight(26);
  widthColumn->Add(widthRow);
  AddFlexibleSpace(widthColumn);
  for (int i = 0; i < kWidthCount; ++i) {
    if (i > 0) AddFixedWidthSpace(widthRow, 10);
    auto* button = new COptionUI;
    button->SetGroup("penwidth");
    button->SetName("ui_btn_nwidth");
    button->SetTag(kWidths[i].width);
    Sized(button, 26, 26);
    button->SetNormalImage(Image(kWidths[i].file, "0,0,26,26"));
    button->SetHotImage(Image(kWidths[i].file, "0,26,26,52"));
    button->SetPushedImage(Image(kWidths[i].file, "0,52,36,78"));
    button->SetSelectedImage(Image(kWidths[i].file, "0,52,36,78"));
    button->OnEvent += MakeDelegate(this, &DrawHandleCtrl::OnToolEvent);
    m_widths[i] = button;
    widthRow->Add(button);
  }
  AddFixedWidthSpace(style, 10);

  m_pColorIndicator = Sized(new CControlUI, 30, 30);
  m_pColorIndicator->SetPadding({0, 5, 0, 0});
  m_pColorIndicator->SetBorderSize(1);
  m_pColorIndicator->SetBorderColor(kIndicatorBorder);
  style->Add(m_pColorIndicator);
  AddFixedWidthSpace(style, 2);

  auto* colorColumn = new ZVerticalBox;
  colorColumn->SetFixedWidth(90);
  style->Add(colorColumn);
  AddFlexibleSpace(colorColumn);
  for (int rowIndex = 0; rowIndex < 2; ++rowIndex) {
    if (rowIndex > 0) AddFixedHeightSpace(colorColumn, 2);
    auto* colorRow = new ZHorizontalBox;
    colorRow->SetFixedHeight(14);
    colorColumn->Add(colorRow);
    // Row 0 takes colours 0 to 3 and row 1 takes colours 4 to 7.
    for (int i = rowIndex * 4; i < rowIndex * 4 + 4; ++i) {
      auto* button = new COptionUI;
      button->SetGroup("color");
      button->SetName("ui_btn_color");
      button->SetTag(kColors[i].color);
      Sized(button, 14, 14);
      button->SetBkImage("file='" + m_sSkinFolder + kColors[i].normal + "'");
      button->SetSelectedImage("file='" + m_sSkinFolder + kColors[i].highlight + "'");
      button->OnEvent += MakeDelegate(this, &DrawHandleCtrl::OnToolEvent);
      m_colors[i] = button;
      colorRow->Add(button);
      AddFixedWidthSpace(colorRow, 2);
    }
  }
  AddFlexibleSpace(colorColumn);
}

void* DrawHandleCtrl::GetInterface(const std::string& name) {
  return name == "DrawHandle" ? this : CContainerUI::GetInterface(name);
}

// The board's colour 237, 35, 41 is 0xed2329, the same colour as kColors[kRedColorButton], so the
// indicator, the selected button and the board agree at start.
void DrawHandleCtrl::DoInit() {
  m_pColorIndicator->SetBkColor(kRed);
  m_pBoard->SetColor(237, 35, 41);
  m_pBoard->SetTool(BoardTool::Pen);
  m_widths[0]->Selected(true);
  m_colors[kRedColorButton]->Selected(true);
  m_pToolIndicator->SetBkImage(Image("pen.png", kIndicatorSource));
}

// Invalidate repaints the panel after the board has dropped its old strokes and loaded the new
// images.
void DrawHandleCtrl::SetBoardImage(const std::string& picturePath, const std::string& strokePath) {
  m_sPicturePath = picturePath;
  m_pBoard->SetBackground(picturePath, strokePath);
  Invalidate();
}

bool DrawHandleCtrl::SaveDrawing(const std::string& path) { return m_pBoard->SaveToPng(path); }

// The board is never wider than kMaxBoardWidth. When availableWidth is below kMaxBoardWidth, the
// centring spacers are hidden and the content is made kMaxBoardWidth wide. The scroll bar is then
// shown with a range of kMaxBoardWidth minus availableWidth. Otherwise the range is 0 and the bar
// is hidden. In both cases the scroll position goes back to 0.
void DrawHandleCtrl::AdjustBoardSize(int availableWidth, int boardWidth, int rowHeight) {
  CScrollBarUI* bar = m_pBoardArea->GetHorizontalScrollBar();
  const int width = std::min(boardWidth, kMaxBoardWidth);
  if (bar) {
    bar->SetFixedHeight(22);
    bar->SetBkNormalImage("file='" + m_sSkinFolder + "boardscbkimage.png' corner='5,1,5,1'");
    bar->SetThumbNormalImage("file='" + m_sSkinFolder + "boardforiamge.png' corner='5,1,5,1'");
    bar->SetShowButton1(false);
    bar->SetShowButton2(false);
  }
  const bool wide = availableWidth >= kMaxBoardWidth;
  for (const char* spacer : {"ui_stretch_pcon1", "ui_stretch_pcon2"}) {
    // The spacers can only be found once a paint manager is attached; before that their visibility
    // is left unchanged.
    if (CControlUI* control = m_pManager ? m_pManager->FindSubControlByName(this, spacer) : nullptr)
      control->SetVisible(wide);
  }
  // Narrower than the widest board: the board scrolls sideways under a bar.
  m_pBoardArea->SetContentWidth(wide ? 0 : kMaxBoardWidth);
  if (bar) bar->SetVisible(!wide);
  m_pBoardArea->SetScrollRange({wide ? 0 : kMaxBoardWidth - availableWidth, 0});
  m_pBoardArea->SetScrollPos({0, 0});
  if (CControlUI* row = m_pBoard->GetParent()) row->SetFixedHeight(rowHeight);
  m_pBoard->SetFixedWidth(width);
  NeedUpdate();
}

void DrawHandleCtrl::EnableStyleButtons(bool widths, bool colors) {
  for (COptionUI* button : m_widths) button->SetEnabled(widths);
  for (COptionUI* button : m_colors) button->SetEnabled(colors);
}

void DrawHandleCtrl::SelectRedPen() {
  m_widths[0]->Selected(true);
  m_colors[kRedColorButton]->Selected(true);
  m_pColorIndicator->SetBkColor(kRed);
}

// Each tool resets the pen style that fits it. Clear turns every tool off before wiping the
// strokes, so no tool stays active afterwards. Any number outside the known tools returns before
// the indicator update, which keeps the kTools index within range.
void DrawHandleCtrl::SelectTool(int tool) {
  switch (tool) {
    case kClear:
      EnableStyleButtons(false, false);
      m_pBoard->SetTool(BoardTool::None);
      m_pBoard->ClearStrokes();
      break;
    case kEraser:
      EnableStyleButtons(false, false);
      m_pBoard->SetTool(BoardTool::Eraser);
      // White, because the stroke layer treats pure white as "nothing", so painting it removes
      // strokes.
      m_pBoard->SetColor(255, 255, 255);
      m_pBoard->SetPenWidth(kEraserWidth);
      break;
    case kMovePicture:
      EnableStyleButtons(false, false);
      m_pBoard->SetTool(BoardTool::MovePicture);
      break;
    case kPen:
      EnableStyleButtons(true, true);
      m_pBoard->SetTool(BoardTool::Pen);
      SelectRedPen();
      // The board gets 255, 0, 0 while SelectRedPen marks the 0xffed2329 button and indicator.
      m_pBoard->SetColor(255, 0, 0);
      m_pBoard->SetPenWidth(2);
      break;
    case kText:
      // Text keeps the colour buttons enabled but disables the width buttons, since typed text
      // does not use the pen width.
      EnableStyleButtons(false, true);
      m_pBoard->SetTool(BoardTool::Text);
      m_pBoard->SetColor(255, 0, 0);
      m_colors[kRedColorButton]->Selected(true);
      m_pColorIndicator->SetBkColor(kRed);
      break;
    case kArrow:
      EnableStyleButtons(true, true);
      m_pBoard->SetTool(BoardTool::Arrow);
      m_pBoard->SetColor(255, 0, 0);
      m_pBoard->SetPenWidth(2);
      SelectRedPen();
      break;
    default:
      return;
  }
  m_pToolIndicator->SetBkImage(Image(kTools[tool].file, kIndicatorSource));
}

// Always returns true. Events other than button-down, and clicks on disabled width or colour
// buttons, change nothing. A colour tag such as 0xff00a451 is split into red 0, green 164 and blue
// 81 by shifting and truncating to a byte.
bool DrawHandleCtrl::OnToolEvent(void* param) {
  auto* event = static_cast<TEventUI*>(param);
  if (!event || event->Type != UIEVENT_BUTTONDOWN) return true;
  CControlUI* sender = event->pSender;
  for (COptionUI* button : m_widths) {
    if (button == sender && button->IsEnabled()) m_pBoard->SetPenWidth(static_cast<int>(button->GetTag()));
  }
  for (COptionUI* button : m_colors) {
    if (button != sender || !button->IsEnabled()) continue;
    const DWORD color = static_cast<DWORD>(button->GetTag());
    m_pColorIndicator->SetBkColor(color);
    m_pBoard->SetColor(static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                       static_cast<std::uint8_t>(color));
  }
  // Tool buttons are matched by index, and that index is the tool number given to SelectTool.
  for (int tool = 0; tool < kToolCount; ++tool) {
    if (m_tools[tool] == sender) SelectTool(tool);
  }
  return true;
}
