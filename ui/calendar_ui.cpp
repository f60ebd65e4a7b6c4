/*
 * Implements the date field. It shows its date as text and opens one CCalendarWnd at a time
 * through OpenPopup. It keeps a pointer to that popup, which the popup clears when it closes, and
 * it filters pointer and focus events so that clicks reach the popup rather than the label.
 */
#include "ui/calendar_ui.h"

#include <cstdio>

#include "platform/toolkit/paint_manager.h"
#include "platform/win/message.h"
#include "ui/calendar_wnd.h"

namespace {

std::string DateText(const SYSTEMTIME& date) {
  char text[32];
  // No zero padding: 5 March 2024 shows as 2024-3-5.
  std::snprintf(text, sizeof text, "%d-%d-%d", date.wYear, date.wMonth, date.wDay);
  return text;
}

}  // namespace

CCalendarUI::CCalendarUI(const SYSTEMTIME& date) : m_date(date) {}

CCalendarUI::~CCalendarUI() {
  // A popup that outlives its field must not write into it.
  if (CCalendarWnd* popup = m_pPopup) {
    // Cleared before the popup is touched, so the field stops referring to a popup it is tearing
    // down.
    m_pPopup = nullptr;
    popup->DropOwner();
    if (popup->GetHWND()) win::DestroyWindow(popup->GetHWND());
  }
}

std::string CCalendarUI::GetClass() const { return "CalendarUI"; }

void* CCalendarUI::GetInterface(const std::string& name) {
  if (name == "DateTime") return this;
  return CLabelUI::GetInterface(name);
}

UINT CCalendarUI::GetControlFlags() const { return UIFLAG_SETCURSOR; }

void CCalendarUI::SetTime(const SYSTEMTIME& date) {
  m_date = date;
  SetText(DateText(m_date));
}

void CCalendarUI::Init() {
  const int days = DaysInMonth(m_date.wYear, m_date.wMonth);
  // A day past the month's end is clamped; for example, 31 April becomes 30.
  if (m_date.wDay > days) m_date.wDay = static_cast<std::uint16_t>(days);
  SetFixedHeight(kHeight);
  SetFixedWidth(kWidth);
  // The icon is drawn into 79,5 to 95,21, at the right end of the 100 x 26 field.
  SetBkImage("file='" + CPaintManagerUI::GetResourcePath() + "calendar/cal.png' dest='79,5,95,21'");
  SetText(DateText(m_date));
  CLabelUI::Init();
}

void CCalendarUI::OpenPopup() {
  // Stored before Popup, because window creation or an immediate loss of focus can clear it
  // through the popup's detach.
  m_pPopup = new CCalendarWnd;
  m_pPopup->Popup(this);
  // Creation can fail, or the new window can lose the focus at once.
  if (m_pPopup && !m_pPopup->GetHWND()) {
    CCalendarWnd* failed = m_pPopup;
    m_pPopup = nullptr;
    delete failed;
  }
}

void CCalendarUI::DoEvent(TEventUI& event) {
  const int type = event.Type;
  if (!IsMouseEnabled() && IsMouseEvent(type)) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CLabelUI::DoEvent(event);
    return;
  }
  if (type == UIEVENT_SETCURSOR && IsEnabled()) {
    if (m_pManager) m_pManager->SetCursor(IDC_IBEAM);
    return;
  }
  // While the popup is open, a resize of the field's window gives the field the focus again.
  if (type == UIEVENT_WINDOWSIZE && m_pPopup) {
    if (m_pManager) m_pManager->SetFocus(this);
  }
  if (type == UIEVENT_SCROLLWHEEL && m_pPopup) return;
  if (type == UIEVENT_SETFOCUS && IsEnabled()) {
    if (m_pPopup) return;
    OpenPopup();
  }
  if (type == UIEVENT_KILLFOCUS && IsEnabled()) Invalidate();
  // A press on an enabled field drops the capture and, if the field is focused, opens a popup. An
  // open popup is then re-read from the field's date and shown again.
  if (type == UIEVENT_BUTTONDOWN || type == UIEVENT_DBLCLICK || type == UIEVENT_RBUTTONDOWN) {
    if (IsEnabled()) {
      if (m_pManager) m_pManager->ReleaseCapture();
      if (IsFocused() && !m_pPopup) OpenPopup();
    }
    if (m_pPopup) m_pPopup->Popup(this);
    return;
  }
  if (type == UIEVENT_MOUSEMOVE || type == UIEVENT_BUTTONUP || type == UIEVENT_CONTEXTMENU) return;
  if (type == UIEVENT_MOUSEENTER) {
    SetBkColor(0xffffffff);
    return;
  }
  if (type == UIEVENT_MOUSELEAVE) {
    SetBkColor(0);
    return;
  }
  CLabelUI::DoEvent(event);
}
