/*
 * Builds and runs the delete-student confirmation. BuildUI makes the question line, a
 * four-character edit, a label for the code and the OK and Cancel buttons, and InitWindow fills
 * the code from the random source through CodeFor. DoModal stores the question, makes the window
 * once and runs it modally. Notify sends OK clicks and Enter in the edit to Check, which closes
 * with 1 only when the typed text matches the shown or master code, and sends Cancel to Close(2).
 * Toasts go through GetClassWindowOpeners, so tests can catch them.
 */
#include "account/del_student_wnd.h"

#include <ctime>
#include <random>

#include "account/class_window_openers.h"
#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"
#include "ui/skin_image.h"

namespace {


}  // namespace

// A source given by the caller is kept as is, for example a test returning a fixed number.
// Otherwise the time-seeded engine is held by shared_ptr, so every copy of m_random draws from one
// sequence.
CDelStuentWnd::CDelStuentWnd(RandomSource random) : m_random(std::move(random)) {
  if (!m_random) {
    auto engine = std::make_shared<std::mt19937>(static_cast<unsigned>(std::time(nullptr)));
    m_random = [engine] { return static_cast<unsigned>((*engine)()); };
  }
}

// Fonts take indices in the order added, so SetFont(1) below is the 12-size font, SetFont(5) the
// 22-size and SetFont(6) the 24-size.
void CDelStuentWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  for (int size : {10, 12, 13, 14, 18, 22, 24}) m_PaintManager.AddFont("微软雅黑", size, false, false, false);
  m_PaintManager.SetDefaultFont("微软雅黑", 12, false, false, false);
}

CControlUI* CDelStuentWnd::BuildUI() {
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  const std::string mgr = m_sSkinPath + "ClassMgr/";

  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);
  root->SetInset({20, 14, 20, 16});

  m_pQuestion = new CLabelUI;
  m_pQuestion->SetName(kQuestionName);
  m_pQuestion->SetFixedHeight(30);
  m_pQuestion->SetFont(1);
  m_pQuestion->SetTextColor(0xff444444);
  m_pQuestion->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // When DoModal runs, SetQuestion has already stored the text before Create, so the built label
  // starts out with the question.
  m_pQuestion->SetText(m_sQuestion);
  root->Add(m_pQuestion);
  AddFixedHeightSpace(root, 6);

  auto* prompt = new CLabelUI;
  prompt->SetText("请输入验证码:");
  prompt->SetFixedHeight(24);
  prompt->SetFont(2);
  prompt->SetTextColor(0xff444444);
  root->Add(prompt);
  AddFixedHeightSpace(root, 8);

  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(40);
  m_pEdit = new CEditUI;
  m_pEdit->SetName(kEditName);
  m_pEdit->SetFixedWidth(90);
  // Four characters fit every code CodeFor gives (1000 to 9998) and the master code.
  m_pEdit->SetMaxChar(4);
  m_pEdit->SetFont(5);
  m_pEdit->SetTextPadding({10, 0, 6, 0});
  // The normal image is the top 90x40 band of the strip; the hot and focused states share the
  // second 40-pixel band.
  m_pEdit->SetNormalImage(ImageWithSource(mgr + "editbkImage.png", "0,0,90,40", "4,4,4,4"));
  m_pEdit->SetHotImage(ImageWithSource(mgr + "editbkImage.png", "0,40,90,80", "4,4,4,4"));
  m_pEdit->SetFocusedImage(ImageWithSource(mgr + "editbkImage.png", "0,40,90,80", "4,4,4,4"));
  row->Add(m_pEdit);
  AddFixedWidthSpace(row, 20);
  m_pCode = new CLabelUI;
  m_pCode->SetName(kCodeName);
  m_pCode->SetFixedWidth(120);
  m_pCode->SetFont(6);
  m_pCode->SetBkColor(0xffaaaaaa);
  m_pCode->SetTextColor(0xffffffff);
  m_pCode->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  row->Add(m_pCode);
  AddFlexibleSpace(row);
  root->Add(row);

  AddFlexibleSpace(root);
  auto* buttons = new ZHorizontalBox;
  buttons->SetFixedHeight(30);
  AddFlexibleSpace(buttons);
  auto* ok = new CButtonUI;
  ok->SetName(kOkName);
  ok->SetText("确定");
  ok->SetFixedWidth(70);
  ok->SetFont(2);
  ok->SetTextColor(0xffffffff);
  ok->SetBkImage("file='" + mgr + "btnbkImage.png' corner='5,5,5,5'");
  ok->SetNormalImage(ImageWithSource(mgr + "btnCom.png", "0,0,50,25", "5,5,5,5"));
  ok->SetHotImage(ImageWithSource(mgr + "btnCom.png", "0,25,50,50", "5,5,5,5"));
  ok->SetPushedImage(ImageWithSource(mgr + "btnCom.png", "0,25,50,50", "5,5,5,5"));
  buttons->Add(ok);
  AddFixedWidthSpace(buttons, 16);
  auto* cancel = new CButtonUI;
  cancel->SetName(kCancelName);
  cancel->SetText("取消");
  cancel->SetFixedWidth(70);
  cancel->SetFont(2);
  cancel->SetTextColor(0xff444444);
  cancel->SetNormalImage(ImageWithSource(mgr + "cancelbtn.png", "0,0,70,30"));
  cancel->SetHotImage(ImageWithSource(mgr + "cancelbtn.png", "0,30,70,60"));
  cancel->SetPushedImage(ImageWithSource(mgr + "cancelbtn.png", "0,30,70,60"));
  buttons->Add(cancel);
  root->Add(buttons);
  return root;
}

void CDelStuentWnd::InitWindow() {
  m_PaintManager.SetCaptionRect({0, 0, 0, 40});
  // The code is drawn here, after BuildUI has made m_pCode. For example, a source returning 8998
  // shows 8998 % 8999 + 1000 = 9998, and 8999 wraps to 1000.
  m_pCode->SetText(std::to_string(CodeFor(m_random())));
  m_pEdit->SetFocus();
}

void CDelStuentWnd::SetQuestion(const std::string& text) {
  m_sQuestion = text;
  if (m_pQuestion) m_pQuestion->SetText(text);
}

// Empty until BuildUI has made the code label.
std::string CDelStuentWnd::GetCode() const { return m_pCode ? m_pCode->GetText() : std::string(); }

UINT CDelStuentWnd::DoModal(HWND parent, const std::string& text) {
  SetQuestion(text);
  // A window kept from an earlier run is reused. A failed Create reports 2, the same as Cancel, so
  // the caller sees no deletion.
  if (!GetHWND() && !Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) return 2;
  CenterWindow();
  AttachImageShadow(CPaintManagerUI::GetResourcePath() + "ClassMgr/delWndBkImage.png", 27);
  return ShowModal();
}

void CDelStuentWnd::Check() {
  const std::string typed = m_pEdit ? m_pEdit->GetText() : std::string();
  // An empty edit only shows the toast and leaves the window open.
  if (typed.empty()) {
    GetClassWindowOpeners().toast(GetHWND(), "请输入验证码", kToastMs);
    return;
  }
  // The text must match exactly. With 4321 shown, typing 4321 closes with 1, while 432 or 4320
  // gets the wrong-code toast and the window stays.
  if (typed == kMasterCode || typed == GetCode()) {
    Close(1);
    return;
  }
  GetClassWindowOpeners().toast(GetHWND(), "验证码不正确", kToastMs);
}

void CDelStuentWnd::Notify(TNotifyUI& msg) {
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  // OK and Enter in the edit take the same path, and both return without calling the base Notify.
  if ((msg.sType == "click" && name == kOkName) || (msg.sType == "return" && name == kEditName)) {
    Check();
    return;
  }
  if (msg.sType == "click" && name == kCancelName) {
    Close(2);
    return;
  }
  // All other messages go to the base dialog unchanged.
  ZBaseDialog::Notify(msg);
}
