// DrawBoardCtrl: the surface on which a teacher writes comments over a
// student's handwritten answer: free-hand pen, eraser, straight arrows,
// typed text, and moving a tall picture up and down. The answer picture is
// the board's background image; everything drawn goes into a stroke layer
// of the board's size in which pure white means "nothing". The layer is
// laid over the picture with white see-through and saved as a PNG in which
// white becomes fully transparent, so the comment can be laid over the
// picture again later (SetBackground with the saved file).
//
// The tool bar around it is DrawHandleCtrl (draw_handle_ctrl.h), which
// chooses the tool, the colour and the pen width. UI thread only.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/toolkit/container.h"
#include "platform/toolkit/rich_edit.h"

// The program's own cursors (resource ids as the windows ask for them).
inline constexpr int kBoardCursorHand = 198;
inline constexpr int kBoardCursorPen = 200;
inline constexpr int kBoardCursorEraser = 201;
inline constexpr int kBoardCursorGrab = 202;
inline constexpr int kBoardCursorArrow = 203;

enum class BoardTool { None, Pen, Eraser, MovePicture, Text, Arrow };

// Keeps a point (x, y) of a pen or arrow within 6 pixels of the visible
// board's border, for a board of width x height whose picture is moved by
// (offsetX, offsetY).
struct BoardPoint {
  float x = 0;
  float y = 0;
};
BoardPoint ClampBoardPoint(BoardPoint point, int width, int height, int offsetX, int offsetY);

// How far the picture may move: offsetY within [-(pictureHeight -
// areaHeight), 0], 0 for a picture not taller than the area.
int ClampPictureOffset(int offsetY, int pictureHeight, int areaHeight);

class DrawBoardCtrl : public CContainerUI, public INotifyUI {
 public:
  static constexpr const char* kTextBoxName = "UI_RICHEDIT_edittext";
  static constexpr DWORD kTextBoxColor = 0xffed2329;
  static constexpr int kTextFontSize = 15;
  static constexpr int kEdgeMargin = 6;
  static constexpr int kTextBoxMaxChars = 300;

  DrawBoardCtrl();
  ~DrawBoardCtrl() override;
  DrawBoardCtrl(const DrawBoardCtrl&) = delete;
  DrawBoardCtrl& operator=(const DrawBoardCtrl&) = delete;

  std::string GetClass() const override { return "DrawBoardCtrl"; }
  void* GetInterface(const std::string& name) override;
  UINT GetControlFlags() const override { return UIFLAG_SETCURSOR; }
  void DoInit() override;

  // The answer picture and the drawing saved before (may be empty or
  // missing); the strokes drawn so far are dropped.
  void SetBackground(const std::string& picturePath, const std::string& strokePath);
  // Also the text box's text and border colour.
  void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void SetPenWidth(int width) { m_nPenWidth = width; }
  int GetPenWidth() const { return m_nPenWidth; }
  DWORD GetColor() const;  // 0xFFRRGGBB
  // Switches the tools (the text box is closed and emptied); None leaves
  // every tool off.
  void SetTool(BoardTool tool);
  BoardTool GetTool() const;
  // Fills the stroke layer white: every stroke is gone.
  void ClearStrokes();

  // Writes the strokes as a PNG of the board's size (white transparent)
  // through a temporary file in the same folder; false, with the file left
  // as it was, when it could not be written or nothing was ever painted.
  bool SaveToPng(const std::string& path);

  // The steps the mouse drives, public for the tool bar and tests.
  void DrawFreehandSegment(POINT boardPoint);
  void DrawArrow(bool commit);
  void OpenTextBox();
  void FitTextBox();
  void CommitText();
  void PanPicture();

  CRichEditUI* GetTextBox() const { return m_pTextBox; }
  bool IsTextEditing() const { return m_bTextEditing; }
  bool IsTextBoxWaiting() const { return m_bTextBoxWaiting; }
  POINT GetPictureOffset() const { return {m_nOffsetX, m_nOffsetY}; }
  int GetCursorId() const { return m_nCursor; }  // the last cursor asked for
  // The stroke layer (RGB, white = nothing); null before the first paint.
  cairo_surface_t* GetStrokeLayer() const { return m_strokeLayer.get(); }

  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(cairo_t* hDC) override;
  void Notify(TNotifyUI& msg) override;

 private:
  struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
  };
  using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

  // Creates the layers for the board's present size when there are none.
  bool EnsureLayers();
  BoardPoint ToDrawing(POINT pt) const;
  BoardPoint Clamp(BoardPoint point) const;
  void SetBoardCursor(int cursorId);
  void ShowToolCursor();
  void SetTextBoxColor(DWORD color);
  void InvalidateStroke(BoardPoint from, BoardPoint to, double extra);
  void PaintLayer(cairo_t* hDC, cairo_surface_t* layer) const;
  CControlUI* PanArea() const;

  std::string m_sSkinFolder;
  std::string m_sPicturePath;
  std::string m_sStrokePath;
  Surface m_strokeLayer;
  Surface m_previewLayer;
  CRichEditUI* m_pTextBox = nullptr;
  int m_nTextFont = -1;
  BoardPoint m_start;
  BoardPoint m_current;
  std::uint8_t m_red = 0;
  std::uint8_t m_green = 0;
  std::uint8_t m_blue = 0;
  int m_nPenWidth = 2;
  bool m_bTextTool = false;
  bool m_bPenTool = false;
  bool m_bMoveTool = false;
  bool m_bArrowTool = false;
  bool m_bEraser = false;
  bool m_bFixedOrigin = false;
  bool m_bMouseDown = false;
  bool m_bArrowDragged = false;
  bool m_bPreviewShown = false;
  bool m_bTextEditing = false;
  bool m_bTextBoxWaiting = true;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  int m_nCursor = IDC_ARROW;
  bool m_bNotifier = false;
};
