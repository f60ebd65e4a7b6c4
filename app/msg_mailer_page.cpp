/*
 * Builds the site-message overlay and its delete question. The MsgMailerPage constructor builds a
 * white panel with a header, a scrolling list and a hidden page bar. DoInit registers the page for
 * notifications and mouse messages. ShowPages and page-bar changes call LoadPage, which fetches
 * one page from the web service, fills a row per message and reports the page's ids as read. Each
 * row holds a ZRichText that refits itself and its row while painting, and a delete button that
 * opens DeleteMsgPopWnd modally. answer_ and pageCount_ hold the last load, and pageCount_ bounds
 * the next one.
 */
#include "app/msg_mailer_page.h"

#include "account/dialog_title_bar.h"
#include "platform/toolkit/paint_manager.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "ui/blocking_call.h"
#include "ui/net_img_ui.h"
#include "ui/z_scroll_bar_skin.h"

// ---- ZRichText -------------------------------------------------------------

void ZRichText::FitToWidth(int width) {
  const SIZE natural = GetNaturalSize(width);
  // A negative size means no measurement, and the sizes stay as they were.
  if (natural.cx < 0 || natural.cy < 0) return;
  SetFixedWidth(natural.cx);
  SetFixedHeight(natural.cy);
  // The row height is the base plus the text: a base of 103 and 60 pixels of text give 163.
  if (CControlUI* row = GetParent()) row->SetFixedHeight(baseHeight_ + natural.cy);
}

void ZRichText::DoInit() {
  CRichEditUI::DoInit();
  SetFont(3);
  SetMultiLine(true);
  SetWordWrap(true);
  SetReadOnly(true);
  // The first measurement uses a fixed width, because the row has none yet; DoPaint refits later.
  FitToWidth(kInitialMeasureWidth);
}

void ZRichText::DoPaint(cairo_t* hDC, const RECT& rcPaint) {
  // The text wraps to the width the row gives it now; the row follows.
  if (CControlUI* row = GetParent()) {
    // The text is 40 pixels narrower than the row, the row's left and right insets: a row of 860
    // gives 820.
    const int width = row->GetWidth() - 40;
    if (width > 0) {
      const SIZE natural = GetNaturalSize(width);
      // Sizes are set only when they change, so a settled row is not laid out again on every
      // paint.
      if (natural.cy >= 0 && (GetFixedHeight() != natural.cy || GetFixedWidth() != width)) {
        SetFixedWidth(width);
        SetFixedHeight(natural.cy);
        row->SetFixedHeight(baseHeight_ + natural.cy);
      }
    }
  }
  CRichEditUI::DoPaint(hDC, rcPaint);
}

// ---- DeleteMsgPopWnd -------------------------------------------------------

void DeleteMsgPopWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  // The whole window drags, its buttons excepted.
  m_PaintManager.SetCaptionRect({0, 0, 0, kHeight});
}

void DeleteMsgPopWnd::InitWindow() {
  resourcePath_ = CPaintManagerUI::GetResourcePath();
  m_PaintManager.AddFont("微软雅黑", 16, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 14, false, false, false);
  // No taskbar button of its own: it belongs to the main frame.
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  // Without the thick frame the question cannot be resized.
  SetWindowStyle(GetWindowStyle() & ~WS_THICKFRAME);
}

namespace {

// A 75 x 35 button cut from a three-state 50 x 75 sprite. The name is
// relative to the toolkit's resource path: the window's own is not taken
// before the tree is built.
CButtonUI* MakeDialogButton(const char* name, const char* text, DWORD textColor, const std::string& sprite) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(75);
  button->SetFixedHeight(35);
  button->SetFont(1);
  button->SetTextColor(textColor);
  // The normal state becomes "file='App/SysButton/btn_bkg_3.png' source='0,0,50,25'
  // corner='10,10,10,10'". Each state is a 25-pixel band of the sprite, stretched to the button's
  // 75 x 35.
  const std::string file = "file='" + sprite + "' source='";
  const std::string corner = "' corner='10,10,10,10'";
  button->SetNormalImage(file + "0,0,50,25" + corner);
  button->SetHotImage(file + "0,25,50,50" + corner);
  button->SetPushedImage(file + "0,50,50,75" + corner);
  return button;
}

}  // namespace

CControlUI* DeleteMsgPopWnd::BuildUI() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xff575758);
  auto* body = new ZVerticalBox;
  body->SetBkColor(0xfffafbfe);
  root->Add(body);
  CreateDialogTitleBar(CPaintManagerUI::GetResourcePath(), body);

  auto* questionRow = new ZHorizontalBox;
  questionRow->SetFixedHeight(75);
  auto* question = new CLabelUI;
  question->SetText("确定删除该条站内信么?");
  question->SetFont(0);
  question->SetAttribute("align", "center");
  questionRow->Add(question);
  body->Add(questionRow);

  auto* buttons = new ZHorizontalBox;
  buttons->SetFixedHeight(70);
  // The row is exactly filled apart from its margins: 60 + 75 + 10 + 75 + 60 = 280 of the
  // 290-pixel width.
  buttons->SetInset({60, 17, 60, 0});
  CButtonUI* ok = MakeDialogButton(kOkName, "确定", 0xffffffff, "App/SysButton/btn_bkg_3.png");
  ok->SetTag(reinterpret_cast<UINT_PTR>(this));
  buttons->Add(ok);
  AddFixedWidthSpace(buttons, 10);
  buttons->Add(MakeDialogButton(kCancelName, "取消", 0xff444444, "App/SysButton/btn_bkg_2.png"));
  body->Add(buttons);
  return root;
}

void DeleteMsgPopWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == "click" && msg.pSender) {
    // The code given to Close is what ShowModal returns, and the base still sees every
    // notification afterwards.
    if (msg.pSender->GetName() == kOkName) Close(kDelete);
    if (msg.pSender->GetName() == kCancelName) Close(kKeep);
  }
  ZBaseDialog::Notify(msg);
}

// ---- MsgMailerPage ---------------------------------------------------------

MsgMailerPage::MsgMailerPage() {
  // The page stays hidden until ShowMailerPage.
  SetVisible(false);
  // Notify acts only on controls carrying this tag, so other clicks in the shared paint manager
  // are ignored.
  SetTag(reinterpret_cast<UINT_PTR>(this));
  resourcePath_ = CPaintManagerUI::GetResourcePath();
  SetBkImage(resourcePath_ + "msgsystem/msgbk.png");
  // The inset leaves a backdrop around the panel, and a click there hides the page.
  SetInset({55, 50, 55, 50});

  panel_ = new ZVerticalBox;
  panel_->SetName(kPanelName);
  panel_->SetBkColor(0xffffffff);
  panel_->SetTag(reinterpret_cast<UINT_PTR>(this));
  Add(panel_);

  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(50);
  header->SetInset({20, 0, 1, 0});
  auto* title = new CLabelUI;
  title->SetText("站内信");
  title->SetFixedWidth(100);
  title->SetFixedHeight(50);
  title->SetFont(4);
  header->Add(title);
  AddFlexibleSpace(header);
  auto* close = new CButtonUI;
  close->SetName(kCloseButtonName);
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetPadding({0, 10, 10, 0});
  close->SetTag(reinterpret_cast<UINT_PTR>(this));
  const std::string closeFile = resourcePath_ + "App/SysButton/sys_close.png";
  close->SetNormalImage("file='" + closeFile + "' source='0,0,30,30'");
  close->SetHotImage("file='" + closeFile + "' source='0,30,30,60'");
  close->SetPushedImage("file='" + closeFile + "' source='0,30,30,60'");
  header->Add(close);
  panel_->Add(header);
  AddHLine(panel_, 0xffdddddd);

  messageList_ = new ZVerticalBox;
  messageList_->SetName(kListName);
  messageList_->EnableScrollBar(true, false);
  SkinVScrollBar(messageList_->GetVerticalScrollBar());
  panel_->Add(messageList_);

  pageControl_ = new ZPageControlUI(this);
  pageControl_->SetBkColor(0xfffafafa);
  pageControl_->SetFixedHeight(51);
  pageControl_->SetInset({0, 0, 0, 10});
  // The page bar shows only when ShowPages is given more than one page.
  pageControl_->SetVisible(false);
  panel_->Add(pageControl_);
}

MsgMailerPage::~MsgMailerPage() {
  // The page unregisters only what DoInit registered, and only while a manager is still attached.
  if (registered_ && m_pManager) {
    m_pManager->RemoveNotifier(this);
    m_pManager->RemoveMessageFilter(this);
  }
}

void MsgMailerPage::DoInit() {
  ZVerticalBox::DoInit();
  // registered_ keeps a second DoInit from adding the page twice.
  if (m_pManager && !registered_) {
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    registered_ = true;
  }
}

void MsgMailerPage::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender || msg.pSender->GetTag() != reinterpret_cast<UINT_PTR>(this)) return;
  if (msg.pSender->GetName() == kCloseButtonName) SetVisible(false);
  if (msg.pSender->GetName() == kDeleteButtonName) ConfirmDelete(msg.pSender);
}

void MsgMailerPage::ConfirmDelete(CControlUI* clicked) {
  DeleteMsgPopWnd question;
  if (!question.Create(PaintWindow(), "", kDialogStyle & ~WS_VISIBLE, 0)) return;  // shown once centred
  question.CenterWindow();
  question.AttachImageShadow(resourcePath_ + kShadowImage, kShadowSize);
  if (question.ShowModal() != DeleteMsgPopWnd::kDelete) return;
  // The service keeps the message: the row comes back with the next load
  // of its page. The row is freed after this click has been handled.
  CControlUI* header = clicked ? clicked->GetParent() : nullptr;
  // The delete button sits in the row's header, so its grandparent is the row.
  if (CControlUI* row = header ? header->GetParent() : nullptr) messageList_->Remove(row);
}

LRESULT MsgMailerPage::MessageHandler(UINT uMsg, WPARAM, LPARAM lParam, bool&) {
  if (uMsg == WM_LBUTTONDOWN && IsVisible() && panel_) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const RECT& rc = panel_->GetPos();
    // A click outside the panel hides the page. The right and bottom edges count as outside, and
    // the click is not marked as handled.
    if (pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom) SetVisible(false);
  }
  return 0;
}

void MsgMailerPage::OnPageChanged(int page) { LoadPage(page); }

void MsgMailerPage::ShowPages(int pageCount) {
  // With one page the bar stays hidden but page 1 still loads; with none the list is emptied and
  // the empty picture shown.
  if (pageCount > 1) {
    pageControl_->SetPageCount(pageCount);
    pageControl_->SetVisible(true);
  } else {
    pageControl_->SetVisible(false);
  }
  if (pageCount >= 1) {
    LoadPage(1);
  } else {
    messageList_->RemoveAll();
    answer_.messages.clear();
    ShowEmptyState();
  }
}

void MsgMailerPage::ShowEmptyState() {
  // A 100-pixel gap above, then the picture centred between two flexible spaces.
  AddFixedHeightSpace(messageList_, 100);
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(163);
  AddFlexibleSpace(row);
  auto* picture = new CLabelUI;
  picture->SetFixedWidth(136);
  picture->SetFixedHeight(163);
  picture->SetBkImage(resourcePath_ + "MainFrame/无数据.png");
  row->Add(picture);
  AddFlexibleSpace(row);
  messageList_->Add(row);
}

HWND MsgMailerPage::PaintWindow() const { return m_pManager ? m_pManager->GetPaintWindow() : nullptr; }

std::string MsgMailerPage::JoinMessageIds(const SiteMessageList& page) {
  std::string ids;
  for (const SiteMessageRecord& message : page.messages) {
    // Messages 4, 7 and 9 give "4,7,9"; an empty page gives "".
    if (!ids.empty()) ids += ",";
    ids += std::to_string(message.msgId);
  }
  return ids;
}

void MsgMailerPage::LoadPage(int page) {
  // The bound is the page count from the previous load. Before any load it is 0, so page 3 becomes
  // 0 and then 1.
  if (page > pageCount_) page = pageCount_;
  if (page < 1) page = 1;
  // The list is cleared before the call, so it stays empty while the service is asked.
  messageList_->RemoveAll();
  answer_.messages.clear();
  const std::int32_t brandId = CProjectModuleController::GetInstance()->brandid;
  SiteMessageList answer;
  ui::RunBlocking(PaintWindow(), [&] { return ZWebApiObj::GetInstance()->GetMsgsByType(answer, brandId, page); });
  answer_ = std::move(answer);
  FillList();
  const std::string ids = JoinMessageIds(answer_);
  // The page is reported read after its rows are shown, even when it has no messages.
  ui::RunBlocking(PaintWindow(), [&] { return ZWebApiObj::GetInstance()->SetMsgRead(ids); });
}

void MsgMailerPage::FillList() {
  // The service's page count replaces the one ShowPages used and bounds the next LoadPage.
  pageCount_ = answer_.pageCount;
  for (const SiteMessageRecord& message : answer_.messages) AddMessageRow(message);
  // Each new page starts scrolled to the top.
  messageList_->SetScrollPos({0, 0});
}

void MsgMailerPage::AddMessageRow(const SiteMessageRecord& message) {
  auto* row = new ZVerticalBox;
  row->SetInset({20, 20, 20, 0});

  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  auto* head = new CLabelUI;
  head->SetFixedWidth(40);
  head->SetFixedHeight(40);
  head->SetBkImage(resourcePath_ + "msgsystem/defhead.png");
  header->Add(head);
  auto* sender = new CLabelUI;
  sender->SetFloat(true);
  // The floating labels sit right of the 40-pixel head: the sender on the top line, the date under
  // it.
  sender->SetFixedXY({50, 0});
  sender->SetFixedWidth(300);
  sender->SetFixedHeight(20);
  sender->SetFont(3);
  sender->SetText(message.senderName);
  header->Add(sender);
  auto* date = new CLabelUI;
  date->SetFloat(true);
  date->SetFixedXY({50, 20});
  date->SetFixedWidth(150);
  date->SetFixedHeight(20);
  date->SetFont(3);
  date->SetTextColor(0xff999999);
  date->SetText(message.publishDate);
  header->Add(date);
  auto* remove = new CButtonUI;
  remove->SetName(kDeleteButtonName);
  remove->SetFloat(true);
  // The delete icon sits just past the date's 150-pixel width, on the same line.
  remove->SetFixedXY({205, 20});
  remove->SetFixedWidth(20);
  remove->SetFixedHeight(20);
  remove->SetTag(reinterpret_cast<UINT_PTR>(this));
  const std::string icon = resourcePath_ + kDeleteIcon;
  remove->SetNormalImage("file='" + icon + "' source='0,0,20,20'");
  remove->SetHotImage("file='" + icon + "' source='0,20,20,40'");
  remove->SetPushedImage("file='" + icon + "' source='0,40,20,60'");
  header->Add(remove);
  row->Add(header);

  auto* text = new ZRichText;
  text->SetText(message.content);
  text->SetTextColor(0xff333333);
  text->SetPadding({0, 8, 0, 0});
  row->Add(text);

  const bool hasPicture = !message.imgUrl.empty();
  // The two base heights differ by 260, the 250-pixel picture plus its 10-pixel gap.
  const int baseHeight = hasPicture ? kRowBaseHeightWithPicture : kRowBaseHeight;
  if (hasPicture) {
    auto* picture = new ZNetImgUI("", message.imgUrl);
    picture->SetFixedWidth(250);
    picture->SetFixedHeight(250);
    picture->SetBkColor(0);
    row->Add(picture);
    AddFixedHeightSpace(row, 10);
  }
  text->SetBaseHeight(baseHeight);
  // The row starts at its base height; ZRichText adds the text's height when it fits itself.
  row->SetFixedHeight(baseHeight);
  AddFlexibleSpace(row);  // the line closes the row at its bottom
  AddHLine(row, 0xffdddddd);
  messageList_->Add(row);
}
