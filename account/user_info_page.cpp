#include "account/user_info_page.h"

#include "ui/blank_page_display.h"

ZUserInfoPage::ZUserInfoPage() { AddNoDataBlankState(this); }

void ZUserInfoPage::OpenSelectBrandWnd() {}
