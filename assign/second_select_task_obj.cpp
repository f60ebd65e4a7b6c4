// Scaffolding: the page's own builder replaces this file.
#include "assign/second_select_task_obj.h"

#include "assign/homework_selection.h"

SecondSelectTaskObj::SecondSelectTaskObj() = default;
SecondSelectTaskObj::~SecondSelectTaskObj() = default;
void SecondSelectTaskObj::DoInit() { ZVerticalBox::DoInit(); }
void SecondSelectTaskObj::Notify(TNotifyUI&) {}
void SecondSelectTaskObj::Reset() {}
bool SecondSelectTaskObj::CheckTargets() { return HomeworkSelection::Get().publishType != HomeworkSelection::kNoTargets; }
std::string SecondSelectTaskObj::GetTargetSummary() const { return {}; }
