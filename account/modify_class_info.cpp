/*
 * Runs the class-info dialog, from the class-name check to the save. BuildUI creates the named
 * controls and records the skin path. InitWindow then loads the cached class and its school,
 * derives the grade list from the school's period, and builds the grade combo from it. Each combo
 * item, and the combo itself, carries in its tag a pointer into m_grades. Notify keeps the combo's
 * tag on the current item, GetSelectedGrade reads it back, and Save checks the edited name and
 * sends the change through a blocking service call. m_grades must therefore stay unchanged after
 * BuildGradeCombo, or those tags would point at freed items.
 */
#include "account/modify_class_info.h"

#include "account/class_window_openers.h"
#include "platform/toolkit/ui.h"
#include "service/web_api_obj.h"
#include "ui/auto_msg_box.h"
#include "ui/blocking_call.h"
#include "ui/z_combo_ui.h"
#include "ui/z_layout_helpers.h"
#include "ui/skin_image.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace {


// The next code point of UTF-8 text at i (advancing i); a broken byte
// reads as itself, which the check refuses like any other symbol.
char32_t NextCodePoint(const std::string& text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // A lead byte of 0xF0 or more takes 3 continuation bytes, 0xE0 or more takes 2, 0xC0 or more
  // takes 1. "班" is E7 8F AD, so it takes 2. A stray 0x80–0xBF byte takes none and reads as
  // itself.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // A sequence cut off by the end of the text yields its lead byte alone and advances one byte; i
  // + extra must be a valid index for the last byte needed.
  if (extra && i + extra >= text.size()) {
    ++i;
    return lead;
  }
  // Only the payload bits of the lead are kept: E7 & 0x0F = 7, then 8F and AD add 6 bits each,
  // giving 0x73ED.
  char32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
  for (int k = 1; k <= extra; ++k) {
    // A byte that is not a continuation yields the lead alone and advances only one byte, so that
    // byte is read again as a new character.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return lead;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Letters and digits in ASCII, the six bracket characters, and every code point above 255 pass,
// which covers CJK but also full-width punctuation such as "，" and emoji. Spaces, other ASCII
// symbols, Latin-1 letters such as 'é' (233) and broken bytes (at most 255) are refused.
bool AllowedInClassName(char32_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c > 255) return true;
  switch (c) {
    case '(': case ')': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Each row label is 90 wide and right-aligned, so the fields after it start in one column.
CLabelUI* RowLabel(const std::string& text) {
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetFixedWidth(90);
  label->SetFixedHeight(40);
  label->SetFont(3);
  label->SetTextColor(0xff333333);
  label->SetTextStyle(DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  return label;
}

}  // namespace

ClassNameCheck CheckClassName(const std::string& name) {
  // The hint text left in the edit counts as empty.
  if (name.empty() || name == ModifyClassInfo::kHint) return ClassNameCheck::kEmpty;
  std::size_t i = 0;
  // count is checked before each character is read, so a 20-character name ends with i == size and
  // passes, while a 21st character gives kTooLong. A symbol among the first 20 gives kInvalid
  // first.
  for (int count = 0; i < name.size(); ++count) {
    if (count == ModifyClassInfo::kMaxNameChars) return ClassNameCheck::kTooLong;
    if (!AllowedInClassName(NextCodePoint(name, i))) return ClassNameCheck::kInvalid;
  }
  return ClassNameCheck::kOk;
}

// kOk, and any value the switch does not list, gives an empty string.
std::string ModifyClassInfo::MessageFor(ClassNameCheck check) {
  switch (check) {
    case ClassNameCheck::kEmpty: return "班级名称不能为空";
    case ClassNameCheck::kInvalid: return "班级名称仅支持输入汉字、字母、数字和括号!";
    case ClassNameCheck::kTooLong: return "您最多可以输入20个字";
    case ClassNameCheck::kOk: break;
  }
  return {};
}

ModifyClassInfo::ModifyClassInfo(std::int32_t classId) : m_nClassId(classId) {}

void ModifyClassInfo::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  // The top 50 pixels, the height of the title bar, are the caption area.
  m_PaintManager.SetCaptionRect({0, 0, 0, 50});
  for (int size : {10, 12, 13, 14, 16, 18, 24, 20, 30}) m_PaintManager.AddFont("微软雅黑", size, false, false, false);
  m_PaintManager.SetDefaultFont("微软雅黑", 12, false, false, false);
}

CControlUI* ModifyClassInfo::BuildUI() {
  // BuildGradeCombo reuses this path later, so BuildUI must run before InitWindow.
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  const std::string mgr = m_sSkinPath + "ClassMgr/";

  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);

  auto* title = new ZHorizontalBox;
  title->SetFixedHeight(50);
  title->SetInset({30, 2, 2, 0});
  auto* caption = new CLabelUI;
  caption->SetText("修改班级信息");
  caption->SetFixedWidth(150);
  caption->SetFixedHeight(48);
  caption->SetFont(4);
  caption->SetTextColor(0xff333333);
  caption->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  title->Add(caption);
  AddFlexibleSpace(title);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetPadding({0, 9, 0, 0});
  close->SetToolTip("关闭");
  close->SetNormalImage(ImageWithSource(mgr + "closebtn.png", "0,0,30,30"));
  close->SetHotImage(ImageWithSource(mgr + "closebtn.png", "0,30,30,60"));
  title->Add(close);
  root->Add(title);
  AddHLine(root, 0xffd2d2d2);
  AddFixedHeightSpace(root, 30);

  // Each form row is 40 high, indented 40, and has the label plus a 14-pixel gap; a 20-pixel gap
  // follows it. The row is returned so the caller can add its field.
  auto row = [&](const std::string& text) {
    auto* box = new ZHorizontalBox;
    box->SetFixedHeight(40);
    box->SetInset({40, 0, 0, 0});
    box->Add(RowLabel(text));
    AddFixedWidthSpace(box, 14);
    root->Add(box);
    AddFixedHeightSpace(root, 20);
    return box;
  };

  auto* school = new CLabelUI;
  school->SetName(kSchoolLabel);
  school->SetFixedWidth(300);
  school->SetFixedHeight(40);
  school->SetFont(3);
  school->SetTextColor(0xff666666);
  school->SetTextPadding({10, 0, 10, 0});
  school->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  school->SetBkImage("file='" + mgr + "dsbedit.png' corner='4,4,4,4'");
  row("所在学校:")->Add(school);

  // This box stays empty here: BuildGradeCombo fills it once the grades are known.
  auto* comboParent = new ZHorizontalBox;
  comboParent->SetName(kComboParent);
  comboParent->SetFixedWidth(250);
  row("所在年级:")->Add(comboParent);

  m_pNameEdit = new CEditUI;
  m_pNameEdit->SetName(kNameEdit);
  m_pNameEdit->SetFixedWidth(300);
  m_pNameEdit->SetFixedHeight(40);
  m_pNameEdit->SetFont(3);
  m_pNameEdit->SetTextPadding({10, 0, 10, 0});
  m_pNameEdit->SetBorderSize(1);
  m_pNameEdit->SetBorderColor(0xffd2d2d2);
  ZHorizontalBox* nameRow = row("班级名称:");
  nameRow->Add(m_pNameEdit);

  auto* tipRow = new ZHorizontalBox;
  tipRow->SetName(kErrorTip);
  tipRow->SetFixedHeight(20);
  tipRow->SetInset({148, 2, 0, 2});
  // The tip stays hidden until ShowError shows it; focusing the name edit hides it again.
  tipRow->SetVisible(false);
  auto* tipIcon = new CControlUI;
  tipIcon->SetFixedWidth(16);
  tipIcon->SetFixedHeight(16);
  tipIcon->SetBkImage("file='" + mgr + "errtip.png' dest='0,0,16,16'");
  tipRow->Add(tipIcon);
  AddFixedWidthSpace(tipRow, 6);
  m_pErrorText = new CLabelUI;
  m_pErrorText->SetName(kErrorText);
  m_pErrorText->SetFont(1);
  m_pErrorText->SetTextColor(0xffe64340);
  m_pErrorText->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  tipRow->Add(m_pErrorText);
  root->Add(tipRow);
  m_pErrorTip = tipRow;

  AddFlexibleSpace(root);
  auto* buttons = new ZHorizontalBox;
  buttons->SetFixedHeight(40);
  AddFlexibleSpace(buttons);
  auto* ok = new CButtonUI;
  ok->SetName(kOkButton);
  ok->SetText("确定");
  ok->SetFixedWidth(130);
  ok->SetFont(4);
  ok->SetTextColor(0xffffffff);
  const std::string okImage = m_sSkinPath + "App/SysButton/btn_bkg_3.png";
  ok->SetNormalImage(ImageWithSource(okImage, "0,0,50,25", "10,10,10,10"));
  ok->SetHotImage(ImageWithSource(okImage, "0,25,50,50", "10,10,10,10"));
  ok->SetPushedImage(ImageWithSource(okImage, "0,50,50,75", "10,10,10,10"));
  buttons->Add(ok);
  AddFixedWidthSpace(buttons, 30);
  auto* cancel = new CButtonUI;
  cancel->SetName(kCancelButton);
  cancel->SetText("取消");
  cancel->SetFixedWidth(130);
  cancel->SetFont(4);
  cancel->SetTextColor(0xff333333);
  cancel->SetNormalImage(ImageWithSource(mgr + "btn_gray.png", "0,0,130,40", "5,5,5,5"));
  cancel->SetHotImage(ImageWithSource(mgr + "btn_gray.png", "0,40,130,80", "5,5,5,5"));
  cancel->SetPushedImage(ImageWithSource(mgr + "btn_gray.png", "0,80,130,120", "5,5,5,5"));
  buttons->Add(cancel);
  AddFlexibleSpace(buttons);
  root->Add(buttons);
  AddFixedHeightSpace(root, 40);
  return root;
}

void ModifyClassInfo::InitWindow() {
  // m_school is reset before the lookup, so a school that is not found leaves an empty record
  // rather than old data, and the grade list is built from that record's period.
  GetCachedClassById(m_nClassId, m_class);
  m_school = SchoolRecord{};
  GetUserObj().FindSchoolById(m_class.schoolId, m_school);
  m_grades = BuildGradeList(m_school.period);
  if (auto* school = dynamic_cast<CLabelUI*>(m_PaintManager.FindControl(kSchoolLabel)))
    school->SetText(m_school.schoolName);
  m_pNameEdit->SetText(m_class.className);
  // The loaded name is drawn black, like typed text, and not in the hint colour.
  m_pNameEdit->SetDisabledTextColor(0xff000000);
  m_pNameEdit->SetTextColor(0xff000000);
  BuildGradeCombo();
}

void ModifyClassInfo::BuildGradeCombo() {
  auto* parent = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(kComboParent));
  if (!parent) return;
  auto* combo = new ZComboUI;
  combo->SetName(kCombo);
  combo->SetItemTextPadding({10, 0, 6, 0});
  combo->SetSelectedItemTextColor(0xff333333);
  combo->SetItemFont(3);
  combo->SetFixedWidth(250);
  combo->SetFixedHeight(40);
  combo->SetSelectedItemBkColor(0xffe8f7e5);
  combo->SetHotItemBkColor(0xffe5e5e5);
  combo->SetDropBoxSize({250, 300});
  combo->SetDropBoxAttributeList("bkimage=\"file='" + m_sSkinPath +
                                 "homework/comboItemBgnd.png' corner='12,12,12,12'\" vscrollbar=\"true\" "
                                 "bordercolor=\"0xffc9c9c9\" bkcolor=\"0xffffffff\"");
  combo->SetTextPadding({12, 0, 40, 0});
  const std::string image = m_sSkinPath + "ClassMgr/selclass.png";
  combo->SetNormalImage(ImageWithSource(image, "0,0,130,40", "40,20,40,20"));
  combo->SetHotImage(ImageWithSource(image, "0,40,130,80", "40,20,40,20"));
  combo->SetPushedImage(ImageWithSource(image, "0,80,130,120", "40,20,40,20"));
  combo->SetDisabledImage(ImageWithSource(image, "0,120,130,160", "40,20,40,20"));
  // RemoveAll clears the box first, so a second build replaces the combo instead of adding
  // another.
  parent->RemoveAll();
  parent->Add(combo);
  for (std::size_t i = 0; i < m_grades.size(); ++i) {
    auto* item = new CListLabelElementUI;
    item->SetText(m_grades[i].gradeName);
    item->SetFixedHeight(25);
    // Each tag points into m_grades, so these pointers are valid only while the vector is not
    // resized or reassigned.
    item->SetTag(reinterpret_cast<UINT_PTR>(&m_grades[i]));
    combo->Add(item);
  }
  // The first grade whose id matches the class's is selected and mirrored into the combo's tag.
  // When none matches, nothing is selected and the combo's tag is left as it was.
  for (std::size_t i = 0; i < m_grades.size(); ++i) {
    if (m_grades[i].gradeId != m_class.gradeId) continue;
    combo->SelectItem(static_cast<int>(i));
    combo->SetTag(reinterpret_cast<UINT_PTR>(&m_grades[i]));
    break;
  }
}

// The combo's tag is kept on the current grade by BuildGradeCombo and by the itemselect branch of
// Notify.
const GradeItem* ModifyClassInfo::GetSelectedGrade() const {
  auto* combo = m_PaintManager.FindControl(kCombo);
  return combo ? reinterpret_cast<const GradeItem*>(combo->GetTag()) : nullptr;
}

void ModifyClassInfo::ShowError(const std::string& text) {
  if (m_pErrorText) m_pErrorText->SetText(text);
  if (m_pErrorTip) m_pErrorTip->SetVisible(true);
}

void ModifyClassInfo::Save() {
  const GradeItem* grade = GetSelectedGrade();
  if (!grade) return;
  const std::string name = m_pNameEdit->GetText();
  // An unchanged name and grade close with 2 before any name check or service call.
  if (name == m_class.className && grade->gradeId == m_class.gradeId) {
    Close(2);
    return;
  }
  // The name is read straight from the edit, so a hint still showing there is reported as empty.
  const ClassNameCheck check = CheckClassName(name);
  if (check != ClassNameCheck::kOk) {
    ShowError(MessageFor(check));
    return;
  }
  // The grade and id are copied before the call; RunBlocking returns only after the call, so the
  // lambda may take these locals by reference.
  const GradeItem chosen = *grade;
  const std::int32_t classId = m_nClassId;
  const int changed = ui::RunBlocking(GetHWND(), [&] {
    return ZWebApiObj::GetInstance()->UpdateClassInfoById(classId, chosen.period, chosen.gradeId, name);
  });
  // On failure the dialog stays open with the same input, so the user can try again.
  if (changed) {
    ShowAutoMessage(GetHWND(), "班级信息修改成功！", kToastMs);
    Close(1);
  } else {
    ShowAutoMessage(GetHWND(), "班级信息修改失败，请再次修改！", kToastMs);
  }
}

UINT ModifyClassInfo::DoModal(HWND parent) {
  // The window is created without WS_VISIBLE, so it is centred and given its shadow before
  // ShowModal shows it. A failed Create answers 2, the same as cancel.
  if (!GetHWND() && !Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) return 2;
  CenterWindow();
  AttachImageShadow(CPaintManagerUI::GetResourcePath() + "ClassMgr/createwndbkimage.png", 27);
  return ShowModal();
}

void ModifyClassInfo::Notify(TNotifyUI& msg) {
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  if (msg.sType == "click" && name == kOkButton) {
    Save();
  } else if (msg.sType == "click" && name == kCancelButton) {
    Close(2);
  } else if (msg.sType == "setfocus" && name == kNameEdit) {
    // Focusing the edit hides the error and clears the hint, so the user starts from an empty
    // field.
    if (m_pErrorTip) m_pErrorTip->SetVisible(false);
    if (m_pNameEdit->GetText() == kHint) m_pNameEdit->SetText("");
    m_pNameEdit->SetTextColor(0xff000000);
  } else if (msg.sType == "killfocus" && name == kNameEdit) {
    // Leaving the edit empty puts the hint back in the hint colour; any other text is drawn black.
    if (m_pNameEdit->GetText().empty()) {
      m_pNameEdit->SetText(kHint);
      m_pNameEdit->SetDisabledTextColor(kHintColor);
      m_pNameEdit->SetTextColor(kHintColor);
    } else {
      m_pNameEdit->SetDisabledTextColor(0xff000000);
      m_pNameEdit->SetTextColor(0xff000000);
    }
  } else if (msg.sType == "itemselect" && name == kCombo) {
    auto* combo = dynamic_cast<CComboUI*>(msg.pSender);
    if (combo) {
      // The selected item's tag, a grade pointer, is copied onto the combo, which is where
      // GetSelectedGrade reads it.
      if (CControlUI* item = combo->GetItemAt(combo->GetCurSel())) combo->SetTag(item->GetTag());
    }
  }
  // Every notification, handled here or not, is passed on to the base class.
  ZBaseDialog::Notify(msg);
}
