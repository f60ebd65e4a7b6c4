/*
 * Builds and runs the comment dialog. BuildUI lays out a title row with a close button, the target
 * row, three preset options in one group, a floating comment box with its hint label and length
 * note, and the OK and cancel buttons. InitWindow then applies the members the caller set before
 * creation: the title chosen by batch, the target name and the starting comment. Notify sends
 * clicks to Submit or Close, preset selections to OnPresetSelected, and the box's focus changes to
 * hiding or showing the hint. Submit joins the ids, calls the sender through ui::RunBlocking and
 * toasts the outcome; only "success" closes with IDOK.
 */
#include "ui/comments_wnd.h"

#include <utility>

#include "platform/toolkit/render.h"
#include "platform/toolkit/text_util.h"
#include "ui/auto_msg_box.h"
#include "ui/blocking_call.h"
#include "ui/z_layout_helpers.h"

namespace {

// ARGB colours for the field labels, the hint and length note, the typed text and the comment
// box's border.
constexpr DWORD kLabelColor = 0xff444444;
constexpr DWORD kHintColor = 0xff888888;
constexpr DWORD kContentColor = 0xff666666;
constexpr DWORD kEditBorderColor = 0xffdbdddd;

// Control names that InitWindow finds controls by and Notify compares against, ignoring case.
constexpr char kTitleName[] = "ui_ctrl_label_commentswnd_title";
constexpr char kTargetName[] = "ui_ctrl_label_commentswnd_name";
constexpr char kContentName[] = "ui_ctrl_richedit_commentswnd_content";
constexpr char kContentTipName[] = "ui_ctrl_label_commentswnd_contenttip";
constexpr char kConfirmName[] = "ui_ctrl_btn_commentswnd_confirm";
constexpr char kCancelName[] = "ui_ctrl_btn_commentswnd_Cancel";
constexpr char kPresetGroup[] = "group_option_commentswnd";

// One preset option: its control name, the phrase it writes into the comment box (also shown as
// its tool tip), and its image under the resource path.
struct Preset {
  const char* name;
  const char* phrase;
  const char* image;
};
// The row shows these in this order; OnPresetSelected finds the clicked option by matching its
// name against each entry.
constexpr Preset kPresets[] = {
    {"ui_ctrl_option_commentswnd_good", "太棒了！", "homework/good.png"},
    {"ui_ctrl_option_commentswnd_excellent", "做的不错！", "homework/excellent.png"},
    {"ui_ctrl_option_commentswnd_perfect", "加油！", "homework/perfect.png"},
};

// The comment box: its border is heavier on the right and at the bottom
// (1, 1, 2, 2 pixels), which the toolkit's one border width cannot say.
class CommentEditUI : public CRichEditUI {
 public:
  // Four filled strips inside m_rcItem instead of one stroked rectangle, so each side gets its own
  // width; a 410 x 90 box gets column 0, row 0, columns 408 and 409 and rows 88 and 89.
  void PaintBorder(cairo_t* hDC) override {
    const RECT& rc = m_rcItem;
    const DWORD color = GetBorderColor();
    CRenderEngine::DrawColor(hDC, {rc.left, rc.top, rc.left + 1, rc.bottom}, color);
    CRenderEngine::DrawColor(hDC, {rc.left, rc.top, rc.right, rc.top + 1}, color);
    CRenderEngine::DrawColor(hDC, {rc.right - 2, rc.top, rc.right, rc.bottom}, color);
    CRenderEngine::DrawColor(hDC, {rc.left, rc.bottom - 2, rc.right, rc.bottom}, color);
  }
};

// Builds the toolkit's image attribute text. The file is appended straight to resourcePath with no
// separator, so the path must end with one; source and corner are added only when given, so
// CommentsImage(res, "x.png", "0,0,30,30") gives "file='<res>x.png' source='0,0,30,30'".
std::string CommentsImage(const std::string& resourcePath, const char* file, const char* source = nullptr,
                        const char* corner = nullptr) {
  std::string text = "file='" + resourcePath + file + "'";
  if (source) text += std::string(" source='") + source + "'";
  if (corner) text += std::string(" corner='") + corner + "'";
  return text;
}

// A floating control at (x, y) of its container, of the given size.
void PlaceFloating(CControlUI* control, int x, int y, int width, int height) {
  control->SetFloat(true);
  control->SetFixedXY({x, y});
  control->SetFixedWidth(width);
  control->SetFixedHeight(height);
}

// No separator before the first id, so an empty list gives an empty string and {"a", "b"} gives
// "a,b".
std::string JoinIds(const std::vector<std::string>& ids) {
  std::string joined;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) joined += ',';
    joined += ids[i];
  }
  return joined;
}

}  // namespace

CommentsWnd::CommentsWnd(int batch, Sender send) : m_nBatch(batch), m_send(std::move(send)) {}

CommentsWnd::~CommentsWnd() = default;

CControlUI* CommentsWnd::BuildUI() {
  // Read once and kept, so every image attribute below uses the same prefix.
  m_sResourcePath = CPaintManagerUI::GetResourcePath();
  const std::string& res = m_sResourcePath;

  auto* root = new ZVerticalBox;
  root->SetBkImage(CommentsImage(res, "homework/commentwnd_bk.png", nullptr, "10,50,10,20"));

  // Title row.
  auto* titleRow = new ZHorizontalBox;
  titleRow->SetFixedHeight(kTitleHeight);
  CLabelUI* title = NewLabel("点评", 4, DT_VCENTER | DT_SINGLELINE, 0);
  title->SetName(kTitleName);
  title->SetTextPadding({20, 0, 0, 0});
  titleRow->Add(title);
  auto* closeBox = new ZHorizontalBox;
  // The close button sits at the right of this 40-wide box, pushed there by the flexible space
  // added before it.
  closeBox->SetFixedWidth(40);
  AddFlexibleSpace(closeBox);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  // Centred in the 40-pixel row.
  close->SetPadding({0, 5, 0, 0});
  // Each state is a 30 x 30 cell of one image, chosen by its source rectangle; hot and pushed
  // share the second cell.
  close->SetNormalImage(CommentsImage(res, "App/SysButton/close.png", "0,0,30,30"));
  close->SetHotImage(CommentsImage(res, "App/SysButton/close.png", "0,30,30,60"));
  close->SetPushedImage(CommentsImage(res, "App/SysButton/close.png", "0,30,30,60"));
  closeBox->Add(close);
  titleRow->Add(closeBox);
  root->Add(titleRow);

  // Body: who, the presets, and the comment box with its hint and note.
  auto* body = new ZVerticalBox;
  body->SetInset({20, 0, 20, 0});
  AddFixedHeightSpace(body, 10);
  auto* targetRow = new ZHorizontalBox;
  targetRow->SetFixedHeight(25);
  CLabelUI* targetLabel = NewLabel("对象：", 3, DT_VCENTER | DT_SINGLELINE, kLabelColor);
  targetLabel->SetFixedWidth(50);
  targetRow->Add(targetLabel);
  CLabelUI* target = NewLabel("", 3, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, 0);
  target->SetName(kTargetName);
  targetRow->Add(target);
  body->Add(targetRow);
  AddFixedHeightSpace(body, 5);

  auto* presetRow = new ZHorizontalBox;
  presetRow->SetFixedHeight(32);
  CLabelUI* commentLabel = NewLabel("评语：", 3, DT_VCENTER | DT_SINGLELINE, kLabelColor);
  commentLabel->SetFixedWidth(50);
  presetRow->Add(commentLabel);
  for (const Preset& preset : kPresets) {
    // Every option after the first gets 20 pixels before it; comparing addresses with the first
    // entry tells the first one apart.
    if (&preset != &kPresets[0]) AddFixedWidthSpace(presetRow, 20);
    auto* option = new COptionUI;
    option->SetName(preset.name);
    option->SetFixedWidth(32);
    option->SetFixedHeight(32);
    option->SetToolTip(preset.phrase);
    // All three share one group, so selecting a preset deselects the others.
    option->SetGroup(kPresetGroup);
    option->SetBkImage(CommentsImage(res, preset.image));
    option->SetHotImage(CommentsImage(res, "homework/cmm_hot.png"));
    option->SetSelectedImage(CommentsImage(res, "homework/cmm_push.png"));
    presetRow->Add(option);
  }
  AddFlexibleSpace(presetRow);
  body->Add(presetRow);

  CLabelUI* tip = NewLabel("请输入您的评语", 3, DT_VCENTER | DT_SINGLELINE, kHintColor);
  tip->SetName(kContentTipName);
  // Floats at the comment box's y and 5 pixels right of its left edge, so it reads as placeholder
  // text inside the box.
  PlaceFloating(tip, 25, 85, 150, 30);
  body->Add(tip);
  // Kept for Notify, which hides the hint when the box gains focus and shows it again when the box
  // is left empty.
  m_pContentTip = tip;

  auto* edit = new CommentEditUI;
  edit->SetName(kContentName);
  // 410 wide is the 450-wide window less the body's 20-pixel insets on both sides.
  PlaceFloating(edit, 20, 85, 410, 90);
  edit->SetFont(3);
  edit->SetTextColor(kContentColor);
  // The note below states the same limit as fixed text, so a change to kMaxCommentChars needs the
  // note changed too.
  edit->SetLimitText(kMaxCommentChars);
  edit->SetBorderColor(kEditBorderColor);
  edit->SetInset({6, 4, 6, 4});
  body->Add(edit);
  m_pContentEdit = edit;

  CLabelUI* note = NewLabel("您最多可输入300个字", 1, DT_RIGHT | DT_VCENTER, kHintColor);
  PlaceFloating(note, 25, 175, 400, 18);
  body->Add(note);
  root->Add(body);

  // Buttons.
  auto* buttonRow = new ZHorizontalBox;
  buttonRow->SetFixedHeight(55);
  // Flexible space on both sides centres the two 100-wide buttons and the 20-pixel gap between
  // them.
  AddFlexibleSpace(buttonRow);
  auto* ok = new CButtonUI;
  ok->SetName(kConfirmName);
  ok->SetFixedWidth(100);
  ok->SetFixedHeight(40);
  ok->SetText("确定");
  ok->SetFont(3);
  ok->SetTextColor(0xffffffff);
  ok->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Normal, hot and pushed take successive 25-pixel rows of one image, drawn at the button's 100 x
  // 40 size.
  ok->SetNormalImage(CommentsImage(res, "App/SysButton/btn_bkg.png", "0,0,25,25", "5,5,5,5"));
  ok->SetHotImage(CommentsImage(res, "App/SysButton/btn_bkg.png", "0,25,25,50", "5,5,5,5"));
  ok->SetPushedImage(CommentsImage(res, "App/SysButton/btn_bkg.png", "0,50,25,75", "5,5,5,5"));
  buttonRow->Add(ok);
  AddFixedWidthSpace(buttonRow, 20);
  auto* cancel = new CButtonUI;
  cancel->SetName(kCancelName);
  cancel->SetFixedWidth(100);
  cancel->SetFixedHeight(40);
  cancel->SetText("取消");
  cancel->SetFont(3);
  cancel->SetTextColor(0xff7f7f7f);
  cancel->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Unlike OK, the hot and pushed states share one 40-pixel row of the image.
  cancel->SetNormalImage(CommentsImage(res, "homework/resolutioncancel.png", "0,0,100,40", "5,5,5,5"));
  cancel->SetHotImage(CommentsImage(res, "homework/resolutioncancel.png", "0,40,100,80", "5,5,5,5"));
  cancel->SetPushedImage(CommentsImage(res, "homework/resolutioncancel.png", "0,40,100,80", "5,5,5,5"));
  buttonRow->Add(cancel);
  AddFlexibleSpace(buttonRow);
  root->Add(buttonRow);
  return root;
}

void CommentsWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  m_PaintManager.SetRoundCorner(10, 10);
  AddStandardFonts(m_PaintManager);
}

void CommentsWnd::InitWindow() {
  // The top kTitleHeight pixels act as the caption, so dragging the title row moves the window.
  m_PaintManager.SetCaptionRect({0, 0, 0, kTitleHeight});
  // A tool window without the app-window style, so the dialog gets no taskbar button of its own.
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  // Without the thick frame the window cannot be resized by its edges.
  SetWindowStyle(GetWindowStyle() & ~WS_THICKFRAME);
  // Batch 0 keeps the single-comment title; any other value gives the batch title.
  if (CControlUI* title = m_PaintManager.FindControl(kTitleName)) title->SetText(m_nBatch == 0 ? "点评" : "批量点评");
  if (CControlUI* target = m_PaintManager.FindControl(kTargetName)) target->SetText(m_sTargetName);
  if (m_pContentEdit) {
    // Focus is given only when there is starting text, since focusing hides the hint and an empty
    // box should keep showing it.
    if (!m_sComment.empty()) m_pContentEdit->SetFocus();
    m_pContentEdit->SetText(m_sComment);
  }
}

LRESULT CommentsWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // When RouteThroughShadow takes the message its result is returned and nothing below runs.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  // Closes with IDCANCEL, so the caller treats this message like cancel.
  if (uMsg == kMsgCloseWnd) {
    Close(IDCANCEL);
    return 0;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void CommentsWnd::Notify(TNotifyUI& msg) {
  // A notification without a sender gets an empty name, which matches none of the names below.
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  if (msg.sType == UI_NOTIFY_CLICK) {
    if (toolkit::EqualsNoCase(name, kConfirmName)) {
      // Only a successful submit closes; after a failure the toast has shown and the dialog stays
      // open for another try.
      if (Submit()) {
        // Read again after Submit; input is off during the call, so this is the text that was
        // sent.
        m_sComment = m_pContentEdit ? m_pContentEdit->GetText() : std::string();
        Close(IDOK);
      }
    } else if (toolkit::EqualsNoCase(name, kCancelName)) {
      Close(IDCANCEL);
    }
  } else if (msg.sType == UI_NOTIFY_SELECTCHANGED) {
    // Every selection change comes here; OnPresetSelected ignores senders whose names are not
    // presets.
    OnPresetSelected(msg.pSender);
  } else if (msg.sType == UI_NOTIFY_SETFOCUS && toolkit::EqualsNoCase(name, kContentName)) {
    if (m_pContentTip) m_pContentTip->SetVisible(false);
  } else if (msg.sType == UI_NOTIFY_KILLFOCUS && toolkit::EqualsNoCase(name, kContentName)) {
    // The hint comes back only when the box is left empty.
    if (m_pContentTip && m_pContentEdit && m_pContentEdit->GetText().empty()) m_pContentTip->SetVisible(true);
  }
  // The base dialog also sees every notification, after the handling above.
  ZBaseDialog::Notify(msg);
}

void CommentsWnd::OnPresetSelected(CControlUI* option) {
  if (!option || !m_pContentEdit) return;
  for (const Preset& preset : kPresets) {
    if (!toolkit::EqualsNoCase(option->GetName(), preset.name)) continue;
    // Focusing first hides the hint before the phrase goes in.
    m_pContentEdit->SetFocus();
    // The phrase replaces whatever was typed.
    m_pContentEdit->SetText(preset.phrase);
    return;
  }
}

bool CommentsWnd::Submit() {
  const std::string text = m_pContentEdit ? m_pContentEdit->GetText() : std::string();
  // Empty text stops before any call; the id list is not checked, so an empty list is sent as an
  // empty id string.
  if (text.empty()) {
    ShowToast("请先输入评语！");
    return false;
  }
  const std::string ids = JoinIds(m_vecDoWorkIds);
  // The dialog keeps painting while the service answers, but takes no input.
  const std::string result =
      ui::RunBlocking(GetHWND(), [this, &ids, &text] { return m_send ? m_send(ids, text) : std::string(); });
  // Only "success" counts, in any letter case; any other answer, including the empty string a
  // missing sender gives, is a failure.
  if (toolkit::EqualsNoCase(result, "success")) {
    ShowToast("点评成功！");
    return true;
  }
  ShowToast("点评失败！");
  return false;
}

void CommentsWnd::ShowToast(const std::string& text) {
  // A new message box for each toast, shown over this window and given kToastMs (1000) as its
  // time.
  CAutoMsgBox toast;
  toast.ShowMessage(text, GetHWND(), kToastMs);
}
