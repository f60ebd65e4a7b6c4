/*
 * Implements the frame-strip animation control. The setters clamp the frame count and elapse, then
 * repaint. StartAnim and StopAnim flip m_bPlaying and arm or kill the window timer kFrameTimerId.
 * Each matching timer event in DoEvent advances the frame by one, wrapping at the end. SetManager
 * carries the timer across windows, so an animation started before it had a manager begins ticking
 * once it gets one. PaintStatusImage cuts the current frame's column out of the strip and draws
 * it.
 */
#include "platform/toolkit/animation.h"

#include <algorithm>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/image_string.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

CAnimationUI::~CAnimationUI() {
  // A timer exists only while playing with a manager, so only then is there one to kill.
  if (m_pManager && m_bPlaying) m_pManager->KillTimer(this, kFrameTimerId);
}

std::string CAnimationUI::GetClass() const { return "AnimationUI"; }

void* CAnimationUI::GetInterface(const std::string& name) {
  return name == "Animation" ? this : CControlUI::GetInterface(name);
}

void CAnimationUI::SetAnimationImage(const std::string& image) {
  m_sImage = image;
  Invalidate();
}

void CAnimationUI::SetFrameCount(int frames) {
  m_nFrames = std::max(1, frames);
  // Keeps the current frame in range when the count shrinks: frame 5 with a new count of 3 becomes
  // 2.
  m_nCurrent %= m_nFrames;
  Invalidate();
}

void CAnimationUI::SetElapse(UINT ms) {
  m_uElapse = std::max(1u, ms);
  // A playing animation is re-armed so it picks up the new period.
  if (m_bPlaying) ArmTimer();
}

void CAnimationUI::SetCurrentFrame(int frame) {
  // The double modulo keeps negative input in range: with 4 frames, -1 gives ((-1 % 4) + 4) % 4 =
  // 3, and the timer's step from 3 gives 0.
  m_nCurrent = ((frame % m_nFrames) + m_nFrames) % m_nFrames;
  Invalidate();
}

void CAnimationUI::ArmTimer() {
  if (m_pManager) m_pManager->SetTimer(this, kFrameTimerId, m_uElapse);
}

void CAnimationUI::StartAnim() {
  if (m_bPlaying) return;
  m_bPlaying = true;
  ArmTimer();
}

void CAnimationUI::StopAnim() {
  if (!m_bPlaying) return;
  m_bPlaying = false;
  if (m_pManager) m_pManager->KillTimer(this, kFrameTimerId);
}

void CAnimationUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  bool moved = manager != m_pManager;
  // The old window's timer is killed before the base call replaces m_pManager, because after that
  // the old manager is no longer reachable.
  if (moved && m_pManager && m_bPlaying) m_pManager->KillTimer(this, kFrameTimerId);
  CControlUI::SetManager(manager, parent, init);
  // Started before it joined a window: the timer starts now.
  if (moved && m_bPlaying) ArmTimer();
}

void CAnimationUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_TIMER && event.wParam == kFrameTimerId) {
    // A timer event arriving after StopAnim leaves the frame where it is.
    if (m_bPlaying) SetCurrentFrame(m_nCurrent + 1);
    return;
  }
  CControlUI::DoEvent(event);
}

void CAnimationUI::PaintStatusImage(cairo_t* hDC) {
  if (m_sImage.empty() || !m_pManager) return;
  auto info = toolkit::ParseImageString(m_sImage);
  if (!info) return;
  toolkit::ImagePtr image = m_pManager->GetImage(info->file, info->mask);
  if (!image) return;
  // Integer division: a 100-px strip of 3 frames gives 33-px frames, and the last pixel is never
  // shown. A strip narrower than the frame count gives 0, and nothing is drawn.
  int frameWidth = image->Width() / m_nFrames;
  if (frameWidth <= 0) return;
  // Frame 2 of 33-px frames gives the source {66, 0, 99, height}.
  info->source = RECT{m_nCurrent * frameWidth, 0, (m_nCurrent + 1) * frameWidth, image->Height()};
  CRenderEngine::DrawImage(hDC, *image, m_rcItem, m_rcPaint, *info);
}

void CAnimationUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  if (name == "animimage") {
    SetAnimationImage(value);
  } else if (name == "framecount") {
    if (auto n = ParseInt(value)) SetFrameCount(*n);
  } else if (name == "elapse") {
    // Zero, negative and unparsable values are ignored, and the elapse stays as it was.
    if (auto n = ParseInt(value); n && *n > 0) SetElapse(static_cast<UINT>(*n));
  } else if (name == "autoplay") {
    if (auto on = ParseBool(value)) *on ? StartAnim() : StopAnim();
  } else {
    CControlUI::SetAttribute(name, value);
  }
}
