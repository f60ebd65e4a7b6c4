// MsgMailerPage: the site-message page the main frame lays over its
// content when the "站内信" button is pressed. It lists the teacher's site
// messages ten at a time in the order the service gives them (sender, date,
// text, optional picture), reports every page it shows as read, and hides
// itself when its close button is pressed or the teacher clicks beside its
// white panel. ZRichText is the self-sizing text of a message row. Each row
// carries a delete button; DeleteMsgPopWnd asks before the row goes, and
// only the row goes: the service keeps the message.
//
// The service calls run on a worker while the window waits with its input
// blocked (ui/blocking_call.h), so the frame keeps painting.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/rich_edit.h"
#include "service/site_message_record.h"
#include "ui/base_dialog.h"
#include "ui/page_control.h"
#include "ui/z_layout_helpers.h"

// A read-only message text whose height follows its wrapped text; the row
// that holds it grows with it.
class ZRichText : public CRichEditUI {
 public:
  static constexpr int kInitialMeasureWidth = 770;

  void DoInit() override;
  void DoPaint(cairo_t* hDC, const RECT& rcPaint) override;
  void SetBaseHeight(int height) { baseHeight_ = height; }
  int GetBaseHeight() const { return baseHeight_; }
  // Sizes the control and its row for the given text width.
  void FitToWidth(int width);

 private:
  int baseHeight_ = 0;
};

// The small modal question before a message row is removed: 1 = delete,
// 2 = keep (also its close button).
class DeleteMsgPopWnd : public ZBaseDialog {
 public:
  static constexpr int kWidth = 290;
  static constexpr int kHeight = 195;
  static constexpr UINT kDelete = 1;
  static constexpr UINT kKeep = 2;
  static constexpr char kClassName[] = "DeleteMsgPopClass";
  static constexpr char kOkName[] = "okbtn";
  static constexpr char kCancelName[] = "canclebtn";

  std::string GetWindowClassName() const override { return kClassName; }
  void InitPaintManager() override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void Notify(TNotifyUI& msg) override;

 private:
  std::string resourcePath_;
};

class MsgMailerPage : public ZVerticalBox, public INotifyUI, public IMessageFilterUI, public IPageView {
 public:
  static constexpr int kRowBaseHeight = 103;
  static constexpr int kRowBaseHeightWithPicture = 363;
  static constexpr char kPanelName[] = "msgmainverparent";
  static constexpr char kCloseButtonName[] = "msgsystemclosebtn";
  static constexpr char kListName[] = "MsgMailerPage_消息列表";
  static constexpr char kDeleteButtonName[] = "delbtn";
  static constexpr char kDeleteIcon[] = "msgsystem/delbtn.png";
  static constexpr char kShadowImage[] = "msgsystem/shadow.png";
  static constexpr int kShadowSize = 27;

  MsgMailerPage();
  ~MsgMailerPage() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnPageChanged(int page) override;

  // Shows the page bar for more than one page and loads page 1; with no
  // page, the empty state.
  void ShowPages(int pageCount);
  // Loads one page (clamped to the known pages) and reports it read.
  void LoadPage(int page);
  // Asks over the page's window whether the row of `clicked` (a control of
  // its header) goes; on 1 the row leaves the list, nothing else changes.
  void ConfirmDelete(CControlUI* clicked);

  int GetPageCount() const { return pageCount_; }
  const SiteMessageList& GetAnswer() const { return answer_; }
  CContainerUI* GetMessageList() const { return messageList_; }
  ZPageControlUI* GetPageControl() const { return pageControl_; }
  // The ids of the last page, as they were reported read ("1,2,3").
  static std::string JoinMessageIds(const SiteMessageList& page);

 private:
  void FillList();
  void AddMessageRow(const SiteMessageRecord& message);
  void ShowEmptyState();
  HWND PaintWindow() const;

  std::string resourcePath_;
  ZVerticalBox* panel_ = nullptr;
  ZVerticalBox* messageList_ = nullptr;
  std::int32_t pageCount_ = 0;
  SiteMessageList answer_;
  ZPageControlUI* pageControl_ = nullptr;
  bool registered_ = false;
};
