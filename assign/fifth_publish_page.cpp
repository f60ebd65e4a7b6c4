#include "assign/fifth_publish_page.h"

#include <string>

#include "platform/win/message.h"
#include "shell/project_module_controller.h"

namespace {

std::string Image(const std::string& file, const char* rest) { return "file='" + file + "' " + rest; }

CButtonUI* NewButton(const char* name, const char* text, int width, FifthPublishPage* page) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedWidth(width);
  button->SetFixedHeight(40);
  button->SetText(text);
  button->SetFont(4);
  button->SetTag(reinterpret_cast<UINT_PTR>(page));
  return button;
}

}  // namespace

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
  const std::string common = skin + "tasklane/cmmbtn.png";
  CButtonUI* view = NewButton(kViewButtonName, "查看作业", 120, this);
  view->SetTextColor(0xFFFFFFFF);
  view->SetNormalImage(Image(common, "source='0,0,50,25' corner='10,10,10,10'"));
  view->SetHotImage(Image(common, "source='0,25,50,50' corner='10,10,10,10'"));
  view->SetPushedImage(Image(common, "source='0,50,50,75' corner='10,10,10,10'"));
  buttonRow->Add(view);
  AddFixedWidthSpace(buttonRow, 20);
  const std::string back = skin + "tasklane/backbtn.png";
  CButtonUI* more = NewButton(kContinueButtonName, "继续布置作业", 119, this);
  more->SetTextColor(0xFF7C7C7C);
  more->SetPushedTextColor(0xFFFFFFFF);
  more->SetNormalImage(Image(back, "source='0,0,119,40'"));
  more->SetHotImage(Image(back, "source='0,40,119,80'"));
  more->SetPushedImage(Image(back, "source='0,80,119,120'"));
  buttonRow->Add(more);
  AddFlexibleSpace(buttonRow);
  Add(buttonRow);

  AddFlexibleSpace(this);
}

FifthPublishPage::~FifthPublishPage() {
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void FifthPublishPage::DoInit() {
  ZVerticalBox::DoInit();
  if (m_pManager && !m_bRegistered) m_bRegistered = m_pManager->AddNotifier(this);
}

void FifthPublishPage::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return;
  if (msg.pSender->GetTag() != reinterpret_cast<UINT_PTR>(this)) return;
  if (msg.pSender->GetName() == kViewButtonName) win::PostMessage(GetMainFrameWindow(), kMsgShowCheckPage, 0, 0);
}
