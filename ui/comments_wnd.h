// CommentsWnd: the small modal dialog in which the teacher writes a comment
// ("点评") on one student's submission, or one comment for several students
// at once ("批量点评"). It shows who is commented on, three preset phrases,
// a text box of at most 300 characters, and OK and cancel.
//
// The caller gives the way a comment is sent (the pages send it through the
// user object), fills the submission ids, the target name and the starting
// comment, creates the window over its page, centres it and runs it
// modally. OK sends the comment on a worker; while the call runs the dialog
// stays painted with its input off (ui::RunBlocking). A
// toast tells the outcome; on success the window closes with 1 and the
// comment member holds the text that was sent. Cancel, the close button and
// message 2039 close with 2. A refusal keeps the window open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/rich_edit.h"
#include "ui/base_dialog.h"

class CommentsWnd : public ZBaseDialog {
 public:
  static constexpr int kWidth = 450;
  static constexpr int kHeight = 290;
  static constexpr int kTitleHeight = 40;
  static constexpr int kMaxCommentChars = 300;
  static constexpr UINT kMsgCloseWnd = 2039;
  static constexpr UINT kToastMs = 1000;

  // Sends the text for the submission ids joined by ","; answers "success"
  // or the text of the failure. Runs off the UI thread.
  using Sender = std::function<std::string(const std::string& doWorkIds, const std::string& comment)>;

  // batch 0: one submission, title "点评"; otherwise "批量点评". Without a
  // sender every comment fails.
  CommentsWnd(int batch, Sender send);
  ~CommentsWnd() override;

  std::string GetWindowClassName() const override { return "CommentsWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

  // Sends the box's text for the submissions and toasts the outcome; true
  // when the service took it. An empty box sends nothing.
  bool Submit();

  // Set by the caller before the window is created.
  std::vector<std::string> m_vecDoWorkIds;
  std::string m_sTargetName;
  // In: the text the box starts with. Out, after result 1: the text sent.
  std::string m_sComment;

 protected:
  // The toast over this window (a test records it instead).
  virtual void ShowToast(const std::string& text);

 private:
  void OnPresetSelected(CControlUI* option);

  int m_nBatch = 0;
  Sender m_send;
  std::string m_sResourcePath;
  CRichEditUI* m_pContentEdit = nullptr;
  CControlUI* m_pContentTip = nullptr;
};
