/*
 * Builds the page in its no-data blank state; refreshing changes nothing.
 */
#include "userdata/synchronous_data_page.h"

#include "ui/blank_page_display.h"

ZSynchronousDataPage::ZSynchronousDataPage() { AddNoDataBlankState(this); }

void ZSynchronousDataPage::RefreshPage() {}
