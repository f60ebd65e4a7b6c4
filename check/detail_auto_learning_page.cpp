#include "check/detail_auto_learning_page.h"

ZDetailAutoLearningPage::ZDetailAutoLearningPage() { SetName(kName); }

void ZDetailAutoLearningPage::ShowResource(const WorkInfo4& resource) { m_resource = resource; }
