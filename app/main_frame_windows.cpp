// The windows the main frame opens from its title bar, tray icon and
// messages: the help menu, the About and adviser windows, the offline
// notice and the first class's window.
#include <gtk/gtk.h>

#include "account/add_class_wnd.h"
#include "records/school_record.h"
#include "app/about_wnd.h"
#include "app/down_menu.h"
#include "app/edu_adviser_wnd.h"
#include "app/main_frame.h"
#include "app/offline_notify_wnd.h"
#include "userdata/user_obj.h"
#include "ui/z_layout_helpers.h"

namespace {


}  // namespace

POINT PointerOrCorner(const RECT& window) {
  if (GdkDisplay* display = gdk_display_get_default()) {
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
      if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return {x, y};
      }
    }
  }
  return {window.right - 120, window.top + 30};
}

void ZMainFrame::ShowHelpMenu() { PopupHelpMenu(PointerOrCorner(GetWindowRect()), true); }

void ZMainFrame::PopupHelpMenu(POINT at, bool clampToScreen) {
  CDownMenu menu;
  menu.Popup(GetHWND(), at.x, at.y, clampToScreen);
}

UINT ZMainFrame::RunOfflineNotice() {
  COfflineNotifyWnd notice([] { return GetUserObj().ReLogin(); });
  if (!notice.Create(GetHWND(), "", kDialogStyle & ~WS_VISIBLE, 0)) return COfflineNotifyWnd::kRestart;
  notice.CenterWindow();
  notice.AttachImageShadow(CPaintManagerUI::GetResourcePath() + COfflineNotifyWnd::kShadowImage,
                           COfflineNotifyWnd::kShadowSize);
  return notice.ShowModal();
}

void ZMainFrame::RunFirstClassWindow() {
  // The window deletes itself with its window.
  (new CAddClassWnd(0))->DoModal("", GetHWND());
}

void ZMainFrame::OpenAboutWindow() { CAboutWnd::Open(); }

void ZMainFrame::RunAdviserWindow() {
  std::vector<SchoolRecord> schools;
  GetUserObj().GetSchoolList(schools);
  std::vector<std::int64_t> ids;
  for (const SchoolRecord& school : schools) ids.push_back(school.schoolId);
  CMyEduAdviserWnd adviser(std::move(ids));
  adviser.DoModal(GetHWND());
}
