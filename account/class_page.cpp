#include "account/class_page.h"

#include "ui/blank_page_display.h"

ZClassPage::ZClassPage() { AddNoDataBlankState(this); }
