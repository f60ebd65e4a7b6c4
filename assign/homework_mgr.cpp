#include "assign/homework_mgr.h"

#include "ui/blank_page_display.h"

HomeworkMgr::HomeworkMgr() { AddNoDataBlankState(this); }

void HomeworkMgr::Reset() {}
