/*
 * Gives the scroll bar its geometry, input and painting. Layout derives the button, track and
 * thumb rectangles from the bar's rectangle and the current range and position; painting, hit
 * tests, paging and thumb drags each call it afresh, so nothing geometric is cached. Range and
 * position come from the owner container when one is set, otherwise from m_nRange and
 * m_nScrollPos. A button press picks the pressed part, runs Step once and arms a manager timer;
 * the first tick switches the timer to the faster interval and every tick repeats Step until the
 * button goes up. Thumb drags map pixel movement back to scroll units relative to the position at
 * the press.
 */
#include "platform/toolkit/scroll_bar.h"

#include <algorithm>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/container.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

namespace {

// Timer id given to SetTimer and KillTimer and matched against event.wParam on UIEVENT_TIMER.
constexpr UINT kRepeatTimer = 1;
// The first repeat waits the delay; the timer is then re-armed at the interval.
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatIntervalMs = 50;
// Thumbs stay long enough for the corners of their skins.
constexpr int kMinThumbLength = 20;

// Length along the bar's axis: width for a horizontal bar, height for a vertical one.
int Along(bool horizontal, const RECT& rc) { return horizontal ? rc.Width() : rc.Height(); }

}  // namespace

// Only the thickness is set: a vertical bar starts kDefaultSize wide with 0 for its height.
CScrollBarUI::CScrollBarUI() { m_cxyFixed = {kDefaultSize, 0}; }

std::string CScrollBarUI::GetClass() const { return "ScrollBarUI"; }

void* CScrollBarUI::GetInterface(const std::string& name) {
  return name == "ScrollBar" ? this : CControlUI::GetInterface(name);
}

void CScrollBarUI::SetHorizontal(bool horizontal) {
  if (m_bHorizontal == horizontal) return;
  m_bHorizontal = horizontal;
  // Keeps the thickness on the cross axis: {16, 0} becomes {0, 16}.
  std::swap(m_cxyFixed.cx, m_cxyFixed.cy);
  NeedParentUpdate();
}

// ---- position and range -------------------------------------------------------

int CScrollBarUI::GetScrollRange() const {
  if (!m_pOwner) return m_nRange;
  SIZE range = m_pOwner->GetScrollRange();
  return m_bHorizontal ? range.cx : range.cy;
}

void CScrollBarUI::SetScrollRange(int range) {
  // A negative range counts as 0, which hides the thumb in DoPaint.
  range = std::max(0, range);
  if (!m_pOwner) {
    m_nRange = range;
    // Keeps the stored position inside the new range.
    m_nScrollPos = std::clamp(m_nScrollPos, 0, range);
  } else {
    // Only this bar's axis is replaced; the owner's range on the other axis passes through
    // unchanged.
    SIZE both = m_pOwner->GetScrollRange();
    (m_bHorizontal ? both.cx : both.cy) = range;
    m_pOwner->SetScrollRange(both);
  }
  Invalidate();
}

int CScrollBarUI::GetScrollPos() const {
  if (!m_pOwner) return m_nScrollPos;
  SIZE pos = m_pOwner->GetScrollPos();
  return m_bHorizontal ? pos.cx : pos.cy;
}

void CScrollBarUI::SetScrollPos(int pos) {
  if (!m_pOwner) {
    // Clamped only without an owner; with one, the value goes to StoreScrollPos as given.
    m_nScrollPos = std::clamp(pos, 0, m_nRange);
  } else {
    SIZE both = m_pOwner->GetScrollPos();
    (m_bHorizontal ? both.cx : both.cy) = pos;
    m_pOwner->StoreScrollPos(both);
  }
  Invalidate();
}

void CScrollBarUI::SetShowButton1(bool show) {
  m_bShowButton1 = show;
  Invalidate();
}

void CScrollBarUI::SetShowButton2(bool show) {
  m_bShowButton2 = show;
  Invalidate();
}

const std::string& CScrollBarUI::GetImage(Part part, State state) const {
  const std::string& image = m_images[static_cast<int>(part)][static_cast<int>(state)];
  // An empty hot, pushed or disabled image falls back to the normal one; an empty normal image
  // stays empty and is then not drawn.
  if (!image.empty() || state == State::Normal) return image;
  return m_images[static_cast<int>(part)][static_cast<int>(State::Normal)];
}

void CScrollBarUI::SetImage(Part part, State state, const std::string& image) {
  m_images[static_cast<int>(part)][static_cast<int>(state)] = image;
  Invalidate();
}

// ---- geometry -----------------------------------------------------------------

CScrollBarUI::Geometry CScrollBarUI::Layout() const {
  Geometry g;
  const RECT& rc = m_rcItem;
  int thickness = m_bHorizontal ? rc.Height() : rc.Width();
  int length = Along(m_bHorizontal, rc);
  // Buttons are square; when the bar is too short for both, they share it.
  int button1 = m_bShowButton1 ? std::min(thickness, length / 2) : 0;
  int button2 = m_bShowButton2 ? std::min(thickness, length / 2) : 0;
  auto span = [&](int from, int to) {
    return m_bHorizontal ? RECT{rc.left + from, rc.top, rc.left + to, rc.bottom}
                         : RECT{rc.left, rc.top + from, rc.right, rc.top + to};
  };
  g.button1 = span(0, button1);
  g.button2 = span(length - button2, length);
  g.track = span(button1, length - button2);

  int track = std::max(0, length - button1 - button2);
  int range = GetScrollRange();
  // The page is what the owner shows: as long as the bar itself.
  int page = std::max(1, length);
  // thumb = track * page / (range + page), widened to long long so the product cannot overflow:
  // length 200 with 16-pixel buttons gives track 168, and range 600 gives 168 * 200 / 800 = 42.
  int thumb = range <= 0 ? track
                         : static_cast<int>(static_cast<long long>(track) * page / (static_cast<long long>(range) + page));
  // At least kMinThumbLength but never longer than the track, so a track under 20 pixels is filled
  // by the thumb.
  thumb = std::min(track, std::max(thumb, kMinThumbLength));
  int pos = std::clamp(GetScrollPos(), 0, std::max(0, range));
  // The thumb travels track - thumb pixels in proportion to pos / range: with the numbers above,
  // pos 300 gives 126 * 300 / 600 = 63, so the thumb spans 79 to 121.
  int offset = range <= 0 ? 0 : static_cast<int>(static_cast<long long>(track - thumb) * pos / range);
  g.thumb = span(button1 + offset, button1 + offset + thumb);
  return g;
}

RECT CScrollBarUI::GetButton1Rect() const { return Layout().button1; }
RECT CScrollBarUI::GetButton2Rect() const { return Layout().button2; }
RECT CScrollBarUI::GetThumbRect() const { return Layout().thumb; }

// ---- behaviour ----------------------------------------------------------------

void CScrollBarUI::ScrollBy(int pixels) {
  if (!m_pOwner) {
    SetScrollPos(m_nScrollPos + pixels);
    return;
  }
  // Goes through the owner's SetScrollPos, which, per the header, also lays the owner out.
  SIZE pos = m_pOwner->GetScrollPos();
  (m_bHorizontal ? pos.cx : pos.cy) += pixels;
  m_pOwner->SetScrollPos(pos);
}

void CScrollBarUI::Step() {
  // Own line size first, then the owner's, then 20 pixels when there is neither.
  int line = m_nLineSize > 0 ? m_nLineSize : (m_pOwner ? m_pOwner->GetScrollLineSize() : 20);
  switch (m_pressed) {
    case Pressed::Button1:
      // With no own line size the owner's LineUp or LineLeft is called, so a container that
      // scrolls in its own way handles the step.
      if (m_nLineSize > 0 || !m_pOwner) ScrollBy(-line);
      else if (m_bHorizontal) m_pOwner->LineLeft();
      else m_pOwner->LineUp();
      break;
    case Pressed::Button2:
      if (m_nLineSize > 0 || !m_pOwner) ScrollBy(line);
      else if (m_bHorizontal) m_pOwner->LineRight();
      else m_pOwner->LineDown();
      break;
    case Pressed::TrackBefore:
    case Pressed::TrackAfter:
      PagesTowards(m_ptLast);
      break;
    default:
      break;
  }
  // Repaints every time, because the thumb or the pushed look may have changed.
  Invalidate();
}

// One page towards the point, unless the thumb has reached it.
void CScrollBarUI::PagesTowards(POINT pt) {
  // The thumb is recomputed after each page, so held repeats stop once it covers the press point
  // instead of overshooting; the direction fixed at the press never reverses.
  RECT thumb = Layout().thumb;
  int at = m_bHorizontal ? pt.x : pt.y;
  int thumbStart = m_bHorizontal ? thumb.left : thumb.top;
  int thumbEnd = m_bHorizontal ? thumb.right : thumb.bottom;
  int page = Along(m_bHorizontal, m_rcItem);
  if (m_pressed == Pressed::TrackBefore && at < thumbStart) {
    // Only a vertical bar with an owner uses the owner's PageUp and PageDown; otherwise it scrolls
    // by the bar's length.
    if (m_pOwner && !m_bHorizontal) m_pOwner->PageUp();
    else ScrollBy(-page);
  } else if (m_pressed == Pressed::TrackAfter && at >= thumbEnd) {
    if (m_pOwner && !m_bHorizontal) m_pOwner->PageDown();
    else ScrollBy(page);
  }
}

CScrollBarUI::State CScrollBarUI::StateOf(Part part) const {
  // Disabled overrides pushed and hot for every part.
  if (!IsEnabled()) return State::Disabled;
  // The rail follows the thumb, and the background counts as pushed whenever any part is held.
  bool pressed = (part == Part::Button1 && m_pressed == Pressed::Button1) ||
                 (part == Part::Button2 && m_pressed == Pressed::Button2) ||
                 ((part == Part::Thumb || part == Part::Rail) && m_pressed == Pressed::Thumb) ||
                 (part == Part::Bk && m_pressed != Pressed::None);
  if (pressed) return State::Pushed;
  // Hot needs the pointer over the bar; the background is hot whenever the bar is, and the rail is
  // hot with the thumb.
  bool hot = m_bHot && (part == Part::Bk || part == m_hotPart || (part == Part::Rail && m_hotPart == Part::Thumb));
  return hot ? State::Hot : State::Normal;
}

void CScrollBarUI::DoEvent(TEventUI& event) {
  // With mouse input off, mouse events go straight to the base class and none of the handling
  // below runs.
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    CControlUI::DoEvent(event);
    return;
  }
  // Buttons are tested before the thumb, and Rail is never returned.
  auto partAt = [&](POINT pt) {
    Geometry g = Layout();
    if (PtInRect(g.button1, pt)) return Part::Button1;
    if (PtInRect(g.button2, pt)) return Part::Button2;
    if (PtInRect(g.thumb, pt)) return Part::Thumb;
    return Part::Bk;
  };
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
      if (!IsEnabled()) return;
      // m_ptLast is set too, because the immediate Step below pages towards it.
      m_ptPress = m_ptLast = event.ptMouse;
      Geometry g = Layout();
      if (PtInRect(g.button1, event.ptMouse)) {
        m_pressed = Pressed::Button1;
      } else if (PtInRect(g.button2, event.ptMouse)) {
        m_pressed = Pressed::Button2;
      } else if (PtInRect(g.thumb, event.ptMouse)) {
        // A thumb press records the starting position for drags and neither steps nor arms the
        // timer.
        m_pressed = Pressed::Thumb;
        m_nPressPos = GetScrollPos();
        Invalidate();
        return;
      } else {
        int at = m_bHorizontal ? event.ptMouse.x : event.ptMouse.y;
        // A track press pages backwards when it lies before the thumb's start and forwards
        // otherwise.
        m_pressed = at < (m_bHorizontal ? g.thumb.left : g.thumb.top) ? Pressed::TrackBefore : Pressed::TrackAfter;
      }
      Step();
      // Cleared so the first timer tick switches from the initial delay to the repeat interval.
      m_bRepeating = false;
      if (m_pManager) m_pManager->SetTimer(this, kRepeatTimer, kRepeatDelayMs);
      return;
    }
    case UIEVENT_BUTTONUP:
      if (m_pManager) m_pManager->KillTimer(this, kRepeatTimer);
      m_pressed = Pressed::None;
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      m_ptLast = event.ptMouse;
      if (m_pressed == Pressed::Thumb) {
        Geometry g = Layout();
        // Drag example: travel 126, range 600 and a 21-pixel move give pressPos + 21 * 600 / 126 =
        // pressPos + 100.
        int travel = Along(m_bHorizontal, g.track) - Along(m_bHorizontal, g.thumb);
        int moved = m_bHorizontal ? event.ptMouse.x - m_ptPress.x : event.ptMouse.y - m_ptPress.y;
        int range = GetScrollRange();
        // Guards the division when the thumb fills the track or nothing scrolls.
        if (travel > 0 && range > 0) {
          int target = m_nPressPos + static_cast<int>(static_cast<long long>(moved) * range / travel);
          // Scrolls by the difference from the current position so the owner path of ScrollBy is
          // used.
          ScrollBy(target - GetScrollPos());
        }
        Invalidate();
      } else if (m_pressed == Pressed::None) {
        Part part = partAt(event.ptMouse);
        if (part != m_hotPart) {
          m_hotPart = part;
          Invalidate();
        }
      }
      return;
    case UIEVENT_MOUSEENTER:
      m_bHot = true;
      m_hotPart = partAt(event.ptMouse);
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_bHot = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      // Other timers go to the base class.
      if (event.wParam != kRepeatTimer) break;
      // A tick after release or during a thumb drag stops the timer instead of stepping.
      if (m_pressed == Pressed::None || m_pressed == Pressed::Thumb) {
        if (m_pManager) m_pManager->KillTimer(this, kRepeatTimer);
        return;
      }
      if (!m_bRepeating && m_pManager) {
        m_bRepeating = true;
        m_pManager->SetTimer(this, kRepeatTimer, kRepeatIntervalMs);
      }
      Step();
      return;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

// ---- paint --------------------------------------------------------------------

void CScrollBarUI::DoPaint(cairo_t* hDC, const RECT& rcPaint) {
  // m_rcPaint keeps the clipped area, the clip every DrawImageString below uses.
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
  CControlUI::DoPaint(hDC, rcPaint);
  auto draw = [&](Part part, const RECT& rc) {
    const std::string& image = GetImage(part, StateOf(part));
    if (!image.empty() && !rc.IsEmpty()) CRenderEngine::DrawImageString(hDC, m_pManager, rc, m_rcPaint, image);
  };
  Geometry g = Layout();
  // Drawn bottom to top: background, buttons, thumb, then the rail over the thumb.
  draw(Part::Bk, m_rcItem);
  if (m_bShowButton1) draw(Part::Button1, g.button1);
  if (m_bShowButton2) draw(Part::Button2, g.button2);
  // With no range the thumb and rail are not drawn at all.
  if (GetScrollRange() > 0) {
    draw(Part::Thumb, g.thumb);
    draw(Part::Rail, g.thumb);
  }
}

void CScrollBarUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  // Image attributes are a part prefix plus a state suffix, such as "thumbhotimage".
  static const struct {
    const char* prefix;
    Part part;
  } kParts[] = {{"button1", Part::Button1}, {"button2", Part::Button2}, {"thumb", Part::Thumb},
                {"rail", Part::Rail},       {"bk", Part::Bk}};
  static const struct {
    const char* suffix;
    State state;
  } kStates[] = {{"normalimage", State::Normal},
                 {"hotimage", State::Hot},
                 {"pushedimage", State::Pushed},
                 {"disabledimage", State::Disabled}};
  // Tries all twenty part and state names before the other attributes.
  for (const auto& part : kParts)
    for (const auto& state : kStates)
      if (name == std::string(part.prefix) + state.suffix) {
        SetImage(part.part, state.state, value);
        return;
      }
  if (name == "showbutton1") {
    // Values that do not parse leave the setting unchanged.
    if (auto b = ParseBool(value)) SetShowButton1(*b);
  } else if (name == "showbutton2") {
    if (auto b = ParseBool(value)) SetShowButton2(*b);
  } else if (name == "hor") {
    if (auto b = ParseBool(value)) SetHorizontal(*b);
  } else if (name == "linesize") {
    if (auto n = ParseInt(value)) SetLineSize(*n);
  } else if (name == "range") {
    if (auto n = ParseInt(value)) SetScrollRange(*n);
  } else if (name == "value") {
    if (auto n = ParseInt(value)) SetScrollPos(*n);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}
