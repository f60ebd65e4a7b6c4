// Scaffolding: the page's own builder replaces this file.
#include "assign/third_select_book.h"

ThirdSelectBook::ThirdSelectBook() = default;
ThirdSelectBook::~ThirdSelectBook() = default;
void ThirdSelectBook::DoInit() { ZVerticalBox::DoInit(); }
void ThirdSelectBook::Notify(TNotifyUI&) {}
LRESULT ThirdSelectBook::MessageHandler(UINT, WPARAM, LPARAM, bool&) { return 0; }
void ThirdSelectBook::OnPageChanged(int) {}
void ThirdSelectBook::OnPackFinish(CReqPack*) {}
void ThirdSelectBook::EnterFromTargets(const std::string&) {}
void ThirdSelectBook::ShowInnerTab(int) {}
