#include "reports/know_rate_panel.h"

ZKnowRatePanel::ZKnowRatePanel(CContainerUI* owner) : m_pOwner(owner) {}

void ZKnowRatePanel::FillClassCombo() {}
