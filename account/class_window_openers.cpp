/*
 * Builds the process-wide table of class-window openers, whose defaults make each real window over
 * the given parent and pass back its result. The table is a function-local static filled on first
 * use. Tests overwrite single members, and ResetClassWindowOpeners assigns a fresh default table
 * over it.
 */
#include "account/class_window_openers.h"

#include "account/add_class_wnd.h"
#include "account/class_add_member_wnd.h"
#include "account/del_student_wnd.h"
#include "account/message_wnd.h"
#include "account/modify_class_info.h"
#include "ui/message_box.h"

namespace {

// The class windows' message boxes close by themselves after this time
// when asked to.
constexpr UINT kMessageBoxCloseMs = 1500;

// Returns a new table on each call, so a reset keeps no member a test put in.
ClassWindowOpeners MakeDefaults() {
  ClassWindowOpeners open;
  // The create-class window owns itself and goes with its window.
  open.createClass = [](HWND parent) -> UINT { return (new CAddClassWnd(1))->DoModal({}, parent); };
  // The window lives on this lambda's stack for the whole modal run, and the class id is set
  // before DoModal.
  open.addStudent = [](std::int32_t classId, HWND parent) -> UINT {
    CClassAddMemberWnd window;
    window.SetClassId(classId);
    return window.DoModal({}, parent);
  };
  open.modifyClass = [](std::int32_t classId, HWND parent) -> UINT {
    ModifyClassInfo window(classId);
    return window.DoModal(parent);
  };
  open.confirmDelete = [](const std::string& question, HWND parent) -> UINT {
    CDelStuentWnd window;
    return window.DoModal(parent, question);
  };
  open.messageBox = [](HWND parent, const std::string& title, const std::string& text, UINT flags) -> UINT {
    ZMessageBoxDlg box;
    return box.ShowMessage(parent, title, text, flags, false, kMessageBoxCloseMs);
  };
  open.toast = [](HWND parent, const std::string& text, UINT ms) { CMessageWnd::Show(parent, text, ms); };
  return open;
}

}  // namespace

ClassWindowOpeners& GetClassWindowOpeners() {
  // Initialised once, on the first call, with the defaults; every caller gets this same object.
  static ClassWindowOpeners openers = MakeDefaults();
  return openers;
}

void ResetClassWindowOpeners() { GetClassWindowOpeners() = MakeDefaults(); }
