/*
 * Builds the header as a fixed-height vertical box and returns pointers to its labels so pages can
 * update them later. The box stacks 37 pixels of space, the 25-pixel title row, the 20-pixel
 * summary row, the 31-pixel progress strip and 13 more pixels. That adds up to kHeight, 126. Every
 * row comes from GridRow, so all three share the same side insets.
 */
#include "assign/wizard_step_header.h"

#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kDone = 0xFF19B200;
constexpr DWORD kTodo = 0xFFE8E8E8;
constexpr DWORD kText = 0xFF333333;
constexpr int kMarkerWidth = 30;
constexpr int kMarkerHeight = 31;
constexpr const char* kTitles[] = {"布置对象", "选择内容", "作业留言"};

// A 2-pixel line sits centred between two flexible spaces, so it lines up with the vertical middle
// of the markers.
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

ZHorizontalBox* GridRow(int height) {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(height);
  row->SetInset({WizardStepHeader::kSideInset, 0, WizardStepHeader::kSideInset, 0});
  return row;
}

// Each title takes a third of the row, centred, like its marker below.
ZHorizontalBox* TitleRow(int step, WizardStepHeader& header) {
  ZHorizontalBox* row = GridRow(25);
  for (int i = 0; i < 3; ++i) {
    // Titles up to and including the current step take the done colour; later ones take the plain
    // text colour.
    CLabelUI* title = NewLabel(kTitles[i], 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, i <= step ? kDone : kText);
    title->SetFixedHeight(25);
    row->Add(title);
    header.titles[i] = title;
  }
  return row;
}

ZHorizontalBox* SummaryRow(WizardStepHeader& header) {
  ZHorizontalBox* row = GridRow(20);
  for (int i = 0; i < 3; ++i) {
    // Summaries start empty, and the end ellipsis cuts long texts to the column width.
    CLabelUI* label = NewLabel("", 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kText);
    label->SetTextPadding({20, 0, 20, 0});
    label->SetFixedHeight(20);
    row->Add(label);
    header.summaries[i] = label;
  }
  return row;
}

// A lead-in bar, then each marker between two bars of equal share: one bar
// before the first and after the last marker, two between markers. With
// six equal bars every marker sits in the middle of its third.
ZHorizontalBox* ProgressStrip(int step, const std::string& skinFolder, WizardStepHeader& header) {
  ZHorizontalBox* strip = GridRow(kMarkerHeight);
  strip->Add(Bar(kDone));
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      strip->Add(Bar(kTodo));
      strip->Add(Bar(kTodo));
    }
    auto* marker = new CLabelUI;
    marker->SetFixedWidth(kMarkerWidth);
    marker->SetFixedHeight(kMarkerHeight);
    marker->SetBkImage("file='" + skinFolder + WizardStepMarkerOf(i, step) + "'");
    strip->Add(marker);
    header.markers[i] = marker;
  }
  strip->Add(Bar(kTodo));
  return strip;
}

}  // namespace

const char* WizardStepMarkerOf(int index, int step) {
  // With step 1, index 0 gets green2, index 1 gets green and index 2 gets gray.
  if (index < step) return "tasklane/green2.png";
  return index == step ? "tasklane/green.png" : "tasklane/gray.png";
}

WizardStepHeader BuildWizardStepHeader(int step, const std::string& skinFolder) {
  WizardStepHeader header;
  auto* box = new ZVerticalBox;
  box->SetFixedHeight(WizardStepHeader::kHeight);
  AddFixedHeightSpace(box, 37);
  box->Add(TitleRow(step, header));
  box->Add(SummaryRow(header));
  box->Add(ProgressStrip(step, skinFolder, header));
  AddFixedHeightSpace(box, 13);
  header.box = box;
  return header;
}
