/*
 * Builds the published page as rows centred by flexible spaces: a 77x77 picture, the done text,
 * and a view button and a continue button 20 apart. Both buttons carry this page as their tag.
 * DoInit registers the page as a notifier once, and the destructor removes it again. Notify acts
 * only on clicks from the page's own view button: it posts kMsgShowCheckPage to the main frame. A
 * continue click reaches Notify but does nothing here.
 */
#include "assign/fifth_publish_page.h"

#include <string>

#include "assign/wizard_controls.h"
#include "platform/win/message.h"
#include "shell/project_module_controller.h"

FifthPublishPage::FifthPublishPage() {
  const std::string skin = CPaintManagerUI::GetResourcePath();
  AddFlexibleSpace(this);

  auto* pictureRow = new ZHorizontalBox;
  pictureRow->SetFixedHeight(77);
  AddFlexibleSpace(pictureRow);
  auto* picture = new CLabelUI;
  picture->SetFixedWidth(77);
  picture->SetFixedHeight(77);
  picture->SetBkImage("file='" + skin + "tasklane/sus.png'");
  pictureRow->Add(picture);
  AddFlexibleSpace(pictureRow);
  Add(pictureRow);

  AddFixedHeightSpace(this, 25);
  auto* textRow = new ZHorizontalBox;
  textRow->SetFixedHeight(30);
  CLabelUI* done = NewLabel(kDoneText, 6, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0);
  done->SetFixedHeight(30);  // a label is one line high unless told
  textRow->Add(done);
  Add(textRow);

  AddFixedHeightSpace(this, 35);
  auto* buttonRow = new ZHorizontalBox;
  buttonRow->SetFixedHeight(40);
  AddFlexibleSpace(buttonRow);
  CButtonUI* view = wizard_controls::NewForwardButton(kViewButtonName, "查看作业", 120, 4, skin);
  view->SetFixedHeight(40);
  view->SetTag(reinterpret_cast<UINT_PTR>(this));
  buttonRow->Add(view);
  AddFixedWidthSpace(buttonRow, 20);
  CButtonUI* more = wizard_controls::NewBackButton(kContinueButtonName, "继续布置作业", 4, skin);
  more->SetFixedHeight(40);
  more->SetTextColor(0xFF7C7C7C);
  more->SetTag(reinterpret_cast<UINT_PTR>(this));
  buttonRow->Add(more);
  AddFlexibleSpace(buttonRow);
  Add(buttonRow);

  AddFlexibleSpace(this);
}

FifthPublishPage::~FifthPublishPage() {
  // Removed only when the registration in DoInit succeeded; a page that was never initialised has
  // nothing to remove.
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void FifthPublishPage::DoInit() {
  ZVerticalBox::DoInit();
  // The flag keeps a second DoInit from registering the page twice, and it stores AddNotifier's
  // result so that a failed registration can be retried.
  if (m_pManager && !m_bRegistered) m_bRegistered = m_pManager->AddNotifier(this);
}

void FifthPublishPage::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return;
  // The tag check ignores buttons with the same name that belong to another page under the same
  // manager.
  if (msg.pSender->GetTag() != reinterpret_cast<UINT_PTR>(this)) return;
  // The message is posted, so Notify returns before the main frame switches pages.
  if (msg.pSender->GetName() == kViewButtonName) win::PostMessage(GetMainFrameWindow(), kMsgShowCheckPage, 0, 0);
}
