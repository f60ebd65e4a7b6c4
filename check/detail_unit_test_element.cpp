/*
 * Builds and fills one student's line in the unit-test results list. The constructor lays out
 * fixed-width cells that line up with the page's table header, then adds three boxes that share
 * the last 186-pixel column: operations, upload state and receive failure. The page creates a
 * fresh line for each row and calls Fill, then at most one of ShowUploadState, ShowReceiveFailure
 * or ShowNormal. The shared row helpers get the line's controls through UploadControls.
 */
#include "check/detail_unit_test_element.h"

#include <cstdio>

#include "check/result_records.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kUnitRowText = 0xff333333;
constexpr DWORD kUnitRowRed = 0xffff0000;
constexpr DWORD kUnitRowOrange = 0xfff89600;
constexpr UINT kUnitRowCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
// The operations box and the receive box both use this width, so either one fills the header's
// 186-pixel "操作" column.
constexpr int kUnitBoxWidth = 186;

// Every cell takes the line's full height, so single-line text is centred vertically.
CLabelUI* NewUnitCell(int width) {
  CLabelUI* label = NewLabel("", 3, kUnitRowCentred, kUnitRowText, width);
  label->SetFixedHeight(CDetailUnitTestElement::kHeight);
  return label;
}

}  // namespace

CDetailUnitTestElement::CDetailUnitTestElement() {
  auto* line = new ZHorizontalBox;
  // NewRowCheckCell stores the new check box in m_pCheck, which is then named so the page can find
  // it.
  line->Add(NewRowCheckCell(m_pCheck, true));
  m_pCheck->SetName(kCheck);
  m_pRank = NewUnitCell(60);
  line->Add(m_pRank);
  m_pName = NewUnitCell(117);
  line->Add(m_pName);
  // Binding by reference stores each new label in the array.
  for (CLabelUI*& card : m_pCards) {
    card = NewUnitCell(95);
    line->Add(card);
  }
  m_pTotal = NewUnitCell(90);
  line->Add(m_pTotal);
  // The date and time labels share one 90-pixel cell, with the date above the time.
  line->Add(NewRowTimeCell(90, m_pDate, m_pTime));
  line->Add(BuildOperations());
  // The upload box and the receive box come after the operations box; only one of the three is
  // visible at a time.
  m_pUploadBox = NewRowUploadStateCell(kStopUploadButton, m_pUploadState, m_pStopUpload);
  line->Add(m_pUploadBox);
  line->Add(BuildReceiveBox());
  Add(line);
}

CControlUI* CDetailUnitTestElement::BuildOperations() {
  m_pOperations = new ZHorizontalBox;
  m_pOperations->SetFixedWidth(kUnitBoxWidth);
  m_pOperations->SetInset({8, 15, 0, 15});
  m_pOperations->SetChildPadding(10);
  m_pComment = NewLinkButton(kCommentButton, "点评", 3, 45, 30);
  m_pOperations->Add(m_pComment);
  m_pUpload = NewLinkButton(kUploadButton, "上传", 3, 45, 30);
  m_pOperations->Add(m_pUpload);
  m_pReview = NewLinkButton(kReviewButton, "批阅", 3, 45, 30);
  m_pOperations->Add(m_pReview);
  return m_pOperations;
}

CControlUI* CDetailUnitTestElement::BuildReceiveBox() {
  m_pReceiveBox = new ZHorizontalBox;
  m_pReceiveBox->SetFixedWidth(kUnitBoxWidth);
  m_pReceiveBox->SetInset({8, 15, 0, 15});
  m_pReceiveBox->SetChildPadding(5);
  auto* icon = new CControlUI;
  icon->SetFixedWidth(17);
  icon->SetFixedHeight(24);
  icon->SetBkImage(SkinImage("homework/error_tip.png", "dest='0,4,17,21' corner='5,5,5,5'"));
  m_pReceiveBox->Add(icon);
  m_pReceiveLabel = NewLabel("接收失败", 2, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kUnitRowOrange);
  m_pReceiveBox->Add(m_pReceiveLabel);
  // The box is hidden until ShowReceiveFailure shows it.
  m_pReceiveBox->SetVisible(false);
  return m_pReceiveBox;
}

RowUploadControls CDetailUnitTestElement::UploadControls() const {
  // These are the controls that the shared upload-state helpers switch between.
  return {m_pUploadBox, m_pUploadState, m_pStopUpload, m_pOperations, m_pUpload, m_pReview};
}

void CDetailUnitTestElement::Fill(const StudentResultRow& row, int rank, bool fromRemovableDisk) {
  SetFixedHeight(kHeight);
  SetTag(static_cast<UINT_PTR>(row.userId));
  SetUserData(row.doWorkId);
  // Every button carries the do-work id, so a click leads the page back to this record.
  for (CControlUI* button : {m_pComment, m_pUpload, m_pReview}) button->SetUserData(row.doWorkId);
  m_pStopUpload->SetUserData(row.doWorkId);
  char text[32];
  std::snprintf(text, sizeof text, "%d", rank);
  m_pRank->SetText(text);
  m_pName->SetText(row.name);
  // The name turns red only when recvStatus is 1.
  if (row.recvStatus == 1) m_pName->SetTextColor(kUnitRowRed);
  // Each fill starts with the operations box showing and the other two boxes hidden.
  m_pOperations->SetVisible(true);
  m_pUploadBox->SetVisible(false);
  m_pReceiveBox->SetVisible(false);
  if (!row.submitted) {
    ShowNoRecord();
    return;
  }
  // scores: card 1, card 2 + 3, card 2, card 3 (StudentResultRow).
  m_pCards[0]->SetText(FormatResultScore(row.scores[0], 1));
  m_pCards[1]->SetText(FormatResultScore(row.scores[2], 1));
  m_pCards[2]->SetText(FormatResultScore(row.scores[3], 1));
  m_pTotal->SetText(FormatResultScore(row.score, 1));
  ShowRowSubmitTime(m_pDate, m_pTime, row.submitDate);
  m_pCheck->SetVisible(true);
  m_pReview->SetVisible(true);
  m_pReview->SetText(fromRemovableDisk ? "查看" : "批阅");
}

void CDetailUnitTestElement::ShowUploadState(std::int32_t state) { ShowRowUploadState(UploadControls(), state); }

void CDetailUnitTestElement::ShowQueued() { ShowRowQueued(UploadControls()); }

void CDetailUnitTestElement::ShowReceiveFailure(std::int32_t status) {
  // Any status other than 4 shows "拉取中...".
  m_pReceiveLabel->SetText(status == 4 ? "接收失败" : "拉取中...");
  m_pReceiveBox->SetVisible(true);
  m_pUploadBox->SetVisible(false);
  m_pOperations->SetVisible(false);
  // With the check box disabled, the line cannot be ticked for a batch action.
  m_pCheck->SetEnabled(false);
}

void CDetailUnitTestElement::ShowNormal(const StudentResultRow& row) {
  // A record that cannot be corrected keeps only its review button.
  if (!row.correctable) {
    m_pUpload->SetVisible(false);
    m_pComment->SetVisible(false);
    m_pCheck->SetEnabled(false);
    return;
  }
  m_pComment->SetVisible(true);
  m_pUpload->SetVisible(true);
  m_pCheck->SetEnabled(true);
  m_pComment->SetText(row.commented ? "已点评" : "点评");
  if (row.uploaded) {
    m_pUpload->SetText("已上传");
    m_pUpload->SetEnabled(false);
    m_pReview->SetText("查看");
  } else {
    m_pUpload->SetText("上传");
  }
}

void CDetailUnitTestElement::ShowNoRecord() {
  for (CLabelUI* cell : m_pCards) cell->SetText("-");
  m_pTotal->SetText("-");
  m_pDate->SetText("-");
  // The date cell takes the full 40 pixels and the time cell collapses, so a single dash fills the
  // cell.
  m_pDate->SetFixedHeight(40);
  m_pTime->SetFixedHeight(0);
  m_pCheck->SetVisible(false);
  m_pReview->SetText("-");
  // The "-" review button no longer takes clicks.
  m_pReview->SetMouseEnabled(false);
  m_pComment->SetVisible(false);
  m_pUpload->SetVisible(false);
}
