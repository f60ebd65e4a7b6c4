#include "check/job_folder_page.h"

#include "ui/blank_page_display.h"

ZJobFolderPage::ZJobFolderPage() { AddNoDataBlankState(this); }

void ZJobFolderPage::ShowMyHomeworkPage() {}
