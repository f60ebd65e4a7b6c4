// Scaffolding: the page's own builder replaces this file.
#include "assign/forth_task_page.h"

ForthTaskPage::ForthTaskPage() = default;
ForthTaskPage::~ForthTaskPage() = default;
void ForthTaskPage::DoInit() { ZVerticalBox::DoInit(); }
void ForthTaskPage::Notify(TNotifyUI&) {}
LRESULT ForthTaskPage::MessageHandler(UINT, WPARAM, LPARAM, bool&) { return 0; }
void ForthTaskPage::Refresh() {}
bool ForthTaskPage::BuildPublishJson(std::string& message) {
  message = "返回错误";
  return false;
}
