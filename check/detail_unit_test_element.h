// CDetailUnitTestElement: one student's line in the unit-test results list:
// check box, rank, name, the three answer cards' scores and their total,
// date over time, and one of three boxes: the operations (comment, upload,
// marking), the upload state, or the package's receive failure. Its tag is
// the student's user id; its user data, and that of the operation buttons,
// the do-work id.
#pragma once

#include <cstdint>
#include <string>

#include "check/result_page_parts.h"
#include "platform/toolkit/ui.h"

struct StudentResultRow;

class CDetailUnitTestElement : public CListContainerElementUI {
 public:
  static constexpr char kCheck[] = "listview_detailunittestworkelement_check";
  static constexpr char kCommentButton[] = "CButtonUI_CDetailUnitTestElement_单个点评学生提交的作业";
  static constexpr char kUploadButton[] = "CButtonUI_CDetailUnitTestElement_单个上传作业分数";
  static constexpr char kReviewButton[] = "CButtonUI_CDetailUnitTestElement_批阅";
  static constexpr char kStopUploadButton[] = "CButtonUI_CDetailUnitTestElement_停止上传作业分数";
  static constexpr int kHeight = 60;

  CDetailUnitTestElement();
  std::string GetClass() const override { return "CDetailUnitTestElement"; }

  // Rank (from 1), name (red when the package was not received), ids, and
  // the cells of a line with or without a record; fromRemovableDisk names
  // the marking button "查看". The upload state and the receive failure are
  // the page's to show after.
  void Fill(const StudentResultRow& row, int rank, bool fromRemovableDisk);
  // 0 none, 1 waiting, 2 uploading, 3 uploaded, 4 failed.
  void ShowUploadState(std::int32_t state);
  void ShowQueued();
  // 4 "接收失败", 5 "拉取中...": the failure box instead of the others.
  void ShowReceiveFailure(std::int32_t status);
  // The operations of a record, from its editable, comment and upload flags.
  void ShowNormal(const StudentResultRow& row);
  void ShowNoRecord();

  CCheckBoxUI* GetCheck() const { return m_pCheck; }
  CLabelUI* GetRank() const { return m_pRank; }
  CLabelUI* GetNameLabel() const { return m_pName; }
  CLabelUI* GetCard(int index) const { return m_pCards[index]; }  // 0, 1, 2
  CLabelUI* GetTotal() const { return m_pTotal; }
  CLabelUI* GetDate() const { return m_pDate; }
  CLabelUI* GetTime() const { return m_pTime; }
  CContainerUI* GetOperationBox() const { return m_pOperations; }
  CButtonUI* GetCommentButton() const { return m_pComment; }
  CButtonUI* GetUploadButton() const { return m_pUpload; }
  CButtonUI* GetReviewButton() const { return m_pReview; }
  CContainerUI* GetUploadBox() const { return m_pUploadBox; }
  CLabelUI* GetUploadStateLabel() const { return m_pUploadState; }
  CButtonUI* GetStopUploadButton() const { return m_pStopUpload; }
  CContainerUI* GetReceiveBox() const { return m_pReceiveBox; }
  CLabelUI* GetReceiveLabel() const { return m_pReceiveLabel; }

 private:
  CControlUI* BuildOperations();
  CControlUI* BuildReceiveBox();
  RowUploadControls UploadControls() const;

  CCheckBoxUI* m_pCheck = nullptr;
  CLabelUI* m_pRank = nullptr;
  CLabelUI* m_pName = nullptr;
  CLabelUI* m_pCards[3] = {nullptr, nullptr, nullptr};
  CLabelUI* m_pTotal = nullptr;
  CLabelUI* m_pDate = nullptr;
  CLabelUI* m_pTime = nullptr;
  CContainerUI* m_pOperations = nullptr;
  CButtonUI* m_pComment = nullptr;
  CButtonUI* m_pUpload = nullptr;
  CButtonUI* m_pReview = nullptr;
  CContainerUI* m_pUploadBox = nullptr;
  CLabelUI* m_pUploadState = nullptr;
  CButtonUI* m_pStopUpload = nullptr;
  CContainerUI* m_pReceiveBox = nullptr;
  CLabelUI* m_pReceiveLabel = nullptr;
};
