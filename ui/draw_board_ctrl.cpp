/*
 * A drawing board control. Its background picture is the control's background image, and above it
 * lie two white-filled RGB layers of the board's size: the stroke layer holds committed pen,
 * eraser, arrow and text marks, and the preview layer holds the arrow being dragged. DoEvent
 * drives the tool chosen by SetTool: button-down records the start point, mouse moves draw
 * freehand segments, pan the picture vertically or redraw the arrow preview, and button-up commits
 * a dragged arrow. Text-tool clicks alternate between opening a floating rich-edit box and drawing
 * its text into the stroke layer, and Notify resizes the box as text is typed. Painting turns
 * white transparent so the picture shows through, and SaveToPng writes the stroke layer the same
 * way.
 */
#include "ui/draw_board_ctrl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"
#include "platform/win/shell_folders.h"

namespace {

constexpr DWORD kBoardBorderColor = 0xffaaaaaa;
constexpr int kTextBoxStart = 30;       // a new text box's side
constexpr int kTextBoxEdge = 10;        // the text box keeps this far from the board's edges
constexpr int kTextMeasureWidth = 250;  // the widest a text box grows before it wraps
constexpr double kArrowHeadWidth = 8;   // in pen widths, across the line
constexpr double kArrowHeadLength = 5;  // in pen widths, along the line
// Only the RGB bits; KeyWhite masks away the top byte before comparing, since RGB24 layers leave
// it unused.
constexpr std::uint32_t kBoardWhite = 0xFFFFFF;

// The stroke layer's pixels as premultiplied ARGB with white see-through,
// for the part `area` (layer coordinates) of it.
cairo_surface_t* KeyWhite(cairo_surface_t* layer, const RECT& area) {
  // Flushed so any pending drawing is in the pixel data read directly below.
  cairo_surface_flush(layer);
  cairo_surface_t* keyed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.Width(), area.Height());
  // On failure the error surface is returned as is; each caller checks its status and destroys it.
  if (cairo_surface_status(keyed) != CAIRO_STATUS_SUCCESS) return keyed;
  const unsigned char* from = cairo_image_surface_get_data(layer);
  const int fromStride = cairo_image_surface_get_stride(layer);
  unsigned char* to = cairo_image_surface_get_data(keyed);
  const int toStride = cairo_image_surface_get_stride(keyed);
  for (int y = 0; y < area.Height(); ++y) {
    // Rows start at area.top and columns at area.left, so area must lie inside the layer.
    const auto* src = reinterpret_cast<const std::uint32_t*>(from + (area.top + y) * fromStride) + area.left;
    auto* dst = reinterpret_cast<std::uint32_t*>(to + y * toStride);
    for (int x = 0; x < area.Width(); ++x) {
      const std::uint32_t rgb = src[x] & kBoardWhite;
      // Pure white becomes fully transparent and any other colour fully opaque, so antialiased
      // pixels blended toward white stay opaque and near-white; opaque pixels need no
      // premultiplying.
      dst[x] = rgb == kBoardWhite ? 0u : 0xFF000000u | rgb;
    }
  }
  // Marked dirty because its pixels were written directly.
  cairo_surface_mark_dirty(keyed);
  return keyed;
}

void FillWhite(cairo_surface_t* layer) {
  cairo_t* cr = cairo_create(layer);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
}

// Writes until every byte is out, retrying when a signal interrupts the write; a zero-byte or
// failed write reports a write error to cairo.
cairo_status_t WriteToFd(void* closure, const unsigned char* data, unsigned int length) {
  const int fd = *static_cast<int*>(closure);
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return CAIRO_STATUS_WRITE_ERROR;
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Writes the picture to a temporary file beside path and renames it into
// place, so a failed write leaves the old file whole.
bool WritePngAtomically(cairo_surface_t* picture, const std::string& path) {
  // mkstemp needs a writable, NUL-terminated template ending in XXXXXX, so the path plus
  // ".tmpXXXXXX" is copied into a buffer that it rewrites with the unique name.
  std::vector<char> temp(path.begin(), path.end());
  const std::string suffix = ".tmpXXXXXX";
  temp.insert(temp.end(), suffix.begin(), suffix.end());
  temp.push_back('\0');
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = cairo_surface_write_to_png_stream(picture, WriteToFd, &fd) == CAIRO_STATUS_SUCCESS;
  // Each step runs even after an earlier one failed, so the descriptor is always closed; the "&&
  // ok" keeps any earlier failure.
  ok = win::SetModeOfNewFile(fd, 0644) && ok;
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  // The rename comes only after the sync and close succeed, so the target is replaced only by a
  // complete file.
  if (ok) ok = std::rename(temp.data(), path.c_str()) == 0;
  // On any failure the temporary file is removed and the old file stays as it was.
  if (!ok) ::unlink(temp.data());
  return ok;
}

}  // namespace

BoardPoint ClampBoardPoint(BoardPoint point, int width, int height, int offsetX, int offsetY) {
  // Only the size of an offset counts: with height 400 and offsetY -100, y is kept between 100 +
  // margin and 500 - margin.
  const float ox = static_cast<float>(std::abs(offsetX));
  const float oy = static_cast<float>(std::abs(offsetY));
  const float margin = DrawBoardCtrl::kEdgeMargin;
  // A board narrower than two margins keeps its points at the first one.
  point.x = std::max(ox + margin, std::min(point.x, width + ox - margin));
  point.y = std::max(oy + margin, std::min(point.y, height + oy - margin));
  return point;
}

int ClampPictureOffset(int offsetY, int pictureHeight, int areaHeight) {
  // A picture no taller than the area cannot move; otherwise the offset ranges from minus the
  // overhang to 0, so a 900-high picture in a 600-high area gives -300 to 0.
  if (pictureHeight <= areaHeight) return 0;
  return std::clamp(offsetY, -(pictureHeight - areaHeight), 0);
}

DrawBoardCtrl::DrawBoardCtrl() { m_sSkinFolder = CPaintManagerUI::GetResourcePath() + "DrawBoardCtrl/"; }

DrawBoardCtrl::~DrawBoardCtrl() {
  // Removed only if DoInit added it, so a board that was never initialised leaves the notifier
  // list alone.
  if (m_pManager && m_bNotifier) m_pManager->RemoveNotifier(this);
}

void* DrawBoardCtrl::GetInterface(const std::string& name) {
  return name == "DrawBoard" ? this : CContainerUI::GetInterface(name);
}

void DrawBoardCtrl::DoInit() {
  // Runs once: a later call finds the text box made and returns.
  if (!m_pManager || m_pTextBox) return;
  m_pManager->AddNotifier(this);
  m_bNotifier = true;
  SetBkColor(0xFFFFFFFF);
  SetBorderSize(1);
  SetBorderColor(kBoardBorderColor);
  // The same font index serves the text box and CommitText, so committed text matches what was
  // typed.
  m_nTextFont = m_pManager->AddFont("微软雅黑", kTextFontSize, false, false, false);

  m_pTextBox = new CRichEditUI;
  m_pTextBox->SetName(kTextBoxName);
  // The tag ties the box to this board, so Notify ignores text changes from same-named boxes on
  // other boards.
  m_pTextBox->SetTag(reinterpret_cast<UINT_PTR>(this));
  m_pTextBox->SetFloat(true);
  m_pTextBox->SetVisible(false);
  m_pTextBox->SetInset({2, 2, 2, 2});
  m_pTextBox->SetBorderSize(1);
  m_pTextBox->SetBorderColor(kTextBoxColor);
  m_pTextBox->SetLimitText(kTextBoxMaxChars);
  m_pTextBox->SetTextColor(kTextBoxColor);
  m_pTextBox->SetFont(m_nTextFont);
  m_pTextBox->SetFixedWidth(kTextBoxStart);
  m_pTextBox->SetFixedHeight(kTextBoxStart);
  Add(m_pTextBox);
}

void DrawBoardCtrl::SetBackground(const std::string& picturePath, const std::string& strokePath) {
  // A new background resets the pan and drops both layers; EnsureLayers rebuilds them, loading
  // strokePath, on the next paint or click.
  m_nOffsetX = 0;
  m_nOffsetY = 0;
  m_strokeLayer.reset();
  m_previewLayer.reset();
  m_sPicturePath = picturePath;
  m_sStrokePath = strokePath;
  SetBkImage(picturePath.empty() ? std::string() : "file='" + picturePath + "'");
  Invalidate();
}

void DrawBoardCtrl::SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  m_red = red;
  m_green = green;
  m_blue = blue;
  // The text box shows its text and border in the pen colour, which is also what CommitText draws
  // with.
  SetTextBoxColor(GetColor());
}

DWORD DrawBoardCtrl::GetColor() const {
  // (255, 0, 16) gives 0xFFFF0010, fully opaque.
  return 0xFF000000u | (static_cast<DWORD>(m_red) << 16) | (static_cast<DWORD>(m_green) << 8) | m_blue;
}

void DrawBoardCtrl::SetTextBoxColor(DWORD color) {
  if (!m_pTextBox) return;
  m_pTextBox->SetTextColor(color);
  m_pTextBox->SetBorderColor(color);
}

void DrawBoardCtrl::SetTool(BoardTool tool) {
  m_bTextTool = tool == BoardTool::Text;
  m_bMoveTool = tool == BoardTool::MovePicture;
  m_bArrowTool = tool == BoardTool::Arrow;
  m_bPenTool = tool == BoardTool::Pen || tool == BoardTool::Eraser;
  m_bEraser = tool == BoardTool::Eraser;
  // The text and move tools read points without the pan offset; see ToDrawing.
  m_bFixedOrigin = tool == BoardTool::Text || tool == BoardTool::MovePicture;
  m_bMouseDown = false;
  m_bTextEditing = false;
  // Choosing the text tool arms the next click to open a box; text already in an open box is
  // hidden and cleared below, not committed.
  if (m_bTextTool) m_bTextBoxWaiting = true;
  if (m_pTextBox) {
    m_pTextBox->SetVisible(false);
    m_pTextBox->SetText("");
  }
}

BoardTool DrawBoardCtrl::GetTool() const {
  // The pen flag also covers the eraser, so m_bEraser decides between them.
  if (m_bPenTool) return m_bEraser ? BoardTool::Eraser : BoardTool::Pen;
  if (m_bTextTool) return BoardTool::Text;
  if (m_bMoveTool) return BoardTool::MovePicture;
  if (m_bArrowTool) return BoardTool::Arrow;
  return BoardTool::None;
}

void DrawBoardCtrl::ClearStrokes() {
  // Painting white empties the layer, since white is shown as transparent; without a layer there
  // is nothing to clear.
  if (m_strokeLayer) FillWhite(m_strokeLayer.get());
  m_bMouseDown = false;
  Invalidate();
}

bool DrawBoardCtrl::EnsureLayers() {
  const int width = m_rcItem.Width();
  const int height = m_rcItem.Height();
  // A board without a size gets no layers, and every caller then draws nothing.
  if (width <= 0 || height <= 0) return false;
  if (!m_strokeLayer) {
    Surface layer(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(layer.get()) != CAIRO_STATUS_SUCCESS) return false;
    FillWhite(layer.get());
    // The saved drawing, stretched to the board; a missing or broken file
    // leaves the layer white.
    if (!m_sStrokePath.empty()) {
      if (toolkit::ImagePtr saved = toolkit::DecodeImageFile(m_sStrokePath, std::nullopt)) {
        cairo_t* cr = cairo_create(layer.get());
        cairo_scale(cr, static_cast<double>(width) / saved->pixelWidth, static_cast<double>(height) / saved->pixelHeight);
        cairo_set_source_surface(cr, saved->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
      }
    }
    m_strokeLayer = std::move(layer);
    // A new stroke layer also drops the preview, so the preview is rebuilt at the same size below.
    m_previewLayer.reset();
  }
  if (!m_previewLayer) {
    Surface preview(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(preview.get()) != CAIRO_STATUS_SUCCESS) return false;
    FillWhite(preview.get());
    m_previewLayer = std::move(preview);
  }
  return true;
}

bool DrawBoardCtrl::SaveToPng(const std::string& path) {
  // The path is stored first, even when there is no layer and false is returned.
  m_sStrokePath = path;
  if (!m_strokeLayer) return false;
  cairo_surface_t* layer = m_strokeLayer.get();
  const RECT whole{0, 0, cairo_image_surface_get_width(layer), cairo_image_surface_get_height(layer)};
  cairo_surface_t* picture = KeyWhite(layer, whole);
  bool ok = cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS && WritePngAtomically(picture, path);
  cairo_surface_destroy(picture);
  return ok;
}

BoardPoint DrawBoardCtrl::ToDrawing(POINT pt) const {
  // Control-relative, then minus the pan unless the tool keeps a fixed origin; a click 50 below
  // the top with m_nOffsetY -100 lands at layer y 150.
  BoardPoint point{static_cast<float>(pt.x - m_rcItem.left), static_cast<float>(pt.y - m_rcItem.top)};
  if (!m_bFixedOrigin) {
    point.x -= static_cast<float>(m_nOffsetX);
    point.y -= static_cast<float>(m_nOffsetY);
  }
  return point;
}

BoardPoint DrawBoardCtrl::Clamp(BoardPoint point) const {
  return ClampBoardPoint(point, m_rcItem.Width(), m_rcItem.Height(), m_nOffsetX, m_nOffsetY);
}

void DrawBoardCtrl::InvalidateStroke(BoardPoint from, BoardPoint to, double extra) {
  if (!m_pManager) return;
  // Layer coordinates go back to screen by adding the control's corner and the pan; the +1 after
  // each ceil keeps the last partly covered row and column.
  const double left = std::min(from.x, to.x) - extra + m_rcItem.left + m_nOffsetX;
  const double top = std::min(from.y, to.y) - extra + m_rcItem.top + m_nOffsetY;
  const double right = std::max(from.x, to.x) + extra + m_rcItem.left + m_nOffsetX;
  const double bottom = std::max(from.y, to.y) + extra + m_rcItem.top + m_nOffsetY;
  RECT dirty{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
             static_cast<int>(std::ceil(right)) + 1, static_cast<int>(std::ceil(bottom)) + 1};
  RECT visible;
  // Only the part on the board is invalidated.
  if (IntersectRect(&visible, dirty, m_rcItem)) m_pManager->Invalidate(visible);
}

void DrawBoardCtrl::DrawFreehandSegment(POINT boardPoint) {
  if (!EnsureLayers()) return;
  // boardPoint is control-relative; the pan is removed here and the result clamped into the
  // margins.
  m_current = Clamp({static_cast<float>(boardPoint.x - m_nOffsetX), static_cast<float>(boardPoint.y - m_nOffsetY)});
  cairo_t* cr = cairo_create(m_strokeLayer.get());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  // The eraser is the same pen in white, which the layer counts as empty.
  if (m_bEraser) {
    cairo_set_source_rgb(cr, 1, 1, 1);
  } else {
    cairo_set_source_rgb(cr, m_red / 255.0, m_green / 255.0, m_blue / 255.0);
  }
  cairo_set_line_width(cr, m_nPenWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, m_start.x, m_start.y);
  cairo_line_to(cr, m_current.x, m_current.y);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // Half the pen width plus 2 pixels around the segment is repainted, covering the round caps and
  // antialiasing.
  InvalidateStroke(m_start, m_current, m_nPenWidth / 2.0 + 2);
  // The end becomes the next segment's start, so successive moves chain into one stroke.
  m_start = m_current;
}

void DrawBoardCtrl::DrawArrow(bool commit) {
  if (!EnsureLayers()) return;
  m_current = Clamp(m_current);
  // The preview is cleared every time, commit included, so an earlier drag frame never lingers.
  FillWhite(m_previewLayer.get());
  cairo_t* cr = cairo_create(commit ? m_strokeLayer.get() : m_previewLayer.get());
  cairo_set_source_rgb(cr, m_red / 255.0, m_green / 255.0, m_blue / 255.0);
  const double dx = m_current.x - m_start.x;
  const double dy = m_current.y - m_start.y;
  const double length = std::hypot(dx, dy);
  // The head scales with the pen: pen width 3 gives a head 15 long and 24 wide.
  const double headLength = kArrowHeadLength * m_nPenWidth;
  const double headHalfWidth = kArrowHeadWidth * m_nPenWidth / 2;
  // A zero-length drag draws nothing.
  if (length > 0) {
    const double ux = dx / length;
    const double uy = dy / length;
    // The line stops at the head's base; the head's tip is the end point.
    const double along = std::max(0.0, length - headLength);
    // A drag shorter than the head puts the base on the start point, so only the head shows.
    const double baseX = m_start.x + ux * along;
    const double baseY = m_start.y + uy * along;
    cairo_set_line_width(cr, m_nPenWidth);
    // A butt cap ends the line exactly at the head's base.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, m_start.x, m_start.y);
    cairo_line_to(cr, baseX, baseY);
    cairo_stroke(cr);
    cairo_move_to(cr, m_current.x, m_current.y);
    // (-uy, ux) is the unit normal, so the two base corners lie headHalfWidth on either side of
    // the line.
    cairo_line_to(cr, baseX - uy * headHalfWidth, baseY + ux * headHalfWidth);
    cairo_line_to(cr, baseX + uy * headHalfWidth, baseY - ux * headHalfWidth);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  Invalidate();
}

void DrawBoardCtrl::OpenTextBox() {
  if (!m_pTextBox) return;
  // A kTextBoxStart square whose top-left is the click; the text tool keeps a fixed origin, so
  // m_start is in control coordinates.
  const RECT box{m_rcItem.left + static_cast<int>(m_start.x), m_rcItem.top + static_cast<int>(m_start.y),
                 m_rcItem.left + static_cast<int>(m_start.x) + kTextBoxStart,
                 m_rcItem.top + static_cast<int>(m_start.y) + kTextBoxStart};
  // Fixed position, fixed size and the current rect are all set, so the layout keeps the box where
  // it is placed.
  m_pTextBox->SetFixedXY({box.left - m_rcItem.left, box.top - m_rcItem.top});
  m_pTextBox->SetFixedWidth(kTextBoxStart);
  m_pTextBox->SetFixedHeight(kTextBoxStart);
  m_pTextBox->SetPos(box);
  m_pTextBox->SetVisible(true);
  m_pTextBox->SetFocus();
}

void DrawBoardCtrl::FitTextBox() {
  if (!m_pTextBox) return;
  const RECT inset = m_pTextBox->GetInset();
  const SIZE content = m_pTextBox->GetNaturalSize(kTextMeasureWidth);
  // The text, its inset, and room for the caret after the last letter.
  const int width = std::max(kTextBoxStart, content.cx + inset.left + inset.right + 2);
  const int height = std::max(kTextBoxStart, content.cy + inset.top + inset.bottom);
  RECT box = m_pTextBox->GetPos();
  box.right = box.left + width;
  box.bottom = box.top + height;
  // Limits move with the pan and keep kTextBoxEdge from the board's edges. Right and bottom are
  // checked first, then left and top, so a box too big for the board ends up flush with the
  // top-left limit.
  const int maxRight = m_rcItem.right + m_nOffsetX - kTextBoxEdge;
  const int maxBottom = m_rcItem.bottom + m_nOffsetY - kTextBoxEdge;
  if (box.right > maxRight) box = OffsetRect(box, maxRight - box.right, 0);
  if (box.bottom > maxBottom) box = OffsetRect(box, 0, maxBottom - box.bottom);
  const int minLeft = m_rcItem.left + m_nOffsetX + kTextBoxEdge;
  const int minTop = m_rcItem.top + m_nOffsetY + kTextBoxEdge;
  if (box.left < minLeft) box = OffsetRect(box, minLeft - box.left, 0);
  if (box.top < minTop) box = OffsetRect(box, 0, minTop - box.top);
  m_pTextBox->SetFixedXY({box.left - m_rcItem.left, box.top - m_rcItem.top});
  m_pTextBox->SetFixedWidth(width);
  m_pTextBox->SetFixedHeight(height);
  m_pTextBox->SetPos(box);
  Invalidate();
}

void DrawBoardCtrl::CommitText() {
  if (!m_pTextBox) return;
  const std::string text = m_pTextBox->GetText();
  // Empty text draws nothing, but the box is still hidden and cleared below.
  if (!text.empty() && m_pManager && EnsureLayers()) {
    const RECT box = m_pTextBox->GetPos();
    const RECT inset = m_pTextBox->GetInset();
    // Where the box showed the text, in the layer's coordinates.
    RECT target{box.left - m_rcItem.left - m_nOffsetX + inset.left, box.top - m_rcItem.top - m_nOffsetY + inset.top,
                box.right - m_rcItem.left - m_nOffsetX - inset.right,
                box.bottom - m_rcItem.top - m_nOffsetY - inset.bottom};
    cairo_t* cr = cairo_create(m_strokeLayer.get());
    // Drawn with the board's font and pen colour, word-wrapped in the box's inner rectangle as the
    // box showed it.
    CRenderEngine::DrawText(cr, m_pManager, target, text, GetColor(), m_nTextFont, DT_LEFT | DT_TOP | DT_WORDBREAK);
    cairo_destroy(cr);
  }
  m_pTextBox->SetVisible(false);
  m_pTextBox->SetText("");
  Invalidate();
}

CControlUI* DrawBoardCtrl::PanArea() const {
  // The board area of the tool bar's layout, else whatever holds the board.
  for (CControlUI* up = m_pParent; up; up = up->GetParent()) {
    if (up->GetName() == "ui_ctrl_scrollbar_pvbox1") return up;
  }
  return m_pParent;
}

void DrawBoardCtrl::PanPicture() {
  // The drag since the last move is added, then clamped; the x part is thrown away below.
  m_nOffsetX += static_cast<int>(m_current.x - m_start.x);
  m_nOffsetY += static_cast<int>(m_current.y - m_start.y);
  toolkit::ImagePtr picture = m_pManager && !m_sPicturePath.empty() ? m_pManager->GetImage(m_sPicturePath) : nullptr;
  const int pictureWidth = picture ? picture->Width() : 0;
  const int pictureHeight = picture ? picture->Height() : 0;
  const CControlUI* area = PanArea();
  // Without an area to measure, the board's own height is used.
  const int areaHeight = area ? area->GetHeight() : GetHeight();
  // The picture only moves up and down.
  m_nOffsetX = 0;
  m_nOffsetY = ClampPictureOffset(m_nOffsetY, pictureHeight, areaHeight);
  if (picture) {
    // An offset of -200 shows the picture from row 200 down, drawn from the board's top into a
    // height 200 smaller.
    const int up = std::abs(m_nOffsetY);
    char image[64];
    std::snprintf(image, sizeof image, "'  source='%d,%d,%d,%d' dest='%d,%d,%d,%d'", 0, up, pictureWidth, pictureHeight,
                  0, 0, GetWidth(), GetHeight() - up);
    SetBkImage("file='" + m_sPicturePath + image);
  }
  Invalidate();
  // Each move pans by its difference from the previous one.
  m_start = m_current;
}

void DrawBoardCtrl::SetBoardCursor(int cursorId) {
  m_nCursor = cursorId;
  if (m_pManager) m_pManager->SetCursor(cursorId);
}

void DrawBoardCtrl::ShowToolCursor() {
  // The arrow and pen tools replace whatever cursor the caller has just set; the move tool keeps
  // its hand or grab.
  if (m_bArrowTool) SetBoardCursor(kBoardCursorArrow);
  if (m_bPenTool) SetBoardCursor(m_bEraser ? kBoardCursorEraser : kBoardCursorPen);
}

void DrawBoardCtrl::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN: {
      // Layers are made here too, in case no paint has run since the board got its size.
      EnsureLayers();
      m_bMouseDown = true;
      m_bArrowDragged = false;
      m_start = ToDrawing(event.ptMouse);
      // The pen and arrow start inside the margins; the text and move tools start where clicked.
      if (m_bPenTool || m_bArrowTool) m_start = Clamp(m_start);
      m_current = m_start;
      if (m_bTextTool) {
        m_bTextEditing = true;
        m_bPreviewShown = false;
        // The first click opens a box at the point and the next commits its text; for text the
        // button is not held, so mouse moves do nothing.
        if (m_bTextBoxWaiting) {
          OpenTextBox();
          m_bTextBoxWaiting = false;
        } else {
          CommitText();
          m_bTextBoxWaiting = true;
        }
        m_bMouseDown = false;
      }
      if (m_bMoveTool) SetBoardCursor(kBoardCursorGrab);
      ShowToolCursor();
      return;
    }
    case UIEVENT_BUTTONUP:
      // A click without a drag commits no arrow.
      if (m_bArrowTool && m_bArrowDragged && m_bMouseDown) DrawArrow(true);
      m_bMouseDown = false;
      return;
    case UIEVENT_MOUSEMOVE: {
      if (!m_bMouseDown) {
        if (m_bMoveTool) SetBoardCursor(kBoardCursorHand);
        ShowToolCursor();
        return;
      }
      // Control-relative; DrawFreehandSegment removes the pan itself.
      const POINT d{event.ptMouse.x - m_rcItem.left, event.ptMouse.y - m_rcItem.top};
      if (m_bPenTool) {
        SetBoardCursor(m_bEraser ? kBoardCursorEraser : kBoardCursorPen);
        // Hides any arrow preview while another tool draws.
        m_bPreviewShown = false;
        DrawFreehandSegment(d);
      } else if (m_bMoveTool) {
        SetBoardCursor(kBoardCursorGrab);
        m_bPreviewShown = false;
        // The move tool has a fixed origin, so this and m_start are both control-relative.
        m_current = {static_cast<float>(d.x), static_cast<float>(d.y)};
        PanPicture();
      } else if (m_bArrowTool) {
        SetBoardCursor(kBoardCursorArrow);
        m_bPreviewShown = true;
        m_bArrowDragged = true;
        m_current = ToDrawing(event.ptMouse);
        DrawArrow(false);
      }
      return;
    }
    case UIEVENT_SETCURSOR:
      // Answers the toolkit's cursor query with the last chosen cursor, so the cursor keeps its
      // shape between moves.
      if (m_pManager) m_pManager->SetCursor(m_nCursor);
      return;
    default:
      return;
  }
}

void DrawBoardCtrl::PaintLayer(cairo_t* hDC, cairo_surface_t* layer) const {
  // The part of the layer under the area being painted.
  const int originX = m_rcItem.left + m_nOffsetX;
  const int originY = m_rcItem.top + m_nOffsetY;
  // The layer sits at the control's corner shifted by the pan; only the part under both the dirty
  // area and the board is drawn.
  const RECT layerRect{originX, originY, originX + cairo_image_surface_get_width(layer),
                       originY + cairo_image_surface_get_height(layer)};
  RECT shown;
  if (!IntersectRect(&shown, layerRect, m_rcPaint) || !IntersectRect(&shown, shown, m_rcItem)) return;
  // Shifted back to layer coordinates for KeyWhite, then drawn at its screen position.
  cairo_surface_t* keyed = KeyWhite(layer, OffsetRect(shown, -originX, -originY));
  if (cairo_surface_status(keyed) == CAIRO_STATUS_SUCCESS) {
    cairo_save(hDC);
    cairo_set_source_surface(hDC, keyed, shown.left, shown.top);
    cairo_rectangle(hDC, shown.left, shown.top, shown.Width(), shown.Height());
    cairo_fill(hDC);
    cairo_restore(hDC);
  }
  cairo_surface_destroy(keyed);
}

void DrawBoardCtrl::PaintStatusImage(cairo_t* hDC) {
  // The layers are made once the board has its size.
  if (!EnsureLayers()) return;
  PaintLayer(hDC, m_strokeLayer.get());
  // The preview goes over the strokes only while an arrow drag shows it.
  if (m_bPreviewShown) PaintLayer(hDC, m_previewLayer.get());
}

void DrawBoardCtrl::Notify(TNotifyUI& msg) {
  if (msg.sType != UI_NOTIFY_TEXTCHANGED || !msg.pSender) return;
  if (msg.pSender->GetName() != kTextBoxName || msg.pSender->GetTag() != reinterpret_cast<UINT_PTR>(this)) return;
  // The box is fitted to its text only while editing is on, which SetTool turns off before it
  // clears the box.
  if (m_bTextEditing) FitTextBox();
}
