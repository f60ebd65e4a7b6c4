#include "assign/wizard_step_header.h"

#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kDone = 0xFF19B200;
constexpr DWORD kTodo = 0xFFE8E8E8;
constexpr const char* kTitles[] = {"布置对象", "选择内容", "作业留言"};

CControlUI* Bar(DWORD color) {
  auto* bar = new CControlUI;
  bar->SetFixedHeight(2);
  bar->SetBkColor(color);
  auto* holder = new ZVerticalBox;
  AddFlexibleSpace(holder);
  holder->Add(bar);
  AddFlexibleSpace(holder);
  return holder;
}

// A step before the current one is passed (green2), the current one is
// green, later ones grey.
const char* MarkerOf(int index, int step) {
  if (index < step) return "tasklane/green2.png";
  return index == step ? "tasklane/green.png" : "tasklane/gray.png";
}

ZHorizontalBox* TitleRow(int step) {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(25);
  row->SetInset({15, 0, 15, 0});
  for (int i = 0; i < 3; ++i) {
    if (i > 0) AddFlexibleSpace(row);
    auto* title = NewLabel(kTitles[i], 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, i <= step ? kDone : 0xFF333333, 90);
    row->Add(title);
  }
  return row;
}

ZHorizontalBox* SummaryRow(WizardStepHeader& header) {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(20);
  for (int i = 0; i < 3; ++i) {
    auto* label = NewLabel("", 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, 0xFF333333);
    label->SetTextPadding({20, 0, 20, 0});
    row->Add(label);
    header.summaries[i] = label;
  }
  return row;
}

ZHorizontalBox* ProgressStrip(int step, const std::string& skinFolder) {
  auto* strip = new ZHorizontalBox;
  strip->SetFixedHeight(31);
  strip->SetInset({20, 0, 20, 0});
  for (int i = 0; i < 3; ++i) {
    strip->Add(Bar(i <= step ? kDone : kTodo));
    auto* marker = new CLabelUI;
    marker->SetFixedWidth(30);
    marker->SetFixedHeight(31);
    marker->SetBkImage("file='" + skinFolder + MarkerOf(i, step) + "'");
    strip->Add(marker);
  }
  strip->Add(Bar(kTodo));
  return strip;
}

}  // namespace

WizardStepHeader BuildWizardStepHeader(int step, const std::string& skinFolder) {
  WizardStepHeader header;
  auto* box = new ZVerticalBox;
  box->SetFixedHeight(126);
  AddFixedHeightSpace(box, 37);
  box->Add(TitleRow(step));
  box->Add(SummaryRow(header));
  box->Add(ProgressStrip(step, skinFolder));
  AddFixedHeightSpace(box, 13);
  header.box = box;
  return header;
}
