#include "ui/auto_msg_box.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/toolkit/fonts.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

constexpr DWORD kToastStyle = 0x86C80000;  // popup, caption (dropped by the base), system menu, clip; hidden

// Breaks the layout's text into lines no wider than widest, between
// characters where there are no spaces (as the toolkit's DT_WORDBREAK), and
// then at the narrowest width that needs no more lines: the lines come out
// about even, with no word or two left alone on the last.
void BreakIntoEvenLines(PangoLayout* layout, int widest) {
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  auto linesAt = [layout](int width) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    return pango_layout_get_line_count(layout);
  };
  const int lines = linesAt(widest);
  int narrow = widest / lines, wide = widest;  // wide needs no more than `lines`
  while (narrow < wide) {
    const int middle = (narrow + wide) / 2;
    if (linesAt(middle) <= lines)
      wide = middle;
    else
      narrow = middle + 1;
  }
  linesAt(wide);
}

// A centred layout of the text in the font, on one line unless its outline
// is wider than lineWidth (0: no limit). The caller unrefs it.
PangoLayout* MakeLayout(cairo_t* cr, const TFontInfo& font, const std::string& text, int lineWidth) {
  toolkit::EnsureFontConfiguration();
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_context_set_language(pango_layout_get_context(layout), toolkit::TextLanguage());
  pango_layout_context_changed(layout);
  pango_layout_set_font_description(layout, font.GetDescription());
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  if (lineWidth > 0) {
    PangoRectangle ink;
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    if (ink.width > lineWidth) BreakIntoEvenLines(layout, lineWidth);
  }
  return layout;
}

}  // namespace

CAutoMsgBox::CAutoMsgBox() = default;

CAutoMsgBox::~CAutoMsgBox() {
  m_Timer.KillTimer();
  if (GetHWND()) win::DestroyWindow(GetHWND());
  if (m_pPicture) cairo_surface_destroy(m_pPicture);
}

CControlUI* CAutoMsgBox::BuildUI() {
  // Everything is painted from the rendered picture.
  return new CVerticalLayoutUI;
}

void CAutoMsgBox::InitPaintManager() { AddStandardFonts(m_PaintManager); }

SIZE CAutoMsgBox::MeasureText(CPaintManagerUI& manager, const std::string& text, int font, int lineWidth) {
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(scratch);
  PangoLayout* layout = MakeLayout(cr, manager.GetFontInfo(font), text, lineWidth);
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(scratch);
  return {ink.width / PANGO_SCALE, ink.height / PANGO_SCALE};
}

void CAutoMsgBox::InitWindow() {
  m_pBkImage = m_PaintManager.GetImage(CPaintManagerUI::GetResourcePath() + "homework/msgbox_tip.png");
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  m_nLineWidth = WidestLine();
  SIZE text = MeasureText(m_PaintManager, m_sText, kTextFont, m_nLineWidth);
  SetWindowPos(nullptr, 0, 0, text.cx + kPaddingX, text.cy + kPaddingY, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RenderLayered();
}

int CAutoMsgBox::WidestLine() const {
  // Where CenterWindow centres the toast: on its owner when that shows.
  RECT around = GetHost() ? GetHost()->GetWorkArea() : RECT{};
  HWND owner = GetOwner();
  if (CWindowWnd* window = FromHandle(owner); window && win::IsWindowVisible(owner) && !win::IsIconic(owner))
    around = window->GetWindowRect();
  return std::max(kNarrowestLine, around.Width() - 2 * kOwnerMarginX - kPaddingX);
}

void CAutoMsgBox::RenderLayered() {
  RECT rc = GetWindowRect();
  const int w = rc.Width(), h = rc.Height();
  if (!(GetWindowExStyle() & WS_EX_LAYERED)) SetWindowExStyle(GetWindowExStyle() | WS_EX_LAYERED);
  if (m_pPicture) cairo_surface_destroy(m_pPicture);
  m_pPicture = nullptr;
  if (w <= 0 || h <= 0) return;

  // Drawn at the device scale, so text stays sharp at 200 %.
  double scale = m_PaintManager.GetDeviceScale();
  int pw = static_cast<int>(std::ceil(w * scale)), ph = static_cast<int>(std::ceil(h * scale));
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return;  // the window stays empty; the timer still closes it
  }
  cairo_surface_set_device_scale(picture, scale, scale);
  cairo_t* cr = cairo_create(picture);

  if (m_pBkImage) {
    cairo_save(cr);
    cairo_scale(cr, static_cast<double>(w) / m_pBkImage->pixelWidth, static_cast<double>(h) / m_pBkImage->pixelHeight);
    cairo_set_source_surface(cr, m_pBkImage->surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  PangoLayout* layout = MakeLayout(cr, m_PaintManager.GetFontInfo(kTextFont), m_sText, m_nLineWidth);
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  // The outline's centre on the window's centre (integer halves).
  double x = w / 2 - (ink.x + ink.width / 2.0) / PANGO_SCALE;
  double y = h / 2 - (ink.y + ink.height / 2.0) / PANGO_SCALE;
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(picture);
  m_pPicture = picture;
  if (IWindowHost* host = GetHost()) host->InvalidateRect({0, 0, w, h});
}

LRESULT CAutoMsgBox::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg != WM_PAINT) return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
  // The window shows its rendered picture as it is, alpha included.
  IWindowHost* host = GetHost();
  if (!host) return 0;
  RECT rcPaint;
  if (cairo_t* cr = host->BeginPaint(rcPaint)) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    if (m_pPicture) {
      // Both carry their device scale: cairo maps picture pixels 1:1.
      cairo_set_source_surface(cr, m_pPicture, 0, 0);
      cairo_paint(cr);
    }
    cairo_restore(cr);
  }
  host->EndPaint();
  return 0;
}

void CAutoMsgBox::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId != 0 && timerId == m_Timer.nTimerId) Close(IDOK);
}

UINT CAutoMsgBox::ShowMessage(const std::string& text, HWND owner, UINT ms) {
  m_sText = text;
  if (!GetHWND() && !Create(owner, "", kToastStyle, 0)) return 0;
  CenterWindow();
  if (!m_Timer.nTimerId) {
    m_Timer.pOwner = this;
    m_Timer.SetTimer(std::max(ms, ReadingMs(text)));
  }
  return ShowModal();
}

namespace {

bool IsLatinLetterOrDigit(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// What a reader takes in at a glance: a character, or a whole word of Latin
// letters and digits ("Excel", "150dpi"); spaces take nothing.
std::size_t ReadingUnits(const std::string& text) {
  std::size_t units = 0;
  bool inWord = false;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // inside a character
    const bool wordByte = IsLatinLetterOrDigit(c);
    if (!(wordByte && inWord) && c != ' ') ++units;
    inWord = wordByte;
  }
  return units;
}

}  // namespace

UINT CAutoMsgBox::ReadingMs(const std::string& text) {
  const std::size_t reading = ReadingUnits(text) * kMsPerCharacter;
  return static_cast<UINT>(std::clamp<std::size_t>(reading, kShortestMs, kLongestMs));
}

namespace {

ScopedAutoMessageHook::Hook& CurrentHook() {
  static ScopedAutoMessageHook::Hook hook;
  return hook;
}

}  // namespace

void ShowAutoMessage(HWND owner, const std::string& text, UINT ms) {
  if (CurrentHook()) {
    CurrentHook()(owner, text, ms);
    return;
  }
  CAutoMsgBox box;
  box.ShowMessage(text, owner, ms);
}

ScopedAutoMessageHook::ScopedAutoMessageHook(Hook hook) : previous_(std::move(CurrentHook())) {
  CurrentHook() = std::move(hook);
}

ScopedAutoMessageHook::~ScopedAutoMessageHook() { CurrentHook() = std::move(previous_); }
